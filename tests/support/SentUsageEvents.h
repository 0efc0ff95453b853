#pragma once

// The usage events a sender really posts, collected by a local server.

#include "services/AnalyticsManager.h"
#include "support/LocalHttpServer.h"
#include "support/OnlineServicesSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace orvanta::test
{

/** Runs the message loop until the condition holds or the time is up. */
template <typename Condition> bool pumpUntil (Condition&& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

/** While alive, usage events are agreed to and go to a local collection server;
    only senders made after it post there (a sender keeps the address it was
    made with). */
class SentUsageEvents
{
public:
    SentUsageEvents()
        : server ([] (const LocalHttpServer::Request&) {
            return LocalHttpServer::Reply{ 204, {} };
        })
    {
        OnlineServiceConfig config;
        config.analyticsBaseUrl = server.getBaseUrl();
        config.measurementId = "G-TEST123456";
        config.apiSecret = "abc-DEF_ghi-JKL_mno-PQ";
        pointedAtServer = std::make_unique<OnlineServiceConfig::ScopedOverride> (config);
        writeSetting ("analyticsConsent", true);
    }

    /** Every event sent so far whose name starts with `prefix`, as the name
        followed by its parameter values ("preset_saved Mix A"). Events go out
        in order, so once a marker queued now has arrived, everything queued
        before it has too. */
    std::vector<juce::String> named (AnalyticsManager& sender, const juce::String& prefix)
    {
        const auto marker = "marker_" + juce::String (++markers);
        sender.trackEvent ({ marker });
        std::vector<juce::String> events;
        const bool arrived = pumpUntil ([&] {
            events.clear();
            bool sawMarker = false;
            for (const auto& request : server.getRequests())
            {
                const auto event = juce::JSON::parse (request.body)["events"][0];
                const auto name = event["name"].toString();
                sawMarker = sawMarker || name == marker;
                if (! name.startsWith (prefix))
                    continue;
                auto text = name;
                if (auto* params = event["params"].getDynamicObject())
                    for (const auto& param : params->getProperties())
                        text << " " << param.value.toString();
                events.push_back (text);
            }
            return sawMarker;
        });
        EXPECT_TRUE (arrived) << "the events queued before " << marker << " never arrived";
        return events;
    }

private:
    LocalHttpServer server;
    std::unique_ptr<OnlineServiceConfig::ScopedOverride> pointedAtServer;
    int markers = 0;
};

} // namespace orvanta::test
