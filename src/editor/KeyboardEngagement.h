#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** Decides whether the editor may take keys from a plug-in host: only after
    the user clicked into the editor, and only until the keyboard focus moves to
    another window (a popup menu of the editor's own does not count). The
    standalone program never needs the click.

    It watches the mouse of the editor and all its children and the desktop's
    focus changes from construction until destruction. Message thread only. */
class KeyboardEngagement : private juce::MouseListener,
                           private juce::FocusChangeListener
{
public:
    /** `isHosted`: the processor runs in a plug-in host (neither standalone nor
        an unknown wrapper). */
    KeyboardEngagement (juce::Component& editorToWatch, bool isHosted);
    ~KeyboardEngagement() override;

    /** True when the wrapper type is neither Standalone nor Undefined. */
    static bool isHostedWrapper (juce::AudioProcessor::WrapperType wrapper) noexcept;

    const bool hosted;
    bool engaged = false;

    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;

private:
    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (KeyboardEngagement)
};

} // namespace orvanta
