#pragma once

// Texts saved as UTF-16 with a byte-order mark, as a text editor may save a
// settings file or a preset.

#include <juce_core/juce_core.h>

#include <string>

namespace orvanta::test
{

/** Each character of `text` as UTF-16: a character past U+FFFF as a
    surrogate pair, any other as one unit (a surrogate too, which makes a
    lone one). The text holds nothing past U+10FFFF. */
inline std::u16string utf16UnitsOf (const juce::String& text)
{
    std::u16string units;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = (juce::uint32) t.getAndAdvance();
        jassert (c <= 0x10ffff);
        if (c >= 0x10000)
        {
            units += (char16_t) (0xd800 + ((c - 0x10000) >> 10));
            units += (char16_t) (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
        {
            units += (char16_t) c;
        }
    }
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
