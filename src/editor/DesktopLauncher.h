#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orvanta::DesktopLauncher
{

/** Starts a program (the first argument, looked up on the PATH) with the
    given arguments and without a shell; true when it started. */
using ProcessStarter = std::function<bool (const juce::StringArray& arguments)>;

/** The starter that the functions below use; tests replace it. The default
    starts the program detached and reaps it when it ends. Message thread. */
ProcessStarter& processStarter();

/** The command that hands a URL or a path to the desktop's default
    application: "xdg-open" and the target as one argument. JUCE's own
    launchers pass the target through "/bin/sh -c" in quotes without escaping,
    so a "$", a backtick or a quote in a path would run as shell code. */
juce::StringArray makeOpenCommand (const juce::String& target);

/** Opens an HTTPS page in the default browser; any other scheme is refused.
    Returns whether the opener started (a browser failing later is not seen). */
bool openInBrowser (const juce::URL& url);

/** Opens the folder that holds the file in the file manager (the desktop's
    opener cannot select the file itself). False when the folder is missing. */
bool revealInFileManager (const juce::File& file);

} // namespace orvanta::DesktopLauncher
