// JUCE's X11 window system tells whether a window is mapped; its declarations
// come only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/EditorModals.h"
#include "editor/X11WindowTree.h"

#include <utility>

namespace orvanta
{

namespace
{
// Marks a modal component that an editor claimed, for the other editors of
// the process.
const juce::Identifier kClaimedProperty ("orvantaClaimedModal");
// How often the editor's window is looked at while something is open.
constexpr int kWindowWatchMs = 100;

bool isClaimed (const juce::Component& modal)
{
    return modal.getProperties().contains (kClaimedProperty);
}

/** A component in a window of its own that is neither a menu's (temporary)
    nor a modal dialog's: another editor's, in a plug-in host. */
bool isInAnotherEditorsWindow (const juce::Component& focused)
{
    auto* peer = focused.getPeer();
    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
        return false;
    for (auto* c = &focused; c != nullptr; c = c->getParentComponent())
        if (c->isCurrentlyModal (false))
            return false;
    return true;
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

EditorModals::EditorModals (juce::Component& editorToServe)
    : isEditorWindowShown ([&editorToServe] { return isEditorWindowOnScreen (editorToServe); }),
      editor (editorToServe)
{
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EditorModals::~EditorModals()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
    closeAll();
}

void EditorModals::claimNew()
{
    auto* modals = juce::ModalComponentManager::getInstance();
    // Claiming calls out, which may open or close others: one at a time.
    for (bool claimed = true; claimed;)
    {
        claimed = false;
        for (int i = 0; i < modals->getNumModalComponents() && ! claimed; ++i)
        {
            if (auto* modal = modals->getModalComponent (i); modal != nullptr && ! isClaimed (*modal))
            {
                claim (*modal);
                claimed = true;
            }
        }
    }
}

bool EditorModals::owns (const juce::Component& modal) const
{
    for (const auto& own : open)
        if (own.getComponent() == &modal)
            return true;
    return false;
}

void EditorModals::closeAll()
{
    stopTimer();
    const auto toClose = std::exchange (open, {});
    for (const auto& own : toClose)
    {
        if (auto* modal = own.getComponent())
        {
            modal->exitModalState (0);
            modal->setVisible (false);
        }
    }
}

void EditorModals::mouseDown (const juce::MouseEvent&)
{
    claimNowAndLater();
}

void EditorModals::mouseUp (const juce::MouseEvent&)
{
    claimNowAndLater();
}

void EditorModals::globalFocusChanged (juce::Component* focused)
{
    // JUCE reports focus changes later, from the message loop, and only the
    // last of several: "until then" is the last report.
    const bool windowHeldKeyboard = std::exchange (keyboardInEditorWindow, isInEditorWindow (focused));
    if (! windowHeldKeyboard)
        return;
    // Whatever is up when the user clicked into another editor is that one's.
    if (focused != nullptr && ! isInEditorWindow (focused) && isInAnotherEditorsWindow (*focused))
        return;
    claimNew();
}

void EditorModals::claim (juce::Component& modal)
{
    modal.getProperties().set (kClaimedProperty, true);
    open.add (&modal);
    auto ended = [self = juce::WeakReference<EditorModals> (this),
                  ending = juce::Component::SafePointer<juce::Component> (&modal)] (int) {
        if (self != nullptr)
            self->ended (ending.getComponent());
    };
    juce::ModalComponentManager::getInstance()->attachCallback (
        &modal, juce::ModalCallbackFunction::create (std::move (ended)));
    if (! isTimerRunning())
        startTimer (kWindowWatchMs);
    if (onOpened != nullptr)
        onOpened (modal);
}

void EditorModals::ended (const juce::Component* modal)
{
    open.removeIf ([modal] (const juce::Component::SafePointer<juce::Component>& own) {
        return own.getComponent() == nullptr || own.getComponent() == modal;
    });
    if (open.isEmpty())
        stopTimer();
    // A menu's pick may open a dialog: JUCE calls a modal component's
    // callbacks last attached first, so the menu's own runs after this one.
    claimLater();
}

void EditorModals::claimNowAndLater()
{
    claimNew();
    claimLater();
}

void EditorModals::claimLater()
{
    juce::MessageManager::callAsync ([self = juce::WeakReference<EditorModals> (this)] {
        if (self != nullptr)
            self->claimNew();
    });
}

bool EditorModals::isInEditorWindow (const juce::Component* component) const
{
    auto* window = editor.getPeer();
    return component != nullptr && window != nullptr && component->getPeer() == window;
}

void EditorModals::timerCallback()
{
    if (open.isEmpty())
    {
        stopTimer();
        return;
    }
    if (isEditorWindowShown != nullptr && ! isEditorWindowShown())
        closeAll();
}

} // namespace orvanta
