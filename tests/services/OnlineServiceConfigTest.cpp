/*
 * Pins down which base addresses the online services accept, when a configuration is complete
 * enough to post events or look for updates, and how a scoped override replaces the active
 * configuration. The first two tests look only at values they are given. The third changes what
 * getActive returns, so it relies on no other override being in force when it starts.
 */
#include "services/OnlineServiceConfig.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

TEST (OnlineServiceConfig, OnlyHttpsOrLoopbackHttpAddressesArePermitted)
{
    // Plain http passes only for a loopback host, and the host has to match as a whole:
    // 127.0.0.1.example.com begins like the loopback address but is an ordinary domain name. Ports
    // run from 1 to 65535, so 0 and 65536 sit just outside the two ends.
    const struct
    {
        const char* url;
        bool permitted;
    } cases[] = {
        { "https://www.google-analytics.com", true },
        { "https://updates.example.org:8443", true },
        { "http://127.0.0.1:40123", true },
        { "http://localhost:8080", true },
        { "http://[::1]:8080", true },
        { "http://example.com", false },
        { "http://127.0.0.1.example.com", false },
        { "http://[::2]:80", false },
        { "ftp://127.0.0.1", false },
        { "file:///etc/passwd", false },
        { "https://", false },
        { "https://user@host.example", false },
        { "https://host.example/path", false },
        { "https://host.example?x=1", false },
        { "https://host.example:", false },
        { "https://host.example:0", false },
        { "https://host.example:65536", false },
        { "https://host.example:80x", false },
        { " https://host.example", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OnlineServiceConfig::isPermittedBaseUrl (c.url), c.permitted) << c.url;
}

TEST (OnlineServiceConfig, EventsNeedBothKeysAndUpdatesAnAddress)
{
    OnlineServiceConfig config;
    config.analyticsBaseUrl = "https://collect.example";
    EXPECT_FALSE (config.canPostAnalytics());
    config.measurementId = "G-ABCDEFGH12";
    EXPECT_FALSE (config.canPostAnalytics());
    config.apiSecret = "abc-DEF_ghi-JKL_mno-PQ";
    EXPECT_TRUE (config.canPostAnalytics());
    // Both keys are still set, so this refusal comes from the address alone.
    config.analyticsBaseUrl = "http://collect.example";
    EXPECT_FALSE (config.canPostAnalytics());

    EXPECT_FALSE (config.canCheckForUpdates());
    config.updateBaseUrl = "https://www.example.com";
    EXPECT_TRUE (config.canCheckForUpdates());
}

TEST (OnlineServiceConfig, OverridesNestAndRestore)
{
    // The test runner keeps the services offline for the whole run.
    EXPECT_TRUE (OnlineServiceConfig::getActive().updateBaseUrl.isEmpty());

    OnlineServiceConfig outer;
    outer.updateBaseUrl = "http://127.0.0.1:1";
    {
        OnlineServiceConfig::ScopedOverride first (outer);
        EXPECT_EQ (OnlineServiceConfig::getActive().updateBaseUrl, outer.updateBaseUrl);
        {
            OnlineServiceConfig inner;
            inner.updateBaseUrl = "http://127.0.0.1:2";
            OnlineServiceConfig::ScopedOverride second (inner);
            EXPECT_EQ (OnlineServiceConfig::getActive().updateBaseUrl, inner.updateBaseUrl);
        }
        // The end of the inner scope brings back the outer address, not the empty one from before
        // both.
        EXPECT_EQ (OnlineServiceConfig::getActive().updateBaseUrl, outer.updateBaseUrl);
    }
    EXPECT_TRUE (OnlineServiceConfig::getActive().updateBaseUrl.isEmpty());
}

} // namespace orvanta::test
