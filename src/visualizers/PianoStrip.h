#pragma once

namespace orvanta
{

/** The pitch convention of the piano strip and the hover readout: MIDI notes,
    note 69 at 440 Hz, twelve equal semitones per octave, note 60 named C4. */
namespace PianoKeys
{
    static constexpr int kLowestNote = 0;
    static constexpr int kHighestNote = 127;
    static constexpr int kReferenceNote = 69;
    static constexpr float kReferenceHz = 440.0f;
    static constexpr int kSemitonesPerOctave = 12;
    /** Half the width of a black key, in semitones. */
    static constexpr float kBlackKeyHalfWidth = 0.34f;
    /** Black keys cover this share of the strip's height, from its top. */
    static constexpr float kBlackKeyHeightRatio = 0.62f;

    /** The frequency of a (possibly fractional) note number. */
    float noteToFrequency (float note) noexcept;
    /** The fractional note number of a frequency (f <= 0 counts as 1e-6 Hz). */
    float frequencyToNote (float frequencyHz) noexcept;
    /** n modulo 12 (taken as 0..11) is 1, 3, 6, 8 or 10. */
    bool isBlackKey (int note) noexcept;
    /** A white key reaches under a black neighbour up to its centre, else to the half semitone. */
    float keyLowerEdgeHz (int note) noexcept;
    float keyUpperEdgeHz (int note) noexcept;
} // namespace PianoKeys

} // namespace orvanta
