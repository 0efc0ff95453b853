/*
 * Forwards to the editor's own dialog factory, so callers need only this small support header and
 * not the editor's.
 */
#include "support/EditorSaveDialog.h"

#include "editor/OrvantaAudioProcessorEditor.h"

namespace orvanta::test
{

std::unique_ptr<juce::AlertWindow> createEditorsSaveDialog (const juce::String& initialName,
                                                            juce::Component* associated)
{
    return OrvantaAudioProcessorEditor::createSavePresetDialog (initialName, associated);
}

} // namespace orvanta::test
