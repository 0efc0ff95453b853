/*
 * Runs a version check at most once a day on its own thread and reports the result on the message
 * thread. checkIfDue compares the stored date with today's and starts the thread; run fetches and
 * validates the manifest, writes date and version to the settings, publishes latestVersion and
 * triggers handleAsyncUpdate, which calls the callback. Separate locks guard the request pointer,
 * the found version and the callback, and none is taken while another is held. isUpdateAvailable
 * reads only the settings, so it answers without a check having run.
 */
#include "services/UpdateChecker.h"

#include "services/SettingsStore.h"
#include "services/StructureLimits.h"

namespace orvanta
{

namespace
{
constexpr const char* kManifestPath = "/plugins/orvanta/version.json";
constexpr const char* kLastCheckDateKey = "lastUpdateCheckDate";
constexpr const char* kLatestKnownVersionKey = "latestKnownVersion";
constexpr int kReadChunkBytes = 4096;
constexpr int kHttpOkFirst = 200;
constexpr int kHttpOkLast = 299;

/** A version component's leading integer as atoi reads it, kept as a sign and
    its digits without leading zeros, so no length can overflow. */
struct ComponentValue
{
    bool negative = false;
    juce::String digits; // empty for zero

    // Reads " -007rc" as negative with digits "7", and "abc" or an empty text as zero, which has
    // no digits at all.
    static ComponentValue parse (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (! p.isEmpty() && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
            ++p;

        ComponentValue value;
        if (*p == '+' || *p == '-')
            value.negative = (p.getAndAdvance() == '-');

        while (*p == '0')
            ++p;
        while (*p >= '0' && *p <= '9')
            value.digits += juce::String::charToString (p.getAndAdvance());

        // "-0" has to equal "0"; with the sign kept, compare would order the two by sign alone.
        if (value.digits.isEmpty())
            value.negative = false;
        return value;
    }

    // With leading zeros gone, the longer number is the larger: "10" beats "9", though plain text
    // order says the opposite. Text order decides only between equal lengths.
    static int compareMagnitudes (const juce::String& a, const juce::String& b)
    {
        if (a.length() != b.length())
            return a.length() > b.length() ? 1 : -1;
        const int order = a.compare (b);
        return order > 0 ? 1 : (order < 0 ? -1 : 0);
    }

    static int compare (const ComponentValue& a, const ComponentValue& b)
    {
        if (a.negative != b.negative)
            return a.negative ? -1 : 1;
        const int magnitude = compareMagnitudes (a.digits, b.digits);
        // Between two negatives the larger magnitude is the smaller value: -3 against -2 gives
        // magnitude 1, so the result is -1.
        return a.negative ? -magnitude : magnitude;
    }
};
} // namespace

//==============================================================================
UpdateChecker::UpdateChecker (juce::String version, OnlineServiceConfig configToUse)
    : juce::Thread ("Orvanta UpdateChecker"), currentVersion (std::move (version)), config (std::move (configToUse))
{
}

UpdateChecker::~UpdateChecker()
{
    setCallback (nullptr);
    // The exit flag is set before requestLock is taken. fetchManifest tests it under the same lock
    // before registering its request, so either it sees the flag and gives up, or the pointer is
    // set here and the request is cancelled.
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (requestLock);
        if (requestInFlight != nullptr)
            requestInFlight->cancel();
    }

    stopThread (kStopTimeoutMs);
    // Comes after the thread has been stopped, because run may trigger an update right up to its
    // end.
    cancelPendingUpdate();
}

void UpdateChecker::checkIfDue()
{
    bool expected = false;
    // Lets one caller through even when several threads arrive together. The flag is never reset,
    // so this object makes no second attempt, whether the check was due or not.
    if (! started.compare_exchange_strong (expected, true))
        return;

    if (! config.canCheckForUpdates())
        return;

    juce::String lastCheck;
    {
        // An unreadable file reads as empty, so the check is due.
        auto access = SettingsStore::open();
        lastCheck = access->getValue (kLastCheckDateKey);
    }

    // Tests for a different date, not an earlier one, so a stored date in the future, after the
    // clock was set back, also starts a check.
    if (lastCheck != todayString())
        startThread();
}

juce::String UpdateChecker::todayString()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (a, ".", "");
    const auto partsB = juce::StringArray::fromTokens (b, ".", "");

    // Runs to the longer list: "1.2" against "1.2.0" compares an empty part with "0" and ends
    // equal, while "1.10" against "1.9" is decided by 10 over 9.
    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        // Out-of-range indices give an empty string, which reads as 0.
        const int order =
            ComponentValue::compare (ComponentValue::parse (partsA[i]), ComponentValue::parse (partsB[i]));
        if (order != 0)
            return order;
    }
    return 0;
}

bool UpdateChecker::isAcceptableVersion (const juce::String& version)
{
    return version.isNotEmpty() && version.length() <= kMaxVersionLength && version.containsOnly ("0123456789.")
           && version.containsAnyOf ("0123456789");
}

juce::String UpdateChecker::parseManifest (const juce::String& body)
{
    if (body.isEmpty() || body.getNumBytesAsUTF8() > (size_t) kMaxManifestBytes
        || ! StructureLimits::jsonIsWithin (body, kMaxManifestDepth))
        return {};

    const auto parsed = juce::JSON::parse (body);
    auto* object = parsed.getDynamicObject();
    // Text that fails to parse and a top-level array or number end here alike, since none of them
    // holds an object.
    if (object == nullptr)
        return {};

    const auto version = object->getProperty ("version").toString().trim();
    return isAcceptableVersion (version) ? version : juce::String();
}

void UpdateChecker::setCallback (Callback newCallback)
{
    const juce::ScopedLock sl (callbackLock);
    callback = std::move (newCallback);
}

bool UpdateChecker::hasCallback() const
{
    const juce::ScopedLock sl (callbackLock);
    return callback != nullptr;
}

// Compares again on each call, so a stored version stops counting as an update once the running
// one has caught up with it.
bool UpdateChecker::isUpdateAvailable() const
{
    const auto stored = getLatestKnownVersion();
    return stored.isNotEmpty() && compareVersions (stored, currentVersion) > 0;
}

juce::String UpdateChecker::getLatestKnownVersion()
{
    auto access = SettingsStore::open();
    return access->getValue (kLatestKnownVersionKey);
}

//==============================================================================
juce::String UpdateChecker::fetchManifest()
{
    auto request = std::make_unique<juce::WebInputStream> (juce::URL (config.updateBaseUrl + kManifestPath), false);
    request->withConnectionTimeout (kConnectionTimeoutMs)
        // A redirect could lead off HTTPS; the manifest never needs one.
        .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (requestLock);
        if (threadShouldExit())
            return {};
        requestInFlight = request.get();
    }

    juce::MemoryBlock body;
    bool complete = false;

    if (request->connect (nullptr) && ! threadShouldExit())
    {
        const int status = request->getStatusCode();
        const auto announcedLength = request->getTotalLength();

        // The announced length is -1 when the server gives none, which passes here; the count
        // inside the loop is what bounds such a body.
        if (status >= kHttpOkFirst && status <= kHttpOkLast && announcedLength <= kMaxManifestBytes)
        {
            // The stream grows the block ahead of its data and trims it to the written size when
            // destroyed, so it must go out of scope before body is measured below.
            juce::MemoryOutputStream out (body, false);
            char chunk[kReadChunkBytes];
            complete = true;

            while (! threadShouldExit())
            {
                const int bytesRead = request->read (chunk, (int) sizeof (chunk));
                if (bytesRead <= 0)
                    break;

                out.write (chunk, (size_t) bytesRead);

                // Never more than the limit in memory: an oversized manifest is refused whole.
                if (out.getDataSize() > (size_t) kMaxManifestBytes)
                {
                    complete = false;
                    break;
                }
            }
        }
    }

    {
        // The pointer is cleared while request still exists, so the destructor can never cancel a
        // destroyed stream.
        const juce::ScopedLock sl (requestLock);
        requestInFlight = nullptr;
    }

    if (! complete || threadShouldExit()
        || ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (body.getData()), (int) body.getSize()))
        return {};

    return body.toString();
}

void UpdateChecker::run()
{
    const auto body = fetchManifest();
    if (threadShouldExit() || body.isEmpty())
        return;

    const auto version = parseManifest (body);
    if (version.isEmpty())
        return;

    {
        // Reached only with an accepted version, so date and version are stored together and a
        // failed check leaves both as they were.
        auto access = SettingsStore::open();
        access->setValue (kLastCheckDateKey, todayString());
        access->setValue (kLatestKnownVersionKey, version);
        access->saveIfNeeded();
    }

    {
        const juce::ScopedLock sl (stateLock);
        latestVersion = version;
    }

    // Triggered last, because the handler reads latestVersion.
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    juce::String version;
    {
        const juce::ScopedLock sl (stateLock);
        version = latestVersion;
    }
    const bool available = compareVersions (version, currentVersion) > 0;

    // The callback is copied under the lock and called outside it, so a receiver that replaces or
    // clears the callback does not destroy the function it is running in.
    Callback receiver;
    {
        const juce::ScopedLock sl (callbackLock);
        receiver = callback;
    }

    if (receiver != nullptr)
        receiver (version, available);
}

} // namespace orvanta
