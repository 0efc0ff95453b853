#include "preferences/PreferencePanel.h"

#include "services/SettingsStore.h"
#include "ui/Contrast.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "views/OscilloscopeView.h"
#include "visualizers/SpectrumSettingsStore.h"

namespace orvanta
{

namespace
{
constexpr int kMargin = 8;
constexpr int kTitleHeight = 30;
constexpr int kTitleGap = 4;
constexpr int kTabRowHeight = 28;
constexpr int kMinTabGap = 4;
constexpr int kMaxTabGap = 8;
constexpr int kPageGap = 8;
constexpr int kActionIndent = 120;
constexpr int kActionWidth = 74;
constexpr int kActionGap = 4;
constexpr float kTitleAlpha = 0.8f;
} // namespace

const std::array<const char*, PreferencePanel::kNumTabs>& PreferencePanel::getTabNames()
{
    static const std::array<const char*, kNumTabs> names { "Analyzer", "Traces",  "Guidelines", "Display",
                                                           "Meters",   "System", "Keys" };
    return names;
}

PreferencePanel::PreferencePanel (ISpectrumDisplaySettings* spectrumSettings,
                                  juce::AudioProcessorValueTreeState& parameters, SpectrumAnalyzer* analyser,
                                  IOscilloscopeControls* scope, std::function<void()> lookChanged)
    : settings (spectrumSettings),
      lookChangedCallback (std::move (lookChanged)),
      spectrum (analyser),
      spectrumPage (*spectrumSettings, parameters, &onFollowNyquistChanged),
      tracesPage (spectrumSettings, &onTraceColoursChanged, analyser, dynamic_cast<OscilloscopeView*> (scope)),
      guidelinesPage (spectrumSettings),
      lookPage (*spectrumSettings, scope, &onUiScaleChanged, &onTextScaleChanged, &onBandHintsChanged,
                &onPianoKeyboardChanged, [this] { onLookChanged(); }),
      metersPage (&onLufsScaleChanged, &onLufsTargetChanged, &onLufsResetOnPlayChanged, &onGoniometerModeChanged),
      systemPage (&onHighDpiSpectrumChanged, &onSoftwareRendererChanged),
      tabs { &spectrumPage, &tracesPage, &guidelinesPage, &lookPage, &metersPage, &systemPage, &keysPage },
      saveButton ("Save", ThemePalette::textMuted, kButtonFontHeight),
      cancelButton ("Cancel", ThemePalette::textMuted, kButtonFontHeight),
      resetButton ("Reset", ThemePalette::textMuted, kButtonFontHeight)
{
    jassert (settings != nullptr);
    for (int i = 0; i < kNumTabs; ++i)
        tabButtons[(size_t) i] = std::make_unique<PillButton> (getTabNames()[(size_t) i], ThemePalette::textMuted,
                                                               kButtonFontHeight);
    setOpaque (true);

    // Whatever the panel, its pages, their stacking list and the spectrum's own
    // saves write is the panel's to take back on "Cancel".
    storedAtOpening.addOwnWriter (this);
    storedAtOpening.addOwnWriter (settings);
    for (auto* page : tabs)
        storedAtOpening.addOwnWriter (page);
    if (auto* stackingList = tracesPage.getCurveOrderPanel())
        storedAtOpening.addOwnWriter (stackingList);

    for (auto* page : tabs)
        addAndMakeVisible (*page);

    for (int i = 0; i < kNumTabs; ++i)
    {
        auto& button = *tabButtons[(size_t) i];
        // A pill toggles itself on click, so the group keeps exactly one on.
        button.setRadioGroupId (kTabRadioGroup);
        // JUCE also sends a click to the buttons a new choice switches off.
        button.onClick = [this, i]
        {
            if (tabButtons[(size_t) i]->getToggleState())
                showTab (i);
        };
        addAndMakeVisible (button);
    }
    tabButtons[analyzerTab]->setToggleState (true, juce::dontSendNotification);

    for (auto* button : { &saveButton, &cancelButton, &resetButton })
    {
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { cancel(); };
    resetButton.onClick = [this] { resetAll(); };

    // The pills' fill is the control background, which the panel's surface
    // equals in the Light theme: an outline keeps their shape.
    for (auto& button : tabButtons)
        button->outlined = true;
    for (auto* button : { &saveButton, &cancelButton, &resetButton })
        button->outlined = true;
    applyButtonColours();

    for (int i = 0; i < kNumTabs; ++i)
        tabs[(size_t) i]->setVisible (i == currentTab);
    resized();
    repaint();
    forEachTab (&PreferenceTab::applyTheme);
}

PreferencePanel::~PreferencePanel() = default;

void PreferencePanel::forEachTab (void (PreferenceTab::*operation)())
{
    for (auto* page : tabs)
        (page->*operation)();
}

void PreferencePanel::showTab (int index)
{
    if (index < 0 || index >= kNumTabs)
        return;
    currentTab = index;
    tabButtons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
    for (int i = 0; i < kNumTabs; ++i)
        tabs[(size_t) i]->setVisible (i == currentTab);
    resized();
    repaint();
}

void PreferencePanel::setKeyboardShortcuts (IShortcutKeyTable* shortcuts) noexcept
{
    keyboardShortcuts = shortcuts;
    keysPage.setKeyboardShortcuts (shortcuts);
}

void PreferencePanel::loadKeyMap()
{
    keysPage.loadKeyMap();
}

//==============================================================================
void PreferencePanel::storeSpectrumSettingsAndTheme()
{
    SpectrumSettingsStore::save (*settings);
    SettingsStore::setUiTheme (ThemePalette::themeIndex);
}

void PreferencePanel::save()
{
    const SettingsStore::ScopedWriter writer (this);
    keysPage.cancelCapture();
    storeSpectrumSettingsAndTheme();
    tracesPage.storeColoursPickedInOtherThemes();
    keysPage.commitKeyMap();
    if (onSaved)
        onSaved();
    if (onClose)
        onClose();
}

void PreferencePanel::cancel()
{
    const SettingsStore::ScopedWriter writer (this);
    keysPage.cancelCapture();
    // Decided before anything is written: what the panel changed goes back to
    // what the file held before the panel wrote it, what others wrote stays.
    // Written first, so that what the pages reload while they revert (a
    // theme's stored trace colours) is already right; and again last, because
    // the pages store what they show while they revert, and a key that was
    // absent at opening, or that another editor has changed since, must end
    // as decided.
    const auto texts = storedAtOpening.textsToRestore();
    storedAtOpening.restore (texts);
    forEachTab (&PreferenceTab::revertChanges);
    storedAtOpening.restore (texts);
    if (onClose)
        onClose();
}

void PreferencePanel::resetAll()
{
    const SettingsStore::ScopedWriter writer (this);
    keysPage.cancelCapture();
    forEachTab (&PreferenceTab::resetToDefaults);
    storeSpectrumSettingsAndTheme();
}

//==============================================================================
void PreferencePanel::applyButtonColours()
{
    // The pills keep the colour they are given; a new theme must reach them.
    // Muted text on the pill's fill reads at about 3.3:1 in the Dark and
    // Light themes: it is shaded towards the text colour until it reads.
    const auto label = readableOn (ThemePalette::textMuted, ThemePalette::controlBackground, ThemePalette::text);
    for (auto& button : tabButtons)
        button->textColour = label;
    for (auto* button : { &saveButton, &cancelButton, &resetButton })
        button->textColour = label;
    for (auto& button : tabButtons)
        button->repaint();
    for (auto* button : { &saveButton, &cancelButton, &resetButton })
        button->repaint();
}

void PreferencePanel::onLookChanged()
{
    if (lookChangedCallback)
        lookChangedCallback();
    applyButtonColours();
    forEachTab (&PreferenceTab::applyTheme);
    repaint();
}

void PreferencePanel::syncTextSizeSelection()
{
    lookPage.syncTextSizeSelection();
    forEachTab (&PreferenceTab::applyTheme);
    resized();
    repaint();
}

//==============================================================================
void PreferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::surface);
    g.setColour (ThemePalette::textBright.withMultipliedAlpha (kTitleAlpha));
    g.setFont (monoFont (kButtonFontHeight * ThemePalette::textScale).boldened());
    g.drawText ("Settings", juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), kTitleHeight)),
                juce::Justification::centred, false);
}

void PreferencePanel::resized()
{
    const int innerWidth = juce::jmax (0, getWidth() - 2 * kMargin);
    const int innerHeight = juce::jmax (0, getHeight() - 2 * kMargin);
    const int titleHeight = juce::jmin (innerHeight, kTitleHeight);
    const int rest = innerHeight - titleHeight;
    const int contentWidth = innerWidth - juce::jmin (innerWidth, kMargin);

    const int titleGap = juce::jmin (rest, kTitleGap);
    const int rowHeight = juce::jmin (rest - titleGap, kTabRowHeight);
    const int rowY = kMargin + titleHeight + titleGap;

    int idealSum = 0;
    for (auto& button : tabButtons)
        idealSum += button->getIdealWidth();

    constexpr int gaps = kNumTabs - 1;
    if (idealSum + gaps * kMinTabGap <= contentWidth)
    {
        const int gap = juce::jlimit (kMinTabGap, kMaxTabGap, (contentWidth - idealSum) / gaps);
        int x = kMargin + (contentWidth - gaps * gap - idealSum) / 2;
        for (auto& button : tabButtons)
        {
            const int w = button->getIdealWidth();
            button->setBounds (x, rowY, w, rowHeight);
            x += w + gap;
        }
    }
    else
    {
        // Labels too wide for the row (a large text scale): equal widths.
        const int w = juce::jmax (0, (contentWidth - gaps * kMinTabGap) / kNumTabs);
        int x = kMargin;
        for (auto& button : tabButtons)
        {
            button->setBounds (x, rowY, w, rowHeight);
            x += w + kMinTabGap;
        }
    }

    const int pageGap = juce::jmin (rest - titleGap - rowHeight, kPageGap);
    const int pageTop = titleHeight + titleGap + rowHeight + pageGap;
    for (auto* page : tabs)
        page->setBounds (kMargin, kMargin + pageTop, contentWidth, innerHeight - pageTop);

    // The action row lies over the bottom of the page area, left of centre.
    juce::Rectangle<int> actions (kMargin, kMargin + innerHeight - titleHeight, contentWidth, titleHeight);
    const auto take = [&actions] (int width)
    { return actions.removeFromLeft (juce::jmin (actions.getWidth(), width)); };
    take (kActionIndent);
    saveButton.setBounds (take (kActionWidth));
    take (kActionGap);
    cancelButton.setBounds (take (kActionWidth));
    take (kActionGap);
    resetButton.setBounds (actions);
}

} // namespace orvanta
