#include "editor/EditorModals.h"

#include <utility>

namespace orvanta
{

namespace
{
// Marks a modal component that an editor claimed, for the other editors of
// the process.
const juce::Identifier kClaimedProperty ("orvantaClaimedModal");
// JUCE (as patched for the plug-in) lets a modal component with this property
// block only the components under one with the same value.
const juce::Identifier kModalScopeProperty ("modalScope");
// How often the editor's window is looked at while something is open.
constexpr int kWindowWatchMs = 100;

bool isClaimed (const juce::Component& modal)
{
    return modal.getProperties().contains (kClaimedProperty);
}

/** A menu, a window of its own that goes at the next click elsewhere: it
    blocks every editor, as JUCE's menus do, so that the click closes it. */
bool isMenu (const juce::Component& modal)
{
    auto* peer = modal.getPeer();
    return peer != nullptr && &peer->getComponent() == &modal
           && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

/** Whether `modal` is a window of its own, apart from `editor`'s. */
bool hasWindowOfItsOwn (const juce::Component& modal, const juce::Component& editor)
{
    auto* peer = modal.getPeer();
    return peer != nullptr && &peer->getComponent() == &modal && peer != editor.getPeer();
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
/** Calls `pressed` with each press the process sees, blocked or not. */
struct PressWatcher : public juce::MouseListener
{
    explicit PressWatcher (std::function<void (const juce::MouseEvent&)> onPress) : pressed (std::move (onPress)) {}

    void mouseDown (const juce::MouseEvent& e) override { pressed (e); }

    std::function<void (const juce::MouseEvent&)> pressed;
};
} // namespace

EditorModals::EditorModals (juce::Component& editorToServe)
    : keyboard (editorToServe), editor (editorToServe), scope ("editor-" + juce::Uuid().toString())
{
    keyboard.findFrontDialog = [this] { return findFrontDialog(); };
    editor.getProperties().set (kModalScopeProperty, scope);
    editor.addMouseListener (this, true);
    // JUCE reports a focus change later, naming only what has the focus by
    // then: a press and a release handled in one go (a dialog's Cancel)
    // would end the dialog before its editor became the one in use, and
    // the window manager's offer of the keyboard that follows would go to
    // the editor typed into before.
    pressesInOwnModals = std::make_unique<PressWatcher> ([this] (const juce::MouseEvent& e) {
        if (isInOwnModal (e.originalComponent))
            keyboard.becomeEditorInUse();
    });
    juce::Desktop::getInstance().addGlobalMouseListener (pressesInOwnModals.get());
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EditorModals::~EditorModals()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (pressesInOwnModals.get());
    editor.removeMouseListener (this);
    closeAll();
    for (auto* holder : { &editor, editor.getTopLevelComponent() })
        if (holder->getProperties()[kModalScopeProperty] == juce::var (scope))
            holder->getProperties().remove (kModalScopeProperty);
}

void EditorModals::adopt (juce::Component& dialog)
{
    keyboard.becomeEditorInUse();
    makeModalToEditor (dialog);
    // Modal once the caller has shown it: claimed from the message loop, as
    // the editor's own whoever clicked meanwhile.
    juce::MessageManager::callAsync ([self = juce::WeakReference<EditorModals> (this),
                                      adopted = juce::Component::SafePointer<juce::Component> (&dialog)] {
        if (self != nullptr && adopted != nullptr && adopted->isCurrentlyModal (false) && ! isClaimed (*adopted))
            self->claim (*adopted);
    });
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

bool EditorModals::isAnotherEditors (const juce::Component& modal) const
{
    return isClaimed (modal) && ! owns (modal);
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
            // Ending it can move the focus and the mouse over other
            // components at once, and one of them may delete it.
            if (auto* stillThere = own.getComponent())
                stillThere->setVisible (false);
        }
    }
}

void EditorModals::mouseDown (const juce::MouseEvent&)
{
    keyboard.becomeEditorInUse();
    claimNowAndLater();
}

void EditorModals::mouseUp (const juce::MouseEvent&)
{
    claimNowAndLater();
}

void EditorModals::globalFocusChanged (juce::Component* focused)
{
    const bool inEditorWindow = isInEditorWindow (focused);
    if (inEditorWindow || isInOwnModal (focused))
        keyboard.becomeEditorInUse();

    // JUCE reports focus changes later, from the message loop, and only the
    // last of several: "until then" is the last report.
    const bool windowHeldKeyboard = std::exchange (keyboardInEditorWindow, inEditorWindow);
    if (! windowHeldKeyboard)
        return;
    // Whatever is up when the user clicked into another editor is that one's.
    if (focused != nullptr && ! isInEditorWindow (focused) && isInAnotherEditorsWindow (*focused))
        return;
    claimNew();
}

void EditorModals::claim (juce::Component& modal)
{
    keyboard.becomeEditorInUse();
    modal.getProperties().set (kClaimedProperty, true);
    if (! isMenu (modal))
        makeModalToEditor (modal);
    open.add (&modal);
    auto ended = [self = juce::WeakReference<EditorModals> (this),
                  ending = juce::Component::SafePointer<juce::Component> (&modal)] (int) {
        if (self != nullptr)
            self->ended (ending.getComponent());
    };
    juce::ModalComponentManager::getInstance()->attachCallback (
        &modal, juce::ModalCallbackFunction::create (std::move (ended)));
    if (! isTimerRunning())
    {
        keyboard.startWatching();
        startTimer (kWindowWatchMs);
    }
    if (onOpened != nullptr)
        onOpened (modal);
}

void EditorModals::makeModalToEditor (juce::Component& dialog)
{
    // The editor's window may have been put into another since the editor
    // was made (the program's own window holds it, with its notices).
    editor.getTopLevelComponent()->getProperties().set (kModalScopeProperty, scope);
    dialog.getProperties().set (kModalScopeProperty, scope);
    if (hasWindowOfItsOwn (dialog, editor))
        keyboard.prepare (dialog);
}

void EditorModals::ended (juce::Component* modal)
{
    open.removeIf ([modal] (const juce::Component::SafePointer<juce::Component>& own) {
        return own.getComponent() == nullptr || own.getComponent() == modal;
    });
    // A component that goes modal again is claimed anew.
    if (modal != nullptr)
    {
        modal->getProperties().remove (kClaimedProperty);
        modal->getProperties().remove (kModalScopeProperty);
        DialogKeyboard::release (*modal);
    }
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

bool EditorModals::isInOwnModal (const juce::Component* component) const
{
    if (component != nullptr)
        for (const auto& own : open)
            if (auto* modal = own.getComponent();
                modal != nullptr && (modal == component || modal->isParentOf (component)))
                return true;
    return false;
}

void EditorModals::timerCallback()
{
    if (open.isEmpty())
    {
        stopTimer();
        return;
    }
    if (keyboard.isEditorWindowShown != nullptr && ! keyboard.isEditorWindowShown())
    {
        closeAll();
        return;
    }
    keyboard.watch();
}

juce::Component* EditorModals::findFrontDialog() const
{
    auto* modals = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals->getNumModalComponents(); ++i)
        if (auto* modal = modals->getModalComponent (i))
            if (owns (*modal) && ! isMenu (*modal) && hasWindowOfItsOwn (*modal, editor))
                return modal;
    return nullptr;
}

} // namespace orvanta
