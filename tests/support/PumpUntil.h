#pragma once

#include "support/XEventQueue.h"

#include <juce_events/juce_events.h>

namespace orvanta::test
{

/** Runs the message loop until the condition holds or the time is up: what a
    loaded machine delays arrives late, not never. */
template <typename Condition> bool pumpUntil (Condition&& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        deliverXEventsAlreadyRead();
    }
    return condition();
}

} // namespace orvanta::test
