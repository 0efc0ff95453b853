// What the settings panel's pages change beyond the spectrum's own settings:
// the window, the other views, the side panels and the processor.

#include "editor/OrvantaAudioProcessorEditor.h"

namespace orvanta
{

void OrvantaAudioProcessorEditor::wirePreferencePanel (PreferencePanel& panel)
{
    panel.onTraceColoursChanged = [this] { syncScopeTraceColours(); };
    panel.onUiScaleChanged = [this] (float scale) { setUiScale (scale); };
    // The Display page has already set the process-wide text scale.
    panel.onTextScaleChanged = [this] (float) { applyTextScale(); };
    panel.onHighDpiSpectrumChanged = [this] (bool on) { spectrumAnalyzer.setHighDpiRendering (on); };
    // The System page has already stored the choice.
    panel.onSoftwareRendererChanged = [this] (bool) { applyRendererPreference(); };
    panel.onGoniometerModeChanged = [this] (GoniometerMode mode) { stereoPanel.setGoniometerMode (mode); };
    panel.onFollowNyquistChanged = [this] (bool on) { waterfallView.setFollowNyquist (on); };
    panel.onBandHintsChanged = [this] (bool on) { spectrumAnalyzer.setBandHints (on); };
    panel.onPianoKeyboardChanged = [this] (bool on) { spectrumAnalyzer.setPianoKeyboard (on); };
    panel.onLufsScaleChanged = [this] (float minimum, float maximum) { lufsPanel.setScaleRange (minimum, maximum); };
    panel.onLufsTargetChanged = [this] (float lufs) { lufsPanel.setRelativeReference (lufs); };
    panel.onLufsResetOnPlayChanged = [this] (bool on) { audioProcessor.resetLoudnessOnPlay.store (on); };
}

} // namespace orvanta
