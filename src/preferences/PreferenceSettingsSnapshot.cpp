#include "preferences/PreferenceSettingsSnapshot.h"

#include "services/SettingsStore.h"
#include "visualizers/SpectrumDisplaySettings.h"

namespace orvanta
{

namespace
{
constexpr int kNumThemes = 3;

juce::StringArray makeKeys()
{
    juce::StringArray keys {
        // System page.
        "analyticsConsent", "highDpiSpectrum", "softwareRenderer",
        // Display page, and the theme stored by "Save" and "Reset".
        "uiTheme", "uiScale", "textScale", "displayBrightness", "splitView", "splitSpectrum", "scopeDbCursor",
        "bandHints", "pianoKeyboard",
        // The spectrum settings the Analyzer, Display, Traces and Guidelines
        // pages edit, which "Save" and "Reset" store.
        "minDb", "maxDb", "minFreq", "maxFreq", "followNyquist", "fillMode", "showTooltip", "interpolation",
        "curveSimplify", "frequencyScale", "refLineCount", "curveDrawOrder",
        // Meters page.
        "lufsScaleMin", "lufsScaleMax", "lufsTarget", "lufsResetOnPlay", "goniometerMode",
        // Keys page.
        "keyboardShortcutsEnabled"
    };

    for (int line = 0; line < kMaxReferenceLines; ++line)
        for (auto* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
            keys.add ("refLine" + juce::String (line) + field);

    for (auto* colour : { "midColour", "sideColour", "refMidColour", "refSideColour" })
        for (int theme = 0; theme < kNumThemes; ++theme)
            keys.add (juce::String (colour) + "_" + juce::String (theme));

    for (int action = 0; action < SettingsStore::kNumKeyRemaps; ++action)
        keys.add ("keyRemap_" + juce::String (action));

    return keys;
}
} // namespace

const juce::StringArray& PreferenceSettingsSnapshot::getKeys()
{
    static const juce::StringArray keys = makeKeys();
    return keys;
}

PreferenceSettingsSnapshot::PreferenceSettingsSnapshot()
{
    openingOrder = SettingsStore::open()->getAllProperties().getAllKeys();
    SettingsStore::addChangeListener (this);
}

PreferenceSettingsSnapshot::~PreferenceSettingsSnapshot()
{
    SettingsStore::removeChangeListener (this);
}

void PreferenceSettingsSnapshot::addOwnWriter (const void* writer)
{
    ownWriters.insert (writer);
}

void PreferenceSettingsSnapshot::settingChanged (const void* writer, const juce::String& key,
                                                 const std::optional<juce::String>& textBefore,
                                                 const std::optional<juce::String>& textAfter)
{
    if (ownWriters.count (writer) == 0 || ! getKeys().contains (key))
        return;
    const auto [writes, first] = ownWrites.try_emplace (key);
    // A key that no longer held what the panel last wrote was written by
    // someone else in between: their text is what the panel's writes replace.
    if (first || writes->second.last != textBefore)
        writes->second.before = textBefore;
    writes->second.last = textAfter;
}

PreferenceSettingsSnapshot::Texts PreferenceSettingsSnapshot::textsToRestore() const
{
    Texts texts;
    auto access = SettingsStore::open();
    for (const auto& key : getKeys())
    {
        const auto now = access->containsKey (key) ? std::optional<juce::String> (access->getValue (key))
                                                   : std::nullopt;
        const auto own = ownWrites.find (key);
        const bool stillOurs = own != ownWrites.end() && own->second.last == now;
        texts[key] = stillOurs ? own->second.before : now;
    }
    return texts;
}

void PreferenceSettingsSnapshot::restore (const Texts& texts) const
{
    auto access = SettingsStore::open();
    for (const auto& [key, text] : texts)
    {
        if (text.has_value())
            access->setValue (key, *text);
        else
            access->removeValue (key);
    }

    // The keys of the opening first, in their order, then any key written
    // since by something other than the panel.
    auto& properties = access->getAllProperties();
    juce::StringPairArray ordered (properties.getIgnoresCase());
    for (const auto& key : openingOrder)
        if (properties.getAllKeys().contains (key, properties.getIgnoresCase()))
            ordered.set (key, properties[key]);
    for (int i = 0; i < properties.size(); ++i)
        if (! ordered.containsKey (properties.getAllKeys()[i]))
            ordered.set (properties.getAllKeys()[i], properties.getAllValues()[i]);
    if (ordered.getAllKeys() != properties.getAllKeys())
    {
        properties = ordered;
        access->setNeedsToBeSaved (true);
    }
    access->saveIfNeeded();
}

} // namespace orvanta
