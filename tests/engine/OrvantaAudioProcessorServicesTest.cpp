/*
 * Runs the whole processor against a local HTTP server and checks which requests its analytics and
 * update check send, and that it shuts down while they wait. Each test starts the server, writes
 * the settings it needs and only then constructs the processor, because construction alone can
 * already send an event and start the update check. Results are read from the server's recorded
 * requests and from the shared settings file, which is deleted before and after each test.
 */
#include "engine/OrvantaAudioProcessor.h"
#include "support/LocalHttpServer.h"
#include "support/OnlineServicesSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
// Upper limit in milliseconds for each wait on the server or a thread.
constexpr int kWaitMs = 5000;

juce::String eventName (const LocalHttpServer::Request& request)
{
    const auto json = juce::JSON::parse (request.body);
    // Reads the first event of the posted body only, so {"events":[{"name":"marker"}]} gives
    // "marker".
    return json["events"][0]["name"].toString();
}
} // namespace

/** The processor with both services pointed at one local server. */
class ProcessorServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }

    void TearDown() override
    {
        // The processor goes first, while the server and the redirected addresses still exist and
        // before the settings file is deleted, so its threads cannot use either afterwards.
        processor.reset();
        SettingsStore::getSettingsFile().deleteFile();
    }

    void startServer (bool neverAnswer)
    {
        // neverAnswer is captured by value because the handler runs long after startServer has
        // returned.
        server = std::make_unique<LocalHttpServer> ([neverAnswer] (const LocalHttpServer::Request& request) {
            if (request.target.startsWith ("/plugins/orvanta/version.json"))
                return LocalHttpServer::Reply { 200, R"({"version":"1.4.0"})", neverAnswer };
            return LocalHttpServer::Reply { 204, {}, neverAnswer };
        });

        OnlineServiceConfig config;
        config.analyticsBaseUrl = server->getBaseUrl();
        config.measurementId = "G-TEST123456";
        config.apiSecret = "abc-DEF_ghi-JKL_mno-PQ";
        config.updateBaseUrl = server->getBaseUrl();
        // The override lasts as long as this object, so it is held in the fixture and not in a
        // local variable.
        pointedAtServer = std::make_unique<OnlineServiceConfig::ScopedOverride> (config);
    }

    std::vector<LocalHttpServer::Request> requestsTo (const juce::String& pathStart) const
    {
        std::vector<LocalHttpServer::Request> matching;
        for (const auto& request : server->getRequests())
            if (request.target.startsWith (pathStart))
                matching.push_back (request);
        return matching;
    }

    // Members are destroyed in reverse order, so even without TearDown the processor would go
    // before the override and the server.
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<OnlineServiceConfig::ScopedOverride> pointedAtServer;
    std::unique_ptr<OrvantaAudioProcessor> processor;
};

TEST_F (ProcessorServicesTest, WithTodaysCheckDoneAndNoConsentNothingIsContacted)
{
    startServer (false);
    // With today's date stored the daily check is not due, so the checker thread should not start.
    writeSetting ("lastUpdateCheckDate", UpdateChecker::todayString());

    processor = std::make_unique<OrvantaAudioProcessor>();
    ASSERT_NE (processor->getAnalyticsManager(), nullptr);
    EXPECT_FALSE (processor->getUpdateChecker().isThreadRunning());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    // The caller owns the editor, and JUCE requires the processor to be told before it is deleted
    // so that it drops its pointer to it.
    processor->editorBeingDeleted (editor.get());
    editor.reset();

    // Sent in order: once the marker is there, nothing was sent before it.
    writeSetting ("analyticsConsent", true);
    processor->getAnalyticsManager()->trackEvent ({ "marker" });
    ASSERT_TRUE (server->waitForRequests (1, kWaitMs));
    // Destroying the processor before counting means no request can still be on its way when the
    // list is read.
    processor.reset();

    const auto requests = server->getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (eventName (requests[0]), "marker");
}

TEST_F (ProcessorServicesTest, ConstructionAndEditorsQueueTheirEventsAndTheDueCheckRuns)
{
    startServer (false);
    writeSetting ("analyticsConsent", true);

    processor = std::make_unique<OrvantaAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    processor->editorBeingDeleted (editor.get());
    editor.reset();

    // Two analytics events and one update check. They come from separate threads, so the check may
    // arrive anywhere among them, and the requests are sorted by path before their order is
    // compared.
    ASSERT_TRUE (server->waitForRequests (3, kWaitMs));
    // A request seen by the server does not mean its reply has been handled. The checker stores
    // the date and version before its thread ends, so those are read only after the exit.
    ASSERT_TRUE (processor->getUpdateChecker().waitForThreadToExit (kWaitMs));

    const auto events = requestsTo ("/mp/collect");
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (eventName (events[0]), "plugin_loaded");
    EXPECT_EQ (eventName (events[1]), "editor_opened");

    EXPECT_EQ (requestsTo ("/plugins/orvanta/version.json").size(), 1u);
    EXPECT_EQ (readSetting ("lastUpdateCheckDate"), UpdateChecker::todayString());
    EXPECT_TRUE (processor->getUpdateChecker().isUpdateAvailable());
    EXPECT_EQ (UpdateChecker::getLatestKnownVersion(), "1.4.0");
}

TEST_F (ProcessorServicesTest, DestroyingWhileTheServerNeverAnswersReturnsInTime)
{
    startServer (true);
    writeSetting ("analyticsConsent", true);
    // Created before the processor so that it also records what is logged during destruction.
    LogCapture log;

    processor = std::make_unique<OrvantaAudioProcessor>();
    // Both threads are now waiting on the silent server (one of them in the
    // listen backlog, connected but never accepted).
    ASSERT_TRUE (server->waitForRequests (1, kWaitMs));
    ASSERT_TRUE (processor->getUpdateChecker().isThreadRunning());
    // Leaves another event queued behind the unanswered one, so destruction has to cope with
    // waiting work as well as a blocked request.
    processor->getAnalyticsManager()->trackEvent ({ "editor_opened" });

    const auto elapsed = millisecondsFor ([&] { processor.reset(); });

    EXPECT_LT (elapsed, 2500.0);
    // A JUCE thread that does not stop within its timeout is killed by force, which could also
    // finish in time, so the elapsed time alone would not show it.
    EXPECT_FALSE (log.sawForcedThreadKill());
    EXPECT_TRUE (settingsRespondWithin (2000));
    EXPECT_EQ (readSetting ("lastUpdateCheckDate"), "");
}

} // namespace orvanta::test
