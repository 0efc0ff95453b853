#pragma once

#include "services/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>

namespace orvanta
{

/** The stored values of every setting the preferences panel edits, as they
    were when the panel opened, and what the panel itself has written since.

    Several rows store their setting the moment it changes, and "Reset" stores
    the factory values of every page at once. Without this record, "Cancel"
    could only put back what is shown, and the next start would read the
    values the user cancelled.

    Other editors share the file: a second plug-in instance in the same host
    may save its own settings while this panel is open. So "Cancel" puts back
    only the keys this panel changed, and only while they still hold what the
    panel wrote: a key someone else wrote since keeps their value. The record
    learns what the panel wrote from the settings store, for the writers the
    panel names as its own (itself, its pages, and the spectrum whose settings
    it edits, which its own editor may also save while it is open).

    Restoring writes the captured text of each such key back (a key that was
    absent is removed again) and puts the keys back in their order of the
    opening (a key removed and written again would move to the end), so a file
    that only this panel touched says exactly what it said at opening, byte for
    byte.

    The analysis settings that the footer and the shortcuts change while the
    panel is open ("fftOrder", "overlapFactor", "curveDecay", "slopeDb",
    "smoothingMode") are not recorded: no page edits them, and restoring them
    would undo the editor's own writes. Message thread only. */
class PreferenceSettingsSnapshot : private SettingsStore::ChangeListener
{
public:
    /** Reads the recorded keys from the settings file now and starts listening. */
    PreferenceSettingsSnapshot();
    ~PreferenceSettingsSnapshot() override;

    /** A writer (as named with SettingsStore::ScopedWriter) whose writes count
        as the panel's own. */
    void addOwnWriter (const void* writer);

    /** The stored text every recorded key must have after "Cancel": the text of
        the opening where the panel changed the key and it still holds what the
        panel wrote; otherwise the text stored now. Absent keys have no text. */
    using Texts = std::map<juce::String, std::optional<juce::String>>;
    Texts textsToRestore() const;

    /** Writes the given texts, in one access, as described above. */
    void restore (const Texts& texts) const;

    /** The keys recorded. */
    static const juce::StringArray& getKeys();

    /** The captured text of a key; empty when it was absent. */
    juce::String getStoredText (const juce::String& key) const;
    bool wasStored (const juce::String& key) const;

private:
    void settingChanged (const void* writer, const juce::String& key,
                         const std::optional<juce::String>& text) override;

    // Only the keys present at capture; case matters, as in the file.
    std::map<juce::String, juce::String> stored;
    // Every key of the file at capture, in the file's order.
    juce::StringArray openingOrder;
    // The last text the panel wrote to each recorded key; nothing when it
    // removed the key.
    Texts ownTexts;
    std::set<const void*> ownWriters;
};

} // namespace orvanta
