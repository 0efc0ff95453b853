#pragma once

#include "services/OnlineServiceConfig.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace orvanta
{

/** Finds out, at most once a day, whether a newer version has been published.

    The thread "Orvanta UpdateChecker" fetches the version manifest once, stores
    the version it found and today's date in the settings (only after a
    successful check, so a failed one is retried by the next processor), and the
    result reaches the callback on the message thread. The manifest is outside
    input: its size, nesting and version text are checked before anything is
    stored or reported. */
class UpdateChecker : public juce::Thread, public juce::AsyncUpdater
{
public:
    /** Receives (latest version, update available) on the message thread. */
    using Callback = std::function<void (const juce::String& latestVersion, bool updateAvailable)>;

    /** Stores the version; the thread is not started.
        @param config where the manifest lives; by default the active configuration. */
    explicit UpdateChecker (juce::String currentVersion, OnlineServiceConfig config = OnlineServiceConfig::getActive());

    /** Clears the callback, cancels the request in flight, stops the thread
        (at most 2000 ms) and cancels a pending report. */
    ~UpdateChecker() override;

    /** The first call starts the check when the stored "lastUpdateCheckDate"
        differs from today (and a manifest address is configured); later calls
        do nothing. Never waits on the network. */
    void checkIfDue();

    /** Today's local date as "%Y-%m-%d". */
    static juce::String todayString();

    /** -1, 0 or 1 as a is older, the same as or newer than b, comparing the
        leading integers of the dot-separated components (a missing one counts 0);
        components of any length compare exactly. */
    static int compareVersions (const juce::String& a, const juce::String& b);

    /** True for what a manifest may announce: digits and dots only, at least
        one digit, at most 20 characters. */
    static bool isAcceptableVersion (const juce::String& version);

    /** The manifest's trimmed "version", or empty when the body is not a JSON
        object of acceptable size and depth, lacks "version", or announces an
        unacceptable one. */
    static juce::String parseManifest (const juce::String& body);

    /** Replaces the callback; an empty function clears it. Message thread. */
    void setCallback (Callback newCallback);

    /** Whether a callback is set: a closed editor must leave none behind. */
    bool hasCallback() const;

    /** From the settings only: a stored latest version newer than the running one. */
    bool isUpdateAvailable() const;

    /** The setting "latestKnownVersion", empty when absent. */
    static juce::String getLatestKnownVersion();

    static constexpr int kConnectionTimeoutMs = 5000;
    static constexpr int kStopTimeoutMs = 2000;
    static constexpr int kMaxManifestBytes = 64 * 1024;
    static constexpr int kMaxVersionLength = 20;
    /** Deeper nesting than any manifest needs; JUCE's JSON parser recurses. */
    static constexpr int kMaxManifestDepth = 32;

private:
    void run() override;
    void handleAsyncUpdate() override;
    juce::String fetchManifest();

    const juce::String currentVersion;
    const OnlineServiceConfig config;
    std::atomic<bool> started { false };

    juce::CriticalSection requestLock;
    juce::WebInputStream* requestInFlight = nullptr;

    juce::CriticalSection stateLock;
    /** What the last successful check found; whether it is an update follows
        from `compareVersions` with the current version. */
    juce::String latestVersion;

    juce::CriticalSection callbackLock;
    Callback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

} // namespace orvanta
