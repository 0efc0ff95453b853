/*
 * Keeps hints sorted by priority and tells one listener what to show, falling back to the default
 * content when there are none. addHint returns a handle that owns the hint: destroying, resetting
 * or overwriting it takes the hint out again. Manager and handles share an atomic flag, so a
 * handle that outlives the manager does not call into it.
 */
#include "ui/HintManager.h"

#include <algorithm>

namespace orvanta
{

HintManager::Handle::Handle (HintManager* m, int hintId, std::shared_ptr<std::atomic<bool>> flag) noexcept
    : manager (m), id (hintId), alive (std::move (flag))
{
}

// Emptying the source's manager pointer keeps its destructor from removing the hint that now
// belongs here.
HintManager::Handle::Handle (Handle&& other) noexcept
    : manager (std::exchange (other.manager, nullptr)), id (other.id), alive (std::move (other.alive))
{
}

HintManager::Handle& HintManager::Handle::operator= (Handle&& other) noexcept
{
    // Without this check, assigning a handle to itself would remove its own hint.
    if (this != &other)
    {
        reset();
        manager = std::exchange (other.manager, nullptr);
        id = other.id;
        alive = std::move (other.alive);
    }
    return *this;
}

HintManager::Handle::~Handle()
{
    reset();
}

void HintManager::Handle::reset()
{
    if (manager != nullptr && alive != nullptr && alive->load())
        manager->remove (id);

    manager = nullptr;
    alive.reset();
}

HintManager::HintManager() : alive (std::make_shared<std::atomic<bool>> (true)) {}

HintManager::~HintManager()
{
    // Handles held elsewhere keep the flag and see it false from now on.
    alive->exchange (false);
    alive.reset();
}

HintManager::Handle HintManager::addHint (const juce::String& label, const juce::String& text, int priority)
{
    const auto id = nextId++;
    entries.push_back ({ id, priority, { label, text } });
    // The stable sort keeps equal priorities in order of arrival: of two hints at 5 the earlier
    // stays in front, and one at 7 goes before both.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.priority > b.priority; });
    notify();
    return Handle (this, id, alive);
}

void HintManager::remove (int hintId)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(), [hintId] (const Entry& e) { return e.id == hintId; }),
                   entries.end());
    notify();
}

void HintManager::setListener (Listener newListener)
{
    listener = std::move (newListener);
    notify();
}

void HintManager::setDefaultContent (const juce::String& label, const juce::String& text)
{
    defaultContent = { label, text };
    notify();
}

const HintManager::HintContent& HintManager::getTopContent() const noexcept
{
    return entries.empty() ? defaultContent : entries.front().content;
}

void HintManager::notify()
{
    // A copy: a listener that posts or removes hints must not see it change.
    if (listener != nullptr)
    {
        const auto top = getTopContent();
        listener (top);
    }
}

} // namespace orvanta
