#pragma once

// Texts saved as UTF-16 with a byte-order mark, as a text editor may save a
// settings file or a preset.

#include <juce_core/juce_core.h>

#include <string>

namespace orvanta::test
{

/** Each character of `text` as one 16-bit unit: the text must lie in the
    basic plane, as the units of a pair are the caller's to insert. */
inline std::u16string utf16UnitsOf (const juce::String& text)
{
    std::u16string units;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        units += (char16_t) t.getAndAdvance();
    return units;
}

/** The bytes of a file holding `units`, after a byte-order mark. */
inline std::string utf16FileOf (const std::u16string& units, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const auto unit : units)
    {
        const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
        bytes += bigEndian ? std::string { high, low } : std::string { low, high };
    }
    return bytes;
}

} // namespace orvanta::test
