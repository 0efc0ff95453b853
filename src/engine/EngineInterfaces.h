#pragma once

#include <atomic>
#include <cstdint>

namespace orvanta
{

/** Mid and side peak levels of the last processed block, dBFS (-100 = silence). */
class IPeakLevelSource
{
public:
    virtual ~IPeakLevelSource() = default;
    virtual float getMidPeakDb() = 0;
    virtual float getSidePeakDb() = 0;
};

/** The processor's loudness readings, read on the message thread without a lock
    while the audio thread writes them. Levels in dB / LUFS, -100 = no reading. */
class ILufsSource
{
public:
    virtual ~ILufsSource() = default;
    virtual float getMomentaryLufs() = 0;
    virtual float getShortTermLufs() = 0;
    virtual float getIntegratedLufs() = 0;
    /** Integrated loudness of the mix where the reference track joins it: the
        input ahead of the monitoring chain. Gain, dry/wet, audition filters,
        channel mode and output enables act on the mix and the reference alike,
        so MATCH compares the two here; the readings above are what is heard.
        Reset with the others. */
    virtual float getMixIntegratedLufs() = 0;
    /** Highest sample peak of the last 3 s, dBFS. */
    virtual float getPeakDb() = 0;
    /** The 3 s peak minus the short-term loudness, LU. */
    virtual float getPeakToShortTermRatio() = 0;
    /** The 3 s peak minus the 3 s RMS level, dB. */
    virtual float getCrestFactorDb() = 0;
    /** Minus the 3 s peak; 0 while there is no peak reading. */
    virtual float getHeadroomDb() = 0;
    virtual float getLoudnessRange() = 0;
    virtual float getMaxMomentaryLufs() = 0;
    virtual float getMaxShortTermLufs() = 0;
    virtual float getMaxPeakDb() = 0;
    /** The highest peak minus the integrated loudness, LU. */
    virtual float getPeakToLoudnessRatio() = 0;
    virtual float getDcOffsetDb() = 0;
    /** Copies the newest short-term values, oldest first; returns how many. */
    virtual int copyShortTermHistory (float* destination, int maxCount) = 0;
    /** Raises the reset request, taken by the audio thread at its next block. */
    virtual void requestLoudnessReset() = 0;
};

/** The channel mode and the two trace visibilities, set and read by the footer. */
class IChannelDisplayState
{
public:
    virtual ~IChannelDisplayState() = default;
    virtual void setChannelMode (int mode) = 0;
    virtual void setPrimaryVisible (bool visible) = 0;
    virtual bool isPrimaryVisible() = 0;
    virtual void setSecondaryVisible (bool visible) = 0;
    virtual bool isSecondaryVisible() = 0;
};

/** Which secondary signal the user chose to compare with. */
enum class ReferenceSource : std::int32_t
{
    /** The host's sidechain; the reference file plays only while no sidechain is active. */
    Sidechain = 0,
    /** The reference file, even while a sidechain is active. */
    File = 1
};

/** Block timing for the performance display. Written once per block on the
    audio thread field by field (not as one transaction); the display may zero
    all four at any time. */
struct ProcessingLoadStats
{
    /** Exponential average of the block processing time, ms. */
    std::atomic<double> averageMs { 0.0 };
    /** Highest block processing time since the last reset, ms. */
    std::atomic<double> peakMs { 0.0 };
    /** Exponential average of processing time over block duration, percent. */
    std::atomic<double> loadPercent { 0.0 };
    /** Blocks measured since the last reset. */
    std::atomic<std::int32_t> blockCount { 0 };

    /** Adds one block's measurement. */
    void record (double elapsedMs, double blockDurationMs) noexcept;

    void resetAll() noexcept;
};

} // namespace orvanta
