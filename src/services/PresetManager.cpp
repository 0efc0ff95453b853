/*
 * Loads, saves, lists and deletes presets, each an XML file holding a parameter tree and a display
 * tree. It also tracks whether anything has changed since the last load, save or reset. Parameter
 * edits raise an atomic flag through the listener, while display edits are found by comparing the
 * view's current tree with a stored snapshot. The view is reached only through optional callbacks,
 * so each use checks for null. Operations that set a new clean state update the name and snapshot
 * and clear the flag last, after any parameter notifications they caused.
 */
#include "services/PresetManager.h"

#include "services/DisplayState.h"
#include "services/SettingsStore.h"
#include "services/StructureLimits.h"
#include "services/ValueChecks.h"

#include <algorithm>

namespace orvanta
{

const juce::String initPresetName { "Init" };

namespace
{
const juce::String kPresetExtension { ".xml" };
const juce::Identifier kPresetType { "Preset" };

/** A child element by name, ignoring case (files written by hand or by older
    versions may differ in case). */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    // The first match in document order wins; a later element of the same name is ignored.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;
    return nullptr;
}

/** The spectrum settings a preset may leave out: a preset without them keeps
    the analyser's current setting instead of imposing the default. */
const juce::Identifier* const kOptionalSpectrumProperties[] = {
    &DisplayStateIds::fftOrder, &DisplayStateIds::overlapFactor, &DisplayStateIds::curveDecay,
    &DisplayStateIds::slope,    &DisplayStateIds::smoothing,
};
} // namespace

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parametersToUse)
    : parameters (parametersToUse),
      currentName (initPresetName),
      presetFolder (getDefaultPresetFolder()),
      snapshot (createDefaultDisplayState())
{
    // A folder that cannot be made shows up as an empty list and failing saves.
    presetFolder.createDirectory();

    // The destructor unregisters from the same list, so the processor must outlive this object.
    for (auto* parameter : parameters.processor.getParameters())
        parameter->addListener (this);
}

PresetManager::~PresetManager()
{
    for (auto* parameter : parameters.processor.getParameters())
        parameter->removeListener (this);
}

juce::File PresetManager::getDefaultPresetFolder()
{
    return SettingsStore::getApplicationFolder().getChildFile ("Presets");
}

juce::ValueTree PresetManager::createDefaultDisplayState()
{
    return DisplayState::createDefault();
}

// Can be called on the audio thread, so it does nothing but set the atomic flag. It reacts to any
// change, including automation and the changes made by a load or reset.
void PresetManager::parameterValueChanged (int, float)
{
    modified.store (true);
}

// Gives an invalid tree when no view is connected; callers must test isValid before using it.
juce::ValueTree PresetManager::captureDisplayState() const
{
    return getDisplayState != nullptr ? getDisplayState() : juce::ValueTree();
}

// True only for direct children; a file in a subfolder does not count.
bool PresetManager::isInPresetFolder (const juce::File& file) const
{
    return file.getParentDirectory() == presetFolder;
}

//==============================================================================
juce::Array<PresetManager::PresetInfo> PresetManager::getPresetList() const
{
    juce::Array<PresetInfo> list;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                         "*" + kPresetExtension))
        list.add ({ file.getFileNameWithoutExtension(), file });

    std::sort (list.begin(), list.end(), [] (const PresetInfo& a, const PresetInfo& b) {
        // Names that differ only in case, such as "Bass" and "bass", fall back to a case-sensitive
        // comparison, which keeps their order fixed.
        const int byName = a.name.compareIgnoreCase (b.name);
        return byName != 0 ? byName < 0 : a.name < b.name;
    });
    return list;
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetXml (const juce::File& file)
{
    return StructureLimits::parseXmlFileWithin (file, StructureLimits::XmlLimits::forState());
}

// The result tells only whether parameters were replaced. A readable file without a parameter
// element still applies its display state and becomes the current preset, yet returns false. A
// file that cannot be parsed changes nothing.
bool PresetManager::loadPreset (const PresetInfo& preset)
{
    const auto xml = readPresetXml (preset.file);
    if (xml == nullptr)
        return false;

    bool replaced = false;
    const auto parameterType = parameters.state.getType();
    if (const auto* parameterXml = findChildIgnoringCase (*xml, parameterType.toString()))
    {
        const auto loaded = juce::ValueTree::fromXml (*parameterXml);
        if (loaded.isValid())
        {
            // The parameter tree keeps its own type whatever the file's case.
            juce::ValueTree state (parameterType);
            state.copyPropertiesAndChildrenFrom (loaded, nullptr);
            // Must come before replaceState, which passes the values on to the live parameters.
            ValueChecks::removeNonFiniteParameterValues (state);
            parameters.replaceState (state);
            replaced = true;
            // Runs before the display state is applied and while the name and snapshot still
            // describe the previous preset.
            if (onParametersLoaded != nullptr)
                onParametersLoaded();
        }
    }

    // Starts from the defaults and lays the stored properties over them, so a setting the file
    // lacks returns to its default instead of lingering from the previous preset. The spectrum
    // settings below are the exception.
    auto display = createDefaultDisplayState();
    if (const auto* displayXml = findChildIgnoringCase (*xml, DisplayStateIds::display.toString()))
    {
        auto stored = juce::ValueTree::fromXml (*displayXml);
        if (stored.isValid())
        {
            // Unreadable values are removed here, so the copy below cannot overwrite a default
            // with one, and the spectrum check counts them as missing.
            DisplayState::normaliseTypes (stored);
            for (int i = 0; i < stored.getNumProperties(); ++i)
            {
                const auto name = stored.getPropertyName (i);
                display.setProperty (name, stored.getProperty (name), nullptr);
            }
            for (const auto* id : kOptionalSpectrumProperties)
                if (! stored.hasProperty (*id))
                    display.removeProperty (*id, nullptr);
        }
    }

    if (applyDisplayState != nullptr)
        applyDisplayState (display);

    snapshot = display;
    currentName = preset.name;
    modified.store (false);
    return replaced;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (const auto check = checkPresetName (trimmed); check.failed())
    {
        lastError = check.getErrorMessage();
        return false;
    }

    const auto file = presetFolder.getChildFile (trimmed + kPresetExtension);
    // A second check after the name rules: it tests where the finished path actually leads, not
    // how the name looks.
    if (! isInPresetFolder (file))
    {
        lastError = "The preset \"" + trimmed + "\" would not be stored in the preset folder.";
        return false;
    }

    const auto parameterState = parameters.copyState();
    auto display = captureDisplayState();
    // Without a connected view the preset still gets a complete display element, filled with the
    // defaults.
    if (! display.isValid())
        display = createDefaultDisplayState();

    juce::XmlElement root (kPresetType);
    // The root element takes ownership of the released child.
    if (parameterState.isValid())
        if (auto xml = parameterState.createXml())
            root.addChildElement (xml.release());
    if (auto xml = display.createXml())
        root.addChildElement (xml.release());

    presetFolder.createDirectory();
    if (! root.writeTo (file))
    {
        lastError = "The preset could not be written to " + file.getFullPathName() + ".";
        return false;
    }

    // Reached only after a successful write, so a failed save leaves the name, snapshot and
    // modified flag as they were.
    currentName = trimmed;
    snapshot = display;
    modified.store (false);
    lastError.clear();
    return true;
}

bool PresetManager::deletePreset (const PresetInfo& preset)
{
    const auto& file = preset.file;
    // The PresetInfo comes from the caller and may be stale, so the file is checked again: it must
    // exist, lie directly in the folder and have the preset extension.
    if (! file.existsAsFile() || ! isInPresetFolder (file) || ! file.hasFileExtension (kPresetExtension))
    {
        lastError = "\"" + preset.name + "\" is not a preset file of the preset folder.";
        return false;
    }
    if (! file.deleteFile())
    {
        lastError = "The preset file " + file.getFullPathName() + " could not be deleted.";
        return false;
    }

    // Only the label returns to "Init". Parameters and view keep their settings, and the present
    // display becomes the new clean reference.
    if (preset.name == currentName)
    {
        currentName = initPresetName;
        const auto current = captureDisplayState();
        snapshot = current.isValid() ? current : createDefaultDisplayState();
        modified.store (false);
    }
    lastError.clear();
    return true;
}

void PresetManager::resetToInit()
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    const auto defaults = createDefaultDisplayState();
    if (applyDisplayState != nullptr)
        applyDisplayState (defaults);

    currentName = initPresetName;
    snapshot = defaults;
    // Cleared last: the parameter changes above set it.
    modified.store (false);
}

// Renames without loading: the present state is declared clean under the new name. If no valid
// display tree can be captured, the old snapshot stays.
void PresetManager::setCurrentPresetName (const juce::String& name)
{
    currentName = name.isEmpty() ? initPresetName : name;
    if (const auto current = captureDisplayState(); current.isValid())
        snapshot = current;
    modified.store (false);
}

bool PresetManager::isModified() const
{
    if (modified.load())
        return true;
    if (getDisplayState == nullptr || ! snapshot.isValid())
        return false;

    const auto current = getDisplayState();
    if (! current.isValid())
        return false;
    // The first comparison only asks whether both handles share one tree, which settles that case
    // cheaply. The second compares the content.
    return current != snapshot && ! DisplayState::areEquivalent (current, snapshot);
}

//==============================================================================
juce::Result PresetManager::checkPresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return juce::Result::fail ("Please enter a preset name.");
    if (trimmed.containsAnyOf ("/\\"))
        return juce::Result::fail ("A preset name cannot contain \"/\" or \"\\\".");
    // Refuses two dots anywhere, so "a..b" fails as well.
    if (trimmed.contains (".."))
        return juce::Result::fail ("A preset name cannot contain \"..\".");
    if (trimmed.startsWithChar ('.') || trimmed.startsWithChar ('~'))
        return juce::Result::fail ("A preset name cannot start with \".\" or \"~\".");
    // Trimming removed whitespace only at the ends; a tab or line break inside the name is caught
    // here.
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return juce::Result::fail ("A preset name cannot contain control characters.");
    // Counts UTF-8 bytes rather than characters: an accented letter such as "é" usually takes two.
    if (trimmed.getNumBytesAsUTF8() > (size_t) kMaxNameBytes)
        return juce::Result::fail ("A preset name can be at most " + juce::String (kMaxNameBytes) + " bytes long.");
    return juce::Result::ok();
}

} // namespace orvanta
