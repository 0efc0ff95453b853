#pragma once

namespace orvanta::ParameterIDs
{
// The identifiers every subsystem uses for the processor's parameters. Hosts
// store them in their projects, so they never change.
inline constexpr const char* gain = "gain";
inline constexpr const char* dryWet = "dryWet";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* outputPrimaryEnable = "outputPrimaryEnable";
inline constexpr const char* outputSecondaryEnable = "outputSecondaryEnable";
inline constexpr const char* transientLength = "transientLength";
inline constexpr const char* testSignalEnable = "testSignalEnable";
inline constexpr const char* testSignalType = "testSignalType";
inline constexpr const char* testSignalFreq = "testSignalFreq";
inline constexpr const char* testSignalLevelDb = "testSignalLevelDb";
inline constexpr const char* testSignalStereoMode = "testSignalStereoMode";
inline constexpr const char* testSignalSweepRate = "testSignalSweepRate";
inline constexpr const char* testSignalDcOffset = "testSignalDcOffset";

/** The parameter versions hosts see; bump only with a migration. */
inline constexpr int kVersionHint = 1;
} // namespace orvanta::ParameterIDs

namespace orvanta
{
/** Choice indices of "testSignalType". */
enum class TestSignalType
{
    Sine = 0,
    Sweep = 1,
    WhiteNoise = 2,
    PinkNoise = 3,
    Silence = 4
};

/** Choice indices of "testSignalStereoMode". */
enum class TestStereoMode
{
    Mono = 0,
    AntiPhase = 1,
    LOnly = 2,
    ROnly = 3,
    Decorrelated = 4,
    Quadrature = 5
};
} // namespace orvanta
