#include "editor/KeyboardShortcuts.h"

#include <utility>

namespace orvanta
{

namespace
{
void callIfSet (const std::function<void()>& callback)
{
    if (callback)
        callback();
}
} // namespace

bool KeyboardShortcuts::isTextEntry (const juce::Component* focused)
{
    return focused != nullptr
           && (dynamic_cast<const juce::TextEditor*> (focused) != nullptr
               || focused->findParentComponentOfClass<juce::TextEditor>() != nullptr);
}

KeyboardShortcuts::KeyboardShortcuts() { juce::Desktop::getInstance().addFocusChangeListener (this); }

KeyboardShortcuts::~KeyboardShortcuts() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

juce::KeyPress KeyboardShortcuts::normaliseKey (const juce::KeyPress& key)
{
    const int typed = key.getKeyCode();
    const int code = normaliseKeyCode (typed, key.getModifiers().isShiftDown());
    if (code == typed)
        return key;

    return juce::KeyPress (code, key.getModifiers(), key.getTextCharacter());
}

void KeyboardShortcuts::resetToDefaults() { keys = kDefaultKeys; }

void KeyboardShortcuts::setCallbacks (Callbacks&& newCallbacks) { callbacks = std::move (newCallbacks); }

void KeyboardShortcuts::setSpectrumControls (ISpectrumControls* spectrumControls) noexcept
{
    spectrum = spectrumControls;
}

bool KeyboardShortcuts::handleKeyPress (const juce::KeyPress& key)
{
    return handleKeyPress (key, juce::Component::getCurrentlyFocusedComponent());
}

bool KeyboardShortcuts::handleKeyPress (const juce::KeyPress& key, const juce::Component* focusedComponent)
{
    // A key pressed while Ctrl is held makes it a combination, captured or not.
    interruptCtrlTap();

    const auto normalised = normaliseKey (key);

    if (keyCapture)
    {
        // Dropped before the call, so the capture fires once even if it
        // throws, and may install its successor.
        auto capture = std::move (keyCapture);
        keyCapture = nullptr;
        return capture (normalised);
    }

    // The letters a text field does not consume itself still belong to it.
    if (isTextEntry (focusedComponent))
        return false;

    // Ctrl and Alt combinations are the host's (and Ctrl the spectrum's).
    const auto modifiers = key.getModifiers();
    if (modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const int action = findAction (normalised.getKeyCode());
    if (action < 0)
        return false;

    fire (action, modifiers.isShiftDown());
    return true;
}

int KeyboardShortcuts::findAction (int keyCode) const noexcept
{
    // 0 is JUCE's invalid key and the code of an unbound entry: it never matches.
    if (keyCode == 0)
        return -1;

    // In index order, so a code two actions share fires the lower one.
    for (int i = 0; i < kNumActions; ++i)
        if (i != noAction && keys[(size_t) i] == keyCode)
            return i;

    return -1;
}

void KeyboardShortcuts::fire (int action, bool withShift)
{
    switch (action)
    {
        case primary:
            callIfSet (withShift ? callbacks.togglePrimaryOutput : callbacks.togglePrimary);
            break;
        case secondary:
            callIfSet (withShift ? callbacks.toggleSecondaryOutput : callbacks.toggleSecondary);
            break;
        case reference:
            if (callbacks.getPillState && callbacks.setListening)
                callbacks.setListening (! callbacks.getPillState().listening);
            break;
        case freeze:
            if (callbacks.setFrozen && spectrum != nullptr)
                callbacks.setFrozen (! spectrum->isFrozen());
            break;
        case ghost:          callIfSet (callbacks.toggleGhost); break;
        case hold:           callIfSet (callbacks.toggleHold); break;
        case cycleMode:      callIfSet (callbacks.cycleChannelMode); break;
        case cycleSlope:     callIfSet (callbacks.cycleSlope); break;
        case cycleDecay:     callIfSet (callbacks.cycleDecay); break;
        case cycleOverlap:   callIfSet (callbacks.cycleOverlap); break;
        case cycleFft:       callIfSet (callbacks.cycleFftSize); break;
        case fullscreen:     callIfSet (callbacks.toggleFullscreen); break;
        case performance:    callIfSet (callbacks.togglePerformance); break;
        case viewMode:       callIfSet (callbacks.cycleViewMode); break;
        case spectralColor:  callIfSet (callbacks.toggleSpectralColoring); break;
        case splitView:      callIfSet (callbacks.toggleSplitView); break;
        case snapshot:       callIfSet (callbacks.takeSnapshot); break;
        case referencePanel: callIfSet (callbacks.toggleReferencePanel); break;
        default:             break;
    }
}

bool KeyboardShortcuts::handleModifierKeys()
{
    if (! callbacks.isReferenceAvailable || ! callbacks.setListening)
        return false;

    const auto modifiers = juce::ModifierKeys::currentModifiers;
    const bool ctrl = modifiers.isCtrlDown();
    // Shift, Alt or a mouse button with Ctrl makes a combination, whichever
    // came first.
    const bool ctrlAlone = ctrl && modifiers.withoutFlags (juce::ModifierKeys::ctrlModifier).getRawFlags() == 0;

    if (ctrl && ! ctrlWasDown)
        ctrlTapPending = ctrlAlone;
    else if (ctrl && ! ctrlAlone)
        ctrlTapPending = false;

    // The toggle waits for the release: only then is it known that the press
    // was not the start of a Ctrl+wheel zoom or a Ctrl+click latch, which must
    // not switch what the user hears.
    if (! ctrl && ctrlWasDown && std::exchange (ctrlTapPending, false) && callbacks.isReferenceAvailable()
        && callbacks.getPillState)
        callbacks.setListening (! callbacks.getPillState().listening);

    if (! ctrl)
        ctrlTapPending = false;

    ctrlWasDown = ctrl;
    return false;
}

bool KeyboardShortcuts::handleKeyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        interruptCtrlTap();

    return handleModifierKeys();
}

void KeyboardShortcuts::interruptCtrlTap() noexcept { ctrlTapPending = false; }

void KeyboardShortcuts::pollReferenceAvailability()
{
    if (! callbacks.isReferenceAvailable)
        return;

    const bool available = callbacks.isReferenceAvailable();
    if (referenceAvailabilityKnown && available == lastReferenceAvailable)
        return;

    referenceAvailabilityKnown = true;
    lastReferenceAvailable = available;

    if (callbacks.onReferenceAvailabilityChanged)
        callbacks.onReferenceAvailabilityChanged (available);
}

void KeyboardShortcuts::mouseDown (const juce::MouseEvent&) { interruptCtrlTap(); }

void KeyboardShortcuts::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    interruptCtrlTap();
}

void KeyboardShortcuts::globalFocusChanged (juce::Component*) { interruptCtrlTap(); }

void KeyboardShortcuts::setKeyCapture (std::function<bool (int keyCode)> capture)
{
    if (capture == nullptr)
    {
        keyCapture = nullptr;
        return;
    }
    // handleKeyPress hands a capture the key normalised already; normalising
    // again costs nothing and keeps a key handed over from elsewhere
    // comparable too.
    keyCapture = [capture = std::move (capture)] (const juce::KeyPress& key)
    { return capture (normaliseKey (key).getKeyCode()); };
}

} // namespace orvanta
