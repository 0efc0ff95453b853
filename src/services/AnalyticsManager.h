#pragma once

#include "services/OnlineServiceConfig.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <utility>

namespace orvanta
{

/** One usage event: a name and string parameters, kept in the order added
    (keys compare ignoring case). */
struct AnalyticsEvent
{
    AnalyticsEvent() = default;
    AnalyticsEvent (juce::String eventName,
                    std::initializer_list<std::pair<juce::String, juce::String>> parameters = {});

    juce::String name;
    juce::StringPairArray params;
};

/** Posts anonymous usage events, one HTTPS request each, but only while the
    user agrees ("analyticsConsent"): consent is checked when an event is queued
    and again just before it is sent, so withdrawing it also stops events that
    are already waiting.

    Producers queue without waiting; the thread "AnalyticsManager" takes the
    whole queue when woken and posts the events oldest first. Nothing comes back:
    the reply is not read, failures are ignored and nothing is retried. */
class AnalyticsManager : public juce::Thread
{
public:
    /** Receives events in place of the network when set. */
    using Sender = std::function<void (const AnalyticsEvent&)>;

    /** Starts the thread at once and queues "plugin_loaded".
        @param wrapper the running deliverable, reported as the event's "format".
        @param config  where events go; by default the active configuration. */
    explicit AnalyticsManager (Sender sender = {},
                               juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined,
                               OnlineServiceConfig config = OnlineServiceConfig::getActive());

    /** Cancels the request in flight and stops the thread (at most 2000 ms);
        events still queued are dropped unsent. */
    ~AnalyticsManager() override;

    /** Queues a copy of the event when the user has agreed, else drops it. Any
        thread but the audio thread (it reads the settings); never waits on the
        network. */
    void trackEvent (const AnalyticsEvent& event);

    /** The anonymous client identifier ("analyticsClientId"): created, stored
        and saved on first use, within one settings access. */
    static juce::String getClientId();

    /** The request body: client id and the one event, JUCE's default JSON layout. */
    static juce::String makeRequestBody (const juce::String& clientId, const AnalyticsEvent& event);

    /** "os" and "format" values of "plugin_loaded". */
    static juce::String describeOperatingSystem (juce::SystemStats::OperatingSystemType type);
    static juce::String describeWrapper (juce::AudioProcessor::WrapperType wrapper);

    static constexpr int kConnectionTimeoutMs = 5000;
    static constexpr int kStopTimeoutMs = 2000;

private:
    void run() override;
    bool isStopping() const { return threadShouldExit() || shuttingDown.load(); }
    void post (const AnalyticsEvent& event);
    static bool userHasConsented();

    const OnlineServiceConfig config;

    juce::CriticalSection queueLock;
    juce::Array<AnalyticsEvent> queue;
    juce::WaitableEvent wakeUp;
    std::atomic<bool> shuttingDown { false };

    juce::CriticalSection requestLock;
    juce::WebInputStream* requestInFlight = nullptr;

    Sender sender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyticsManager)
};

} // namespace orvanta
