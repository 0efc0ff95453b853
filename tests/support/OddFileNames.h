#pragma once

// Names a Linux file can have (a file name is bytes) that JUCE decodes to
// characters no UTF-8 text holds: a lone surrogate, a character past
// U+10FFFF, and each lead byte F8 to FF, which JUCE's decoder masks to four
// bits and reads with three continuation bytes (0x200000 to 0x3FFFFF). JUCE
// writes each of them into XML as its number.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace orvanta::test
{

struct OddFileName
{
    /** The name's bytes, without a folder or an extension. */
    std::string bytes;
    /** Characters JUCE reads in it. */
    std::vector<juce::juce_wchar> characters;

    juce::String asString() const { return juce::String (juce::CharPointer_UTF8 (bytes.c_str())); }
};

inline std::vector<OddFileName> oddFileNames()
{
    std::vector<OddFileName> names { { "lone \xed\xa0\x80", { 0xd800 } }, { "past \xf4\x90\x80\x80", { 0x110000 } } };
    // Each lead byte at the smallest and the largest character it leads.
    for (int lead = 0xf8; lead <= 0xff; ++lead)
    {
        const auto high = (juce::juce_wchar) ((lead & 0x0f) << 18);
        names.push_back ({ "lead " + std::string (1, (char) lead) + "\x80\x80\x80 " + std::string (1, (char) lead)
                               + "\xbf\xbf\xbf",
                           { high, high + 0x3ffff } });
    }
    return names;
}

} // namespace orvanta::test
