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

/** The digit under a shifted symbol of a US keyboard's digit row, or 0. JUCE
    gives no layout-independent key on X11, so other layouts whose digit row
    shifts to different symbols reach Shift+digit only where they agree. */
int digitUnderUsShiftedSymbol (int keyCode) noexcept
{
    switch (keyCode)
    {
        case ')': return '0';
        case '!': return '1';
        case '@': return '2';
        case '#': return '3';
        case '$': return '4';
        case '%': return '5';
        case '^': return '6';
        case '&': return '7';
        case '*': return '8';
        case '(': return '9';
        default:  return 0;
    }
}

bool isTextEntry (const juce::Component* focused)
{
    return focused != nullptr
           && (dynamic_cast<const juce::TextEditor*> (focused) != nullptr
               || focused->findParentComponentOfClass<juce::TextEditor>() != nullptr);
}
} // namespace

KeyboardShortcuts::KeyboardShortcuts() { juce::Desktop::getInstance().addFocusChangeListener (this); }

KeyboardShortcuts::~KeyboardShortcuts() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

juce::String KeyboardShortcuts::actionName (int index)
{
    switch (index)
    {
        case primary:        return "Primary";
        case secondary:      return "Secondary";
        case reference:      return "Reference";
        case ghost:          return "Ghost";
        case freeze:         return "Freeze";
        case hold:           return "Hold";
        case cycleMode:      return "Cycle Mode";
        case cycleSlope:     return "Cycle Slope";
        case cycleDecay:     return "Cycle Decay";
        case cycleOverlap:   return "Cycle Overlap";
        case cycleFft:       return "Cycle FFT";
        case fullscreen:     return "Fullscreen";
        case performance:    return "Performance";
        case viewMode:       return "View Mode";
        case spectralColor:  return "Spectral Color";
        case splitView:      return "Split View";
        case snapshot:       return "Snapshot";
        case referencePanel: return "Reference Panel";
        default:             return {};
    }
}

juce::KeyPress KeyboardShortcuts::normaliseKey (const juce::KeyPress& key)
{
    const int typed = key.getKeyCode();
    int code = typed;

    if (code >= 'a' && code <= 'z')
        code += 'A' - 'a';
    else if (key.getModifiers().isShiftDown())
        if (const int digit = digitUnderUsShiftedSymbol (code); digit != 0)
            code = digit;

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

} // namespace orvanta
