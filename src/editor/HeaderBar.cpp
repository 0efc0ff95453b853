/*
 * Lays out the editor's top strip, opens its two menus and turns choices into calls on the preset
 * manager or on callbacks the owner assigns. A pill click builds a menu and passes it to
 * launchMenu; the chosen id later reaches a static handler that first checks that the bar still
 * exists. Deleting takes one more round through launchConfirmation. The menu builders and the
 * result handlers share the item ids, so they must change together. Update state enters through
 * setUpdateInfo and shows both as a painted dot and as the wording of a help menu item.
 */
#include "editor/HeaderBar.h"

#include "services/OnlineServiceConfig.h"
#include "services/UpdateChecker.h"
#include "ui/ThemePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace orvanta
{

namespace
{
// The lens is a second subpath, a circle of radius 2.4 about (7, 7). The even-odd rule turns it
// into a hole in the body, so it needs no second colour.
const char* const kCameraIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 14 12"><path fill="#000000" fill-rule="evenodd" d=")"
    R"(M1.5,3 L3.7,3 L4.6,1.5 L9.4,1.5 L10.3,3 L12.5,3 A1,1 0 0,1 13.5,4 L13.5,10 A1,1 0 0,1 12.5,11 L1.5,11 A1,1 0 0,1 0.5,10 L0.5,4 A1,1 0 0,1 1.5,3 Z )"
    R"(M9.4,7 A2.4,2.4 0 1,0 4.6,7 A2.4,2.4 0 1,0 9.4,7 Z"/></svg>)";
const char* const kHelpIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 13"><path d="M2,3.5 C2,1 8,1 8,4 C8,6.5 5,6.5 5,9" stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" fill="none"/>)"
    R"(<circle cx="5" cy="12" r="1.2" fill="#000000"/></svg>)";

/** A six-toothed gear about (8, 8) in a 16 x 16 box with a hole of radius 2. */
juce::String makeGearIcon()
{
    constexpr int kTeeth = 6;
    constexpr float kTipRadius = 5.5f;
    constexpr float kRootRadius = 4.0f;
    constexpr float kCentre = 8.0f;
    constexpr float kHoleRadius = 2.0f;
    // Each tooth takes this share of its sector at the tip; the flanks slope.
    constexpr float kTipShare = 0.22f;
    // Unlike the tip share, this one is measured from the tooth's centre to one side. With a
    // sector of 60 degrees the root points lie 20.4 degrees either side of the centre, the tip
    // points only 6.6.
    constexpr float kRootShare = 0.34f;

    juce::String path;
    // Angle 0 points up and angles grow clockwise, because SVG's y axis runs downwards. The first
    // tooth therefore starts near (6.61, 4.25) and its tip lies at a height of about 2.54.
    const auto point = [&path] (float radius, float angle, bool first) {
        path << (first ? "M" : " L") << juce::String (kCentre + radius * std::sin (angle), 3) << ","
             << juce::String (kCentre - radius * std::cos (angle), 3);
    };
    const auto sector = juce::MathConstants<float>::twoPi / (float) kTeeth;
    // Four points per tooth: up one flank, across the tip, down the other. Only the very first
    // point is a move, so the 24 points form one closed outline, with a straight line joining each
    // tooth to the next.
    for (int i = 0; i < kTeeth; ++i)
    {
        const auto centre = (float) i * sector;
        point (kRootRadius, centre - kRootShare * sector, i == 0);
        point (kTipRadius, centre - kTipShare * sector * 0.5f, false);
        point (kTipRadius, centre + kTipShare * sector * 0.5f, false);
        point (kRootRadius, centre + kRootShare * sector, false);
    }
    // The hole is drawn as two half circles, from (10, 8) to (6, 8) and back, because an SVG arc
    // whose ends coincide draws nothing. The even-odd fill then leaves it open.
    path << " Z M" << juce::String (kCentre + kHoleRadius) << "," << juce::String (kCentre) << " A"
         << juce::String (kHoleRadius) << "," << juce::String (kHoleRadius) << " 0 1,0 "
         << juce::String (kCentre - kHoleRadius) << "," << juce::String (kCentre) << " A" << juce::String (kHoleRadius)
         << "," << juce::String (kHoleRadius) << " 0 1,0 " << juce::String (kCentre + kHoleRadius) << ","
         << juce::String (kCentre) << " Z";

    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path fill="#000000" fill-rule="evenodd" d=")"
           + path + R"("/></svg>)";
}

// 0x4c is 76 of 255, about 30 per cent opacity.
constexpr juce::uint8 kBottomLineAlpha = 0x4c;
constexpr float kDividerVerticalInset = 8.0f;
constexpr float kDividerHorizontalInset = 4.0f;
// The update dot sits in the help pill's top-right corner.
constexpr float kUpdateDotRightOffset = 8.0f;
constexpr float kUpdateDotTopOffset = 2.0f;

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}

// Makes a click act once instead of leaving the pill switched on. The state is reset without a
// notification, so no click or state handler runs during construction.
void makePushButton (PillButton& pill)
{
    pill.setClickingTogglesState (false);
    pill.setToggleState (false, juce::dontSendNotification);
}

/** The default confirmation: our own box, so that no key reaches "Delete". */
void showConfirmationWindow (const HeaderBar::DeleteConfirmation& request, std::function<void (int)> done)
{
    auto window = HeaderBar::createConfirmationWindow (request);
    auto* raw = window.release(); // owned by the modal manager from here on
    // The last argument has the window deleted when it is dismissed, which completes the handover
    // made by release(). The value given to the clicked button is what `done` receives.
    raw->enterModalState (true, juce::ModalCallbackFunction::create (std::move (done)), true);
}
} // namespace

// Both launchers get working defaults here, so the bar can show its menus without further setup.
// The owner can replace them before the first click.
HeaderBar::HeaderBar (std::function<void()> settingsCallback, std::function<void()>)
    : launchMenu ([] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                      std::function<void (int)> handler) { menu.showMenuAsync (options, std::move (handler)); }),
      launchConfirmation (showConfirmationWindow),
      onSettings (std::move (settingsCallback)),
      presetPill (initPresetName, ThemePalette::textMuted, kFontHeight),
      calibrationPill ("CAL", ThemePalette::textMuted, kFontHeight),
      snapshotPill ("SNAPSHOT", ThemePalette::textMuted, kFontHeight),
      settingsPill ("SETTINGS", ThemePalette::textMuted, kFontHeight),
      helpPill ("Help", ThemePalette::textMuted, kFontHeight)
{
    for (auto* pill : { &presetPill, &calibrationPill, &snapshotPill, &settingsPill, &helpPill })
        makePushButton (*pill);

    snapshotPill.setIcon (kCameraIcon);
    settingsPill.setIcon (makeGearIcon());
    helpPill.setIcon (kHelpIcon);

    divider.verticalInset = kDividerVerticalInset;
    divider.horizontalInset = kDividerHorizontalInset;
    // The divider is decoration; mouse events over it go to the bar beneath.
    divider.setInterceptsMouseClicks (false, false);

    for (auto* child : std::initializer_list<juce::Component*> { &logo, &presetPill, &divider, &snapshotPill,
                                                                 &settingsPill, &helpPill })
        addAndMakeVisible (child);

    // The lambdas look the callback up at the moment of the click, so the owner may assign or
    // replace these members at any time after construction.
    logo.onSecretClick = [this] {
        if (onToggleGame != nullptr)
            onToggleGame();
    };
    logo.onAnimationToggled = [this] (bool on) {
        if (onLogoAnimationToggled != nullptr)
            onLogoAnimationToggled (on);
    };
    presetPill.onClick = [this] { showPresetMenu(); };
    snapshotPill.onClick = [this] {
        if (onSnapshot != nullptr)
            onSnapshot();
    };
    // This one is copied now, not looked up on each click, so the settings action is fixed by the
    // constructor argument.
    settingsPill.onClick = onSettings;
    helpPill.onClick = [this] { showHelpMenu(); };
}

HeaderBar::~HeaderBar()
{
    // The hint is given up first, so that it does not stay behind when the bar closes under the
    // mouse. The pills are members and still exist while this body runs, so they can be detached
    // here.
    hoverHint.reset();
    if (hintManager != nullptr)
        for (auto* pill : { &presetPill, &snapshotPill, &settingsPill, &helpPill })
            pill->removeMouseListener (this);
}

// The manager is borrowed, not owned, and must stay alive while it is set. Passing null leaves the
// last name on the pill, because refreshPresetName() returns early, and the preset menu no longer
// opens.
void HeaderBar::setPresetManager (PresetManager* manager)
{
    presetManager = manager;
    refreshPresetName();
}

void HeaderBar::setHintManager (HintManager* manager)
{
    hintManager = manager;
    for (auto* pill : { &presetPill, &snapshotPill, &settingsPill, &helpPill })
    {
        // Removing first leaves one registration per pill, however often a manager is set. The
        // false argument limits the events to the pill itself, which is what mouseEnter() compares
        // against.
        pill->removeMouseListener (this);
        pill->addMouseListener (this, false);
    }
}

void HeaderBar::setUpdateInfo (bool available, const juce::String& version)
{
    // The version may come from the settings file, which anyone can edit: only
    // a plain dotted number is ever shown.
    const auto acceptable = UpdateChecker::isAcceptableVersion (version);
    // A rejected version also cancels the flag, so the dot cannot appear without a version to
    // name. An acceptable version with `available` false is still kept for getLatestVersion(), but
    // shows no dot.
    const auto shownAvailable = available && acceptable;
    const auto shownVersion = acceptable ? version : juce::String();

    if (shownAvailable == updateAvailable && shownVersion == latestVersion)
        return;

    updateAvailable = shownAvailable;
    latestVersion = shownVersion;
    // Only the dot needs painting again; the help menu reads the new state the next time it is
    // built.
    repaint();
}

void HeaderBar::refreshPresetName()
{
    if (presetManager == nullptr)
        return;

    // This is a copy, so the asterisk stays on the pill and does not become part of the preset's
    // name.
    auto name = presetManager->getCurrentPresetName();
    if (presetManager->isModified())
        name << "*";
    presetPill.setButtonText (name);
    // The layout takes the pill's width from its ideal width, which the new text may have changed.
    resized();
}

//==============================================================================
juce::PopupMenu HeaderBar::buildPresetMenu (const juce::Array<PresetManager::PresetInfo>& presets,
                                            const juce::String& currentName, bool modified)
{
    // The ids carry the meaning of each item. Presets count up from 100 and the fixed items lie
    // below that, so a list of any length cannot run into Save (50) or Delete (51).
    juce::PopupMenu menu;
    menu.addItem (kInitItemId, initPresetName, true, false);
    menu.addSeparator();

    for (int i = 0; i < presets.size(); ++i)
    {
        // The id encodes the position in the list: the third preset gets 102, and
        // handlePresetMenuResult() subtracts 100 to find it again. No preset is ticked while there
        // are unsaved changes.
        const auto& name = presets.getReference (i).name;
        // Exact comparison: a name that differs only in case is another preset.
        menu.addItem (kFirstPresetItemId + i, name, true, ! modified && name == currentName);
    }
    if (! presets.isEmpty())
        menu.addSeparator();

    menu.addItem (kSavePresetItemId, "Save Preset...", true, false);
    // Delete refers to the current preset, not to a highlighted entry. It is greyed out for the
    // initial state, which has no file to remove.
    menu.addItem (kDeletePresetItemId, "Delete " + quoted (currentName), currentName != initPresetName, false);
    return menu;
}

juce::PopupMenu HeaderBar::buildHelpMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (kAboutItemId, "About Orvanta");
    // Both wordings share one id, so either choice ends in onCheckForUpdates.
    menu.addItem (kUpdateItemId, updateAvailable ? "Update available: " + latestVersion : juce::String ("Check for Updates"));
    menu.addSeparator();
    menu.addItem (kManualItemId, "Manual");
    if (onAudioSettings != nullptr)
    {
        menu.addSeparator();
        menu.addItem (kAudioSettingsItemId, "Audio Settings...");
    }
    return menu;
}

void HeaderBar::showPresetMenu()
{
    if (presetManager == nullptr || launchMenu == nullptr)
        return;

    // One list serves both the menu and its handler, which keeps a copy. An id is only an index,
    // so it has a meaning only together with the list it was made from.
    auto presets = presetManager->getPresetList();
    auto menu = buildPresetMenu (presets, presetManager->getCurrentPresetName(), presetManager->isModified());
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&presetPill).withMinimumWidth (presetPill.getWidth());
    launchMenu (std::move (menu), options,
                [safe = juce::Component::SafePointer<HeaderBar> (this), presets] (int result) {
                    handlePresetMenuResult (safe, result, presets);
                });
}

void HeaderBar::showHelpMenu()
{
    if (launchMenu == nullptr)
        return;

    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&helpPill).withMinimumWidth (kHelpMenuMinimumWidth);
    // The ids here are fixed, so the handler needs nothing but the pointer to the bar.
    launchMenu (buildHelpMenu(), options, [safe = juce::Component::SafePointer<HeaderBar> (this)] (int result) {
        handleHelpMenuResult (safe, result);
    });
}

void HeaderBar::handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> bar, int result,
                                        const juce::Array<PresetManager::PresetInfo>& presets)
{
    // The menu answers later, when the bar may be destroyed or its manager withdrawn, so both are
    // checked before use. This is also why the handler is static. A dismissed menu gives 0, which
    // matches none of the branches below.
    auto* self = bar.getComponent();
    if (self == nullptr || self->presetManager == nullptr)
        return;
    auto& manager = *self->presetManager;

    if (result == kInitItemId)
    {
        manager.resetToInit();
        self->refreshPresetName();
        if (self->onPresetLoaded != nullptr)
            self->onPresetLoaded (initPresetName);
        return;
    }

    // With three presets the ids 100 to 102 pass. The check keeps the subtraction below within the
    // list.
    if (result >= kFirstPresetItemId && result < kFirstPresetItemId + presets.size())
    {
        // The list the menu showed, even if the folder changed since.
        const auto preset = presets[result - kFirstPresetItemId];
        // A file that vanished or does not parse changes nothing, and is not
        // reported as loaded.
        const auto readable = PresetManager::readPresetXml (preset.file) != nullptr;
        if (readable)
            manager.loadPreset (preset);
        // The name is refreshed even after a failed read, so the pill shows what the manager now
        // holds. The callback comes last and finds the bar already up to date.
        self->refreshPresetName();
        if (readable && self->onPresetLoaded != nullptr)
            self->onPresetLoaded (preset.name);
        return;
    }

    if (result == kSavePresetItemId)
    {
        if (self->onSavePreset != nullptr)
            self->onSavePreset();
        return;
    }

    if (result == kDeletePresetItemId)
    {
        const auto& current = manager.getCurrentPresetName();
        // The list is read afresh, because the current preset may be missing from disk by now. If
        // no entry carries its name, nothing is asked and nothing is deleted.
        for (const auto& preset : manager.getPresetList())
        {
            if (preset.name != current)
                continue;

            if (self->launchConfirmation == nullptr)
                return;

            DeleteConfirmation request;
            request.title = "Delete Preset";
            request.message = "Delete " + quoted (preset.name) + "? This cannot be undone.";
            request.confirmButton = "Delete";
            request.cancelButton = "Cancel";
            // Centred on the editor: around the bar, the box would cover the
            // top of the window and reach above it.
            auto* editor = self->findParentComponentOfClass<juce::AudioProcessorEditor>();
            request.associatedComponent = editor != nullptr ? static_cast<juce::Component*> (editor) : self;
            // The look-and-feel stays alive while the box is open, even if
            // the editor closes meanwhile.
            self->launchConfirmation (request, [bar, preset, lookAndFeel = getSharedLookAndFeel()] (int answer) {
                // The preset is captured by copy, since the loop's list is gone when the answer
                // comes. It also ties the deletion to the preset named in the message, even if
                // another one is loaded meanwhile.
                handleDeleteConfirmation (bar, answer, preset);
            });
            // Stops at the first match, so one menu choice opens at most one box.
            return;
        }
    }
}

void HeaderBar::handleHelpMenuResult (juce::Component::SafePointer<HeaderBar> bar, int result)
{
    auto* self = bar.getComponent();
    if (self == nullptr)
        return;

    // Points at the bar's own member instead of copying the function. It is set in every case that
    // goes on, because any other id, including 0 for a dismissed menu, returns from the switch.
    const std::function<void()>* callback = nullptr;
    switch (result)
    {
        case kAboutItemId: callback = &self->onAbout; break;
        case kUpdateItemId: callback = &self->onCheckForUpdates; break;
        case kManualItemId: callback = &self->onManual; break;
        case kAudioSettingsItemId: callback = &self->onAudioSettings; break;
        default: return;
    }
    if (*callback != nullptr)
        (*callback)();
}

void HeaderBar::handleDeleteConfirmation (juce::Component::SafePointer<HeaderBar> bar, int result,
                                          const PresetManager::PresetInfo& preset)
{
    auto* self = bar.getComponent();
    // Everything is checked again, since time has passed between the question and the answer. Only
    // an explicit 1 deletes; Cancel and Escape both deliver 0.
    if (result != 1 || self == nullptr || self->presetManager == nullptr)
        return;

    self->presetManager->deletePreset (preset);
    // Deleting may change the manager's current name or modified flag, so the pill is read again.
    self->refreshPresetName();
}

std::unique_ptr<juce::AlertWindow> HeaderBar::createConfirmationWindow (const DeleteConfirmation& request)
{
    auto window = std::make_unique<juce::AlertWindow> (request.title, request.message,
                                                       juce::MessageBoxIconType::WarningIcon,
                                                       request.associatedComponent);
    // JUCE's own two-button box gives the first button Return and its first
    // letter; 'd' is a shortcut elsewhere, so "Delete" takes no key at all
    // and never holds the focus (a focused button clicks on Return).
    window->addButton (request.confirmButton, 1);
    window->addButton (request.cancelButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The buttons are told apart by their text, so the two labels in the request must differ; with
    // equal labels the confirming button would accept the focus too.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (button->getButtonText() == request.cancelButton);
    window->setEscapeKeyCancels (true);
    return window;
}

//==============================================================================
void HeaderBar::resized()
{
    // The logo is the one item that grows, so it takes the width the others leave and pushes them
    // to the right edge. The divider, icon pills and gaps need 112 pixels; in a bar 800 wide with
    // a preset pill of 100 the logo gets 588.
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto h = (float) kItemHeight;
    const auto item = [h] (juce::Component* c, float width) {
        // Flex 0 and 1 mean that an item never grows past its width but may shrink when the bar is
        // too narrow. An item without a component is just empty space.
        auto flexItem = juce::FlexItem (width, h).withFlex (0.0f, 1.0f);
        flexItem.associatedComponent = c;
        return flexItem;
    };
    row.items.add (juce::FlexItem (logo).withHeight (h).withFlex (1.0f, 1.0f));
    row.items.add (item (&presetPill, (float) presetPill.getIdealWidth()));
    row.items.add (item (&divider, (float) kDividerWidth));
    row.items.add (item (&snapshotPill, (float) kIconPillWidth));
    row.items.add (item (nullptr, (float) kIconPillGap));
    row.items.add (item (&settingsPill, (float) kIconPillWidth));
    row.items.add (item (nullptr, (float) kIconPillGap));
    row.items.add (item (&helpPill, (float) kIconPillWidth));
    row.performLayout (getLocalBounds());
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    if (getWidth() > 0)
    {
        g.setColour (ThemePalette::border.withAlpha (kBottomLineAlpha));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

// Follows the pill's laid-out position. For a help pill at (700, 6) and 28 wide the dot starts at
// (720, 8) and ends at x 726, two pixels in from the right edge and the top.
juce::Rectangle<float> HeaderBar::getUpdateDotBounds() const
{
    const auto help = helpPill.getBounds().toFloat();
    return { help.getRight() - kUpdateDotRightOffset, help.getY() + kUpdateDotTopOffset, kUpdateDotSize,
             kUpdateDotSize };
}

// Runs after the children are painted; drawn in paint(), the dot would lie underneath the help
// pill.
void HeaderBar::paintOverChildren (juce::Graphics& g)
{
    if (! updateAvailable)
        return;
    g.setColour (ThemePalette::primary);
    g.fillEllipse (getUpdateDotBounds());
}

void HeaderBar::mouseEnter (const juce::MouseEvent& e)
{
    // The bar receives its own mouse events here as well as those of the pills it listens to, and
    // only the pills have hints.
    if (e.eventComponent == this || hintManager == nullptr)
        return;

    struct Hint
    {
        const juce::Component* pill;
        const char* label;
        const char* text;
    };
    const Hint hints[] = { { &presetPill, "CLICK", "Preset menu" },
                           { &snapshotPill, "CLICK | KEY E", "Save a PNG of this view" },
                           { &settingsPill, "CLICK", "Analyzer settings" },
                           { &helpPill, "CLICK", "Help menu" } };
    // The handle is stored so that mouseExit() can take the hint back. A component that is not in
    // the table leaves the current hint alone.
    for (const auto& hint : hints)
        if (hint.pill == e.eventComponent)
            hoverHint = hintManager->addHint (hint.label, hint.text, HintManager::kHoverPriority);
}

void HeaderBar::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != this && hintManager != nullptr)
        hoverHint.reset();
}

//==============================================================================
KnownUpdate readKnownUpdate (const juce::String& runningVersion)
{
    const auto stored = UpdateChecker::getLatestKnownVersion();
    if (! UpdateChecker::isAcceptableVersion (stored))
        return {};
    // The version is returned even when it is not newer: stored 1.3.0 against running 1.4.0 gives
    // false with "1.3.0". Equal versions are no update either.
    return { UpdateChecker::compareVersions (stored, runningVersion) > 0, stored };
}

KnownUpdate readKnownUpdate()
{
    return readKnownUpdate (kProductVersion);
}

} // namespace orvanta
