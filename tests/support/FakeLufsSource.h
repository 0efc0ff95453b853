#pragma once

// A loudness source whose readings the test sets: the meter panel's tests set
// every reading, the reference strip's the mix reading MATCH uses.

#include "engine/EngineInterfaces.h"

namespace orvanta::test
{

/** Readings the test sets; counts reset requests. */
struct FakeLufsSource : ILufsSource
{
    float momentary = -100.0f, shortTerm = -100.0f, integrated = -100.0f, mixIntegrated = -100.0f, peak = -100.0f,
          dynamics = -100.0f, crest = -100.0f, range = -100.0f, maxMomentary = -100.0f, maxShortTerm = -100.0f,
          maxPeak = -100.0f, averageDynamics = -100.0f, dc = -100.0f;
    int resets = 0;

    float getMomentaryLufs() override { return momentary; }
    float getShortTermLufs() override { return shortTerm; }
    float getIntegratedLufs() override { return integrated; }
    float getMixIntegratedLufs() override { return mixIntegrated; }
    float getPeakDb() override { return peak; }
    float getPeakToShortTermRatio() override { return dynamics; }
    float getCrestFactorDb() override { return crest; }
    float getHeadroomDb() override { return 0.0f; }
    float getLoudnessRange() override { return range; }
    float getMaxMomentaryLufs() override { return maxMomentary; }
    float getMaxShortTermLufs() override { return maxShortTerm; }
    float getMaxPeakDb() override { return maxPeak; }
    float getPeakToLoudnessRatio() override { return averageDynamics; }
    float getDcOffsetDb() override { return dc; }
    int copyShortTermHistory (float*, int) override { return 0; }
    void requestLoudnessReset() override { ++resets; }
};

} // namespace orvanta::test
