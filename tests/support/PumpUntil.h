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

/** Runs the message loop for `ms` and tells whether the condition held all
    along, for what must not happen even a moment later (a window taking the
    keyboard back a tenth of a second after the user put it elsewhere). */
template <typename Condition> bool holdsThroughout (Condition&& condition, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (! condition())
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        deliverXEventsAlreadyRead();
    }
    return condition();
}

} // namespace orvanta::test
