#include "editor/UIController.h"

#include "editor/HintBarPresets.h"
#include "services/DisplayStateIds.h"

namespace orvanta
{

namespace
{
namespace Ids = DisplayStateIds;

/** The spectrum's FFT order of the hint bar's first item ("256"). */
constexpr int kFirstHintBarFftOrder = 8;
constexpr int kOverlapFactors[] = { 2, 4, 8, 16, 32, 64 };

void setToggle (juce::Button& button, bool on)
{
    button.setToggleState (on, juce::dontSendNotification);
}
} // namespace

UIController::UIController (FooterBar& footerBar, SpectrumAnalyzer& spectrumAnalyzer, OscilloscopeView& scopeView,
                            WaterfallView& waterfallView, HintBar& hints, ReferencePanel& referenceStrip,
                            std::function<ReferenceSource()> sourceGetter,
                            std::function<void (ReferenceSource)> sourceSetter)
    : getReferenceSource (std::move (sourceGetter)),
      setReferenceSource (std::move (sourceSetter)),
      footer (footerBar),
      spectrum (spectrumAnalyzer),
      fftSettings (spectrumAnalyzer),
      scope (scopeView),
      waterfall (waterfallView),
      hintBar (hints),
      referencePanel (referenceStrip)
{
}

//==============================================================================
void UIController::applyState (const juce::ValueTree& state, const std::function<void (ViewMode)>& onViewMode)
{
    if (! state.isValid() || state.getNumProperties() == 0)
        return;

    // The same reading a restored host state gets: each value clamped or
    // mapped, and one that is no value of its type counts as missing.
    const auto values = DisplayState::read (state);

    applyTracesAndChannelMode (values);
    if (values.viewMode && onViewMode != nullptr)
        onViewMode (static_cast<ViewMode> (*values.viewMode));
    applyOscilloscope (values);
    applyWaterfall (values);
    applySpectrumAnalysis (values);
    applyReference (values);

    if (values.refPanelVisible)
    {
        footer.setReferencePanelShown (*values.refPanelVisible);
        if (footer.onReferencePanelToggled != nullptr)
            footer.onReferencePanelToggled (*values.refPanelVisible);
    }

    // A dropdown pill is as wide as its current choice: a restored choice
    // would otherwise keep the old width, and a longer label would be cut.
    if (values.vScale || values.timeDivision || values.wtfFftIndex || values.wtfScrollSpeed || values.wtfColorScheme)
        footer.resized();
}

void UIController::applyTracesAndChannelMode (const DisplayState::Values& v)
{
    // MID and SIDE run their click handlers, which reach both views and the
    // processor's channel state.
    const auto applyTrace = [] (ToggleButton& pill, const std::optional<bool>& visible) {
        if (! visible)
            return;
        setToggle (pill, *visible);
        if (pill.onToggle != nullptr)
            pill.onToggle();
    };
    applyTrace (footer.midButton, v.primaryVisible);
    applyTrace (footer.sideButton, v.secondaryVisible);

    if (v.ghostVisible)
        footer.setGhostPill (*v.ghostVisible);

    if (v.infinitePeak)
    {
        setToggle (footer.holdButton, *v.infinitePeak);
        // Switching the hold resets the traces: only a real change may.
        if (spectrum.isInfinitePeak() != *v.infinitePeak)
            spectrum.setInfinitePeak (*v.infinitePeak);
    }

    if (v.channelMode)
    {
        auto& pill = footer.channelModePill;
        pill.setSelectedIndex (*v.channelMode);
        if (pill.onChange != nullptr)
            pill.onChange (*v.channelMode);
    }
}

void UIController::applyOscilloscope (const DisplayState::Values& v)
{
    if (v.vScale)
    {
        footer.scopeScalePill.setSelectedIndex (*v.vScale);
        scope.setVerticalScale (DisplayState::verticalScaleFactor (*v.vScale));
    }
    if (v.timeDivision)
    {
        footer.timeDivisionPill.setSelectedIndex (*v.timeDivision);
        scope.setTimeDivision (*v.timeDivision);
    }
    if (v.timeOffset)
        scope.setTimeOffset (*v.timeOffset);
    if (v.spectralColoring)
    {
        setToggle (footer.spectralButton, *v.spectralColoring);
        scope.setSpectralColoring (*v.spectralColoring);
    }
}

void UIController::applyWaterfall (const DisplayState::Values& v)
{
    if (v.wtfFftIndex)
    {
        footer.fftSizePill.setSelectedIndex (*v.wtfFftIndex);
        waterfall.setFftOrder (kWaterfallFftOrders[(size_t) *v.wtfFftIndex]);
    }
    if (v.wtfScrollSpeed)
    {
        footer.scrollSpeedPill.setSelectedIndex (*v.wtfScrollSpeed);
        waterfall.setScrollSpeed (kWaterfallRowsPerSecond[(size_t) *v.wtfScrollSpeed]);
    }
    if (v.wtfReassign)
    {
        setToggle (footer.sharpButton, *v.wtfReassign);
        waterfall.setReassignment (*v.wtfReassign);
    }
    if (v.wtfColorScheme)
    {
        footer.colourMapPill.setSelectedIndex (*v.wtfColorScheme);
        waterfall.setColourMap (*v.wtfColorScheme);
    }
}

void UIController::applySpectrumAnalysis (const DisplayState::Values& v)
{
    if (v.fftOrder)
    {
        fftSettings.setFftOrder (*v.fftOrder);
        hintBar.fftPill.setSelectedIndex (*v.fftOrder - kFirstHintBarFftOrder);
    }
    if (v.overlapFactor)
    {
        // The tree reader already turned a factor outside the list into 4.
        const auto index = DropdownPill::overlapFactorToIndex (*v.overlapFactor);
        fftSettings.setOverlapFactor (kOverlapFactors[index]);
        hintBar.overlapPill.setSelectedIndex (index);
    }
    if (v.curveDecay)
    {
        fftSettings.setCurveDecay (*v.curveDecay);
        hintBar.decayPill.setSelectedIndex (nearestDecayIndex (*v.curveDecay, kDecayTolerance));
    }
    if (v.slope)
    {
        fftSettings.setSlopeDb (*v.slope);
        hintBar.slopePill.setSelectedIndex (nearestSlopeIndex (*v.slope, kSlopeTolerance));
    }
    if (v.smoothing)
    {
        fftSettings.setSmoothingMode (*v.smoothing);
        hintBar.smoothingPill.setSelectedIndex (*v.smoothing);
    }
}

void UIController::applyReference (const DisplayState::Values& v)
{
    if (v.refFilePath)
    {
        if (v.refFilePath->isEmpty())
            referencePanel.clearReference();
        else
            // Marked as restored, so the editor's load handler leaves the
            // source to the tree (set just below) instead of choosing the file.
            referencePanel.loadFileFromState (*v.refFilePath);
    }

    // The reader derives the source from the path when the tree has none.
    if (v.refSource)
        setReferenceSource (*v.refSource == static_cast<int> (ReferenceSource::File) ? ReferenceSource::File
                                                                                    : ReferenceSource::Sidechain);

    // After the path: the loop set last is the one fitted to the new file.
    if (v.refLoopStart && v.refLoopEnd)
        referencePanel.setLoopRegion (*v.refLoopStart, *v.refLoopEnd);
    if (v.refMatchLoudness)
        referencePanel.setMatchEnabled (*v.refMatchLoudness);
    if (v.refTrimDb)
        referencePanel.setTrimDb (*v.refTrimDb);
    if (v.refPlaying)
        referencePanel.setPlaying (*v.refPlaying);
}

//==============================================================================
juce::ValueTree UIController::captureState (int viewMode) const
{
    juce::ValueTree tree (Ids::display);
    const auto set = [&tree] (const juce::Identifier& id, const juce::var& value) {
        tree.setProperty (id, value, nullptr);
    };

    // The order and types of the display-state table.
    set (Ids::channelMode, footer.channelModePill.getSelectedIndex());
    set (Ids::viewMode, viewMode);
    set (Ids::vScale, footer.scopeScalePill.getSelectedIndex());
    set (Ids::timeDivision, footer.timeDivisionPill.getSelectedIndex());
    set (Ids::timeOffset, scope.getTimeOffset());
    set (Ids::spectralColoring, scope.isSpectralColoring());
    set (Ids::primaryVisible, footer.midButton.getToggleState());
    set (Ids::secondaryVisible, footer.sideButton.getToggleState());
    // The pill, not the trace: the trace also needs a source to show.
    set (Ids::ghostVisible, footer.ghostButton.getToggleState());
    set (Ids::infinitePeak, spectrum.isInfinitePeak());
    set (Ids::wtfFftIndex, footer.fftSizePill.getSelectedIndex());
    set (Ids::wtfScrollSpeed, footer.scrollSpeedPill.getSelectedIndex());
    set (Ids::wtfReassign, footer.sharpButton.getToggleState());
    set (Ids::wtfColorScheme, footer.colourMapPill.getSelectedIndex());
    set (Ids::fftOrder, fftSettings.getFftOrder());
    set (Ids::overlapFactor, fftSettings.getOverlapFactor());
    set (Ids::curveDecay, (double) fftSettings.getCurveDecay());
    set (Ids::slope, (double) fftSettings.getSlopeDb());
    set (Ids::smoothing, fftSettings.getSmoothingMode());
    set (Ids::refPanelVisible, footer.isReferencePanelShown());
    set (Ids::refFilePath, referencePanel.getFilePath());
    set (Ids::refLoopStart, referencePanel.getLoopStart());
    set (Ids::refLoopEnd, referencePanel.getLoopEnd());
    set (Ids::refMatchLoudness, referencePanel.isMatchEnabled());
    set (Ids::refTrimDb, (double) referencePanel.getTrimDb());
    set (Ids::refPlaying, referencePanel.isPlaying());
    set (Ids::refSource, static_cast<int> (getReferenceSource()));
    return tree;
}

} // namespace orvanta
