#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvanta::test
{

/** The editor's Save Preset dialog (its field "name", Save on Return, Cancel
    on Escape), for the window tests that take in X's headers: the editor's
    own headers do not compile after them (X's macros Bool and None). */
std::unique_ptr<juce::AlertWindow> createEditorsSaveDialog (const juce::String& initialName,
                                                            juce::Component* associated);

} // namespace orvanta::test
