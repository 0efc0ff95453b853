/*
 * Runs AnalyticsManager against a local HTTP server and checks which events leave it, in what form
 * and in what order. With consent given, constructing a manager already posts plugin_loaded, so
 * the expected counts are one higher than the number of trackEvent calls. Events go out one
 * request at a time, and tests hold back the server's reply to keep later events in the queue.
 * Consent and the client id live in one settings file shared by the tests, which the fixture
 * deletes before and after each of them. Consent therefore has to be written before the manager is
 * built if plugin_loaded is expected.
 */
#include "services/AnalyticsManager.h"
#include "support/LocalHttpServer.h"
#include "support/OnlineServicesSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
constexpr const char* kMeasurementId = "G-TEST123456";
constexpr const char* kApiSecret = "abc-DEF_ghi-JKL_mno-PQ"; // 22 URL-safe characters
constexpr int kWaitMs = 5000;

/** One posted event, read back from the request body. */
struct PostedEvent
{
    juce::String clientId;
    juce::String name;
    juce::var params;
    // Stays 0 when the body has no events array, so a malformed post fails the count check.
    int eventCount = 0;
    // Keys in the order they appear in the body, which lets a test check the serialised order as
    // well as the content.
    juce::StringArray topLevelOrder;
};

// Reads only the first event of a body; eventCount tells whether there were more. Text that isn't
// a JSON object gives a default PostedEvent, so the caller's comparisons fail instead of the
// parser crashing.
PostedEvent parseBody (const juce::String& body)
{
    PostedEvent posted;
    const auto json = juce::JSON::parse (body);
    if (auto* object = json.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            posted.topLevelOrder.add (property.name.toString());
        posted.clientId = json["client_id"].toString();
        if (const auto* events = json["events"].getArray())
        {
            posted.eventCount = events->size();
            if (! events->isEmpty())
            {
                posted.name = (*events)[0]["name"].toString();
                posted.params = (*events)[0]["params"];
            }
        }
    }
    return posted;
}
} // namespace

// Gives each test an empty settings file and a server that answers 204 at once. The server is a
// fixture member, so it outlives the managers created inside the test bodies.
class AnalyticsManagerTest : public ::testing::Test
{
protected:
    // Without this, consent or a client id left by an earlier run would change which events are
    // sent and under which id.
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }
    void TearDown() override { SettingsStore::getSettingsFile().deleteFile(); }

    static void setConsent (bool consent) { writeSetting ("analyticsConsent", consent); }

    OnlineServiceConfig configFor (const LocalHttpServer& server) const
    {
        OnlineServiceConfig config;
        config.analyticsBaseUrl = server.getBaseUrl();
        config.measurementId = kMeasurementId;
        config.apiSecret = kApiSecret;
        return config;
    }

    // The third Reply field decides whether the answer waits for release(); false answers
    // immediately.
    LocalHttpServer server { [] (const LocalHttpServer::Request&) {
        return LocalHttpServer::Reply { 204, {}, false };
    } };
};

TEST_F (AnalyticsManagerTest, WithoutConsentNothingIsQueuedAndNoConnectionIsMade)
{
    // An empty Sender selects the real network path. Consent is still missing here, so even
    // plugin_loaded must not be sent, and the marker has to be the first request to arrive.
    auto manager = std::make_unique<AnalyticsManager> (AnalyticsManager::Sender {},
                                                       juce::AudioProcessor::wrapperType_VST3, configFor (server));
    manager->trackEvent ({ "editor_opened" });
    manager->trackEvent ({ "view_mode_changed", { { "mode", "Waterfall" } } });

    // Events are sent in order, so once the marker has arrived the dropped
    // events would have arrived before it.
    setConsent (true);
    manager->trackEvent ({ "marker" });
    ASSERT_TRUE (server.waitForRequests (1, kWaitMs));
    // Destroyed first, so the manager isn't still posting while requests and connections are
    // counted.
    manager.reset();

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (parseBody (requests[0].body).name, "marker");
    // Counts connections too, because a dropped event must not even open one.
    EXPECT_EQ (server.getConnectionCount(), 1);
}

TEST_F (AnalyticsManagerTest, ConsentedEventsArePostedAsJsonWithTheKeysInTheQuery)
{
    setConsent (true);
    AnalyticsManager manager ({}, juce::AudioProcessor::wrapperType_VST3, configFor (server));
    manager.trackEvent ({ "editor_opened" });
    // Two requests: plugin_loaded from the constructor, then editor_opened.
    ASSERT_TRUE (server.waitForRequests (2, kWaitMs));

    const auto requests = server.getRequests();
    for (const auto& request : requests)
    {
        EXPECT_EQ (request.method, "POST");
        // Plain concatenation gives the exact target because neither value contains a character
        // that needs percent-encoding.
        EXPECT_EQ (request.target, juce::String ("/mp/collect?measurement_id=") + kMeasurementId
                                       + "&api_secret=" + kApiSecret);
        EXPECT_EQ (request.headers["Content-Type"], "application/json");
        // The header has to count UTF-8 bytes, not characters; the two differ as soon as a
        // parameter holds non-ASCII text.
        EXPECT_EQ (request.headers["Content-Length"].getIntValue(), (int) request.body.getNumBytesAsUTF8());
    }

    const auto loaded = parseBody (requests[0].body);
    // StringArray equality depends on order, so client_id must come before events.
    EXPECT_EQ (loaded.topLevelOrder, juce::StringArray ({ "client_id", "events" }));
    EXPECT_EQ (loaded.eventCount, 1);
    EXPECT_EQ (loaded.name, "plugin_loaded");
    auto* params = loaded.params.getDynamicObject();
    ASSERT_NE (params, nullptr);
    // Asserted before the names are read by index below.
    ASSERT_EQ (params->getProperties().size(), 3);
    EXPECT_EQ (params->getProperties().getName (0).toString(), "version");
    EXPECT_EQ (params->getProperties().getName (1).toString(), "os");
    EXPECT_EQ (params->getProperties().getName (2).toString(), "format");
    // A literal, so this line has to change together with the version the manager reports.
    EXPECT_EQ (loaded.params["version"].toString(), "1.3.3");
    EXPECT_EQ (loaded.params["os"].toString(),
               AnalyticsManager::describeOperatingSystem (juce::SystemStats::getOperatingSystemType()));
    EXPECT_EQ (loaded.params["format"].toString(), "VST3");
    // JUCE's default JSON layout is multi-line.
    EXPECT_TRUE (requests[0].body.containsChar ('\n'));

    // The identifier was created on first use, stored, and reused.
    const auto stored = readSetting ("analyticsClientId");
    EXPECT_EQ (stored.length(), 32);
    EXPECT_TRUE (stored.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (loaded.clientId, stored);

    const auto opened = parseBody (requests[1].body);
    EXPECT_EQ (opened.name, "editor_opened");
    EXPECT_EQ (opened.clientId, stored);
    ASSERT_TRUE (opened.params.isObject());
    // An event without parameters still carries an empty params object; the key isn't left out.
    EXPECT_EQ (opened.params.getDynamicObject()->getProperties().size(), 0);
}

TEST_F (AnalyticsManagerTest, AStoredClientIdIsUsedAsItIs)
{
    // Has the same form as a generated id, 32 lowercase hex digits, and is written before the
    // manager exists so that it is found on first use.
    writeSetting ("analyticsClientId", "0123456789abcdef0123456789abcdef");
    setConsent (true);
    AnalyticsManager manager ({}, juce::AudioProcessor::wrapperType_Standalone, configFor (server));
    ASSERT_TRUE (server.waitForRequests (1, kWaitMs));

    const auto posted = parseBody (server.getRequests()[0].body);
    EXPECT_EQ (posted.clientId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (posted.params["format"].toString(), "Standalone");
}

TEST_F (AnalyticsManagerTest, EventsQueuedWhileARequestHangsFollowOneRequestEachInOrder)
{
    // Holding the reply to plugin_loaded keeps the manager busy with one request, so what is
    // tracked meanwhile has to queue up.
    LocalHttpServer slowServer ([] (const LocalHttpServer::Request& request) {
        // Only the first request waits for release().
        return LocalHttpServer::Reply { 204, {}, parseBody (request.body).name == "plugin_loaded" };
    });
    setConsent (true);
    AnalyticsManager manager ({}, juce::AudioProcessor::wrapperType_Undefined, configFor (slowServer));
    // Only once the first request is being held is it certain that the next ten events wait behind
    // it.
    ASSERT_TRUE (slowServer.waitForRequests (1, kWaitMs));

    constexpr int kQueued = 10;
    for (int i = 0; i < kQueued; ++i)
        manager.trackEvent ({ "channel_mode_changed", { { "mode", "Left/Right" }, { "index", juce::String (i) } } });

    // Ten events are waiting, yet no second request may start before the first is answered.
    EXPECT_EQ (slowServer.getRequests().size(), 1u);
    slowServer.release();
    ASSERT_TRUE (slowServer.waitForRequests (1 + kQueued, kWaitMs));

    const auto requests = slowServer.getRequests();
    ASSERT_EQ (requests.size(), (size_t) (1 + kQueued));
    // One connection per event: 1 + 10 = 11.
    EXPECT_EQ (slowServer.getConnectionCount(), 1 + kQueued);
    for (int i = 0; i < kQueued; ++i)
    {
        // requests[0] is plugin_loaded, so event i is found at i + 1. Its index parameter proves
        // the order.
        const auto posted = parseBody (requests[(size_t) i + 1].body);
        EXPECT_EQ (posted.eventCount, 1);
        EXPECT_EQ (posted.name, "channel_mode_changed");
        EXPECT_EQ (posted.params["mode"].toString(), "Left/Right");
        EXPECT_EQ (posted.params["index"].toString(), juce::String (i));
    }
}

TEST_F (AnalyticsManagerTest, WithdrawingConsentStopsEventsAlreadyQueued)
{
    LocalHttpServer slowServer ([] (const LocalHttpServer::Request&) {
        return LocalHttpServer::Reply { 204, {}, true };
    });
    setConsent (true);
    auto manager = std::make_unique<AnalyticsManager> (AnalyticsManager::Sender {},
                                                       juce::AudioProcessor::wrapperType_Undefined,
                                                       configFor (slowServer));
    ASSERT_TRUE (slowServer.waitForRequests (1, kWaitMs));

    manager->trackEvent ({ "preset_loaded", { { "name", "Mastering" } } });
    manager->trackEvent ({ "preset_saved", { { "name", "Mine" } } });
    // Both events were queued while consent was on, so only a check made when they are about to be
    // sent can drop them.
    setConsent (false);
    slowServer.release();

    // Time for the thread to reach (and drop) both queued events.
    juce::Thread::sleep (300);
    manager.reset();

    // The one request is plugin_loaded, which had arrived before consent was withdrawn.
    EXPECT_EQ (slowServer.getRequests().size(), 1u);
}

TEST_F (AnalyticsManagerTest, DestroyingWhileARequestHangsCancelsItWithoutKillingTheThread)
{
    // release() isn't called in this test, so the first request gets no answer while the manager
    // is being destroyed.
    LocalHttpServer silentServer ([] (const LocalHttpServer::Request&) {
        return LocalHttpServer::Reply { 200, {}, true };
    });
    setConsent (true);
    // Created before the manager so that it also captures what is logged during destruction.
    LogCapture log;
    auto manager = std::make_unique<AnalyticsManager> (AnalyticsManager::Sender {},
                                                       juce::AudioProcessor::wrapperType_Undefined,
                                                       configFor (silentServer));
    ASSERT_TRUE (silentServer.waitForRequests (1, kWaitMs));
    manager->trackEvent ({ "editor_opened" });
    manager->trackEvent ({ "editor_opened" });

    const auto elapsed = millisecondsFor ([&] { manager.reset(); });

    // The request has to be cancelled, since waiting for a reply would not end within this limit.
    EXPECT_LT (elapsed, 2500.0);
    EXPECT_FALSE (log.sawForcedThreadKill());
    // A thread killed while holding a lock could block later settings access, so the settings must
    // still answer.
    EXPECT_TRUE (settingsRespondWithin (2000));
    // The two queued events are discarded on destruction, not sent.
    EXPECT_EQ (silentServer.getRequests().size(), 1u);
}

TEST_F (AnalyticsManagerTest, ASenderReceivesTheEventsInPlaceOfTheNetwork)
{
    setConsent (true);
    // These three are captured by reference in the sender and declared outside the inner scope, so
    // they outlive the manager that calls it. The lock guards received against the thread the
    // sender runs on.
    juce::CriticalSection lock;
    juce::StringArray received;
    juce::WaitableEvent gotTwo;
    {
        // The inner scope destroys the manager before received is read below without the lock.
        AnalyticsManager manager (
            [&] (const AnalyticsEvent& event) {
                const juce::ScopedLock sl (lock);
                // A missing mode adds nothing after the colon, so plugin_loaded is recorded as
                // "plugin_loaded:".
                received.add (event.name + ":" + event.params["mode"]);
                if (received.size() == 2)
                    gotTwo.signal();
            },
            juce::AudioProcessor::wrapperType_Undefined, configFor (server));
        manager.trackEvent ({ "view_mode_changed", { { "MODE", "Oscilloscope" } } });
        ASSERT_TRUE (gotTwo.wait (kWaitMs));
    }

    // Parameter keys compare ignoring case.
    EXPECT_EQ (received, juce::StringArray ({ "plugin_loaded:", "view_mode_changed:Oscilloscope" }));
    // The configuration points at a working server, so zero connections shows that the sender
    // replaces the network entirely.
    EXPECT_EQ (server.getConnectionCount(), 0);
}

// Needs no fixture, as both functions are static and work on their argument alone.
TEST (AnalyticsManagerNames, OperatingSystemAndWrapperNames)
{
    using OS = juce::SystemStats;
    // The Windows versions listed have names of their own; Linux and macOS share the fallback with
    // UnknownOS.
    const std::pair<OS::OperatingSystemType, const char*> systems[] = {
        { OS::Win2000, "Windows 2000" },  { OS::WinXP, "Windows XP" },        { OS::WinVista, "Windows Vista" },
        { OS::Windows7, "Windows 7" },    { OS::Windows8_0, "Windows 8.0" },  { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10, "Windows 10" },  { OS::Windows11, "Windows 11" },    { OS::Linux, "Unknown OS" },
        { OS::MacOSX_10_15, "Unknown OS" }, { OS::UnknownOS, "Unknown OS" },
    };
    for (const auto& [type, name] : systems)
        EXPECT_EQ (AnalyticsManager::describeOperatingSystem (type), name);

    using P = juce::AudioProcessor;
    // VST has its own JUCE constant but is reported as "Unknown", just like an undefined wrapper.
    const std::pair<P::WrapperType, const char*> wrappers[] = {
        { P::wrapperType_VST3, "VST3" },         { P::wrapperType_AudioUnit, "AU" },
        { P::wrapperType_AAX, "AAX" },           { P::wrapperType_Standalone, "Standalone" },
        { P::wrapperType_VST, "Unknown" },       { P::wrapperType_Undefined, "Unknown" },
    };
    for (const auto& [wrapper, name] : wrappers)
        EXPECT_EQ (AnalyticsManager::describeWrapper (wrapper), name);
}

} // namespace orvanta::test
