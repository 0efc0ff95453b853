/*
 * Runs an UpdateChecker against a local HTTP server and checks what it leaves behind: the
 * callback's report, two settings keys, and the requests and connections the server counted. A
 * test normally sets up the server first, because the checker is built with its address, and then
 * starts the check. The fetch runs on the checker's own thread, while its report arrives through
 * the message loop, so tests wait for the thread and pump messages as separate steps. The settings
 * file is shared state and is cleared around each fixture test. The last tests cover version
 * comparison and the date text without a server.
 */
#include "services/UpdateChecker.h"
#include "support/LocalHttpServer.h"
#include "support/OnlineServicesSupport.h"
#include "support/PumpUntil.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvanta::test
{

namespace
{
// An upper bound, not a delay: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 5000;
// Spent in full wherever it is used, since those predicates stay false; it gives an unwanted
// report time to show up.
constexpr int kQuietMs = 100;

/** What the result callback saw. */
struct Report
{
    // A count rather than a flag, so that a second report would be noticed.
    int calls = 0;
    juce::String version;
    bool available = false;
    bool onMessageThread = false;
};

} // namespace

class UpdateCheckerTest : public ::testing::Test
{
protected:
    // A date left by an earlier test would make the next check not due, and a version left behind
    // could pass for a fresh result.
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }
    void TearDown() override { SettingsStore::getSettingsFile().deleteFile(); }

    /** A server that answers every manifest request with this status and body. */
    void serve (int status, juce::String body, bool hold = false)
    {
        // The handler copies its values because it answers after this function has returned.
        // Assigning here also destroys any previous server, so a test that loops lets its old
        // checker go first.
        server = std::make_unique<LocalHttpServer> ([=] (const LocalHttpServer::Request&) {
            return LocalHttpServer::Reply { status, body, hold };
        });
    }

    // Needs serve() first, as it reads the server's address. 1.3.3 is the running version that the
    // manifests in these tests are measured against.
    std::unique_ptr<UpdateChecker> makeChecker()
    {
        OnlineServiceConfig config;
        config.updateBaseUrl = server->getBaseUrl();
        auto checker = std::make_unique<UpdateChecker> ("1.3.3", config);
        checker->setCallback ([this] (const juce::String& version, bool available) {
            ++report.calls;
            report.version = version;
            report.available = available;
            report.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        });
        return checker;
    }

    /** Runs one check to its end and lets any report arrive. */
    void runCheck (UpdateChecker& checker, bool expectReport)
    {
        // A failed assertion in here leaves only this helper, so the calling test still goes on to
        // its own expectations.
        checker.checkIfDue();
        if (expectReport)
        {
            // Looks at the running count, so a test that checks more than once must reset the
            // report or this returns at once.
            ASSERT_TRUE (pumpUntil ([this] { return report.calls > 0; }, kWaitMs));
        }
        else
        {
            // With no report to wait for, the end of the thread comes first: whatever it queued is
            // then in place for the pumping that follows.
            ASSERT_TRUE (checker.waitForThreadToExit (kWaitMs));
            pumpUntil ([] { return false; }, kQuietMs);
        }
        // The report can arrive while the thread is still finishing, and callers go on to examine
        // the checker and the settings.
        ASSERT_TRUE (checker.waitForThreadToExit (kWaitMs));
    }

    std::unique_ptr<LocalHttpServer> server;
    Report report;
};

TEST_F (UpdateCheckerTest, NewerVersionIsStoredTrimmedAndReportedOnTheMessageThread)
{
    serve (200, R"({ "notes": "faster", "version": " 1.4.0 " })");
    auto checker = makeChecker();
    EXPECT_FALSE (checker->isUpdateAvailable());

    runCheck (*checker, true);

    const auto requests = server->getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/plugins/orvanta/version.json");

    EXPECT_EQ (report.calls, 1);
    EXPECT_EQ (report.version, "1.4.0");
    EXPECT_TRUE (report.available);
    EXPECT_TRUE (report.onMessageThread);

    EXPECT_EQ (readSetting ("lastUpdateCheckDate"), UpdateChecker::todayString());
    EXPECT_EQ (readSetting ("latestKnownVersion"), "1.4.0");
    EXPECT_TRUE (checker->isUpdateAvailable());
    EXPECT_EQ (UpdateChecker::getLatestKnownVersion(), "1.4.0");
}

TEST_F (UpdateCheckerTest, SameOrOlderVersionIsStoredButNotAvailable)
{
    for (const auto* version : { "1.3.3", "1.2.9" })
    {
        SCOPED_TRACE (version);
        // The first pass stores today's date, which would make the second check not due.
        SettingsStore::getSettingsFile().deleteFile();
        report = {};
        serve (200, juce::String (R"({"version":")") + version + "\"}");
        auto checker = makeChecker();

        runCheck (*checker, true);

        EXPECT_EQ (report.version, version);
        EXPECT_FALSE (report.available);
        EXPECT_EQ (readSetting ("lastUpdateCheckDate"), UpdateChecker::todayString());
        EXPECT_FALSE (checker->isUpdateAvailable());
    }
}

TEST_F (UpdateCheckerTest, UnusableRepliesStoreAndReportNothing)
{
    // As long as the whole limit by itself, so the JSON around it takes the body past the limit.
    const juce::String padding = juce::String::repeatedString ("x", UpdateChecker::kMaxManifestBytes);
    // Within the size limit, yet deep enough to overflow JUCE's recursive JSON
    // parser on an 8 MB thread stack (seen in a Debug build).
    constexpr int kDeepNesting = 32700;
    const juce::String deep =
        juce::String::repeatedString ("[", kDeepNesting) + juce::String::repeatedString ("]", kDeepNesting);
    // The brackets come to 65400 characters, and 64 more leave room for the JSON around them, at
    // most 30 here. Were the text over the limit, its size could get it refused and the nesting
    // would go untested.
    ASSERT_LT (deep.length() + 64, UpdateChecker::kMaxManifestBytes);

    // The server error carries a valid manifest, so only its status can rule it out. The overlong
    // version has 23 characters.
    const struct
    {
        const char* what;
        int status;
        juce::String body;
    } cases[] = {
        { "not JSON", 200, "<html>version 1.4.0</html>" },
        { "an array", 200, R"(["1.4.0"])" },
        { "no version", 200, R"({"latest":"1.4.0"})" },
        { "an empty version", 200, R"({"version":"  "})" },
        { "a version over 20 characters", 200, R"({"version":"1.2.3.4.5.6.7.8.9.10.11"})" },
        { "a version with other characters", 200, R"({"version":"1.4.0; rm -rf ~"})" },
        { "a version of markup", 200, R"({"version":"<b>9</b>"})" },
        { "an object as version", 200, R"({"version":{"major":2}})" },
        { "a server error", 500, R"({"version":"1.4.0"})" },
        { "a manifest over 64 KB", 200, R"({"version":"1.4.0","pad":")" + padding + "\"}" },
        { "nesting deep enough to exhaust the stack", 200, R"({"version":"1.4.0","x":)" + deep + "}" },
        // JUCE reads a single-quoted string, which holds the double quote; a
        // check that knew only double quotes took the nesting for a string.
        { "a single-quoted double quote before such nesting", 200, R"({"version":"1.4.0","x":['"',)" + deep + "]}" },
        { "an empty body", 200, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SettingsStore::getSettingsFile().deleteFile();
        report = {};
        serve (c.status, c.body);
        auto checker = makeChecker();

        runCheck (*checker, false);

        // Shows that the check really took place; without a request the empty results below would
        // prove nothing.
        EXPECT_EQ (server->getRequests().size(), 1u);
        EXPECT_EQ (report.calls, 0);
        // A failed check leaves no date, so it does not count as today's check.
        EXPECT_EQ (readSetting ("lastUpdateCheckDate"), "");
        EXPECT_EQ (readSetting ("latestKnownVersion"), "");
    }
}

TEST_F (UpdateCheckerTest, ARedirectIsNotFollowed)
{
    // Answers with a usable newer version, so following the redirect would show up in the settings
    // and the report as well as in the connection count.
    LocalHttpServer target ([] (const LocalHttpServer::Request&) {
        return LocalHttpServer::Reply { 200, R"({"version":"1.4.0"})" };
    });
    const auto location = "Location: " + target.getBaseUrl() + "/plugins/orvanta/version.json\r\n";
    server = std::make_unique<LocalHttpServer> ([location] (const LocalHttpServer::Request&) {
        return LocalHttpServer::Reply { 302, {}, false, location };
    });
    auto checker = makeChecker();

    runCheck (*checker, false);

    EXPECT_EQ (server->getConnectionCount(), 1);
    EXPECT_EQ (target.getConnectionCount(), 0);
    EXPECT_EQ (report.calls, 0);
    EXPECT_EQ (readSetting ("latestKnownVersion"), "");
}

TEST_F (UpdateCheckerTest, TodaysDateAlreadyStoredMeansNoConnection)
{
    serve (200, R"({"version":"1.4.0"})");
    writeSetting ("lastUpdateCheckDate", UpdateChecker::todayString());
    auto checker = makeChecker();

    checker->checkIfDue();

    EXPECT_FALSE (checker->isThreadRunning());
    // The checker is gone before connections are counted, so none of its work can come later.
    checker.reset();
    EXPECT_EQ (server->getConnectionCount(), 0);
}

TEST_F (UpdateCheckerTest, AnOlderStoredDateIsDueAndAChecksRunsOnlyOnce)
{
    serve (200, R"({"version":"1.3.4"})");
    writeSetting ("lastUpdateCheckDate", "2001-01-01");
    auto checker = makeChecker();

    runCheck (*checker, true);
    // Removes the date just stored, so only the checker's own memory of having run can hold back
    // the second check.
    SettingsStore::getSettingsFile().deleteFile();
    checker->checkIfDue();

    EXPECT_FALSE (checker->isThreadRunning());
    EXPECT_EQ (server->getConnectionCount(), 1);
}

TEST_F (UpdateCheckerTest, ACallbackClearedBeforeTheAnswerStoresButDoesNotReport)
{
    serve (200, R"({"version":"1.4.0"})", true);
    auto checker = makeChecker();
    checker->checkIfDue();
    // The request must be under way before the callback is cleared, and the answer released only
    // afterwards; otherwise the report could go out first.
    ASSERT_TRUE (server->waitForRequests (1, kWaitMs));

    checker->setCallback (nullptr);
    server->release();
    ASSERT_TRUE (checker->waitForThreadToExit (kWaitMs));
    pumpUntil ([] { return false; }, kQuietMs);

    EXPECT_EQ (report.calls, 0);
    EXPECT_EQ (readSetting ("latestKnownVersion"), "1.4.0");
    EXPECT_TRUE (checker->isUpdateAvailable());
}

TEST_F (UpdateCheckerTest, AReportStillPendingIsDroppedWithTheChecker)
{
    serve (200, R"({"version":"1.4.0"})");
    auto checker = makeChecker();
    checker->checkIfDue();
    // Waits without pumping messages, unlike runCheck, which would deliver the report.
    ASSERT_TRUE (checker->waitForThreadToExit (kWaitMs));

    // The report is queued on the message thread but not yet delivered.
    checker.reset();
    pumpUntil ([] { return false; }, kQuietMs);

    EXPECT_EQ (report.calls, 0);
    EXPECT_EQ (readSetting ("latestKnownVersion"), "1.4.0");
}

TEST_F (UpdateCheckerTest, DestroyingWhileTheServerNeverAnswersReturnsInTime)
{
    serve (200, R"({"version":"1.4.0"})", true);
    LogCapture log;
    auto checker = makeChecker();
    checker->checkIfDue();
    ASSERT_TRUE (server->waitForRequests (1, kWaitMs));

    const auto elapsed = millisecondsFor ([&] { checker.reset(); });

    EXPECT_LT (elapsed, 2500.0);
    EXPECT_FALSE (log.sawForcedThreadKill());
    // A thread killed by force can leave a lock held, which would show as settings that no longer
    // respond.
    EXPECT_TRUE (settingsRespondWithin (2000));
    EXPECT_EQ (readSetting ("lastUpdateCheckDate"), "");
}

TEST_F (UpdateCheckerTest, WithoutAPermittedAddressNoCheckIsMade)
{
    serve (200, R"({"version":"1.4.0"})");
    // A remote host over plain http and a loopback host under another scheme are each turned down
    // before a thread starts.
    for (const auto* base : { "", "http://example.com", "ftp://127.0.0.1" })
    {
        OnlineServiceConfig config;
        config.updateBaseUrl = base;
        UpdateChecker checker ("1.3.3", config);
        checker.checkIfDue();
        EXPECT_FALSE (checker.isThreadRunning()) << base;
    }
    EXPECT_EQ (server->getConnectionCount(), 0);
}

//==============================================================================
TEST (UpdateCheckerVersions, CompareVersions)
{
    // Parts compare as numbers, so 1.3.10 is above 1.3.9 although text order says otherwise.
    // Missing or empty parts count as 0, and so does one that starts with a letter: "v1.4" equals
    // "0.4". Text after a number is ignored, as in "2.0-beta".
    const struct
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        { "1.3.3", "1.3.3", 0 },
        { "1.4.0", "1.3.3", 1 },
        { "1.2.9", "1.3.3", -1 },
        { "1.3.10", "1.3.9", 1 },
        { "1.3.9", "1.3.10", -1 },
        { "1.3.3.0", "1.3.3", 0 },
        { "1.3.3.1", "1.3.3", 1 },
        { "2.0-beta", "2.0", 0 },
        { "v1.4", "0.4", 0 },
        { "v1.4", "1.3.3", -1 },
        { "1..3", "1.0.3", 0 },
        { "", "0.0", 0 },
        { "", "0.0.1", -1 },
        { "007.1", "7.1", 0 },
        { " 2", "2", 0 },
        { "-1", "0", -1 },
        { "-2", "-1", -1 },
        { "+3", "3", 0 },
        // Components beyond any integer type still compare exactly.
        { "99999999999999999999", "99999999999999999998", 1 },
        { "1.99999999999999999999", "1.100000000000000000000", -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (UpdateChecker::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result, so each row tests both directions.
        EXPECT_EQ (UpdateChecker::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateCheckerVersions, TodayStringIsTheLocalDate)
{
    const auto today = UpdateChecker::todayString();
    const auto now = juce::Time::getCurrentTime();
    ASSERT_EQ (today.length(), 10);
    // JUCE counts months from 0, hence the 1 added. March gives 2, then "3", padded to "03", which
    // keeps the text at ten characters.
    EXPECT_EQ (today, juce::String (now.getYear()) + "-" + juce::String (now.getMonth() + 1).paddedLeft ('0', 2) + "-"
                          + juce::String (now.getDayOfMonth()).paddedLeft ('0', 2));
}

} // namespace orvanta::test
