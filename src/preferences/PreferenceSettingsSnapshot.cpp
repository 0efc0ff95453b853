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
    {
        auto access = SettingsStore::open();
        for (const auto& key : getKeys())
            if (access->containsKey (key))
                stored[key] = access->getValue (key);
        openingOrder = access->getAllProperties().getAllKeys();
    }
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
                                                 const std::optional<juce::String>& text)
{
    if (ownWriters.count (writer) > 0 && getKeys().contains (key))
        ownTexts[key] = text;
}

PreferenceSettingsSnapshot::Texts PreferenceSettingsSnapshot::textsToRestore() const
{
    Texts texts;
    auto access = SettingsStore::open();
    for (const auto& key : getKeys())
    {
        const auto now = access->containsKey (key) ? std::optional<juce::String> (access->getValue (key))
                                                   : std::nullopt;
        const auto own = ownTexts.find (key);
        const bool stillOurs = own != ownTexts.end() && own->second == now;
        if (! stillOurs)
            texts[key] = now;
        else if (wasStored (key))
            texts[key] = stored.at (key);
        else
            texts[key] = std::nullopt;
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

juce::String PreferenceSettingsSnapshot::getStoredText (const juce::String& key) const
{
    const auto found = stored.find (key);
    return found != stored.end() ? found->second : juce::String();
}

bool PreferenceSettingsSnapshot::wasStored (const juce::String& key) const
{
    return stored.count (key) > 0;
}

} // namespace orvanta
