// The keys an embedded editor leaves reach the window it is embedded in, as
// real X key events typed into the editor's own X window. Needs a display;
// ctest runs it under a virtual X server (tests/host) and it skips where
// there is none.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

// The host's window is made with JUCE's table of Xlib functions, which comes
// only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/HostKeyForwarding.h"
#include "editor/x11/X11HostKeyForwarder.h"

#include "support/XWindowTestSupport.h"

#include <string>
#include <vector>

namespace orvanta::test
{

namespace
{
/** A host's top-level window, of an X client of its own as a DAW's is: it
    notes each key event it receives ("+space" a press, "-space" a release,
    "+ctrl-s" a press with Ctrl held, "*" before it when typed for real
    rather than sent on). */
class HostWindow
{
public:
    HostWindow()
    {
        display = x11->xOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | KeyReleaseMask;
        window = x11->xCreateWindow (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), 100, 100,
                                     400, 300, 0, CopyFromParent, InputOutput, nullptr, CWEventMask, &attributes);
        x11->xMapWindow (display, window);
        x11->xSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        x11->xDestroyWindow (display, window);
        x11->xCloseDisplay (display);
    }

    std::vector<std::string> received()
    {
        std::vector<std::string> keys;
        x11->xSync (display, False);
        XEvent event;
        while (x11->xCheckWindowEvent (display, window, KeyPressMask | KeyReleaseMask, &event))
        {
            const auto symbol = x11->xkbKeycodeToKeysym (display, (::KeyCode) event.xkey.keycode, 0, 0);
            std::string text = event.xkey.send_event ? "" : "*";
            text += event.type == KeyRelease ? "-" : "+";
            if (event.type != KeyRelease && (event.xkey.state & ControlMask) != 0)
                text += "ctrl-";
            keys.push_back (text + nameOf (symbol));
        }
        return keys;
    }

    static std::string nameOf (KeySym symbol)
    {
        switch (symbol)
        {
            case XK_space: return "space";
            case XK_l: return "l";
            case XK_s: return "s";
            case XK_v: return "v";
            default: return std::to_string (symbol);
        }
    }

    juce::X11Symbols* x11 = juce::X11Symbols::getInstance();
    ::Display* display = nullptr;
    ::Window window = 0;
};

/** An editor embedded in the host's window whose only shortcut is V. */
struct EmbeddedEditor : public juce::Component
{
    explicit EmbeddedEditor (::Window host)
    {
        setWantsKeyboardFocus (true);
        setBounds (0, 0, 300, 200);
        addToDesktop (0, (void*) (juce::pointer_sized_uint) host);
        setVisible (true);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const bool handled = key.getKeyCode() == 'v';
        shortcutsTaken += handled ? 1 : 0;
        forwarding.keyPressed (handled, false);
        return handled;
    }

    bool keyStateChanged (bool isKeyDown) override
    {
        if (! isKeyDown)
            forwarding.keyReleased();
        return false;
    }

    HostKeyForwarding forwarding { true, std::make_unique<X11HostKeyForwarder> (*this) };
    int shortcutsTaken = 0;
};
} // namespace

TEST (X11HostKeyForwarderWindowTest, KeysTheEditorLeavesArePressedAndReleasedInTheHostWindow)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    tolerateXErrors();

    HostWindow host;
    ASSERT_NE (host.window, 0u);
    EmbeddedEditor editor (host.window);
    pump (300);
    editor.grabKeyboardFocus();
    pump (300);
    ASSERT_TRUE (editor.hasKeyboardFocus (true));

    ASSERT_TRUE (xdotool ({ "key", "--delay", "50", "space", "v", "l", "ctrl+s" }));
    pump (300);

    EXPECT_EQ (editor.shortcutsTaken, 1);
    // xdotool lets Ctrl go before S.
    EXPECT_EQ (host.received(), (std::vector<std::string> { "+space", "-space", "+l", "-l", "+ctrl-s", "-s" }));
}

} // namespace orvanta::test
