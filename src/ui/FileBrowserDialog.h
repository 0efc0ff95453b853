#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** JUCE's own file browser for opening one file, in a dialog window of its
    own centred over `over` (JUCE's file chooser puts it in the middle of the
    screen, wherever the window it was opened from stands). Modal; hands
    `onChosen` the chosen file, or a default File when it was cancelled, and
    deletes itself once it has ended. Returns the dialog. */
juce::Component* showFileBrowserDialog (juce::Component& over, const juce::String& title,
                                        const juce::File& startFolder, const juce::String& filePatterns,
                                        std::function<void (const juce::File&)> onChosen);

} // namespace orvanta
