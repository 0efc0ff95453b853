// The test runner: every test process gets a fresh HOME, so nothing a test
// writes reaches the user's settings or presets, and one JUCE GUI initialiser
// so message manager, timers and graphics work in every test. On an X server
// the window manager's atoms are there before JUCE connects, as on a desktop.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

#include "support/HostXWindow.h"
#include "support/ReferenceBufferProbe.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string makeTemporaryHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-test-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    setenv ("HOME", home.c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    // Before any reference buffer exists, so the live count starts at zero.
    orvanta::test::ReferenceBufferProbe::install();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const orvanta::test::WindowManagerAtoms windowManagerAtoms;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
