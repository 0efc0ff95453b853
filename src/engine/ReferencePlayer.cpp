/*
 * Loops a decoded stereo region on the audio thread while the message thread supplies and frees
 * the buffers. A buffer travels from the pending slot to current, or to next while another region
 * still sounds, and ends in the retired slot or the backlog, from which the message thread finally
 * deletes it. Each block first settles these hand-overs, then renders current through a gain ramp
 * and a switch fade, and last swaps in next once the fade has reached zero. Raw pointers carry
 * ownership, so a buffer must sit in exactly one of these places between blocks.
 */
#include "engine/ReferencePlayer.h"

#include "engine/GainMath.h"

#include <cmath>

namespace orvanta
{

namespace
{
// Rendering reads channels 0 and 1 without further checks and wraps the read index by the length,
// so both conditions must hold before a buffer is used.
bool isPlayable (const ReferenceBuffer& buffer) noexcept
{
    return buffer.audio.getNumChannels() >= 2 && buffer.audio.getNumSamples() > 0;
}
} // namespace

ReferencePlayer::~ReferencePlayer()
{
    // Deleting null does nothing, so empty places need no check.
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
    delete current;
    delete next;
    for (auto* parked : backlog)
        delete parked;
}

void ReferencePlayer::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate > 0.0 ? newSampleRate : kDefaultSampleRate);

    switchFade.reset (rampStepsFor (newSampleRate, kSwitchFadeSeconds));
    // Starting at zero makes the first playback after a prepare fade in.
    switchFade.setCurrentAndTargetValue (0.0f);

    gainRamp.reset (rampStepsFor (newSampleRate, kGainRampSeconds));
    gainRamp.setCurrentAndTargetValue (gainForDb (gainDbValue.load()));
}

//==============================================================================
void ReferencePlayer::setBuffer (std::unique_ptr<ReferenceBuffer> buffer)
{
    freeRetired();

    // An empty region could never play and would block the switch to a later one.
    if (buffer == nullptr || ! isPlayable (*buffer))
        return;

    // These values must be read before release() gives the buffer away. They describe the newest
    // region even while the audio thread still fades out the one before it.
    bufferLoudness.store (buffer->loudness);
    hasBufferFlag.store (1);
    length.store (buffer->audio.getNumSamples());

    // A buffer the audio thread never took is freed here, on this thread.
    std::unique_ptr<ReferenceBuffer> untaken (pending.exchange (buffer.release()));
}

void ReferencePlayer::freeRetired()
{
    std::unique_ptr<ReferenceBuffer> done (retired.exchange (nullptr));
}

void ReferencePlayer::clear()
{
    freeRetired();
    hasBufferFlag.store (0);
    length.store (0);
    bufferLoudness.store (kSilenceDb);
    // The pending slot is emptied before the request is raised. In the other order the audio
    // thread could carry out the clear and then pick up the old region. A region handed over after
    // this call survives, because the clear in process leaves pending alone.
    std::unique_ptr<ReferenceBuffer> untaken (pending.exchange (nullptr));
    clearRequest.store (true);
}

double ReferencePlayer::getPositionSeconds() const noexcept
{
    // With a region start of 12 s, index 22050 at 44100 Hz gives 12.5 s.
    const double rate = sampleRate.load();
    const double start = regionStart.load();
    return rate > 0.0 ? start + playPosition.load() / rate : start;
}

//==============================================================================
int ReferencePlayer::freeParkingPlaces() const noexcept
{
    // Only the audio thread fills these places and the message thread only
    // empties the retired slot, so the count cannot shrink behind our back.
    int places = retired.load() == nullptr ? 1 : 0;
    for (auto* parked : backlog)
        places += parked == nullptr ? 1 : 0;
    return places;
}

void ReferencePlayer::retire (ReferenceBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return;

    // The exchange succeeds only while the slot is empty, so a buffer waiting there to be freed is
    // never overwritten.
    ReferenceBuffer* expected = nullptr;
    if (retired.compare_exchange_strong (expected, buffer))
        return;

    for (auto& parked : backlog)
    {
        if (parked == nullptr)
        {
            parked = buffer;
            return;
        }
    }

    // Callers check for a free place first; leaking beats freeing on this thread.
    jassertfalse;
}

void ReferencePlayer::drainOneBacklogEntry() noexcept
{
    for (auto& parked : backlog)
    {
        if (parked == nullptr)
            continue;

        // The slot holds one buffer, so one attempt per block is enough. If it is still occupied,
        // the entry stays parked for a later block.
        ReferenceBuffer* expected = nullptr;
        if (retired.compare_exchange_strong (expected, parked))
            parked = nullptr;
        return;
    }
}

bool ReferencePlayer::process (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    const ReferenceBuffer::ScopedAudioThread onAudioThread;

    drainOneBacklogEntry();

    if (clearRequest.load())
    {
        const int needed = (current != nullptr ? 1 : 0) + (next != nullptr ? 1 : 0);
        // With nowhere to park the old buffers the clear waits for a later
        // block; until then the cleared reference stays silent.
        if (freeParkingPlaces() < needed)
            return false;

        clearRequest.store (false);
        retire (next);
        retire (current);
        next = nullptr;
        current = nullptr;
        readIndex = 0;
        switching = false;
        switchFade.setCurrentAndTargetValue (0.0f);
    }

    // Taking a buffer while next is occupied displaces that one, which needs a parking place.
    // Without one the newcomer stays pending.
    if (pending.load() != nullptr && (next == nullptr || freeParkingPlaces() > 0))
    {
        // The message thread may have emptied the slot since the check above, so the result can be
        // null.
        if (auto* incoming = pending.exchange (nullptr))
        {
            retire (next);
            next = nullptr;

            if (current == nullptr)
            {
                current = incoming;
                readIndex = 0;
                switching = false;
            }
            else
            {
                next = incoming;
                switching = true;
            }
        }
    }

    if (current == nullptr || ! isPlayable (*current))
        return false;

    const auto& audio = current->audio;
    const int bufferLength = audio.getNumSamples();
    if (readIndex >= bufferLength)
        readIndex = 0;

    // A waiting region forces the fade down even while the play flag is on. After the swap the
    // target returns to 1 and the new region fades in.
    const bool playing = playFlag.load() && ! switching;
    switchFade.setTargetValue (playing ? 1.0f : 0.0f);
    gainRamp.setTargetValue (gainForDb (gainDbValue.load()));

    // An equal-power crossfade from the region's tail into its head hides the loop point.
    const int crossfade = juce::jlimit (0, bufferLength / 4, (int) (sampleRate.load() * kLoopCrossfadeSeconds));
    // At 44100 Hz the crossfade is 220 samples, so a region of 44100 has a loop length of 43880.
    // From index 43880 the head is mixed in from sample 0, and after index 44099 reading resumes
    // at 220.
    const int loopLength = bufferLength - crossfade;

    auto* outLeft = output.getWritePointer (0);
    auto* outRight = output.getWritePointer (1);

    if (! playing && ! switchFade.isSmoothing() && switchFade.getCurrentValue() <= 0.0f)
    {
        juce::FloatVectorOperations::clear (outLeft, numSamples);
        juce::FloatVectorOperations::clear (outRight, numSamples);
        // The gain keeps moving during silence, so playback resumes at the gain due by then.
        gainRamp.skip (numSamples);
        // A stop rewinds to the region start.
        if (! switching)
            readIndex = 0;
    }
    else
    {
        const auto* left = audio.getReadPointer (0);
        const auto* right = audio.getReadPointer (1);
        int i = readIndex;

        for (int s = 0; s < numSamples; ++s)
        {
            float l = left[i];
            float r = right[i];
            if (crossfade > 0 && i >= loopLength)
            {
                // The squares of the two gains add up to 1; halfway through, both are about 0.707.
                const float angle = (float) (i - loopLength) / (float) crossfade * juce::MathConstants<float>::halfPi;
                const float tailGain = std::cos (angle);
                const float headGain = std::sin (angle);
                l = tailGain * l + headGain * left[i - loopLength];
                r = tailGain * r + headGain * right[i - loopLength];
            }

            const float g = gainRamp.getNextValue();
            const float f = switchFade.getNextValue();
            outLeft[s] = f * g * l;
            outRight[s] = f * g * r;

            // The head's first samples were already heard inside the crossfade.
            if (++i >= bufferLength)
                i -= loopLength;
        }
        readIndex = i;
    }

    // With no parking place free, the swap waits and the output stays silent. While switching is
    // true next is never null, so current stays valid for the lines below.
    if (switching && ! switchFade.isSmoothing() && switchFade.getCurrentValue() <= 0.0f
        && freeParkingPlaces() > 0)
    {
        retire (current);
        current = next;
        next = nullptr;
        readIndex = 0;
        switching = false;
    }

    playPosition.store (readIndex);
    regionStart.store (current->regionStart);
    return true;
}

} // namespace orvanta
