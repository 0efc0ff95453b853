// The standalone program's window and its feedback guard, without a display:
// the window holds the real processor and editor, and an audio device of the
// test's own plays blocks through the holder as a sound card would.

#include "editor/OrvantaAudioProcessorEditor.h"
#include "standalone/StandaloneWindow.h"
#include "support/RepaintRecorder.h"
#include "support/TestSinks.h"
#include "support/UiTestHelpers.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace orvanta::test
{

namespace
{
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;
constexpr int kChannels = 2;
constexpr float kInputLevel = 0.25f;

/** A sound card whose blocks the test plays, on the test's thread. */
class TestDevice : public juce::AudioIODevice
{
public:
    TestDevice() : juce::AudioIODevice ("Test", "Test") {}
    ~TestDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "in 1", "in 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { kRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { kBlock }; }
    int getDefaultBufferSize() override { return kBlock; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        opened = true;
        return {};
    }
    void close() override
    {
        if (opened && onClose != nullptr)
            onClose();
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
    }
    void stop() override
    {
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return kBlock; }
    double getCurrentSampleRate() override { return kRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Plays one block of a steady input; returns the loudest output sample. */
    float playBlock()
    {
        juce::AudioBuffer<float> input (kChannels, kBlock), output (kChannels, kBlock);
        for (int channel = 0; channel < kChannels; ++channel)
            juce::FloatVectorOperations::fill (input.getWritePointer (channel), kInputLevel, kBlock);
        output.clear();
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), kChannels,
                                                        output.getArrayOfWritePointers(), kChannels, kBlock, {});
        return output.getMagnitude (0, kBlock);
    }

    /** Called as an open device closes (a sound card's thread ends there). */
    std::function<void()> onClose;

private:
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool opened = false;
};

class TestDeviceType : public juce::AudioIODeviceType
{
public:
    TestDeviceType() : juce::AudioIODeviceType ("Test") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Test" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        device = new TestDevice();
        return device;
    }

    TestDevice* device = nullptr;
};

class StandaloneWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (window != nullptr && sinkAdded)
            processor().removeAudioDataSink (&sink);
        window.reset();
        setTheme (ThemePalette::kBalanced);
        setTextScale (1.0f);
    }

    void open()
    {
        window = std::make_unique<StandaloneWindow> ("Orvanta", settings);
        ASSERT_NE (window->getEditor(), nullptr);
    }

    /** The holder plays through the test's own device from now on. */
    TestDevice& useTestDevice()
    {
        auto type = std::make_unique<TestDeviceType>();
        auto* typePointer = type.get();
        auto& devices = window->getHolder().deviceManager;
        devices.addAudioDeviceType (std::move (type));
        devices.setCurrentAudioDeviceType ("Test", true);
        EXPECT_NE (typePointer->device, nullptr);
        processor().addAudioDataSink (&sink, SinkFeed::Analysis);
        sinkAdded = true;
        return *typePointer->device;
    }

    OrvantaAudioProcessor& processor() { return *dynamic_cast<OrvantaAudioProcessor*> (window->getHolder().processor.get()); }

    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
    CountingSink sink;
    bool sinkAdded = false;
};
} // namespace

// A first start: the analysis gets the input at once, the outputs stay silent
// behind the notice, and its button lets the program be heard from the very
// next block. Closing the window stops the sound card while the holder is
// still whole: until then its thread calls the holder.
TEST_F (StandaloneWindowTest, AFirstStartShowsTheInputAndSilencesTheOutputsUntilUnmuted)
{
    open();
    auto& editor = *window->getEditor();
    auto& notice = window->getNotice();
    ASSERT_TRUE (window->getHolder().isOutputMuted());
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (0, 0, editor.getWidth(), FeedbackNotice::kHeight));
    EXPECT_EQ (editor.getY(), FeedbackNotice::kHeight);
    EXPECT_EQ (window->getHeight(), editor.getHeight() + FeedbackNotice::kHeight);

    auto& device = useTestDevice();
    EXPECT_EQ (device.playBlock(), 0.0f);
    EXPECT_GT (sink.audioBlocks.load(), 0);
    EXPECT_FLOAT_EQ (sink.lastFirstSample, kInputLevel);

    // The button's click handler, as a mouse click calls it: the next block is
    // heard before the message loop has run.
    auto& button = notice.getUnmuteButton();
    ASSERT_NE (button.onClick, nullptr);
    button.onClick();
    EXPECT_NEAR (device.playBlock(), kInputLevel, 0.01f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_FALSE (window->getHolder().isOutputMuted());
    EXPECT_FALSE (notice.isVisible());
    EXPECT_EQ (editor.getY(), 0);
    EXPECT_EQ (window->getHeight(), editor.getHeight());
    EXPECT_NEAR (device.playBlock(), kInputLevel, 0.01f);
    EXPECT_FLOAT_EQ (sink.lastFirstSample, kInputLevel);

    // The holder lets go of its processor only after the device has stopped.
    auto& heldProcessor = window->getHolder().processor;
    bool processorHeldAtClose = false;
    int closes = 0;
    device.onClose = [&] {
        ++closes;
        processorHeldAtClose = heldProcessor != nullptr;
    };
    // The choice is kept where JUCE's wrapper kept its own.
    processor().removeAudioDataSink (&sink);
    sinkAdded = false;
    window.reset();
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (processorHeldAtClose);
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
}

// A user who unmuted an earlier version's input hears the program at once.
TEST_F (StandaloneWindowTest, AStoredUnmuteOpensWithoutTheNotice)
{
    settings.setValue ("shouldMuteInput", false);
    open();
    EXPECT_FALSE (window->getHolder().isOutputMuted());
    EXPECT_FALSE (window->getNotice().isVisible());
    EXPECT_EQ (window->getEditor()->getY(), 0);
    EXPECT_EQ (window->getHeight(), window->getEditor()->getHeight());
    EXPECT_NEAR (useTestDevice().playBlock(), kInputLevel, 0.01f);
}

// The window's limits are the editor's with the notice above it, so the
// window manager is told the editor's true smallest size.
TEST_F (StandaloneWindowTest, TheWindowsLimitsAreTheEditorsPlusTheNotice)
{
    open();
    const auto* limits = window->getConstrainer();
    const auto* editorLimits = window->getEditor()->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), editorLimits->getMinimumWidth());
    EXPECT_EQ (limits->getMinimumHeight(), editorLimits->getMinimumHeight() + FeedbackNotice::kHeight);
    EXPECT_EQ (limits->getMaximumHeight(), editorLimits->getMaximumHeight() + FeedbackNotice::kHeight);

    // The notice grows with the editor's scale.
    window->getEditor()->setUiScale (1.5f);
    EXPECT_EQ (limits->getMinimumWidth(), 1650);
    EXPECT_EQ (limits->getMinimumHeight(), 900 + 45);
    EXPECT_EQ (limits->getMaximumHeight(), 1800 + 45);
    EXPECT_EQ (window->getWidth(), window->getEditor()->getWidth());

    window->getHolder().setOutputMuted (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (limits->getMinimumHeight(), 900);
}

// The help menu's "Audio Settings..." reaches this window's holder.
TEST_F (StandaloneWindowTest, TheEditorFindsTheHolderOfItsWindow)
{
    open();
    auto* host = window->getEditor()->findParentComponentOfClass<IStandaloneHost>();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getPluginHolder(), &window->getHolder());
}

// The notice is drawn at the editor's UI scale: as high and as wide as the
// editor's content magnified, its text and button magnified with it; the
// window is the two together.
TEST_F (StandaloneWindowTest, TheNoticeGrowsWithTheEditorsScale)
{
    open();
    auto& editor = *window->getEditor();
    auto& notice = window->getNotice();
    struct Case
    {
        float scale;
        int noticeHeight;
    };
    // A strip whose logical height ends inside a pixel row takes the row
    // below it: the editor covers that row.
    for (const auto& c : { Case { 2.0f, 60 }, Case { 1.25f, 37 }, Case { 0.5f, 15 }, Case { 1.0f, 30 } })
    {
        SCOPED_TRACE (c.scale);
        editor.setUiScale (c.scale);
        ASSERT_FLOAT_EQ (editor.getUiScale(), c.scale);
        EXPECT_EQ (notice.getWidth(), editor.getContentRoot().getWidth());
        EXPECT_EQ (notice.getHeight(), FeedbackNotice::kHeight);
        EXPECT_TRUE (notice.getTransform() == juce::AffineTransform::scale (c.scale));
        const auto onScreen = notice.getBoundsInParent();
        EXPECT_EQ (onScreen.getY(), 0);
        EXPECT_EQ (onScreen.getWidth(), editor.getWidth());
        EXPECT_NEAR (onScreen.getHeight(), c.noticeHeight, 1);
        EXPECT_EQ (editor.getY(), c.noticeHeight);
        EXPECT_EQ (window->getHeight(), editor.getHeight() + c.noticeHeight);
        EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), juce::roundToInt (600 * c.scale) + c.noticeHeight);
    }
}

// A theme chosen while the notice shows reaches it at once: it is repainted,
// and its button (which paints through a cached image of its own) shows the
// new palette.
TEST_F (StandaloneWindowTest, TheNoticeRepaintsInTheEditorsNewTheme)
{
    open();
    auto& editor = *window->getEditor();
    auto& notice = window->getNotice();
    auto& button = notice.getUnmuteButton();
    const auto render = [&notice] {
        juce::Image image (juce::Image::ARGB, notice.getWidth(), notice.getHeight(), true);
        juce::Graphics g (image);
        notice.paintEntireComponent (g, false);
        return image;
    };
    // Left of the label, in the pill's padding, halfway down.
    const auto buttonFill = [&] (const juce::Image& image) {
        return image.getPixelAt (button.getX() + 4, button.getBounds().getCentreY());
    };

    for (const int theme : { ThemePalette::kDark, ThemePalette::kLight, ThemePalette::kBalanced })
    {
        SCOPED_TRACE (theme);
        // Painted once in the old theme, so the button's cache holds it.
        ASSERT_TRUE (coloursNear (buttonFill (render()), ThemePalette::controlBackground));
        auto& recorder = RepaintRecorder::installOn (notice);
        setTheme (theme);
        editor.refreshTheme();
        EXPECT_GE (recorder.wholeRepaints, 1);
        notice.setCachedComponentImage (nullptr);
        const auto image = render();
        EXPECT_TRUE (coloursNear (image.getPixelAt (notice.getTextArea().getRight() - 2, 2), ThemePalette::background));
        EXPECT_TRUE (coloursNear (buttonFill (image), ThemePalette::controlBackground));
    }
}

// A text size chosen while the notice shows lays its button out for the
// label at that size, and repaints it.
TEST_F (StandaloneWindowTest, TheNoticesButtonFitsItsLabelAtEveryTextSize)
{
    open();
    auto& editor = *window->getEditor();
    auto& notice = window->getNotice();
    auto& button = notice.getUnmuteButton();
    for (const float textScale : { 1.15f, 1.3f, 1.0f })
    {
        SCOPED_TRACE (textScale);
        auto& recorder = RepaintRecorder::installOn (button);
        setTextScale (textScale);
        editor.applyTextScale();
        EXPECT_GE (recorder.wholeRepaints, 1);
        button.setCachedComponentImage (nullptr);
        EXPECT_GE (button.getWidth(), button.getIdealWidth());
        EXPECT_TRUE (notice.getLocalBounds().contains (button.getBounds()));
        EXPECT_LE (notice.getTextArea().getRight(), button.getX());
    }
}

// The notice is whole in the narrowest window the editor allows (UI scale
// 50 %), at the largest text size.
TEST_F (StandaloneWindowTest, TheNoticeIsWholeInTheNarrowestWindow)
{
    const float textScale = ThemePalette::textScale;
    setTextScale (ThemePalette::kMaxTextScale);
    FeedbackNotice notice;
    notice.setSize (550, FeedbackNotice::kHeight);
    const auto text = notice.getTextArea();
    const auto button = notice.getUnmuteButton().getBounds();
    EXPECT_TRUE (notice.getLocalBounds().contains (button));
    EXPECT_GE (button.getWidth(), notice.getUnmuteButton().getIdealWidth());
    EXPECT_LE (text.getRight(), button.getX());
    EXPECT_LE (monoFont (FeedbackNotice::kTextHeight * ThemePalette::textScale).getStringWidthFloat (FeedbackNotice::kText),
               (float) text.getWidth());
    setTextScale (textScale);
}

} // namespace orvanta::test
