/*
 * A click sets one flag, and a desktop focus change clears it unless the focus stayed in the
 * editor or entered a temporary window.
 */
#include "editor/KeyboardEngagement.h"

namespace orvanta
{

KeyboardEngagement::KeyboardEngagement (juce::Component& editorToWatch, bool isHosted)
    : hosted (isHosted), editor (editorToWatch)
{
    // True includes nested children, whose clicks would otherwise not arrive here.
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardEngagement::~KeyboardEngagement()
{
    // Both listener lists keep raw pointers, so this object must leave them before it dies.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

bool KeyboardEngagement::isHostedWrapper (juce::AudioProcessor::WrapperType wrapper) noexcept
{
    return wrapper != juce::AudioProcessor::wrapperType_Standalone
           && wrapper != juce::AudioProcessor::wrapperType_Undefined;
}

void KeyboardEngagement::mouseDown (const juce::MouseEvent&)
{
    engaged = true;
}

void KeyboardEngagement::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
    {
        engaged = false;
        return;
    }
    if (focused == &editor || editor.isParentOf (focused))
        return;
    // Popup menus live in temporary windows of their own.
    if (auto* peer = focused->getPeer(); peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
        return;
    // Also reached when the focused component has no peer.
    engaged = false;
}

} // namespace orvanta
