#pragma once

#include "services/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>

namespace orvanta
{

/** What the preferences panel has written to the settings file since it
    opened, and what each key held before.

    Several rows store their setting the moment it changes, and "Reset" stores
    the factory values of every page at once. Without this record, "Cancel"
    could only put back what is shown, and the next start would read the
    values the user cancelled.

    Other editors share the file: a second plug-in instance in the same host
    may save its own settings while this panel is open, before or after the
    panel writes the same key. So "Cancel" takes back only the panel's own
    writes: each key the panel changed goes back to what the file held just
    before the panel's writes of it began, unless the key no longer holds what
    the panel wrote (someone wrote it since, and keeps their value). Where
    another editor wrote a key between two of the panel's writes, the panel's
    writes begin again after it, so that editor's value is what comes back.
    The record learns what the panel wrote from the settings store, for the
    writers the panel names as its own (itself, its pages, and the spectrum
    whose settings it edits, which its own editor may also save while it is
    open).

    Restoring writes each such key back (a key that was absent is removed
    again) and puts the keys back in their order of the opening (a key removed
    and written again would move to the end), so a file that only this panel
    touched says exactly what it said at opening, byte for byte.

    The analysis settings that the footer and the shortcuts change while the
    panel is open ("fftOrder", "overlapFactor", "curveDecay", "slopeDb",
    "smoothingMode") are not recorded: no page edits them, and restoring them
    would undo the editor's own writes. Message thread only. */
class PreferenceSettingsSnapshot : private SettingsStore::ChangeListener
{
public:
    /** Reads the file's order of keys now and starts listening. */
    PreferenceSettingsSnapshot();
    ~PreferenceSettingsSnapshot() override;

    /** A writer (as named with SettingsStore::ScopedWriter) whose writes count
        as the panel's own. */
    void addOwnWriter (const void* writer);

    /** The stored text every recorded key must have after "Cancel": what the
        file held before the panel's writes where the key still holds what the
        panel last wrote; otherwise the text stored now. Absent keys have no
        text. */
    using Texts = std::map<juce::String, std::optional<juce::String>>;
    Texts textsToRestore() const;

    /** Writes the given texts, in one access, as described above. */
    void restore (const Texts& texts) const;

    /** The keys recorded. */
    static const juce::StringArray& getKeys();

private:
    void settingChanged (const void* writer, const juce::String& key, const std::optional<juce::String>& textBefore,
                         const std::optional<juce::String>& textAfter) override;

    struct OwnWrites
    {
        // What the file held before the panel's run of writes to the key.
        std::optional<juce::String> before;
        // The last text the panel wrote; nothing when it removed the key.
        std::optional<juce::String> last;
    };

    // Every key of the file at opening, in the file's order.
    juce::StringArray openingOrder;
    // Only the recorded keys the panel has changed; case matters, as in the file.
    std::map<juce::String, OwnWrites> ownWrites;
    std::set<const void*> ownWriters;
};

} // namespace orvanta
