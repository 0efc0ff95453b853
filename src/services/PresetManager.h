#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace orvanta
{

/** The name of the built-in state every editor starts from. */
extern const juce::String initPresetName;

/** Lists, loads, saves and deletes preset files (the parameters plus a display
    state) in the user's preset folder, returns to "Init", and tells whether the
    current state differs from the preset last loaded or saved.

    It knows nothing of the views: the owner reaches them through the three
    callbacks below. Everything runs on the message thread except
    parameterValueChanged, which a host may call on any thread. */
class PresetManager : private juce::AudioProcessorParameter::Listener
{
public:
    struct PresetInfo
    {
        juce::String name;
        juce::File file;
    };

    /** Creates the preset folder when missing and listens to every parameter. */
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);
    ~PresetManager() override;

    /** Returns the views' current "Display" tree; an invalid tree means there is
        nothing to capture yet, as if the callback were empty. */
    std::function<juce::ValueTree()> getDisplayState;
    /** Applies a "Display" tree to the views. */
    std::function<void (const juce::ValueTree&)> applyDisplayState;
    /** The parameters were replaced by a loaded preset. */
    std::function<void()> onParametersLoaded;

    /** "~/.config/Vexlune/Orvanta/Presets". */
    static juce::File getDefaultPresetFolder();
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    /** The "*.xml" files directly in the folder, sorted by name ignoring case. */
    juce::Array<PresetInfo> getPresetList() const;

    /** Whether the parameters were replaced. A file that cannot be read or
        parsed changes nothing; any parsed file sets the display state, the name
        and the snapshot. */
    bool loadPreset (const PresetInfo& preset);

    /** The preset file's document, or nothing when it is missing, does not
        parse, or is larger, deeper or wider than any preset this program
        writes (such a file, made to hurt, never reaches the parser). */
    static std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);

    /** Writes the current state under the trimmed name, replacing a file of the
        same name. A name that is empty or unsafe as a file name (see
        checkPresetName) is refused; getLastError() then says why. */
    bool savePreset (const juce::String& name);

    /** Deletes a preset file of the preset folder. Deleting the current preset
        renames the state to "Init" without touching parameters or views. */
    bool deletePreset (const PresetInfo& preset);

    /** Every parameter to its default, the default display state, name "Init". */
    void resetToInit();

    /** The name ("Init" when empty); the current display state becomes the
        snapshot and the modified flag is cleared. */
    void setCurrentPresetName (const juce::String& name);
    const juce::String& getCurrentPresetName() const noexcept { return currentName; }

    /** A parameter moved since the last load, save or reset, or the views'
        state differs from the snapshot. */
    bool isModified() const;

    /** Why the last save or delete failed; empty after a success. */
    const juce::String& getLastError() const noexcept { return lastError; }

    /** Fails for names that could leave the preset folder or are not portable
        file names: empty after trimming, path separators, "..", a leading "."
        or "~", control characters, or more than 200 bytes of UTF-8. */
    static juce::Result checkPresetName (const juce::String& name);

    /** The default display tree. */
    static juce::ValueTree createDefaultDisplayState();

    static constexpr int kMaxNameBytes = 200;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** The views' state, or an invalid tree when there is none to capture. */
    juce::ValueTree captureDisplayState() const;
    bool isInPresetFolder (const juce::File& file) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::String currentName;
    juce::File presetFolder;
    /** Written on whatever thread moves a parameter; read on the message thread. */
    std::atomic<bool> modified { false };
    juce::ValueTree snapshot;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace orvanta
