#pragma once

#include "engine/AudioSinks.h"
#include "ui/HintManager.h"
#include "visualizers/AudioVisualizerBase.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace orvanta
{

/** The two forms of the goniometer; the value is stored as "goniometerMode". */
enum class GoniometerMode
{
    /** The sample cloud of mid against side, in an image that fades every tick. */
    Lissajous = 0,
    /** The level distribution over the direction of the stereo image. */
    Polar = 1
};

/** The side panel that shows how the two channels relate: a goniometer
    (persistence cloud or polar histogram), the overall phase correlation and
    the correlation in ten octave bands.

    Audio arrives through the base's FIFO; every 16 ms tick with new samples
    analyses the history on the message thread and repaints only the sections
    whose picture changed. Non-finite samples count as silence, and smoothed
    values that overflowed start again from 0. */
class StereoMeteringPanel : public AudioVisualizerBase,
                            public IAudioDataSink
{
public:
    static constexpr int kFifoCapacity = 8192;
    static constexpr int kHistorySize = 8192;
    static constexpr int kFftOrder = 13;
    static constexpr int kFftSize = 1 << kFftOrder;
    static constexpr int kNumPolarBins = 121;
    static constexpr int kNumBands = 10;
    /** The polar histogram and the cloud look at this many of the newest samples. */
    static constexpr int kRecentSamples = 1024;
    static constexpr juce::uint32 kNegativeRed = 0xffcc4444;
    static constexpr std::array<float, kNumBands> kBandCentres { 31.5f, 63.0f,   125.0f,  250.0f,  500.0f,
                                                                 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };

    StereoMeteringPanel();
    ~StereoMeteringPanel() override;

    // IAudioDataSink
    void pushSamples (const juce::AudioBuffer<float>& buffer) override { AudioVisualizerBase::pushSamples (buffer); }
    void setSampleRate (double rate) override { AudioVisualizerBase::setSampleRate (rate); }
    void setTransportInfo (double, bool, double, double) override {}

    /** A new mode starts from an empty display; the same mode changes nothing. */
    void setGoniometerMode (GoniometerMode mode);
    GoniometerMode getGoniometerMode() const noexcept { return mode; }
    void setHintManager (HintManager* manager) { hintManager = manager; }

    float getCorrelation() const noexcept { return correlation; }
    const std::array<float, kNumBands>& getBandCorrelations() const noexcept { return bands; }
    const std::array<float, kNumPolarBins>& getPolarTable() const noexcept { return polarTable; }
    const juce::Image& getPersistenceImage() const noexcept { return image; }
    juce::Colour getImageBackground() const noexcept { return juce::Colour (imageBackground); }
    float getImagePixelScale() const noexcept { return imagePixelScale; }
    juce::Rectangle<int> getSquare() const noexcept { return square; }
    juce::Rectangle<int> getGoniometerArea() const noexcept { return goniometerArea; }
    juce::Rectangle<int> getCorrelationArea() const noexcept { return correlationArea; }
    juce::Rectangle<int> getOctaveArea() const noexcept { return octaveArea; }

    /** (Re)creates the cloud image for the square's side at the physical pixel
        scale, keeping the old cloud stretched into it. */
    void rebuildPersistenceImage();

    void paintContent (juce::Graphics& g) override;
    void processNewSamples (int numNew) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    /** 32-byte-aligned floats, allocated once. */
    struct AlignedFloats
    {
        explicit AlignedFloats (size_t count);
        float* data = nullptr;
        std::unique_ptr<float, void (*) (void*)> owner;
    };

    /** What each section shows, in whole steps of what can be seen, so a
        tick whose values moved by less than that repaints nothing. */
    struct ShownState
    {
        std::array<int, kNumPolarBins> polar {};
        bool polarDrawn = false;
        std::array<int, 3> correlation {};
        std::array<int, kNumBands> bands {};
    };

    void updatePolarHistogram (float dt);
    /** True when any pixel changed. */
    bool updatePersistenceImage();
    float computeCorrelation() const;
    void updateOctaveCorrelations (float dt);
    void clearImage();

    ShownState shownState() const;
    juce::Rectangle<float> correlationBar() const;
    float octaveBarHeight() const;

    void paintGoniometerSection (juce::Graphics& g);
    void paintCorrelationSection (juce::Graphics& g);
    void paintOctaveSection (juce::Graphics& g);

    juce::dsp::FFT fft { kFftOrder };
    AlignedFloats window { (size_t) kFftSize };
    AlignedFloats leftSpectrum { (size_t) kFftSize * 2 };
    AlignedFloats rightSpectrum { (size_t) kFftSize * 2 };
    double windowEnergy = 0.0;
    GoniometerMode mode = GoniometerMode::Lissajous;
    std::array<float, kNumPolarBins> polarTable {};
    juce::Image image;
    juce::Rectangle<int> square;
    juce::uint32 imageBackground = 0;
    float imagePixelScale = 1.0f;
    int imageSide = 0;
    float correlation = 0.0f;
    std::array<float, kNumBands> bands {};
    juce::Rectangle<int> goniometerArea, correlationArea, octaveArea;
    HintManager* hintManager = nullptr;
    HintManager::Handle hint;
    ShownState shown;

    // Scratch of the cloud's update, allocated with the image.
    struct TouchedPixel
    {
        int index;
        juce::uint32 before;
    };
    std::vector<juce::Point<int>> plotPoints;
    std::vector<TouchedPixel> touchedPixels;
    std::vector<juce::uint8> touchedMask;
    // The last tick changed no pixel: its points and trace colour, so that the
    // same again can skip the pass over the image.
    bool cloudAtRest = false;
    std::vector<juce::Point<int>> restingPoints;
    juce::uint32 restingTrace = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};

} // namespace orvanta
