#pragma once

#include "services/OnlineServiceConfig.h"
#include "services/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace orvanta::test
{

/** Records JUCE log lines while alive; JUCE logs "!! killing thread by force !!"
    when Thread::stopThread gives up waiting. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

    bool sawForcedThreadKill() const
    {
        const juce::ScopedLock sl (lock);
        return text.contains ("killing thread by force");
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        text << message << "\n";
    }

    juce::CriticalSection lock;
    juce::String text;
};

/** True when another thread can open the settings within the time-out; a
    thread killed while holding the settings lock would make this false. */
inline bool settingsRespondWithin (int timeoutMs)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    std::thread ([done] {
        {
            auto access = SettingsStore::open();
            access->getValue ("uiTheme");
        }
        done->store (true);
    }).detach();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return done->load();
}

inline void writeSetting (const juce::String& key, const juce::var& value)
{
    auto access = SettingsStore::open();
    access->setValue (key, value);
    access->saveIfNeeded();
}

inline juce::String readSetting (const juce::String& key)
{
    auto access = SettingsStore::open();
    return access->getValue (key);
}

/** Milliseconds the callable takes. */
template <typename Callable>
double millisecondsFor (Callable&& callable)
{
    const auto start = std::chrono::steady_clock::now();
    callable();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

} // namespace orvanta::test
