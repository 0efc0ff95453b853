/*
 * Gives each test a fresh processor and drives it in a host's order: SetUp() creates it, the test
 * calls prepare(), then builds blocks with makeBlock() and passes them to process(). Blocks are
 * processed in place, so the test reads the output from the buffer it passed in.
 */
#pragma once

#include "engine/OrvantaAudioProcessor.h"

#include "support/ScopedRealtime.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

/** A prepared processor with a chosen sidechain layout and helpers to push
    blocks the way a host does. */
class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    void SetUp() override { processor = std::make_unique<OrvantaAudioProcessor>(); }

    void prepare (bool withSidechain, double rate = kSampleRate, int blockSize = kBlockSize)
    {
        auto layout = processor->getBusesLayout();
        // Input bus 1 is the sidechain. The layout is set before prepareToPlay, so the processor
        // prepares for the channels it will get.
        layout.inputBuses.getReference (1) =
            withSidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    /** A host block: main bus channels filled with mainValue, sidechain with sidechainValue. */
    juce::AudioBuffer<float> makeBlock (int numSamples, float mainValue, float sidechainValue = 0.0f) const
    {
        // With a stereo main bus and sidechain this is 4: channels 0 and 1 get mainValue, 2 and 3
        // sidechainValue.
        const int channels = juce::jmax (2, processor->getTotalNumInputChannels());
        juce::AudioBuffer<float> block (channels, numSamples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), ch < 2 ? mainValue : sidechainValue,
                                               numSamples);
        return block;
    }

    void process (juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        // Declared after the MIDI buffer, so its scope covers little more than processBlock.
        const ScopedRealtime realtime;
        processor->processBlock (block, midi);
    }

    void setParameter (const char* id, float realValue)
    {
        auto* p = processor->getParameters().getParameter (id);
        ASSERT_NE (p, nullptr);
        // realValue is in the parameter's own units; hosts set parameters in 0 to 1.
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    std::unique_ptr<OrvantaAudioProcessor> processor;
};

} // namespace orvanta::test
