#pragma once

#include "preferences/KeysTab.h"
#include "preferences/LookTab.h"
#include "preferences/MetersTab.h"
#include "preferences/PreferenceSettingsSnapshot.h"
#include "preferences/PreferenceTab.h"
#include "preferences/RefLinesTab.h"
#include "preferences/SpectrumTab.h"
#include "preferences/SystemTab.h"
#include "preferences/TracesTab.h"
#include "ui/PillButton.h"
#include "views/StereoMeteringPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace orvanta
{

class ISpectrumDisplaySettings;
class IOscilloscopeControls;
class SpectrumAnalyzer;
class IShortcutKeyTable;

/** The settings overlay: a "Settings" title, seven tab buttons, the page of
    the chosen tab and the buttons "Save", "Cancel" and "Reset".

    The pages change the views and most settings at once. "Save" stores what
    the pages keep only in memory (the spectrum settings, the theme and the
    shortcut keys) and closes; "Cancel" returns every page, and every setting
    the panel edits in the settings file, to the state at opening and closes;
    "Reset" applies and stores every page's factory values and stays open.

    The panel reports upward through its callback members, which the owner
    fills after building it; the pages keep the members' addresses and test
    them each time they fire, so an empty member is skipped. Message thread
    only; built each time the settings open and thrown away when they close. */
class PreferencePanel : public juce::Component
{
public:
    static constexpr int kNumTabs = 7;
    enum TabIndex
    {
        analyzerTab = 0,
        tracesTab,
        guidelinesTab,
        displayTab,
        metersTab,
        systemTab,
        keysTab
    };
    static constexpr int kTabRadioGroup = 42;
    static constexpr float kButtonFontHeight = 14.0f;

    /** settings and spectrum are the editor's spectrum analyser; scope is its
        oscilloscope (null when it has none); lookChangedCallback runs first
        whenever the Display page changes the theme or the text size. */
    PreferencePanel (ISpectrumDisplaySettings* settings, juce::AudioProcessorValueTreeState& parameters,
                     SpectrumAnalyzer* spectrum, IOscilloscopeControls* scope,
                     std::function<void()> lookChangedCallback);
    ~PreferencePanel() override;

    //==============================================================================
    // Filled by the owner after construction; each is skipped while empty.
    /** After "Save" has written everything, before onClose. */
    std::function<void()> onSaved;
    /** Last of "Save" and "Cancel": the owner hides and disposes of the panel. */
    std::function<void()> onClose;
    std::function<void()> onTraceColoursChanged;
    std::function<void (float scale)> onUiScaleChanged;
    std::function<void (float textScale)> onTextScaleChanged;
    std::function<void (bool on)> onHighDpiSpectrumChanged;
    /** True for the software renderer. */
    std::function<void (bool software)> onSoftwareRendererChanged;
    std::function<void (bool on)> onFollowNyquistChanged;
    std::function<void (GoniometerMode)> onGoniometerModeChanged;
    std::function<void (bool on)> onBandHintsChanged;
    std::function<void (bool on)> onPianoKeyboardChanged;
    std::function<void (float minimum, float maximum)> onLufsScaleChanged;
    std::function<void (float lufs)> onLufsTargetChanged;
    std::function<void (bool on)> onLufsResetOnPlayChanged;

    //==============================================================================
    /** The editor's key table, for the Keys page; the editor hands it over
        once after construction. */
    void setKeyboardShortcuts (IShortcutKeyTable* shortcuts) noexcept;
    IShortcutKeyTable* getKeyboardShortcuts() const noexcept { return keyboardShortcuts; }
    /** The Keys page copies the table's keys; the editor calls it right after
        setKeyboardShortcuts. */
    void loadKeyMap();

    /** Shows the page of a tab index (0..6) and hides the others. */
    void showTab (int index);
    int getCurrentTab() const noexcept { return currentTab; }

    /** "Save": ends a key capture, stores the spectrum settings, the theme and
        the Keys page's keys (which the editor's table takes), then onSaved and
        onClose. */
    void save();
    /** "Cancel", also the owner's way of closing the panel by any other route:
        a key capture ends, every page reverts, the edited settings are stored as at opening, then
        onClose. */
    void cancel();
    /** "Reset": a key capture ends (a capture left armed would bind the next
        key to a row that no longer shows it is waiting); every page applies and
        stores its factory values, then the
        spectrum settings and the theme are stored. The panel stays open. */
    void resetAll();

    /** Called by the Display page after a theme or text-size change: the
        owner's look-changed callback, then every page re-themes. */
    void onLookChanged();
    /** The owner changed the text scale from elsewhere: the Display page shows
        it and every page re-themes and lays out again. */
    void syncTextSizeSelection();

    void paint (juce::Graphics& g) override;
    void resized() override;

    PreferenceTab& getTab (int index) noexcept { return *tabs[(size_t) index]; }
    PillButton& getTabButton (int index) noexcept { return *tabButtons[(size_t) index]; }
    PillButton& getSaveButton() noexcept { return saveButton; }
    PillButton& getCancelButton() noexcept { return cancelButton; }
    PillButton& getResetButton() noexcept { return resetButton; }
    SpectrumTab& getSpectrumTab() noexcept { return spectrumPage; }
    LookTab& getLookTab() noexcept { return lookPage; }
    SystemTab& getSystemTab() noexcept { return systemPage; }
    MetersTab& getMetersTab() noexcept { return metersPage; }
    KeysTab& getKeysTab() noexcept { return keysPage; }
    TracesTab& getTracesTab() noexcept { return tracesPage; }
    RefLinesTab& getGuidelinesTab() noexcept { return guidelinesPage; }
    SpectrumAnalyzer* getSpectrumAnalyzer() const noexcept { return spectrum; }

    /** The tab labels in index order. */
    static const std::array<const char*, kNumTabs>& getTabNames();

private:
    void forEachTab (void (PreferenceTab::*operation)());
    void storeSpectrumSettingsAndTheme();
    void applyButtonColours();

    ISpectrumDisplaySettings* settings;
    std::function<void()> lookChangedCallback;
    // Handed to the Traces page, which edits the spectrum's curve order.
    SpectrumAnalyzer* spectrum;
    IShortcutKeyTable* keyboardShortcuts = nullptr;

    // Listening before any page exists, so it hears every write of theirs.
    PreferenceSettingsSnapshot storedAtOpening;

    // The pages, in tab order.
    SpectrumTab spectrumPage;
    TracesTab tracesPage;
    RefLinesTab guidelinesPage;
    LookTab lookPage;
    MetersTab metersPage;
    SystemTab systemPage;
    KeysTab keysPage;

    std::array<PreferenceTab*, kNumTabs> tabs;
    int currentTab = 0;

    std::array<std::unique_ptr<PillButton>, kNumTabs> tabButtons;
    PillButton saveButton;
    PillButton cancelButton;
    PillButton resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePanel)
};

} // namespace orvanta
