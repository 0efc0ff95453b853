#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orvanta
{

/** Collects the hover help of the panels and the editor's notices, and tells
    one listener (the hint bar) which to show: the highest priority, the
    earliest registered among equals, or the default content when none is
    registered. Hover help uses priority 20, the editor's notices 30.
    Message thread only; the listener is called synchronously. */
class HintManager
{
public:
    /** The two texts of one hint as the hint bar shows them. */
    struct HintContent
    {
        juce::String label; // the gesture or key, e.g. "CLICK" or "KEY E"
        juce::String text;  // the description
    };

    struct Entry
    {
        int id = 0;
        int priority = 0;
        HintContent content;
    };

    /** Removes its hint when reset, reassigned or destroyed. Stays safe to use
        after the manager is gone: the shared flag tells it not to touch it. */
    class Handle
    {
    public:
        Handle() = default;
        Handle (Handle&& other) noexcept;
        Handle& operator= (Handle&& other) noexcept;
        ~Handle();

        Handle (const Handle&) = delete;
        Handle& operator= (const Handle&) = delete;

        /** Removes the hint while the manager lives and tells the listener the
            new top hint; an empty handle only releases the flag. */
        void reset();

        bool isEmpty() const noexcept { return manager == nullptr; }
        int getId() const noexcept { return id; }

    private:
        friend class HintManager;
        Handle (HintManager* m, int hintId, std::shared_ptr<std::atomic<bool>> flag) noexcept;

        HintManager* manager = nullptr;
        int id = -1;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    using Listener = std::function<void (const HintContent&)>;

    HintManager();
    ~HintManager();

    /** Registers a hint, tells the listener the new top hint and returns the
        handle that removes it again. */
    [[nodiscard]] Handle addHint (const juce::String& label, const juce::String& text, int priority);

    /** Replaces the listener and, when it is not empty, calls it at once with
        the top hint. */
    void setListener (Listener newListener);

    /** The content shown when no hint is registered; the listener hears the
        top hint at once. */
    void setDefaultContent (const juce::String& label, const juce::String& text);

    /** The top hint, or the default content when none is registered. */
    const HintContent& getTopContent() const noexcept;

    int getNumHints() const noexcept { return (int) entries.size(); }

    static constexpr int kHoverPriority = 20;
    static constexpr int kNoticePriority = 30;

private:
    void remove (int hintId);
    void notify();

    std::vector<Entry> entries; // descending priority, stable
    HintContent defaultContent;
    int nextId = 0;
    Listener listener;
    std::shared_ptr<std::atomic<bool>> alive;

    JUCE_DECLARE_NON_COPYABLE (HintManager)
};

} // namespace orvanta
