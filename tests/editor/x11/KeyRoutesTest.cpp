// Where a key goes, for each place the X server can deliver it and each kind
// of key, and which offers of the keyboard a dialog takes: the keyboard
// router's rules, one table each.

#include "editor/x11/KeyRoutes.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

TEST (KeyRoutesTest, EachKeyGoesToTheWindowItWasTypedInto)
{
    using P = KeyboardPlace;
    using K = KeyKind;
    using T = KeyTarget;
    struct Case
    {
        const char* what;
        KeyboardPlace place;
        KeyKind kind;
        bool hosted;
        KeyTarget target;
    };
    const Case cases[] = {
        { "a shortcut in an editor's window", P::editorWindow, K::editorsKey, true, T::editor },
        { "a key the editor has no use for, in a host", P::editorWindow, K::unusedKey, true, T::host },
        { "a key the editor has no use for, standalone", P::editorWindow, K::unusedKey, false, T::nobody },
        { "a shortcut, standalone", P::editorWindow, K::editorsKey, false, T::editor },
        // Passed back, it would go round between host and editor for ever.
        { "a key the host sent, of no use to the editor", P::editorWindow, K::unusedSentKey, true, T::nobody },
        { "a letter typed into an open dialog", P::openDialog, K::editorsKey, true, T::dialog },
        { "a key no field takes, typed into an open dialog", P::openDialog, K::unusedKey, true, T::dialog },
        // The user finished the dialog and typed on before its window went.
        { "a shortcut typed into a dialog that has ended", P::endedDialog, K::editorsKey, true, T::editor },
        { "a host's key typed into a dialog that has ended", P::endedDialog, K::unusedKey, true, T::host },
        { "a key typed into a dialog that has ended, standalone", P::endedDialog, K::unusedKey, false, T::nobody },
        { "a key the X server delivered elsewhere", P::elsewhere, K::editorsKey, true, T::notThisProcess },
        { "a key of no use delivered elsewhere", P::elsewhere, K::unusedKey, false, T::notThisProcess },
    };
    for (const auto& c : cases)
        EXPECT_EQ (routeKey (c.place, c.kind, c.hosted), c.target) << c.what;
}

TEST (KeyRoutesTest, OnlyTheWindowManagersFallbackIsTurnedDown)
{
    struct Case
    {
        const char* what;
        bool dialogOfEditorInUse;
        KeyboardOffer offer;
        bool taken;
    };
    const Case cases[] = {
        { "the editor in use's dialog, the user's switch", true, KeyboardOffer::usersSwitch, true },
        { "the editor in use's dialog, the fallback", true, KeyboardOffer::fallback, true },
        { "another editor's dialog, the user's switch (Alt+Tab)", false, KeyboardOffer::usersSwitch, true },
        { "another editor's dialog, the fallback", false, KeyboardOffer::fallback, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (takesKeyboardOffer (c.dialogOfEditorInUse, c.offer), c.taken) << c.what;
}

} // namespace orvanta::test
