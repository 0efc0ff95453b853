#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#ifndef JucePlugin_VersionString
 #error "The product version comes from the plug-in target's compile definitions"
#endif

namespace orvanta
{

/** The running version, reported with the usage events and compared with the
    published one by the update check; the plug-in target's VERSION. */
inline constexpr const char* kProductVersion = JucePlugin_VersionString;

/** Where the two online services talk to, and the keys of the usage-event
    collection. The values come from the build configuration; none is built
    into the sources. A service whose address is not permitted, or whose keys
    are missing, makes no request at all. */
struct OnlineServiceConfig
{
    /** Scheme and host (and port) of the collection endpoint, no path. */
    juce::String analyticsBaseUrl;
    juce::String measurementId;
    /** Secret: never logged, shown or written anywhere. */
    juce::String apiSecret;
    /** Scheme and host (and port) of the server that publishes the version manifest. */
    juce::String updateBaseUrl;

    /** The values this build was configured with. */
    static OnlineServiceConfig fromBuild();

    /** What newly created services use: the build's values, unless a
        ScopedOverride is alive. Thread-safe. */
    static OnlineServiceConfig getActive();

    /** Replaces the active values while it lives (see below). */
    class ScopedOverride;

    /** True when usage events can be posted: a permitted address and both keys. */
    bool canPostAnalytics() const;
    /** True when the version manifest can be fetched from a permitted address. */
    bool canCheckForUpdates() const;

    /** HTTPS to any host; plain HTTP only to the loopback interface (a local
        test server). Anything else (other schemes, user names, paths, query
        strings) is refused. */
    static bool isPermittedBaseUrl (const juce::String& baseUrl);
};

/** Replaces the active values while it lives, so that a test can point
    the services at a server of its own (or at none). Overrides nest like
    a stack; destroying one restores what was active before it. */
class OnlineServiceConfig::ScopedOverride
{
public:
    explicit ScopedOverride (OnlineServiceConfig replacement);
    ~ScopedOverride();

private:
    /** The override that was active before this one; empty when none was. */
    std::optional<OnlineServiceConfig> previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
};

} // namespace orvanta
