/*
 * Keeps one row of pills in step with the editor: a click goes out to the spectrum and the scope,
 * to the shared channel state, to an output parameter or to a callback the editor set. Setters
 * called from outside change what the pills show without reporting back as a click does. A change
 * of view, channel mode or source ends in a new layout. Output changes may come from any thread,
 * so they wait in atomic slots until a timer or a click applies them on the message thread. The
 * same object listens to its pills' mouse events and posts the matching hint.
 */
#include "editor/FooterBar.h"

#include "engine/ParameterIDs.h"
#include "ui/MonoTypefaces.h"
#include "ui/PillStyle.h"
#include "ui/ThemePalette.h"

#include <cmath>

namespace orvanta
{

namespace
{
// Icons, drawn in black and recoloured by the pills.
const char* const kSpectrumIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><g stroke="#000000" stroke-width="1.4" stroke-linecap="round" fill="none">)"
    R"(<line x1="2" y1="10" x2="2" y2="6"/><line x1="4.5" y1="10" x2="4.5" y2="3"/><line x1="7" y1="10" x2="7" y2="5"/><line x1="9.5" y1="10" x2="9.5" y2="8"/></g></svg>)";
const char* const kOscilloscopeIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M1,6 C2.5,1 4.5,1 6,6 C7.5,11 9.5,11 11,6" stroke="#000000" stroke-width="1.4" fill="none"/></svg>)";
const char* const kWaterfallIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><g stroke="#000000" stroke-width="1.4" stroke-linecap="round" fill="none">)"
    R"(<line x1="2" y1="3" x2="10" y2="3"/><line x1="2" y1="6" x2="10" y2="6"/><line x1="2" y1="9" x2="10" y2="9"/></g></svg>)";

const char* const kMidSideIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><circle cx="6" cy="6" r="2" fill="#000000"/>)"
    R"(<g stroke="#000000" stroke-width="1.2" fill="none"><path d="M2.5,2.5 A5,5 0 0,0 2.5,9.5"/><path d="M9.5,2.5 A5,5 0 0,1 9.5,9.5"/></g></svg>)";
const char* const kLeftRightIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 14 12"><g stroke="#000000" stroke-width="1.3" fill="none">)"
    R"(<circle cx="5" cy="6" r="4"/><circle cx="9" cy="6" r="4"/></g></svg>)";
const char* const kTransientIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M1,9 L3.5,7 L5,9 L6,2 L7,9 L8.5,7 L11,9" stroke="#000000" stroke-width="1.2" fill="none"/></svg>)";
const char* const kMonoIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><circle cx="6" cy="6" r="3" fill="#000000"/></svg>)";

const char* const kSpeakerIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M3,4.5 L4.5,4.5 L6.5,2.5 L6.5,9.5 L4.5,7.5 L3,7.5 Z" fill="#000000"/>)"
    R"(<g stroke="#000000" stroke-width="1.0" fill="none"><path d="M7.5,4.5 Q8.7,6 7.5,7.5"/><path d="M8.7,3.2 Q10.5,6 8.7,8.8"/></g></svg>)";
const char* const kMutedSpeakerIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M3,4.5 L4.5,4.5 L6.5,2.5 L6.5,9.5 L4.5,7.5 L3,7.5 Z" fill="#000000"/>)"
    R"(<g stroke="#000000" stroke-width="1.2" fill="none"><line x1="7.8" y1="3.6" x2="11.0" y2="8.4"/><line x1="11.0" y1="3.6" x2="7.8" y2="8.4"/></g></svg>)";

const char* const kSidechainIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><g stroke="#000000" stroke-width="1.3" fill="none">)"
    R"(<path d="M1,1.6 C4.6,1.6 4.6,6 7.6,6"/><path d="M1,10.4 C4.6,10.4 4.6,6 7.6,6"/><path d="M7.6,6 H10.8 M8.6,3.8 L10.8,6 L8.6,8.2"/></g></svg>)";
const char* const kFileIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><g stroke="#000000" stroke-width="1.1" fill="none" stroke-linejoin="round">)"
    R"(<path d="M2.5,1 L7.5,1 L10,3.5 L10,11 L2.5,11 Z"/><path d="M7.5,1 L7.5,3.5 L10,3.5"/><path d="M3.8,7.6 Q5,5.4 6.2,7.6 T8.6,7.6"/></g></svg>)";
const char* const kPlayingIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><path d="M2.5,1.5 L10,6 L2.5,10.5 Z" fill="#000000"/></svg>)";

const char* const kFreezeIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12"><g stroke="#000000" stroke-width="1.2" stroke-linecap="round" fill="none">)"
    R"(<line x1="6" y1="1" x2="6" y2="11"/><line x1="1" y1="6" x2="11" y2="6"/><line x1="2.5" y1="2.5" x2="9.5" y2="9.5"/><line x1="9.5" y1="2.5" x2="2.5" y2="9.5"/></g></svg>)";
const char* const kPadlockIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 12"><path d="M2.6,5.5 L2.6,3.6 A2.4,2.4 0 0,1 7.4,3.6 L7.4,5.5" stroke="#000000" stroke-width="1.2" fill="none"/>)"
    R"(<rect x="1" y="5.5" width="8" height="6" rx="1" fill="#000000"/></svg>)";
const char* const kDotIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="#000000"/></svg>)";

// Indexed by view mode, so the order has to match viewItems() and the ViewMode values.
const char* const kViewIcons[] = { kSpectrumIcon, kOscilloscopeIcon, kWaterfallIcon };
// Indexed by channel mode, in the order of channelModeItems() and kChannelLabels. A mode added to
// one of the three needs its entry in the others.
const char* const kChannelModeIcons[] = { kMidSideIcon, kLeftRightIcon, kTransientIcon, kMonoIcon };

// The item lists of the dropdown pills: the padding keeps the pill's width
// steady while its choice changes.
const juce::StringArray& viewItems()
{
    // The position is the mode: viewPill.onChange takes index 1 for the oscilloscope, 2 for the
    // waterfall and anything else for the spectrum.
    static const juce::StringArray items { "SPEC ", "SCOPE", "WTF  " };
    return items;
}
const juce::StringArray& channelModeItems()
{
    static const juce::StringArray items { "M/S", "L/R", "TRN", "L+R" };
    return items;
}
const juce::StringArray& scopeScaleItems()
{
    // These are only the labels; the factors are in kScopeScales, at the same positions.
    static const juce::StringArray items { "0.5x", "0.75x", "1x", "2x", "5x" };
    return items;
}
const juce::StringArray& timeDivisionItems()
{
    static const juce::StringArray items { "1/16", "1/8", "1/4", "1/2", "1bar", "2bar", "4bar", "8bar" };
    return items;
}
const juce::StringArray& fftSizeItems()
{
    // The position, not the size, is what goes out: picking "8k" reports 2 through
    // onWaterfallFftSizeChanged.
    static const juce::StringArray items { "2k", "4k", "8k" };
    return items;
}
const juce::StringArray& colourMapItems()
{
    static const juce::StringArray items { "JET", "FIRE", "VIRID", "MONO" };
    return items;
}
const juce::StringArray& scrollSpeedItems()
{
    static const juce::StringArray items { "30", "60", "120", "240" };
    return items;
}

// The factors behind scopeScaleItems(), in the same order: picking "2x" gives index 3 and so 2.0f.
constexpr float kScopeScales[] = { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
constexpr int kNumScopeScales = (int) std::size (kScopeScales);
// Kept by hand equal to the number of entries in timeDivisionItems(). The pill's handler ignores
// indices from here up, so a ninth entry would do nothing until this is raised.
constexpr int kNumTimeDivisions = 8;
// The defaults are positions in the lists, not values: 0.75x for the scale, 1/4 for the time
// division, 4k for the FFT size and 120 for the scroll speed. Reordering a list moves its default.
constexpr int kDefaultScopeScaleIndex = 1;
constexpr int kDefaultTimeDivisionIndex = 2;
constexpr int kDefaultFftSizeIndex = 1;
constexpr int kDefaultScrollSpeedIndex = 2;

// The position of "L+R" in channelModeItems(), and the highest mode that is passed to the channel
// state as it is.
constexpr int kMonoMode = 3;
// The one source kind that is shown by its file name. While a source is available, every other
// kind is labelled as the sidechain.
constexpr int kFileSourceKind = 1;
// Both fixed labels, "NO SOURCE" and "SIDECHAIN", are exactly nine characters long, so they are
// neither cut nor padded.
constexpr int kMaxSourceNameLength = 9;
// Six characters and the three dots make nine again, so a shortened name fills the same space as a
// full one.
constexpr int kShortenedSourceNameLength = 6;
constexpr juce::uint8 kEdgeLineAlpha = 0x4c;
constexpr float kDividerVerticalInset = 8.0f;
constexpr float kDividerHorizontalInset = 4.0f;
// A dropdown pill's fixed parts around its text: the gaps, the separator and
// the chevron's cell (as the pill paints them), and the icon's trailing gap.
constexpr float kDropdownFixedWidth = 25.0f;
constexpr float kDropdownChevronGap = 8.0f;
constexpr float kDropdownIconGap = 8.0f;
constexpr juce::juce_wchar kChevron = 0x25be;
// Where the MID/SIDE hover help switches from the mute zone to the display zone.
constexpr float kMuteHintZoneFraction = 0.4f;

// What MID and SIDE are called in one channel mode. The pills stay the primary and secondary trace
// whatever their text says.
struct ChannelLabels
{
    const char* primary;
    const char* secondary; // null: unchanged
};
// One row for each channel mode, in the order of channelModeItems(). Mono leaves the second text
// alone because that pill is hidden then: after "TRN" it still holds "TONAL", until another mode
// sets it.
constexpr ChannelLabels kChannelLabels[] = { { "MID  ", "SIDE " },
                                             { "LEFT ", "RIGHT" },
                                             { "TRANS", "TONAL" },
                                             { "L+R  ", nullptr } };

// For pills that do two things, one for the icon and one for the rest. JUCE's own toggling is off,
// as a click on the icon must not flip the trace; the constructor gives each zone its own handler.
void setSplitPill (ToggleButton& pill)
{
    pill.setClickingTogglesState (false);
    pill.splitClicks = true;
    pill.iconZone = true;
    pill.setLeadingIcon (kSpeakerIcon, FooterBar::kIconSize);
    pill.setInactiveLeadingIcon (kMutedSpeakerIcon);
}

// The mark is separate from the toggle state. On MID and SIDE the toggle is the trace's visibility
// and the mark is the audio output, so a trace can be visible while muted. On GHOST the mark means
// listening, on REF that a source is available.
void setMark (ToggleButton& pill, bool on)
{
    pill.setActive (on); // repaints only when it changed
}
} // namespace

const char* const FooterBar::kSourceNone = "NO SOURCE";
const char* const FooterBar::kSourceSidechain = "SIDECHAIN";

// Both view pointers may be null, and each use checks for that. The channel state and the
// parameter tree are held for the bar's whole life, and the destructor still calls the tree, so
// both have to outlive the bar.
FooterBar::FooterBar (IChannelDisplayState& state, juce::AudioProcessorValueTreeState& tree,
                      ISpectrumControls* spectrumControls, IVisualizerControls* oscilloscope)
    : viewPill (viewItems(), ThemePalette::accent),
      channelModePill (channelModeItems(), ThemePalette::accent),
      midButton ("MID  ", ThemePalette::primary, kFontHeight),
      sideButton ("SIDE ", ThemePalette::secondary, kFontHeight),
      refButton (makeSourceLabel (kSourceNone), ThemePalette::accent, kFontHeight),
      ghostButton ("GHOST", ThemePalette::referenceMid, kFontHeight),
      freezeButton ("FREEZE", ThemePalette::accent, kFontHeight),
      holdButton ("HOLD", ThemePalette::accent, kFontHeight),
      scopeScalePill (scopeScaleItems(), ThemePalette::accent),
      timeDivisionPill (timeDivisionItems(), ThemePalette::accent),
      spectralButton ("SPECTRAL", ThemePalette::accent, kFontHeight),
      fftSizePill (fftSizeItems(), ThemePalette::accent),
      colourMapPill (colourMapItems(), ThemePalette::accent),
      scrollSpeedPill (scrollSpeedItems(), ThemePalette::accent),
      sharpButton ("SHARP", ThemePalette::accent, kFontHeight),
      lufsButton ("LUFS", ThemePalette::accent, kFontHeight),
      stereoButton ("STEREO", ThemePalette::primary, kFontHeight),
      channelState (state),
      parameters (tree),
      spectrum (spectrumControls),
      views { spectrumControls, oscilloscope }
{
    // Later changes of mode set the icon themselves; the first one has to be given here.
    viewPill.setIcon (kViewIcons[0], kIconSize);
    channelModePill.setIcon (kChannelModeIcons[0], kIconSize);

    setSplitPill (midButton);
    setSplitPill (sideButton);
    setSplitPill (ghostButton);
    // The stored channel state decides how MID and SIDE start. No notification is sent, because
    // the views are brought in line further down.
    midButton.setToggleState (channelState.isPrimaryVisible(), juce::dontSendNotification);
    sideButton.setToggleState (channelState.isSecondaryVisible(), juce::dontSendNotification);
    // GHOST starts on, so the trace is switched on as soon as setReferenceAvailable (true) is
    // called, without a click.
    ghostButton.setToggleState (true, juce::dontSendNotification);

    // REF's toggle state mirrors referencePanelShown, which toggleReferencePanel() flips, so JUCE
    // does not toggle it as well.
    refButton.setClickingTogglesState (false);
    refButton.litByMark = true;
    refButton.setLeadingIcon (kSidechainIcon, kIconSize);

    freezeButton.setLeadingIcon (kFreezeIcon, kIconSize);
    holdButton.setLeadingIcon (kPadlockIcon, kIconSize);
    spectralButton.setLeadingIcon (kDotIcon, kDotSize);
    sharpButton.setLeadingIcon (kDotIcon, kDotSize);
    lufsButton.setLeadingIcon (kDotIcon, kDotSize);
    stereoButton.setLeadingIcon (kDotIcon, kDotSize);
    // Only the pill is set: the sharpen callback reports clicks, not this starting state.
    sharpButton.setToggleState (true, juce::dontSendNotification);

    // The handlers are not attached yet, so these choices only set what the pills show. The scope
    // gets its scale from setViewMode() on the next switch to it.
    scopeScalePill.setSelectedIndex (kDefaultScopeScaleIndex);
    timeDivisionPill.setSelectedIndex (kDefaultTimeDivisionIndex);
    fftSizePill.setIcon (kWaterfallIcon, kIconSize);
    fftSizePill.setSelectedIndex (kDefaultFftSizeIndex);
    scrollSpeedPill.setSelectedIndex (kDefaultScrollSpeedIndex);

    for (auto* divider : { &divider1, &divider2, &divider3, &divider4, &divider5 })
    {
        divider->verticalInset = kDividerVerticalInset;
        divider->horizontalInset = kDividerHorizontalInset;
    }

    viewPill.onChange = [this] (int index) {
        // An index other than 1 or 2 falls back to the spectrum, so that the cast below yields one
        // of the three modes.
        const auto mode = (index == 1 || index == 2) ? index : 0;
        // The bar switches before the callback runs, so the editor finds the pills already in the
        // new mode.
        setViewMode (mode);
        if (onViewModeChanged != nullptr)
            onViewModeChanged (static_cast<ViewMode> (mode));
    };
    channelModePill.onChange = [this] (int index) { handleChannelModeChange (index); };

    midButton.onToggle = [this] {
        // The state is read after the flip. The keyboard shortcut relies on this too: it sets the
        // toggle state and then calls onToggle.
        const auto visible = midButton.getToggleState();
        forEachView ([visible] (IVisualizerControls& v) { v.setPrimaryVisible (visible); });
        channelState.setPrimaryVisible (visible);
    };
    sideButton.onToggle = [this] {
        const auto visible = sideButton.getToggleState();
        forEachView ([visible] (IVisualizerControls& v) { v.setSecondaryVisible (visible); });
        channelState.setSecondaryVisible (visible);
    };
    // The icon and a click with a modifier both switch the audio output and leave the trace as it
    // is; false means the primary output.
    midButton.onArrowClick = [this] (const juce::ModifierKeys&) { toggleOutputEnable (false); };
    midButton.onModifiedClick = [this] (const juce::ModifierKeys&) { toggleOutputEnable (false); };
    sideButton.onArrowClick = [this] (const juce::ModifierKeys&) { toggleOutputEnable (true); };
    sideButton.onModifiedClick = [this] (const juce::ModifierKeys&) { toggleOutputEnable (true); };

    refButton.onClick = [this] { toggleReferencePanel(); };
    ghostButton.onToggle = [this] { setGhostVisible (ghostButton.getToggleState()); };
    ghostButton.onArrowClick = [this] (const juce::ModifierKeys&) {
        // The mark is the bar's only record of listening, so the new state is its opposite. It is
        // set before the callback, and readPillState() sees the new value from then on.
        const auto listening = ! ghostButton.mark;
        setMark (ghostButton, listening);
        if (onListenToggled != nullptr)
            onListenToggled (listening);
    };

    freezeButton.onClick = [this] {
        const auto frozen = freezeButton.getToggleState();
        // Reaches only the spectrum and the scope, the two entries of views; the waterfall is not
        // among them, and onFreezeChanged tells the editor about the change.
        forEachView ([frozen] (IVisualizerControls& v) { v.setFrozen (frozen); });
        if (onFreezeChanged != nullptr)
            onFreezeChanged (frozen);
    };
    holdButton.onClick = [this] {
        if (spectrum != nullptr)
            spectrum->setInfinitePeak (holdButton.getToggleState());
    };

    scopeScalePill.onChange = [this] (int index) {
        // The check guards the array access: index 4 gives 5.0f, while -1 or 5 changes nothing.
        if (juce::isPositiveAndBelow (index, kNumScopeScales) && scopeControls.setVerticalScale != nullptr)
            scopeControls.setVerticalScale (kScopeScales[index]);
    };
    timeDivisionPill.onChange = [this] (int index) {
        // The scope takes the position in the list, not a length: "1/4" is passed as 2.
        if (juce::isPositiveAndBelow (index, kNumTimeDivisions) && scopeControls.setTimeDivision != nullptr)
            scopeControls.setTimeDivision (index);
    };
    spectralButton.onClick = [this] {
        if (scopeControls.setSpectralColoring != nullptr)
            scopeControls.setSpectralColoring (spectralButton.getToggleState());
    };

    fftSizePill.onChange = [this] (int index) {
        if (onWaterfallFftSizeChanged != nullptr)
            onWaterfallFftSizeChanged (index);
    };
    scrollSpeedPill.onChange = [this] (int index) {
        if (onWaterfallSpeedChanged != nullptr)
            onWaterfallSpeedChanged (index);
    };
    sharpButton.onClick = [this] {
        if (onWaterfallSharpenChanged != nullptr)
            onWaterfallSharpenChanged (sharpButton.getToggleState());
    };
    colourMapPill.onChange = [this] (int index) {
        if (onWaterfallColourMapChanged != nullptr)
            onWaterfallColourMapChanged (index);
    };

    // The parameter listener reports changes only, so the marks are read once from the current
    // values.
    syncOutputEnableMarks();
    // The pills took their state from the channel state without notifying anyone; this passes it
    // on to the views.
    forEachView ([this] (IVisualizerControls& v) { v.setPrimaryVisible (midButton.getToggleState()); });
    forEachView ([this] (IVisualizerControls& v) { v.setSecondaryVisible (sideButton.getToggleState()); });

    // From here on parameterChanged() can be called from another thread. It writes only to
    // pendingMarks, so it does not depend on the rest of the constructor.
    parameters.addParameterListener (ParameterIDs::outputPrimaryEnable, this);
    parameters.addParameterListener (ParameterIDs::outputSecondaryEnable, this);

    // The order here does not place the pills; resized() does that. A pill left out would still
    // get a slot in the row but never be drawn.
    for (auto* child : std::initializer_list<juce::Component*> {
             &viewPill, &divider1, &channelModePill, &midButton, &sideButton, &divider2, &refButton, &ghostButton,
             &divider3, &freezeButton, &holdButton, &divider4, &scopeScalePill, &timeDivisionPill, &spectralButton,
             &divider5, &fftSizePill, &colourMapPill, &scrollSpeedPill, &sharpButton, &lufsButton, &stereoButton })
        addAndMakeVisible (child);

    refreshThemeColours();
    // Has to follow the loop above, which makes every child visible; run earlier, its hiding would
    // be undone.
    updatePillVisibility();

    // Carries output changes made by the host to the marks. Without it they would wait for the
    // next click on an output.
    startTimer (kMarkPollIntervalMs);
}

FooterBar::~FooterBar()
{
    // A host may be automating the outputs right now: no listener call may
    // reach the bar once its widgets start to go.
    parameters.removeParameterListener (ParameterIDs::outputPrimaryEnable, this);
    parameters.removeParameterListener (ParameterIDs::outputSecondaryEnable, this);
    // A tick would still write to the pills' marks.
    stopTimer();
    // Lets go of the hint while the bar is still whole, as mouseExit() does when the mouse leaves
    // a pill.
    hoverHint.reset();

    // The listeners were added by setHintManager(), so without a manager there are none to take
    // off. The dividers never had one, and removing a listener that is not registered does
    // nothing.
    if (hintManager != nullptr)
        for (auto& child : getChildren())
            child->removeMouseListener (this);
}

//==============================================================================
void FooterBar::forEachView (const std::function<void (IVisualizerControls&)>& action)
{
    // Runs the action at once, on the spectrum first and then on the scope, and passes over one
    // that was not given.
    for (auto* view : views)
        if (view != nullptr)
            action (*view);
}

void FooterBar::setHintManager (HintManager* manager)
{
    hintManager = manager;
    for (auto* child : std::initializer_list<juce::Component*> {
             &refButton, &ghostButton, &midButton, &sideButton, &freezeButton, &holdButton, &stereoButton, &lufsButton,
             &spectralButton, &channelModePill, &viewPill, &scopeScalePill, &timeDivisionPill, &fftSizePill,
             &scrollSpeedPill, &sharpButton, &colourMapPill })
    {
        // Registering twice would deliver every event twice.
        child->removeMouseListener (this);
        // The events arrive in the bar's own mouse methods with the pill as eventComponent, which
        // is how they tell the pills apart. False leaves out events from components inside a pill.
        child->addMouseListener (this, false);
    }
}

void FooterBar::setViewMode (int mode)
{
    // A repeated call costs no new layout, and the scope's scale is not sent again.
    if (mode == viewMode)
        return;

    // No onViewModeChanged from here: the editor calls this after switching the view itself, and
    // only the pill's own handler reports back.
    viewMode = mode;
    viewPill.setSelectedIndex (mode);
    if (juce::isPositiveAndBelow (mode, (int) std::size (kViewIcons)))
        viewPill.setIcon (kViewIcons[mode], kIconSize);

    // The scope shows the pill's scale on every switch to it.
    const auto scale = scopeScalePill.getSelectedIndex();
    // With "2x" selected, the scope is given 2.0f.
    if (mode == static_cast<int> (ViewMode::Oscilloscope) && juce::isPositiveAndBelow (scale, kNumScopeScales)
        && scopeControls.setVerticalScale != nullptr)
        scopeControls.setVerticalScale (kScopeScales[scale]);

    // Visibility and layout each work out from viewMode which pills belong to the view, so both
    // have to run after it is set.
    updatePillVisibility();
    resized();
}

void FooterBar::handleChannelModeChange (int mode)
{
    // A mode outside the tables keeps the labels and the icon of the mode before.
    if (juce::isPositiveAndBelow (mode, (int) std::size (kChannelLabels)))
    {
        const auto& labels = kChannelLabels[mode];
        midButton.setButtonText (labels.primary);
        if (labels.secondary != nullptr)
            sideButton.setButtonText (labels.secondary);
        channelModePill.setIcon (kChannelModeIcons[mode], kIconSize);
    }

    // Has to be set before updatePillVisibility(), which reads it to hide SIDE.
    mono = mode == kMonoMode;
    updatePillVisibility();
    // The labels and the mode's name have changed, and the widths in the row are worked out from
    // them.
    resized();

    forEachView ([mode] (IVisualizerControls& v) { v.setChannelMode (mode); });

    // SIDE keeps its own state while hidden, so leaving mono brings the
    // secondary trace back as it was.
    const auto secondary = ! mono && sideButton.getToggleState();
    // With SIDE on, mono sends false and a return to M/S sends true; with SIDE off, both send
    // false.
    forEachView ([secondary] (IVisualizerControls& v) { v.setSecondaryVisible (secondary); });

    // Only 0 to 3 are stored: 2 stays 2, while -1 becomes 0.
    channelState.setChannelMode ((mode >= 1 && mode <= kMonoMode) ? mode : 0);

    // Comes last, so the views are already in the new mode when the editor hears of it. The
    // snapshot command relies on that order.
    if (onChannelModeChanged != nullptr)
        onChannelModeChanged (mode);
}

void FooterBar::setGhostVisible (bool visible)
{
    // Only passes the trace's visibility on. The pill's own state is left alone, so that callers
    // can hide the trace without forgetting the user's choice.
    forEachView ([visible] (IVisualizerControls& v) { v.setGhostVisible (visible); });
    if (onGhostVisibleChanged != nullptr)
        onGhostVisibleChanged (visible);
}

void FooterBar::setGhostPill (bool on)
{
    // The choice is kept even while the pill is disabled. Switched on without a source, the pill
    // turns on but the trace stays hidden until setReferenceAvailable (true).
    ghostButton.setToggleState (on, juce::dontSendNotification);
    setGhostVisible (on && ghostButton.isEnabled());
}

void FooterBar::setReferenceAvailable (bool available)
{
    // setReferenceSource() reads this to choose the name, so after a change of availability it has
    // to be called again, and after this method, to bring the label up to date.
    referenceAvailable = available;
    setMark (refButton, available);

    // The hint under the mouse may now read differently.
    hoveredChild = nullptr;

    // Also what setGhostPill() checks before it shows the trace.
    ghostButton.setEnabled (available);
    ghostButton.repaint();

    // GHOST keeps its state while disabled: the trace returns with the source.
    setGhostVisible (available && ghostButton.getToggleState());
}

void FooterBar::setListenMark (bool on)
{
    // Does not call onListenToggled: callers switch the listening themselves, and only a click on
    // the icon reports it.
    setMark (ghostButton, on);
}

void FooterBar::setReferenceSource (int kind, const juce::String& fileName)
{
    referenceSourceKind = kind;
    refreshSourceIcon();

    juce::String name;
    // Availability comes before the kind: a file source with a name still reads "NO SOURCE" while
    // nothing is available.
    if (! referenceAvailable)
        name = kSourceNone;
    else if (kind != kFileSourceKind)
        name = kSourceSidechain;
    else
        name = fileName;

    refButton.setButtonText (makeSourceLabel (name));
    // REF's width is taken from its text, and every pill after it moves along.
    resized();
}

void FooterBar::setReferencePlaying (bool playing)
{
    if (playing == referencePlaying)
        return;
    referencePlaying = playing;
    // Changes the icon only for a file source; for the sidechain the flag is kept, and it counts
    // once the kind becomes a file.
    refreshSourceIcon();
}

void FooterBar::setReferencePanelShown (bool shown)
{
    // For a panel that was opened or closed elsewhere: flag and pill follow it, and no callback is
    // sent. toggleReferencePanel() is the one that reports.
    referencePanelShown = shown;
    refButton.setToggleState (shown, juce::dontSendNotification);
}

void FooterBar::toggleReferencePanel()
{
    // The flag decides and the pill copies it, so a click and the keyboard shortcut take the same
    // path.
    referencePanelShown = ! referencePanelShown;
    refButton.setToggleState (referencePanelShown, juce::dontSendNotification);
    if (onReferencePanelToggled != nullptr)
        onReferencePanelToggled (referencePanelShown);
}

//==============================================================================
void FooterBar::syncOutputEnableMarks()
{
    // The value is normalised to 0 to 1, and 0.5 or more counts as on, as everywhere else in the
    // bar. If the tree has no such parameter, the mark stays as it is.
    if (auto* primary = parameters.getParameter (ParameterIDs::outputPrimaryEnable))
        setMark (midButton, primary->getValue() >= 0.5f);
    if (auto* secondary = parameters.getParameter (ParameterIDs::outputSecondaryEnable))
        setMark (sideButton, secondary->getValue() >= 0.5f);
}

void FooterBar::toggleOutputEnable (bool secondary)
{
    auto* parameter = parameters.getParameter (secondary ? ParameterIDs::outputSecondaryEnable
                                                         : ParameterIDs::outputPrimaryEnable);
    if (parameter == nullptr)
        return;

    // Goes to the far end rather than inverting: 0.5 and 1 become 0, and 0.2 becomes 1. The tree
    // calls parameterChanged() before this returns, so the new mark is already waiting for the
    // next step.
    parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    // The listener only stored the value; on the message thread the click
    // shows at once.
    applyPendingOutputMarks();
}

void FooterBar::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread, possibly the host's audio thread: no message is posted
    // (that allocates and takes the queue's lock) and nothing of the bar is
    // touched; the message thread picks the value up.
    const auto mark = newValue >= 0.5f ? 1 : 0;
    // Each output has one slot, and a newer value replaces one not yet picked up: on, off and on
    // again between two ticks shows as a single on.
    if (parameterID == ParameterIDs::outputPrimaryEnable)
        pendingMarks[0].store (mark, std::memory_order_release);
    else if (parameterID == ParameterIDs::outputSecondaryEnable)
        pendingMarks[1].store (mark, std::memory_order_release);
}

void FooterBar::applyPendingOutputMarks()
{
    // In the order of the slots parameterChanged() fills: 0 is the primary output, 1 the
    // secondary.
    ToggleButton* const targets[] = { &midButton, &sideButton };
    for (size_t i = 0; i < pendingMarks.size(); ++i)
    {
        // Takes the value and empties the slot in one step. With a separate read and write, a
        // value stored by another thread in between would be wiped out unseen.
        const auto mark = pendingMarks[i].exchange (kNoPendingMark, std::memory_order_acq_rel);
        if (mark != kNoPendingMark)
            setMark (*targets[i], mark != 0);
    }
}

void FooterBar::timerCallback()
{
    // A change made by the host therefore shows up to about one interval late; a click applies its
    // own at once.
    applyPendingOutputMarks();
}

//==============================================================================
void FooterBar::refreshThemeColours()
{
    // REF is left out of the list below because its colour depends on whether a file is playing,
    // which this call takes into account.
    refreshSourceIcon();

    ghostButton.textColour = ThemePalette::referenceMid;
    channelModePill.setTextColour (ThemePalette::accent);
    viewPill.setTextColour (ThemePalette::accent);
    midButton.textColour = ThemePalette::primary;
    sideButton.textColour = ThemePalette::secondary;
    freezeButton.textColour = ThemePalette::accent;
    holdButton.textColour = ThemePalette::accent;
    scopeScalePill.setTextColour (ThemePalette::accent);
    timeDivisionPill.setTextColour (ThemePalette::accent);
    fftSizePill.setTextColour (ThemePalette::accent);
    scrollSpeedPill.setTextColour (ThemePalette::accent);
    sharpButton.textColour = ThemePalette::accent;
    colourMapPill.setTextColour (ThemePalette::accent);
    // SPECTRAL is built with the accent colour, but the constructor runs this method as well, so
    // it has the primary colour from the start.
    spectralButton.textColour = ThemePalette::primary;
    stereoButton.textColour = ThemePalette::primary;
    lufsButton.textColour = ThemePalette::accent;

    // Repaints every child, the dividers too, since they may draw in theme colours.
    for (auto& child : getChildren())
        child->repaint();
    repaint();
}

void FooterBar::refreshSourceIcon()
{
    // Both conditions are needed: the playing flag can stay set when the source changes to the
    // sidechain, which then has to show its own icon.
    if (referenceSourceKind == kFileSourceKind && referencePlaying)
    {
        refButton.setLeadingIcon (kPlayingIcon, kIconSize);
        refButton.textColour = ThemePalette::primary;
    }
    else
    {
        refButton.setLeadingIcon (referenceSourceKind == kFileSourceKind ? kFileIcon : kSidechainIcon, kIconSize);
        refButton.textColour = ThemePalette::accent;
    }
    refButton.repaint();
}

void FooterBar::updatePillVisibility()
{
    // resized() makes the same choices again when it hands out slots. A pill made visible here
    // without a slot there would stay at its old bounds, over the others.
    const auto spectrumView = viewMode == static_cast<int> (ViewMode::Spectrum);
    const auto scopeView = viewMode == static_cast<int> (ViewMode::Oscilloscope);
    const auto waterfallView = viewMode == static_cast<int> (ViewMode::Waterfall);

    holdButton.setVisible (spectrumView);
    for (auto* c : std::initializer_list<juce::Component*> { &divider4, &scopeScalePill, &timeDivisionPill, &spectralButton })
        c->setVisible (scopeView);
    for (auto* c : std::initializer_list<juce::Component*> { &divider5, &fftSizePill, &scrollSpeedPill, &sharpButton, &colourMapPill })
        c->setVisible (waterfallView);
    channelModePill.setVisible (! waterfallView);
    midButton.setVisible (! waterfallView);
    // The one pill that is hidden while its slot stays in the row, so that switching to mono does
    // not pull the pills after it to the left.
    sideButton.setVisible (! waterfallView && ! mono);
    divider2.setVisible (! waterfallView);
    refButton.setVisible (true);
    ghostButton.setVisible (true);
    divider3.setVisible (true);
}

juce::String FooterBar::makeSourceLabel (const juce::String& name)
{
    // juce::String counts code points, so a name in any script is cut between
    // characters, never inside one.
    auto shown = name.length() > kMaxSourceNameLength ? name.substring (0, kShortenedSourceNameLength) + "..." : name;
    // "kick" gets five spaces, "drums.wav" stays as it is, and "bassline.wav" has become
    // "bassli...". With the prefix every label is 14 characters long.
    shown = shown.paddedRight (' ', kMaxSourceNameLength);
    return "REF  " + shown;
}

int FooterBar::dropdownWidth (const DropdownPill& pill, float iconSize, int height)
{
    // Has to be the font the pill paints its text in, or the width would not fit the text.
    const auto font = monoFontBold (kFontHeight);
    // An icon size of 0 stands for a pill without an icon, and then its gap goes too.
    const auto icon = iconSize > 0.0f ? PillStyle::iconSide (iconSize, height) + kDropdownIconGap : 0.0f;
    // Measures the selected item, not the longest. With a text of 30, a chevron of 7 and an icon
    // side of 12, the sum is 30 + 25 + 7 + 8 + 20 = 90. It is rounded up so that the text never
    // gets less room than it measures.
    return (int) std::ceil (PillStyle::textWidth (font, pill.getSelectedText()) + kDropdownFixedWidth
                            + PillStyle::textWidth (font, juce::String::charToString (kChevron)) + kDropdownChevronGap
                            + icon);
}

//==============================================================================
void FooterBar::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignContent = juce::FlexBox::AlignContent::stretch;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto h = (float) kItemHeight;
    // Puts the gap before each item except the first, so three items get two gaps and the row
    // starts at the left edge.
    const auto add = [&row, h] (juce::Component& c, float width) {
        if (! row.items.isEmpty())
            row.items.add (juce::FlexItem ((float) kItemGap, h));
        row.items.add (juce::FlexItem (c).withWidth (width).withHeight (h));
    };
    const auto addDivider = [&add] (VerticalDivider& d) { add (d, (float) kDividerWidth); };
    const auto addToggle = [&add] (ToggleButton& b) { add (b, (float) b.getIdealWidth()); };
    const auto addDropdown = [&add] (DropdownPill& p, float iconSize) {
        add (p, (float) dropdownWidth (p, iconSize, kItemHeight));
    };

    addDropdown (viewPill, kIconSize);
    addDivider (divider1);
    // The same condition by which updatePillVisibility() hides these four; in the waterfall they
    // take no space at all.
    if (viewMode != static_cast<int> (ViewMode::Waterfall))
    {
        addDropdown (channelModePill, kIconSize);
        addToggle (midButton);
        addToggle (sideButton); // hidden in mono, but keeps its slot
        addDivider (divider2);
    }
    addToggle (refButton);
    addToggle (ghostButton);
    addDivider (divider3);
    addToggle (freezeButton);

    switch (viewMode)
    {
        case static_cast<int> (ViewMode::Spectrum):
            addToggle (holdButton);
            break;
        case static_cast<int> (ViewMode::Oscilloscope):
            addDivider (divider4);
            addDropdown (scopeScalePill, 0.0f);
            addDropdown (timeDivisionPill, 0.0f);
            addToggle (spectralButton);
            break;
        case static_cast<int> (ViewMode::Waterfall):
            addDivider (divider5);
            addDropdown (fftSizePill, kIconSize);
            addDropdown (scrollSpeedPill, 0.0f);
            addToggle (sharpButton);
            addDropdown (colourMapPill, 0.0f);
            break;
        // A mode outside the three views adds no pills of its own, and the rest of the row is
        // still laid out.
        default:
            break;
    }

    // An empty item that takes all the width left over, which pushes LUFS and STEREO to the right
    // edge. If the other items need 700 of 1000 pixels, it is 300 wide.
    row.items.add (juce::FlexItem().withFlex (1.0f));
    row.items.add (juce::FlexItem ((float) kItemGap, h));
    row.items.add (juce::FlexItem (lufsButton).withWidth ((float) lufsButton.getIdealWidth()).withHeight (h));
    row.items.add (juce::FlexItem ((float) kItemGap, h));
    row.items.add (juce::FlexItem (stereoButton).withWidth ((float) stereoButton.getIdealWidth()).withHeight (h));

    // Sets the bounds of every component in the row. Hidden ones that were added get theirs too,
    // which is how SIDE keeps its place in mono.
    row.performLayout (getLocalBounds());
    repaint();
}

void FooterBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    if (getWidth() <= 0)
        return;

    // An alpha of 0x4c is 76 of 255, so the lines at the top and bottom edges show about 30
    // percent of the border colour.
    g.setColour (ThemePalette::border.withAlpha (kEdgeLineAlpha));
    g.fillRect (0, 0, getWidth(), 1);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

//==============================================================================
void FooterBar::postHint (const juce::String& label, const juce::String& text)
{
    // Only one handle is kept, so a new hint takes the place of the one before.
    if (hintManager != nullptr)
        hoverHint = hintManager->addHint (label, text, kHoverPriority);
}

void FooterBar::updateMuteZoneHint (ToggleButton& pill, float x)
{
    // Zone 0 is the left part with the speaker, zone 1 the rest. On a pill 60 pixels wide the
    // border is at 24: x = 10 explains muting, x = 30 the display.
    const auto zone = x >= kMuteHintZoneFraction * (float) pill.getWidth() ? 1 : 0;
    // Mouse moves arrive in quick succession, so a hint is posted only when the pill or the zone
    // has changed.
    if (&pill == hoveredChild && zone == hoveredZone)
        return;

    hoveredChild = &pill;
    hoveredZone = zone;
    const juce::String key = &pill == &midButton ? "1" : "2";
    if (zone == 1)
        postHint ("CLICK | KEY " + key, "Show / hide display");
    else
        postHint ("CLICK | KEY Shift+" + key, "Mute / unmute audio");
}

void FooterBar::updateGhostZoneHint (float x)
{
    // The icon's side and a gap on either side of it. With a side of 12 and a gap of 4 the edge is
    // at 20: x = 19 explains listening, x = 20 the trace. Without an icon zone the whole pill
    // explains the trace.
    const auto edge = PillStyle::iconSide (kIconSize, ghostButton.getHeight()) + 2 * PillStyle::kGap;
    const auto zone = (ghostButton.iconZone && edge > x) ? 0 : 1;
    if (&ghostButton == hoveredChild && zone == hoveredZone)
        return;

    hoveredChild = &ghostButton;
    hoveredZone = zone;
    if (zone == 1)
        postHint ("CLICK | KEY G", "Show / hide the reference trace");
    else
        postHint ("CLICK | KEY R", "Listen to the reference  |  CTRL toggles");
}

void FooterBar::postFixedHint (juce::Component* child)
{
    // Ties a pill to a hint that is the same wherever the mouse is on it. MID, SIDE and GHOST are
    // not in the table, as theirs depend on the position.
    struct FixedHint
    {
        juce::Component* component;
        const char* label;
        const char* text;
    };
    // Built on each call rather than kept static, because REF's text depends on whether a source
    // is available now.
    const FixedHint hints[] = {
        { &viewPill, "CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall" },
        { &refButton, "CLICK | KEY B",
          referenceAvailable ? "Reference panel  |  Source, file, loop" : "Reference panel  |  Load a file to compare" },
        { &channelModePill, "CLICK | KEY Tab", "M/S  |  L/R  |  Transient  |  L+R" },
        { &freezeButton, "CLICK | KEY Z", "Freeze / resume display" },
        { &holdButton, "CLICK | KEY H", "Infinite peak hold" },
        { &stereoButton, "CLICK", "Stereo metering panel" },
        { &lufsButton, "CLICK", "LUFS loudness meter  |  maximize coach" },
        { &scopeScalePill, "CLICK", "Vertical amplitude scale" },
        { &timeDivisionPill, "CLICK", "Time division (musical)" },
        { &fftSizePill, "CLICK", "FFT size  |  small = sharp transients, large = fine lows" },
        { &scrollSpeedPill, "CLICK", "Scroll speed (rows/sec)" },
        { &sharpButton, "CLICK", "Sharpen tones (reassignment)  |  off = plain" },
        { &colourMapPill, "CLICK", "Colour scheme  |  Jet / Fire / Viridis / Mono" },
        { &spectralButton, "CLICK | KEY C", "Spectral coloring on waveform" },
    };
    for (const auto& hint : hints)
        if (hint.component == child)
        {
            postHint (hint.label, hint.text);
            return;
        }
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    auto* child = e.eventComponent;
    // The bar also receives its own mouse events here; only those of the pills have a hint.
    if (child == this || child == nullptr || hintManager == nullptr)
        return;

    // The zones are measured from the pill's left edge, so the position has to be in the pill's
    // coordinates.
    const auto x = e.getEventRelativeTo (child).position.x;
    // The cast holds because the pointer has just been compared with two members of that type.
    if (child == &midButton || child == &sideButton)
        updateMuteZoneHint (*static_cast<ToggleButton*> (child), x);
    else if (child == &ghostButton)
        updateGhostZoneHint (x);
    else
        postFixedHint (child);
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    auto* child = e.eventComponent;
    if (hintManager == nullptr)
        return;

    const auto x = child != nullptr ? e.getEventRelativeTo (child).position.x : 0.0f;
    // The other pills have one hint each, posted on entering, so a move inside them changes
    // nothing. For these three, a move also renews the hint after setReferenceAvailable() has
    // cleared hoveredChild.
    if (child == &midButton || child == &sideButton)
        updateMuteZoneHint (*static_cast<ToggleButton*> (child), x);
    else if (child == &ghostButton)
        updateGhostZoneHint (x);
}

void FooterBar::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        return;

    hoverHint.reset();
    // Forgotten so that coming back to the same pill and zone posts the hint again; otherwise it
    // would pass for unchanged.
    hoveredChild = nullptr;
    // No zone has this number, so the next comparison cannot match.
    hoveredZone = -1;
}

} // namespace orvanta
