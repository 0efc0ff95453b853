#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace orvanta
{

/** Bounds for text from outside (files users hand each other, a server's
    answer) checked before a parser sees it. JUCE's JSON and XML parsers recurse
    once per level of nesting, so a deep enough file overflows the stack; and
    reading thousands of attributes into one ValueTree is quadratic. Everything
    here walks the text once, without recursion. */
namespace StructureLimits
{
/** True when JSON arrays and objects nest no deeper than the limit (strings skipped). */
bool jsonNestsNoDeeperThan (const juce::String& json, int maxDepth);

/** What an XML text may hold. Each kind of file has a generous margin over the
    largest this program writes, so everything it saved reads as before. */
struct XmlLimits
{
    std::size_t maxBytes = 0;
    int maxDepth = 0;
    int maxAttributesPerElement = 0;
    int maxChildrenPerElement = 0;
    /** A quoted value's entities times its length in bytes. */
    std::size_t maxEntityWorkPerValue = 0;

    /** A plug-in state or a preset: a few kB, nested four levels. */
    static XmlLimits forState() noexcept;
    /** A settings file (the program's own, or the standalone window's, which
        carries a plug-in state and the audio setup). */
    static XmlLimits forSettings() noexcept;
};

/** True when the UTF-8 text keeps within the limits. Comments, CDATA,
    processing instructions and quoted values are skipped as the parser skips
    them; a document type is refused. */
bool xmlIsWithin (const char* utf8, std::size_t numBytes, const XmlLimits& limits);
bool xmlIsWithin (const juce::String& text, const XmlLimits& limits);

/** The parsed document, or nothing when the text is beyond the limits or does
    not parse. */
std::unique_ptr<juce::XmlElement> parseXmlWithin (const juce::String& text, const XmlLimits& limits);

/** As above for a file; a file larger than the limit is not read at all. */
std::unique_ptr<juce::XmlElement> parseXmlFileWithin (const juce::File& file, const XmlLimits& limits);

/** True when the file can be read and keeps within the limits. */
bool xmlFileIsWithin (const juce::File& file, const XmlLimits& limits);
} // namespace StructureLimits

} // namespace orvanta
