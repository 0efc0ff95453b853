// The two meter panels and the calibration panel fed the processor's test
// signals, end to end: the processor renders the signal, hands it to the
// panels through its sink registry and measures it; the panels tick and are
// rendered to PNG files in the build tree (tests/panel-snapshots) for a look.

#include "views/CalibrationPanel.h"
#include "views/LufsMeterPanel.h"
#include "views/StereoMeteringPanel.h"

#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"
#include "support/RenderHelpers.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBlocksPerTick = 3; // about 16 ms of audio between ticks

/** Renders at twice the logical size, as on a high-density display. */
void writeSnapshot (juce::Component& c, const juce::String& name)
{
    const auto file = snapshotOutputFolder ("panel-snapshots").getChildFile (name + ".png");
    writePngFile (render (c, 2.0f), file);
    EXPECT_GT (file.getSize(), 0);
}

class MeterPanelSnapshotsTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        lufs.setBounds (0, 0, 180, 484);
        stereo.setBounds (0, 0, 180, 484);
        stereo.setVisible (true);
        processor.addAudioDataSink (&lufs, SinkFeed::Analysis);
        processor.addAudioDataSink (&stereo, SinkFeed::Monitor);
        set (ParameterIDs::testSignalEnable, 1.0f);
    }

    void TearDown() override
    {
        processor.removeAudioDataSink (&lufs);
        processor.removeAudioDataSink (&stereo);
        PaletteRestoringTest::TearDown();
    }

    void set (const char* id, float value)
    {
        auto* p = processor.getParameters().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Runs the processor for `seconds`, ticking both panels as their timers would. */
    void run (double seconds)
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        const int blocks = (int) (seconds * kRate / kBlock);
        for (int i = 0; i < blocks; ++i)
        {
            block.clear();
            processor.processBlock (block, midi);
            if (i % kBlocksPerTick == kBlocksPerTick - 1)
            {
                lufs.timerCallback();
                stereo.timerCallback();
            }
        }
    }

    // The editor's look: fonts and colours of the shared look-and-feel.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    OrvantaAudioProcessor processor;
    LufsMeterPanel lufs { processor };
    StereoMeteringPanel stereo;
};
} // namespace

TEST_F (MeterPanelSnapshotsTest, MonoSineAtMinus18)
{
    // A 1 kHz sine at -18 dBFS in both channels reads about -18 LUFS.
    run (4.0);
    EXPECT_NEAR (lufs.getReadings().shortTerm, -18.0f, 0.3f);
    EXPECT_NEAR (lufs.getReadings().integrated, -18.0f, 0.3f);
    EXPECT_NEAR (lufs.getReadings().peakMax, -18.0f, 0.1f);
    EXPECT_GT (stereo.getCorrelation(), 0.99f);
    writeSnapshot (lufs, "lufs-sine-mono-absolute");
    writeSnapshot (stereo, "stereo-lissajous-sine-mono");
}

TEST_F (MeterPanelSnapshotsTest, PinkNoiseRelativeWithAMarkedMaximum)
{
    set (ParameterIDs::testSignalType, 3.0f);      // Pink Noise
    set (ParameterIDs::testSignalStereoMode, 4.0f); // Decorrelated
    set (ParameterIDs::testSignalLevelDb, -12.0f);
    lufs.setRelativeMode (true);
    lufs.setRelativeReference (-14.0f);
    lufs.mouseDown (makeMouseEvent (lufs, lufs.getLayout().maxRows[1].getCentre().toFloat()));
    stereo.setGoniometerMode (GoniometerMode::Polar);
    run (4.0);
    EXPECT_GT (lufs.getReadings().shortTerm, -40.0f);
    EXPECT_LT (std::abs (stereo.getCorrelation()), 0.2f);
    writeSnapshot (lufs, "lufs-pink-decorrelated-relative");
    writeSnapshot (stereo, "stereo-polar-pink-decorrelated");
}

TEST_F (MeterPanelSnapshotsTest, QuadratureAndAntiPhaseSines)
{
    set (ParameterIDs::testSignalStereoMode, 5.0f); // Quadrature: a circle in the cloud
    set (ParameterIDs::testSignalLevelDb, -6.0f);
    run (1.0);
    EXPECT_NEAR (stereo.getCorrelation(), 0.0f, 0.05f);
    writeSnapshot (stereo, "stereo-lissajous-sine-quadrature");

    set (ParameterIDs::testSignalStereoMode, 1.0f); // Anti-Phase
    set (ParameterIDs::testSignalFreq, 125.0f);
    run (1.0);
    EXPECT_LT (stereo.getCorrelation(), -0.99f);
    EXPECT_LT (stereo.getBandCorrelations()[2], -0.9f);
    writeSnapshot (stereo, "stereo-lissajous-sine-antiphase");
}

TEST_F (MeterPanelSnapshotsTest, SilenceAfterARestartShowsNoDynamicsReadings)
{
    run (4.0); // a sine first: every reading has had a value
    ASSERT_GT (lufs.getReadings().crest, 0.0f);
    set (ParameterIDs::testSignalEnable, 0.0f);
    processor.prepareToPlay (kRate, kBlock); // the program restarts its audio
    run (4.0);

    // With no loudness there is no difference to a peak either: the three
    // dynamics blocks print "--" in the dim text, as DC OFFSET ("--" dB) does,
    // not a red "0.0".
    const auto& r = lufs.getReadings();
    for (const float v : { r.dynamics, r.averageDynamics, r.crest, r.shortTerm, r.dcOffset })
        EXPECT_LE (v, LufsMeterPanel::kNoReadingDb);
    const auto image = render (lufs);
    constexpr int labelRow = 11 + 4; // a small block's 11-pixel label and the gap under it
    const auto valueArea = [&] (int block) { return lufs.getLayout().blocks[(size_t) block].withTrimmedTop (labelRow); };
    for (const int block : { 3, 4, 5 })
    {
        for (const auto status : { LufsMeterPanel::kRed, LufsMeterPanel::kOrange, LufsMeterPanel::kGreen })
            EXPECT_FALSE (anyPixelNear (image, valueArea (block), juce::Colour (status), 40)) << block;
        EXPECT_TRUE (anyPixelNear (image, valueArea (block), ThemePalette::textDim, 40)) << block;
    }
    const auto crest = valueArea (5), dc = valueArea (6);
    ASSERT_EQ (crest.getHeight(), dc.getHeight());
    for (int y = 0; y < crest.getHeight(); ++y)
        for (int x = 0; x < crest.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (crest.getX() + x, crest.getY() + y),
                       image.getPixelAt (dc.getX() + x, dc.getY() + y))
                << x << ", " << y;
    writeSnapshot (lufs, "lufs-silence-after-restart");
}

TEST_F (MeterPanelSnapshotsTest, CalibrationPanelWithDcOffset)
{
    set (ParameterIDs::testSignalDcOffset, 1.0f);
    CalibrationPanel panel (processor.getParameters());
    panel.setSize (620, 450);
    EXPECT_EQ (panel.getReadingLabel().getText(),
               "Peak:  -17.3 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz\nDC meter:  -40.0 dB  (+1.00 %)");
    run (6.0); // the DC meter settles with a time constant of a second
    EXPECT_NEAR (lufs.getReadings().dcOffset, -40.0f, 0.5f); // and agrees
    writeSnapshot (panel, "calibration-sine-dc");
}

} // namespace orvanta::test
