#pragma once

#include <vector>

namespace orvanta
{

/** The bins one smoothed bin averages, inclusive. */
struct BinRange
{
    int lo = 0;
    int hi = 0;
};

/** Smooths a dB spectrum in place. The engine owns the arrays and hands them in,
    so a strategy holds no per-size storage of its own. */
class ISmoothingStrategy
{
public:
    virtual ~ISmoothingStrategy() = default;

    /** Fills ranges (one entry per bin, binCount of them) for this size and
        rate. Message thread. */
    virtual void prepare (int binCount, double sampleRate, int fftSize, std::vector<BinRange>& ranges) = 0;

    /** Smooths dB (one value per range). prefixSums holds one value more than
        ranges, scratch as many as ranges; the contents of dB and scratch may be
        exchanged. Allocates nothing. */
    virtual void apply (std::vector<float>& dB, const std::vector<BinRange>& ranges, std::vector<double>& prefixSums,
                        std::vector<float>& scratch) = 0;
};

/** Smoothing mode 0: leaves the spectrum as analysed. */
class NoSmoothingStrategy final : public ISmoothingStrategy
{
public:
    void prepare (int, double, int, std::vector<BinRange>&) override {}
    void apply (std::vector<float>&, const std::vector<BinRange>&, std::vector<double>&, std::vector<float>&) override {}
};

/** Averages the dB values between x / factor and x * factor around every bin x
    (factor 2^(1/6) gives one-third octave), in linear time through prefix sums.
    The average is taken over dB values, not over power. */
class OctaveSmoothingStrategy final : public ISmoothingStrategy
{
public:
    explicit OctaveSmoothingStrategy (float halfWidthFactor) noexcept : factor (halfWidthFactor) {}

    void prepare (int binCount, double sampleRate, int fftSize, std::vector<BinRange>& ranges) override;
    void apply (std::vector<float>& dB, const std::vector<BinRange>& ranges, std::vector<double>& prefixSums,
                std::vector<float>& scratch) override;

private:
    float factor;
};

} // namespace orvanta
