#pragma once

#include <memory>

namespace orvanta
{

/** Keeps the X errors of the plug-in's own X connection away from the host.

    Xlib has one error handler per process. JUCE installs its own, which only
    logs, in a program of its own, but leaves the host's in place in a plug-in;
    a GTK host's handler ends the process on any X error it did not expect.
    JUCE's X code races with the host's windows (a focus-out walks up from a
    window the host has just destroyed, and gets BadWindow), so one such
    error would end the host and lose the user's unsaved work.

    While a guard is held, an error raised on the X connection that JUCE
    opened for this module is taken here (logged in a debug build, otherwise
    ignored; JUCE carries on correctly after these races). Every error on any
    other connection goes, unchanged, to the handler that was in place before.

    One guard serves the whole process: `acquire` installs it when nobody
    holds it and hands out the same one otherwise; it is removed when the last
    holder lets go, and only when it is still the handler in place, so that
    Xlib never calls into a module that has been unloaded. Message thread. */
class X11ErrorGuard
{
public:
    /** The guard of this process, installed on first use (opening JUCE's
        X display when it is not open yet); null where there is no display. */
    static std::shared_ptr<X11ErrorGuard> acquire();

    /** Errors taken from JUCE's connection since the process started. */
    static int errorsTaken() noexcept;

    ~X11ErrorGuard();

    X11ErrorGuard (const X11ErrorGuard&) = delete;
    X11ErrorGuard& operator= (const X11ErrorGuard&) = delete;

private:
    X11ErrorGuard();
};

} // namespace orvanta
