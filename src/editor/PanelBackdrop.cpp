/*
 * Makes the layer non-opaque and forwards each mouse press to `onClick` when set.
 */
#include "editor/PanelBackdrop.h"

namespace orvanta
{

PanelBackdrop::PanelBackdrop()
{
    setOpaque (false);
}

PanelBackdrop::~PanelBackdrop() = default;

void PanelBackdrop::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}

} // namespace orvanta
