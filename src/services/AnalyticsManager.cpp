/*
 * Moves usage events from callers to the network through a locked queue and one worker thread.
 * trackEvent adds a copy and signals; run swaps the whole queue out and hands each event to the
 * injected sender or, without one, to post. One lock guards the queue and another the pointer to
 * the running request, so producers do not wait for a request to finish. Shutdown sets its flags
 * first, then wakes the worker and cancels the request, and only then waits for the thread.
 */
#include "services/AnalyticsManager.h"

#include "services/SettingsStore.h"

namespace orvanta
{

namespace
{
constexpr const char* kClientIdKey = "analyticsClientId";
constexpr const char* kCollectPath = "/mp/collect";
} // namespace

AnalyticsEvent::AnalyticsEvent (juce::String eventName,
                                std::initializer_list<std::pair<juce::String, juce::String>> parameters)
    : name (std::move (eventName))
{
    // A key given twice, even in different case, keeps its first position and takes the later
    // value.
    for (const auto& [key, value] : parameters)
        params.set (key, value);
}

//==============================================================================
AnalyticsManager::AnalyticsManager (Sender senderToUse, juce::AudioProcessor::WrapperType wrapper,
                                    OnlineServiceConfig configToUse)
    : juce::Thread ("AnalyticsManager"), config (std::move (configToUse)), sender (std::move (senderToUse))
{
    // Started in the body, when every member that run uses has been constructed. The event queued
    // below is not lost if the worker is not waiting yet, because the signal stays set until a
    // wait consumes it.
    startThread();

    trackEvent ({ "plugin_loaded",
                  { { "version", kProductVersion },
                    { "os", describeOperatingSystem (juce::SystemStats::getOperatingSystemType()) },
                    { "format", describeWrapper (wrapper) } } });
}

AnalyticsManager::~AnalyticsManager()
{
    shuttingDown = true;
    signalThreadShouldExit();
    // The worker waits without a timeout on this event, so setting the exit flags alone would not
    // wake it.
    wakeUp.signal();

    {
        // A request recorded before this point is cancelled here; one not yet
        // recorded sees the shutdown flag and is never started.
        const juce::ScopedLock sl (requestLock);
        if (requestInFlight != nullptr)
            requestInFlight->cancel();
    }

    stopThread (kStopTimeoutMs);
    // Released only after the thread has been stopped, because run calls it.
    sender = nullptr;
}

void AnalyticsManager::trackEvent (const AnalyticsEvent& event)
{
    if (! userHasConsented())
        return;

    {
        const juce::ScopedLock sl (queueLock);
        queue.add (event);
    }
    wakeUp.signal();
}

bool AnalyticsManager::userHasConsented()
{
    return SettingsStore::getAnalyticsConsent();
}

juce::String AnalyticsManager::getClientId()
{
    auto access = SettingsStore::open();
    auto clientId = access->getValue (kClientIdKey);

    if (clientId.isEmpty())
    {
        // 32 lower-case hexadecimal digits, no dashes.
        clientId = juce::Uuid().toString();
        // Stored and saved before it is returned, so later calls find the same identifier instead
        // of making a new one.
        access->setValue (kClientIdKey, clientId);
        access->saveIfNeeded();
    }

    return clientId;
}

juce::String AnalyticsManager::makeRequestBody (const juce::String& clientId, const AnalyticsEvent& event)
{
    // Each raw object is handed to a juce::var, which holds it by reference count and frees it.
    // With client id "abc" and one parameter, the content is {"client_id": "abc", "events":
    // [{"name": "plugin_loaded", "params": {"format": "VST3"}}]}. Parameter values stay JSON
    // strings, numbers included, and keys must not be empty, since they become juce::Identifiers.
    auto* params = new juce::DynamicObject();
    for (int i = 0; i < event.params.size(); ++i)
        params->setProperty (event.params.getAllKeys()[i], event.params.getAllValues()[i]);

    auto* eventObject = new juce::DynamicObject();
    eventObject->setProperty ("name", event.name);
    eventObject->setProperty ("params", juce::var (params));

    auto* body = new juce::DynamicObject();
    body->setProperty ("client_id", clientId);
    body->setProperty ("events", juce::Array<juce::var> { juce::var (eventObject) });

    return juce::JSON::toString (juce::var (body));
}

juce::String AnalyticsManager::describeOperatingSystem (juce::SystemStats::OperatingSystemType type)
{
    using OS = juce::SystemStats;
    switch (type)
    {
        case OS::Win2000: return "Windows 2000";
        case OS::WinXP: return "Windows XP";
        case OS::WinVista: return "Windows Vista";
        case OS::Windows7: return "Windows 7";
        case OS::Windows8_0: return "Windows 8.0";
        case OS::Windows8_1: return "Windows 8.1";
        case OS::Windows10: return "Windows 10";
        case OS::Windows11: return "Windows 11";
        // Systems not listed, macOS and Linux among them, are reported this way.
        default: return "Unknown OS";
    }
}

juce::String AnalyticsManager::describeWrapper (juce::AudioProcessor::WrapperType wrapper)
{
    switch (wrapper)
    {
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        // Covers wrapperType_Undefined, the constructor's default.
        default: return "Unknown";
    }
}

//==============================================================================
void AnalyticsManager::run()
{
    while (! threadShouldExit())
    {
        if (shuttingDown)
            return;

        wakeUp.wait (-1);
        // The reset must come before the stop test and the swap. An event added after the swap
        // signals again, so the next wait returns at once; resetting after the swap could erase
        // that signal and leave the event waiting. Several signals may merge into one wake, which
        // is harmless because the whole queue is taken, and an empty batch just loops round.
        wakeUp.reset();

        if (isStopping())
            return;

        juce::Array<AnalyticsEvent> batch;
        {
            const juce::ScopedLock sl (queueLock);
            // Only the swap happens under the lock, so a slow send does not hold up trackEvent.
            batch.swapWith (queue);
        }

        for (const auto& event : batch)
        {
            if (isStopping())
                return;

            // Consent withdrawn after queuing also stops the event.
            if (! userHasConsented())
                continue;

            // The sender runs on this worker thread and bypasses the configuration test in post.
            if (sender != nullptr)
                sender (event);
            else
                post (event);
        }
    }
}

void AnalyticsManager::post (const AnalyticsEvent& event)
{
    // Tested before getClientId, so no identifier is created when nothing can be posted.
    if (! config.canPostAnalytics())
        return;

    const auto body = makeRequestBody (getClientId(), event);

    // JUCE 7 moves a URL's query into the body when asked to post its
    // parameters, so the query stays in the address and the JSON is the body.
    const auto url = juce::URL (config.analyticsBaseUrl + kCollectPath)
                         .withParameter ("measurement_id", config.measurementId)
                         .withParameter ("api_secret", config.apiSecret)
                         .withPOSTData (body);

    auto request = std::make_unique<juce::WebInputStream> (url, false);
    request->withExtraHeaders ("Content-Type: application/json")
        .withConnectionTimeout (kConnectionTimeoutMs)
        // A redirect could lead off HTTPS; the endpoint never needs one.
        .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (requestLock);
        // The flag test and the recording share one lock with the destructor. If the destructor
        // locks first, its flag is already set and this returns; if this locks first, the
        // destructor finds the pointer and cancels.
        if (isStopping())
            return;
        requestInFlight = request.get();
    }

    // Sends the request and waits for the reply's headers; the reply is not used.
    request->connect (nullptr);

    // The lock was not held during connect, so the destructor could reach cancel. The pointer is
    // cleared here before the request is destroyed on return, so it cannot be cancelled after its
    // end.
    const juce::ScopedLock sl (requestLock);
    requestInFlight = nullptr;
}

} // namespace orvanta
