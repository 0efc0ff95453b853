#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvanta
{

/** One event of the audio thread, as the oscilloscope's tick reads it: an
    input block with the host position at its end, or a ghost block. */
struct ScopeBlockRecord
{
    enum class Kind : std::uint8_t
    {
        input,
        ghost
    };

    /** Samples of this kind the view's FIFO took so far, this block's included:
        the block's accepted samples are the stream's [streamEnd - accepted,
        streamEnd). */
    juce::int64 streamEnd = 0;
    /** Ghost blocks: the input's streamEnd when the ghost block came, which
        names the input block it was played with. */
    juce::int64 inputEnd = 0;
    /** Input blocks: the host position at the block's end, in quarter notes,
        and the host loop (length 0: none). */
    double ppqAtBlockEnd = 0.0;
    double loopLengthPpq = 0.0;
    double loopStartPpq = 0.0;
    /** Input blocks: the sample rate the block played at. */
    double sampleRate = 0.0;
    /** Samples of the block as the host sent it (0: the transport came without
        a block, its samples did not reach this view). */
    int length = 0;
    /** How many of them the FIFO took: always the first ones. */
    int accepted = 0;
    Kind kind = Kind::input;
    bool playing = false;
    /** Records were lost just before this one (the queue was full), so
        whatever came between is not known. */
    bool afterLoss = false;
};

/** Carries the oscilloscope's block records from the audio thread (one
    producer) to the message thread (one consumer) beside its sample FIFOs.
    A record is published after its samples, so a tick that sees a record finds
    its samples in the FIFO or already read; samples that came without their
    record yet simply wait for it. A ghost record always follows the record
    of the input block it came with.

    The producer keeps its own counts of what the FIFOs took and never waits,
    locks or allocates. When the queue is full a record is dropped and the next
    one says so. */
class ScopeBlockQueue
{
public:
    /** capacity: records the queue holds (capacity - 1 can be pending). */
    explicit ScopeBlockQueue (int capacity);

    // Producer (audio thread), in the order the processor calls them for a block.

    /** An input block of `length` samples of which the FIFO took `accepted`. */
    void noteInputBlock (int length, int accepted) noexcept;
    /** The transport after that block, which played at `sampleRate`:
        publishes the block's record. */
    void noteTransport (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq,
                        double sampleRate) noexcept;
    /** A ghost block of `length` samples of which the ghost FIFO took `accepted`. */
    void noteGhostBlock (int length, int accepted) noexcept;

    // Consumer (message thread).

    /** The oldest pending record, or nullptr when none is pending. Valid until pop. */
    const ScopeBlockRecord* peek() const noexcept;
    void pop() noexcept;
    int getNumPending() const noexcept { return indices.getNumReady(); }
    int getCapacity() const noexcept { return indices.getTotalSize(); }

private:
    void publish (const ScopeBlockRecord& record) noexcept;
    void publishHeldGhost() noexcept;

    juce::AbstractFifo indices;
    std::vector<ScopeBlockRecord> records;

    // Producer side only.
    juce::int64 inputTaken = 0, ghostTaken = 0;
    int blockLength = 0, blockAccepted = 0;
    bool blockPending = false;
    bool lost = false;
    ScopeBlockRecord heldGhost;
    bool ghostHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeBlockQueue)
};

} // namespace orvanta
