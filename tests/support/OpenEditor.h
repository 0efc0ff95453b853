#pragma once

#include "editor/OrvantaAudioProcessorEditor.h"

#include <memory>

namespace orvanta::test
{

/** An editor opened on a processor of its own, closed the way a host closes
    it. */
struct OpenEditor
{
    OpenEditor() { editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded())); }

    ~OpenEditor() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    OrvantaAudioProcessor processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

} // namespace orvanta::test
