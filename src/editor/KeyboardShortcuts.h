#pragma once

#include "editor/PillState.h"
#include "services/ShortcutKeys.h"
#include "visualizers/VisualizerControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** The editor's single-key shortcuts: which key means which action, and the
    Ctrl tap that switches listening to the reference.

    The table knows nothing of the views, bars or processor: every action
    reaches the editor through one of the `Callbacks`, and an empty callback
    turns its key into a silent no-op that still counts as handled.

    The owner forwards its `keyPressed` to `handleKeyPress`, its
    `keyStateChanged` to `handleKeyStateChanged` and its `modifierKeysChanged`
    to `handleModifierKeys`, and adds the table as a mouse listener for all its
    children, so clicks and wheel turns anywhere inside end a Ctrl tap. A
    focus change ends one too (the table listens to the desktop itself): a Ctrl
    released in another window must not toggle when the stale modifier state is
    corrected here later. JUCE
    sends a modifier change to the component under the mouse first and up
    through its parents, so a child that overrides `modifierKeysChanged` must
    pass it on.

    The actions, their names and default keys are `ShortcutKeys`', named
    through this class as well (`KeyboardShortcuts::Action`); the Keys page of
    the preferences edits the table through `IShortcutKeyTable`.

    Message thread only. */
class KeyboardShortcuts : public ShortcutKeys,
                          public IShortcutKeyTable,
                          public juce::MouseListener,
                          public juce::FocusChangeListener
{
public:
    /** What each action calls, filled by the editor. */
    struct Callbacks
    {
        /** Whether a comparison source (sidechain or reference) is present. */
        std::function<bool()> isReferenceAvailable;
        /** The editor fills it; the table never calls it. */
        std::function<void (bool listening)> onListenChanged;
        /** Once after construction, then on every change seen by the poll. */
        std::function<void (bool available)> onReferenceAvailabilityChanged;
        std::function<PillState()> getPillState;
        std::function<void (bool frozen)> setFrozen;
        std::function<void()> togglePrimary;
        std::function<void()> toggleSecondary;
        std::function<void()> togglePrimaryOutput;
        std::function<void()> toggleSecondaryOutput;
        std::function<void (bool listening)> setListening;
        std::function<void()> toggleGhost;
        std::function<void()> toggleHold;
        std::function<void()> toggleFullscreen;
        std::function<void()> cycleChannelMode;
        std::function<void()> cycleSlope;
        std::function<void()> cycleDecay;
        std::function<void()> cycleOverlap;
        std::function<void()> cycleFftSize;
        /** The editor fills it; the table never calls it. */
        std::function<void (bool visible)> setStereoPanelVisible;
        std::function<void()> togglePerformance;
        std::function<void()> cycleViewMode;
        std::function<void()> toggleSpectralColoring;
        std::function<void()> toggleSplitView;
        std::function<void()> takeSnapshot;
        std::function<void()> toggleReferencePanel;
    };

    KeyboardShortcuts();
    ~KeyboardShortcuts() override;

    /** A key press as the table compares it (`normaliseKeyCode`); modifiers
        are kept. */
    static juce::KeyPress normaliseKey (const juce::KeyPress& key);

    /** Whether the focused component is a text field or lies inside one. */
    static bool isTextEntry (const juce::Component* focused);

    void resetToDefaults();

    /** Replaces all callbacks at once. */
    void setCallbacks (Callbacks&& newCallbacks);

    /** The spectrum whose frozen state "Freeze" inverts; may be null. */
    void setSpectrumControls (ISpectrumControls* spectrumControls) noexcept;

    /** A pending capture takes the key first, once, and its result is
        returned. Otherwise keys typed into a text field, and keys with Ctrl or
        Alt, are not handled; a key bound to an action fires it and is handled
        even when the action's callback is empty. */
    bool handleKeyPress (const juce::KeyPress& key);
    /** The same, with the component that has the keyboard focus given. */
    bool handleKeyPress (const juce::KeyPress& key, const juce::Component* focusedComponent);

    /** Follows the Ctrl key through JUCE's current modifiers. A bare Ctrl tap
        (press and release with nothing else in between) toggles listening when
        a reference is available; Ctrl used with a key, a click or the wheel
        does not. Always false: modifier changes are never consumed. */
    bool handleModifierKeys();

    /** For the editor's key-state notification. On X11 a modifier key alone
        never reports one, so a key going down here ends a Ctrl tap. Always
        false. */
    bool handleKeyStateChanged (bool isKeyDown);

    /** Makes the Ctrl press being held part of a combination, so its release
        toggles nothing. For input the table does not otherwise see. */
    void interruptCtrlTap() noexcept;

    /** From the editor's 200 ms timer: reports the availability of a
        comparison source after construction and whenever it changed. */
    void pollReferenceAvailability();

    // Ctrl is also the modifier of the spectrum's click and wheel gestures.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    // The Keys page's view of the table.
    KeyCodes getKeyCodes() const override { return keys; }
    void setKeyCodes (const KeyCodes& codes) override { keys = codes; }
    void setKeyCapture (std::function<bool (int keyCode)> capture) override;

    /** The key code of each action; the editor and the Keys tab read and
        write it. */
    KeyCodes keys = kDefaultKeys;
    /** When set, the next key press goes only to it, and it is dropped before
        it is called. */
    std::function<bool (const juce::KeyPress&)> keyCapture;

private:
    /** The action bound to a code, or -1. */
    int findAction (int keyCode) const noexcept;
    void fire (int action, bool withShift);

    ISpectrumControls* spectrum = nullptr;
    bool lastReferenceAvailable = false;
    bool referenceAvailabilityKnown = false;
    bool ctrlWasDown = false;
    // Set at a bare Ctrl press; anything else that happens before the release
    // clears it.
    bool ctrlTapPending = false;
    Callbacks callbacks;

    JUCE_DECLARE_NON_COPYABLE (KeyboardShortcuts)
};

} // namespace orvanta
