#include "editor/DesktopLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvanta::DesktopLauncher
{

namespace
{
constexpr const char* kOpener = "xdg-open";

bool startDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;
    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t pid = 0;
    if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    // The opener hands over to the browser or file manager and ends; reaping
    // it keeps no zombie behind and never blocks the message thread.
    std::thread ([pid] {
        int status = 0;
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}
} // namespace

ProcessStarter& processStarter()
{
    static ProcessStarter starter = startDetached;
    return starter;
}

juce::StringArray makeOpenCommand (const juce::String& target)
{
    return { kOpener, target };
}

bool openInBrowser (const juce::URL& url)
{
    const auto text = url.toString (true);
    if (url.getScheme() != "https" || processStarter() == nullptr)
        return false;
    return processStarter() (makeOpenCommand (text));
}

bool revealInFileManager (const juce::File& file)
{
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    if (! folder.isDirectory() || processStarter() == nullptr)
        return false;
    // An absolute path never starts with "-", so the opener cannot take it
    // for an option.
    return processStarter() (makeOpenCommand (folder.getFullPathName()));
}

} // namespace orvanta::DesktopLauncher
