// The README's table of default keys is what the program does: each row names
// a key as the settings' "Keys" page shows it and the action as that page
// names it, and the table holds exactly the program's default bindings and
// the bare Ctrl tap.

#include "editor/KeyboardShortcuts.h"
#include "preferences/KeysTab.h"

#include <gtest/gtest.h>

#include <map>

namespace orvanta::test
{

namespace
{
struct Row
{
    juce::String key, action;
};

/** The rows of the first table after the heading `## Keyboard shortcuts`:
    key and action, the first two cells of each row. */
std::vector<Row> readKeyTable (const juce::String& readme)
{
    juce::StringArray lines;
    lines.addLines (readme);
    std::vector<Row> rows;
    const int heading = lines.indexOf ("## Keyboard shortcuts");
    if (heading < 0)
        return rows;

    bool inTable = false;
    for (int i = heading + 1; i < lines.size() && ! lines[i].startsWith ("## "); ++i)
    {
        const auto line = lines[i].trim();
        if (! line.startsWith ("|"))
        {
            if (inTable)
                break;
            continue;
        }
        juce::StringArray cells;
        cells.addTokens (line.substring (1, line.endsWith ("|") ? line.length() - 1 : line.length()), "|", "");
        cells.trim();
        // The header and the rule under it.
        if (! inTable || cells[0].containsOnly ("-:"))
        {
            inTable = true;
            continue;
        }
        rows.push_back ({ cells[0].removeCharacters ("`"), cells[1] });
    }
    return rows;
}
} // namespace

TEST (KeyboardShortcutsReadmeTest, TheReadmeListsTheDefaultKeysAndTheCtrlTap)
{
    const auto readme = juce::File (ORVANTA_SOURCE_DIR).getChildFile ("README.md");
    ASSERT_TRUE (readme.existsAsFile());
    const auto rows = readKeyTable (readme.loadFileAsString());

    std::map<juce::String, juce::String> expected;
    for (int i = 0; i < KeyboardShortcuts::kNumActions; ++i)
        if (const auto name = KeyboardShortcuts::actionName (i); name.isNotEmpty())
            expected[name] = keyCodeToName (KeyboardShortcuts::kDefaultKeys[(size_t) i]);
    ASSERT_EQ (expected.size(), 18u);

    std::map<juce::String, juce::String> documented;
    int ctrlRows = 0;
    for (const auto& row : rows)
    {
        if (row.action.isEmpty())
        {
            // The tap is not in the key table: it cannot be remapped.
            EXPECT_TRUE (row.key.startsWith ("Ctrl")) << row.key;
            ++ctrlRows;
            continue;
        }
        EXPECT_TRUE (documented.emplace (row.action, row.key).second) << "twice: " << row.action;
    }
    EXPECT_EQ (ctrlRows, 1);
    for (const auto& [action, key] : expected)
        EXPECT_EQ (documented[action], key) << action;
    for (const auto& [action, key] : documented)
        EXPECT_EQ (expected.count (action), 1u) << "no such action: " << action;
}

} // namespace orvanta::test
