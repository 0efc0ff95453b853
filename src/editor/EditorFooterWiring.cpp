// The footer bar's place in the editor: its handlers, the side-column pills,
// the REF pill's source label, and the binding of the display state.

#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/AnalyticsManager.h"

namespace orvanta
{

namespace
{
// What the waterfall's footer pills stand for, by index.
constexpr int kWaterfallFftOrders[] = { 11, 12, 13 };
constexpr int kWaterfallRowsPerSecond[] = { 30, 60, 120, 240 };

const char* channelModeEventText (int mode)
{
    switch (mode)
    {
        case 1: return "Left/Right";
        case 2: return "Tonal/Transient";
        case 3: return "Mono (L+R)";
        default: break;
    }
    return "Mid/Side";
}

template <typename Table>
int valueAt (const Table& table, int index)
{
    return table[juce::jlimit (0, (int) std::size (table) - 1, index)];
}
} // namespace

void OrvantaAudioProcessorEditor::buildFooter()
{
    footerBar = std::make_unique<FooterBar> (audioProcessor, audioProcessor.getParameters(), &spectrumAnalyzer,
                                             &oscilloscopeView);
    auto& footer = *footerBar;

    footer.scopeControls.setVerticalScale = [this] (float scale) { oscilloscopeView.setVerticalScale (scale); };
    footer.scopeControls.setTimeDivision = [this] (int index) { oscilloscopeView.setTimeDivision (index); };
    footer.scopeControls.setSpectralColoring = [this] (bool on) { oscilloscopeView.setSpectralColoring (on); };

    // The waterfall shows the comparison signal in its second pane exactly
    // while the ghost trace is shown.
    footer.onGhostVisibleChanged = [this] (bool visible) { waterfallView.setSplitView (visible); };
    footer.onViewModeChanged = [this] (ViewMode mode) { setViewMode (mode); };
    footer.onChannelModeChanged = [this] (int mode) { handleChannelModeChanged (mode); };
    footer.onWaterfallFftSizeChanged = [this] (int index) {
        waterfallView.setFftOrder (valueAt (kWaterfallFftOrders, index));
    };
    footer.onWaterfallColourMapChanged = [this] (int index) { waterfallView.setColourMap (index); };
    footer.onWaterfallSpeedChanged = [this] (int index) {
        waterfallView.setScrollSpeed (valueAt (kWaterfallRowsPerSecond, index));
    };
    footer.onWaterfallSharpenChanged = [this] (bool on) { waterfallView.setReassignment (on); };
    // The bar has frozen the spectrum and the oscilloscope itself.
    footer.onFreezeChanged = [this] (bool frozen) { waterfallView.setFrozen (frozen); };
    footer.onReferencePanelToggled = [this] (bool shown) { setReferencePanelShown (shown); };
    footer.onListenToggled = [this] (bool listening) { setReferenceListening (listening); };

    // Each pill has toggled itself; showing one side panel hides the other.
    footer.stereoButton.onClick = [this] {
        setStereoPanelShown (footerBar->stereoButton.getToggleState());
        footerBar->lufsButton.setToggleState (lufsVisible, juce::dontSendNotification);
    };
    footer.lufsButton.onClick = [this] {
        setLufsPanelShown (footerBar->lufsButton.getToggleState());
        footerBar->stereoButton.setToggleState (meteringVisible, juce::dontSendNotification);
    };

    contentRoot.addAndMakeVisible (footer);
    footer.refreshThemeColours();

    uiController = std::make_unique<UIController> (
        footer, spectrumAnalyzer, oscilloscopeView, waterfallView, hintBar, referencePanel,
        [this] { return audioProcessor.referenceSource.load(); },
        [this] (ReferenceSource source) { setReferenceSource (source); });
    captureDisplayState = [this] { return uiController->captureState (static_cast<int> (viewMode)); };
    onApplyDisplayState = [this] (const juce::ValueTree& state) {
        uiController->applyState (state, [this] (ViewMode mode) {
            // The footer shows the mode without reporting it back.
            footerBar->setViewMode (static_cast<int> (mode));
            setViewMode (mode);
        });
    };
}

void OrvantaAudioProcessorEditor::finishFooterWiring()
{
    footerBar->stereoButton.setToggleState (meteringVisible, juce::dontSendNotification);
    footerBar->lufsButton.setToggleState (lufsVisible, juce::dontSendNotification);
    // The strip follows the REF pill, which the display state may have set.
    if (referencePanelVisible != footerBar->isReferencePanelShown())
    {
        referencePanelVisible = footerBar->isReferencePanelShown();
        layoutContent (contentRoot.getLocalBounds());
    }
    footerBar->setHintManager (&hintManager);
    updateSourceLabel();
    fillShortcutCallbacks();
}

void OrvantaAudioProcessorEditor::handleChannelModeChanged (int mode)
{
    // The footer has already set the spectrum, the oscilloscope and the processor.
    waterfallView.setChannelMode (mode >= 1 && mode <= 3 ? mode : 0);
    if (auto* analytics = audioProcessor.getAnalyticsManager())
        analytics->trackEvent (AnalyticsEvent ("channel_mode_changed", { { "mode", channelModeEventText (mode) } }));
}

void OrvantaAudioProcessorEditor::updateFooterSourceLabel (bool fileIsSource)
{
    if (footerBar == nullptr)
        return;
    const auto& path = referencePanel.getFilePath();
    const auto name = juce::File::isAbsolutePath (path) ? juce::File (path).getFileNameWithoutExtension() : path;
    footerBar->setReferenceSource (fileIsSource ? 1 : 0, name);
}

void OrvantaAudioProcessorEditor::updateFooterPlayingMark()
{
    if (footerBar != nullptr)
        footerBar->setReferencePlaying (audioProcessor.referencePlayer.isPlaying()
                                        && referencePanel.isReferenceLoaded());
}

} // namespace orvanta
