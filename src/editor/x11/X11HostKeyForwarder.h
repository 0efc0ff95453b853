#pragma once

#include "editor/x11/IHostKeyForwarder.h"
#include "editor/x11/KeyboardRouter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** Forwards the editor's keys to the plug-in host's window on X11.

    The key event goes, with its original key code and modifier state, to
    the host's top-level window that the editor's window is embedded in: the
    ancestor the window manager manages (the one with a WM_STATE), or the
    child of the root window where no window manager runs. The host sees it
    as a key typed into that window (X marks it as sent by another client;
    GTK hosts such as Ardour take it like any other).

    JUCE's key callbacks carry only the typed character: the keyboard router,
    held from construction until destruction, keeps the key event being
    delivered. Where there is no X display it forwards nothing. Message
    thread only. */
class X11HostKeyForwarder : public IHostKeyForwarder
{
public:
    explicit X11HostKeyForwarder (juce::Component& editorToServe);
    ~X11HostKeyForwarder() override;

    int currentKey() const override;
    bool isCurrentKeySent() const override;
    void forwardCurrentKey() override;

private:
    juce::Component& editor;
    // Null where there is no X display.
    std::shared_ptr<KeyboardRouter> router;

    JUCE_DECLARE_NON_COPYABLE (X11HostKeyForwarder)
};

} // namespace orvanta
