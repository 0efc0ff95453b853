// JUCE's X11 window system tells whether a window is mapped; its declarations
// come only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/DialogKeyboard.h"
#include "editor/x11/X11DialogOwner.h"
#include "editor/x11/X11WindowTree.h"

#include <utility>

namespace orvanta
{

namespace
{
// JUCE (as patched) asks the function this property holds before the window
// of a component takes the keyboard a window manager offers it.
const juce::Identifier kFocusOfferProperty ("windowManagerFocusOffer");

/** The editor the user works in, for every editor of the process. */
struct EditorInUse
{
    juce::WeakReference<DialogKeyboard> editor;
    // Whether any editor has been in use: once one has, an editor that goes
    // stays the one in use until the user turns to another.
    bool known = false;
    // The host's window that editor's window was opened from, for when the
    // editor has gone.
    unsigned long openedFrom = 0;
};

EditorInUse& editorInUse()
{
    static EditorInUse inUse;
    return inUse;
}
} // namespace

bool isEditorWindowOnScreen (const juce::Component& editor)
{
    auto* peer = editor.getPeer();
    if (peer == nullptr || ! editor.isVisible())
        return false;
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return editor.isShowing();
    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};
    if (x11->xGetWindowAttributes (display, window, &attributes) == 0)
        return false;
    if (attributes.map_state == IsViewable)
        return true;
    return isInMinimisedWindow (display, window);
#else
    return editor.isShowing();
#endif
}

DialogKeyboard::DialogKeyboard (juce::Component& editorToServe)
    : isEditorWindowShown ([&editorToServe] { return isEditorWindowOnScreen (editorToServe); }),
      isKeyboardInEditorsOwnWindow ([&editorToServe] {
          return isKeyboardInTopLevelWindowOf (editorToServe) && isTopLevelWindowGivenOverTo (editorToServe);
      }),
      editor (editorToServe)
{
}

void DialogKeyboard::becomeEditorInUse()
{
    auto& inUse = editorInUse();
    if (inUse.known && inUse.editor.get() == this)
        return;
    inUse.editor = this;
    inUse.known = true;
    inUse.openedFrom = windowOpenedFrom (editor);
}

bool DialogKeyboard::takesOfferedKeyboard (long offerTime)
{
    auto& inUse = editorInUse();
    const bool inUseHere = ! inUse.known || inUse.editor.get() == this;
    const bool shown = isEditorWindowShown == nullptr || isEditorWindowShown();
    const auto offer = readOffer != nullptr ? readOffer() : KeyboardOffer::usersSwitch;
    if (shown && takesKeyboardOffer (inUseHere, offer))
    {
        // The user turned to this dialog.
        becomeEditorInUse();
        return true;
    }
    // Only the fallback is turned down: where the keyboard is in a window,
    // it stays there.
    if (offer != KeyboardOffer::fallback)
        return false;
    if (auto* editorInUseNow = inUse.known ? inUse.editor.get() : this)
        editorInUseNow->takeKeyboard (offerTime);
    else
        giveKeyboardTo (inUse.openedFrom, offerTime);
    return false;
}

void DialogKeyboard::prepare (juce::Component& dialog)
{
    declareDialogOwner (dialog, editor);
    auto offered = [self = juce::WeakReference<DialogKeyboard> (this)] (const juce::var::NativeFunctionArgs& offer) {
        const auto time = offer.numArguments > 0 ? (long) (juce::int64) offer.arguments[0] : 0L;
        // The dialog of an editor that has gone is closing.
        return juce::var (self != nullptr && self->takesOfferedKeyboard (time));
    };
    dialog.getProperties().set (kFocusOfferProperty, juce::var::NativeFunction (std::move (offered)));
    takeKeyboardOnlyWhenOffered (dialog);
}

void DialogKeyboard::release (juce::Component& dialog)
{
    dialog.getProperties().remove (kFocusOfferProperty);
}

void DialogKeyboard::startWatching()
{
    keyboardInOwnWindow = isKeyboardInEditorsOwnWindow != nullptr && isKeyboardInEditorsOwnWindow();
}

void DialogKeyboard::watch()
{
    // The dialog's own window takes the keyboard as JUCE brings a modal
    // window up, so that what had the focus in it (its name field) has it
    // again.
    const bool inOwnWindow = isKeyboardInEditorsOwnWindow != nullptr && isKeyboardInEditorsOwnWindow();
    if (inOwnWindow && ! std::exchange (keyboardInOwnWindow, inOwnWindow))
    {
        becomeEditorInUse();
        if (auto* dialog = findFrontDialog != nullptr ? findFrontDialog() : nullptr)
        {
            if (auto* peer = dialog->getPeer())
            {
                peer->toFront (true);
                peer->grabFocus();
            }
        }
    }
    keyboardInOwnWindow = inOwnWindow;
}

void DialogKeyboard::takeKeyboard (long time)
{
    if (isEditorWindowShown == nullptr || isEditorWindowShown())
    {
        auto* front = findFrontDialog != nullptr ? findFrontDialog() : nullptr;
        if (auto* peer = front != nullptr ? front->getPeer() : editor.getPeer())
        {
            peer->grabFocus();
            return;
        }
    }
    giveKeyboardTo (windowOpenedFrom (editor), time);
}

} // namespace orvanta
