#pragma once

#include "services/PresetManager.h"
#include "ui/Dividers.h"
#include "ui/HintManager.h"
#include "ui/Logo.h"
#include "ui/OrvantaLookAndFeel.h"
#include "ui/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** The strip across the top of the editor: the logo, the preset pill with its
    menu (load "Init" or a stored preset, save, delete with a confirmation), a
    divider and the SNAPSHOT, SETTINGS and Help pills. A dot on the Help pill
    announces a known update.

    It talks directly only to the preset manager and the hint manager; every
    other action leaves through a callback member, each skipped while empty.
    Menus and the confirmation box are asynchronous; their handlers hold safe
    pointers and do nothing once the bar is gone. Message thread only. */
class HeaderBar : public juce::Component
{
public:
    /** The confirmation the bar asks for before deleting a preset. */
    struct DeleteConfirmation
    {
        juce::String title;
        juce::String message;
        juce::String confirmButton;
        juce::String cancelButton;
        juce::Component* associatedComponent = nullptr;
    };

    /** Shows a popup menu and delivers the chosen id (0 when dismissed). */
    using MenuLauncher =
        std::function<void (juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    /** Asks the user and delivers 1 (confirmed) or 0. */
    using ConfirmationLauncher = std::function<void (const DeleteConfirmation&, std::function<void (int)>)>;

    /** `onSettings` becomes the SETTINGS pill's click; `onCalibration` is
        accepted for the editor's sake and not used. */
    HeaderBar (std::function<void()> onSettings, std::function<void()> onCalibration);
    ~HeaderBar() override;

    std::function<void()> onToggleGame;
    std::function<void (bool on)> onLogoAnimationToggled;
    std::function<void()> onAbout;
    std::function<void()> onCheckForUpdates;
    std::function<void()> onManual;
    /** While empty the help menu offers no "Audio Settings..." (the plug-in). */
    std::function<void()> onAudioSettings;
    std::function<void()> onSavePreset;
    /** After "Init" or a stored preset was chosen, with its name. */
    std::function<void (const juce::String& name)> onPresetLoaded;
    std::function<void()> onSnapshot;

    /** How the menus and the confirmation are shown; tests replace them to run
        without a display. */
    MenuLauncher launchMenu;
    ConfirmationLauncher launchConfirmation;

    void setPresetManager (PresetManager* manager);
    void setHintManager (HintManager* manager);

    /** Shows the dot and the update item. A version that is not a plain
        dotted number (the update checker's rule) is never shown: it counts as
        no update. Repaints only on a change. */
    void setUpdateInfo (bool available, const juce::String& version);
    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }

    /** The preset pill shows the current name, with "*" when modified. */
    void refreshPresetName();

    /** The preset menu for a list, the current name and its modified flag. */
    static juce::PopupMenu buildPresetMenu (const juce::Array<PresetManager::PresetInfo>& presets,
                                            const juce::String& currentName, bool modified);
    /** The help menu for the bar's current update state and callbacks. */
    juce::PopupMenu buildHelpMenu() const;

    void showPresetMenu();
    void showHelpMenu();

    /** What a preset menu result does; `presets` is the list the menu showed. */
    static void handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> bar, int result,
                                        const juce::Array<PresetManager::PresetInfo>& presets);
    static void handleHelpMenuResult (juce::Component::SafePointer<HeaderBar> bar, int result);
    /** Deletes the preset when the user confirmed (result 1) and the bar lives. */
    static void handleDeleteConfirmation (juce::Component::SafePointer<HeaderBar> bar, int result,
                                          const PresetManager::PresetInfo& preset);

    /** The confirmation box as the default launcher shows it: only the
        Cancel button has keys (Escape) and the keyboard focus, so neither
        Return nor a letter can delete. The caller owns the window. */
    static std::unique_ptr<juce::AlertWindow> createConfirmationWindow (const DeleteConfirmation& request);

    /** The rectangle of the update dot, in the bar's coordinates. */
    juce::Rectangle<float> getUpdateDotBounds() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // Preset menu ids.
    static constexpr int kInitItemId = 1;
    static constexpr int kSavePresetItemId = 50;
    static constexpr int kDeletePresetItemId = 51;
    static constexpr int kFirstPresetItemId = 100;
    // Help menu ids.
    static constexpr int kAboutItemId = 1;
    static constexpr int kUpdateItemId = 2;
    static constexpr int kManualItemId = 3;
    static constexpr int kAudioSettingsItemId = 4;

    static constexpr float kFontHeight = 14.0f;
    static constexpr int kItemHeight = 28;
    static constexpr int kIconPillWidth = 28;
    static constexpr int kDividerWidth = 12;
    static constexpr int kIconPillGap = 8;
    static constexpr int kHelpMenuMinimumWidth = 160;
    static constexpr float kUpdateDotSize = 6.0f;

private:
    std::function<void()> onSettings;
    HintManager* hintManager = nullptr;
    HintManager::Handle hoverHint;
    PresetManager* presetManager = nullptr;

public:
    Logo logo;
    PillButton presetPill;
    VerticalDivider divider;
    PillButton calibrationPill;
    PillButton snapshotPill;
    PillButton settingsPill;
    PillButton helpPill;

private:
    bool updateAvailable = false;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

/** The update the settings know of: the stored latest version when it passes
    the update checker's version rule, and whether it is newer than
    `runningVersion`. A stored text that fails the rule reads as no update. */
struct KnownUpdate
{
    bool available = false;
    juce::String version;
};
KnownUpdate readKnownUpdate (const juce::String& runningVersion);
/** The same for the running build's version. */
KnownUpdate readKnownUpdate();

} // namespace orvanta
