#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace orvanta::test
{

namespace
{
/** Every parameter holds a finite value inside its range. */
bool parametersAreSane (OrvantaAudioProcessor& processor)
{
    for (auto* p : processor.getParameters().processor.getParameters())
    {
        const float v = p->getValue();
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            return false;
    }
    return std::isfinite (processor.getDSP().getGainLinear());
}

juce::MemoryBlock mutate (const juce::MemoryBlock& original, juce::Random& random)
{
    juce::MemoryBlock block (original);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const int size = (int) block.getSize();

    switch (random.nextInt (6))
    {
        case 0: // flip a few bytes anywhere, the header included
            for (int i = random.nextInt ({ 1, 8 }); --i >= 0;)
                bytes[random.nextInt (size)] = (juce::uint8) random.nextInt (256);
            break;
        case 1: // cut it short
            block.setSize ((size_t) random.nextInt (size), false);
            break;
        case 2: // lie about the length
        {
            const auto length = (juce::uint32) random.nextInt64();
            std::memcpy (bytes + 4, &length, sizeof (length));
            break;
        }
        case 3: // splice in XML-ish garbage
        {
            const char* const pieces[] = { "<", ">", "/>", "\"", "=", "nan", "inf", "-1e999", "&amp;", "&#0;",
                                            "<Display", "<Parameters>", "</PluginState>", "\xff\xfe" };
            const char* piece = pieces[random.nextInt ((int) std::size (pieces))];
            const int at = 8 + random.nextInt (juce::jmax (1, size - 9));
            block.insert (piece, std::strlen (piece), (size_t) juce::jmin (at, size));
            break;
        }
        case 4: // replace a number in the text by something unusable
        {
            auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, size - 9);
            const juce::String replacements[] = { "nan", "inf", "-inf", "1e39", "", "x", "99999999999" };
            const int at = text.indexOf (random.nextInt (text.length()), "value=\"");
            if (at >= 0)
            {
                const int start = at + 7;
                const int end = text.indexOfChar (start, '"');
                text = text.replaceSection (start, end - start,
                                            replacements[random.nextInt ((int) std::size (replacements))]);
            }
            if (const auto xml = juce::parseXML (text))
            {
                block.reset();
                juce::AudioProcessor::copyXmlToBinary (*xml, block);
            }
            break;
        }
        default: // pure noise, sometimes behind a valid magic
        {
            block.setSize ((size_t) random.nextInt (256), true);
            random.fillBitsRandomly (block.getData(), block.getSize());
            if (block.getSize() >= 4 && random.nextBool())
                std::memcpy (block.getData(), "VC2!", 4);
            break;
        }
    }
    return block;
}
} // namespace

// Many thousands of random and mutated blocks through the processor's own
// restore: it must neither crash nor hang, and never leave a parameter that is
// not finite. Run under the address sanitizer to catch reads past the block.
TEST (PluginStateFuzzTest, RandomAndMutatedBlocksNeverBreakTheProcessor)
{
    OrvantaAudioProcessor processor;
    juce::MemoryBlock valid;
    {
        OrvantaAudioProcessor source;
        juce::ValueTree display ("Display");
        display.setProperty ("viewMode", 1, nullptr);
        display.setProperty ("refFilePath", "/tmp/x.wav", nullptr);
        source.setDisplayState (display);
        source.getStateInformation (valid);
    }

    juce::Random random (20261213);
    constexpr int kIterations = 20000;
    int accepted = 0;
    for (int i = 0; i < kIterations; ++i)
    {
        const auto block = mutate (valid, random);
        const int before = processor.stateGeneration.load();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        accepted += processor.stateGeneration.load() - before;
        ASSERT_TRUE (parametersAreSane (processor)) << "after block " << i;
        ASSERT_TRUE (processor.getDisplayState().isValid());
    }

    // The mutations must have reached the accepting path too.
    EXPECT_GT (accepted, kIterations / 20);
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (after.getData(), (int) after.getSize()), nullptr);
}

} // namespace orvanta::test
