/*
 * Supplies the addresses and keys for the online services and decides whether they are complete
 * enough to use. The build's values apply unless a scoped override has put others in a
 * process-wide slot guarded by one lock. Callers take a copy through getActive and ask it whether
 * a request may be made; both answers rest on the same address check.
 */
#include "services/OnlineServiceConfig.h"

#include "OrvantaServiceConfig.h"

namespace orvanta
{

namespace
{
// A function-local static, so the lock exists before its first use even during static
// initialisation. Every access to activeOverride must hold it.
juce::CriticalSection& overrideLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::optional<OnlineServiceConfig>& activeOverride()
{
    static std::optional<OnlineServiceConfig> value;
    return value;
}
} // namespace

OnlineServiceConfig OnlineServiceConfig::fromBuild()
{
    OnlineServiceConfig config;
    config.analyticsBaseUrl = ORVANTA_ANALYTICS_URL;
    config.measurementId = ORVANTA_ANALYTICS_MEASUREMENT_ID;
    config.apiSecret = ORVANTA_ANALYTICS_API_SECRET;
    config.updateBaseUrl = ORVANTA_UPDATE_URL;
    return config;
}

OnlineServiceConfig OnlineServiceConfig::getActive()
{
    // The result is copied while the lock is held, so a caller's configuration stays unchanged
    // when an override begins or ends later.
    const juce::ScopedLock sl (overrideLock());
    if (activeOverride().has_value())
        return *activeOverride();
    return fromBuild();
}

OnlineServiceConfig::ScopedOverride::ScopedOverride (OnlineServiceConfig replacement)
{
    const juce::ScopedLock sl (overrideLock());
    previous = activeOverride();
    activeOverride() = std::move (replacement);
}

// Restoring relies on overrides ending in reverse order. With A and then B alive, ending B brings
// back A, and ending A brings back the build's values.
OnlineServiceConfig::ScopedOverride::~ScopedOverride()
{
    const juce::ScopedLock sl (overrideLock());
    activeOverride() = std::move (previous);
}

bool OnlineServiceConfig::canPostAnalytics() const
{
    return measurementId.isNotEmpty() && apiSecret.isNotEmpty() && isPermittedBaseUrl (analyticsBaseUrl);
}

bool OnlineServiceConfig::canCheckForUpdates() const
{
    return isPermittedBaseUrl (updateBaseUrl);
}

bool OnlineServiceConfig::isPermittedBaseUrl (const juce::String& baseUrl)
{
    static constexpr const char* kHostCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";
    static constexpr int kMaxPort = 65535;

    const bool secure = baseUrl.startsWith ("https://");
    const bool plain = baseUrl.startsWith ("http://");
    if (! secure && ! plain)
        return false;

    const auto hostAndPort = baseUrl.fromFirstOccurrenceOf ("://", false, false);
    auto host = hostAndPort;
    juce::String port;

    if (hostAndPort.startsWithChar ('['))
    {
        // An IPv6 literal: only the loopback address is of any use here.
        host = hostAndPort.upToFirstOccurrenceOf ("]", true, false);
        // Keeps everything after the bracket, colon included, so that the port check below also
        // catches stray text such as "[::1]x".
        port = hostAndPort.fromFirstOccurrenceOf ("]", false, false);
        if (host != "[::1]")
            return false;
    }
    else
    {
        host = hostAndPort.upToFirstOccurrenceOf (":", false, false);
        port = hostAndPort.fromFirstOccurrenceOf (host, false, false);
        // The character set also shuts out paths, queries and user names, as "/", "?" and "@" are
        // not in it. Even a trailing slash is refused.
        if (host.isEmpty() || ! host.containsOnly (kHostCharacters))
            return false;
    }

    if (port.isNotEmpty())
    {
        const auto digits = port.substring (1);
        // The length limit comes before the conversion, so the number cannot overflow an int.
        // ":8080" passes; ":", ":0", ":99999" and ":80/x" do not.
        if (! port.startsWithChar (':') || digits.isEmpty() || digits.length() > 5
            || ! digits.containsOnly ("0123456789") || digits.getIntValue() < 1 || digits.getIntValue() > kMaxPort)
            return false;
    }

    if (secure)
        return true;

    // Plain HTTP carries nothing but test traffic on this machine.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace orvanta
