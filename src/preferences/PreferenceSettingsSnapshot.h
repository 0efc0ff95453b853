#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace orvanta
{

/** The stored values of every setting the preferences panel edits, as they
    were when the panel opened.

    Several rows store their setting the moment it changes, and "Reset" stores
    the factory values of every page at once. Without this record, "Cancel"
    could only put back what is shown, and the next start would read the
    values the user cancelled. Restoring writes the captured text of each key
    back (a key that was absent is removed again) and puts the keys back in
    their order of the opening (a key removed and written again would move to
    the end), so the file says exactly what it said at opening, byte for byte.

    The analysis settings that the footer and the shortcuts change while the
    panel is open ("fftOrder", "overlapFactor", "curveDecay", "slopeDb",
    "smoothingMode") are not recorded: no page edits them, and restoring them
    would undo the editor's own writes. Message thread only. */
class PreferenceSettingsSnapshot
{
public:
    /** Reads the recorded keys from the settings file now. */
    PreferenceSettingsSnapshot();

    /** Writes every recorded key back as it was, in one access. */
    void restore() const;

    /** The keys recorded. */
    static const juce::StringArray& getKeys();

    /** The captured text of a key; empty when it was absent. */
    juce::String getStoredText (const juce::String& key) const;
    bool wasStored (const juce::String& key) const;

private:
    // Only the keys present at capture; case matters, as in the file.
    std::map<juce::String, juce::String> stored;
    // Every key of the file at capture, in the file's order.
    juce::StringArray openingOrder;
};

} // namespace orvanta
