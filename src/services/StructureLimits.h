#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace orvanta
{

/** Bounds for text from outside (files users hand each other, a server's
    answer) checked before a parser sees it. JUCE's JSON and XML parsers recurse
    once per level of nesting, so a deep enough file overflows the stack; and
    reading thousands of attributes into one ValueTree is quadratic. Everything
    here walks the text once, without recursion. */
namespace StructureLimits
{
/** The length of the well-formed UTF-8 sequence at `bytes` (1 to 4), or 0
    where there is none: an overlong form, a surrogate, a code point past
    U+10FFFF, a stray continuation byte or a sequence cut short. JUCE's
    readers step over as many bytes as a lead byte claims without looking at
    them, so a check must never let a malformed one through. */
std::size_t wellFormedUtf8Length (const unsigned char* bytes, std::size_t available) noexcept;

/** True when the text is strict JSON (double-quoted strings, the standard
    escapes, well-formed UTF-8) whose arrays and objects nest no deeper than
    the limit. JUCE's reader reads such a text to exactly those brackets;
    others (a single-quoted string, which JUCE reads too, a control character
    in a string) are refused, whatever JUCE would make of them. */
bool jsonIsWithin (const juce::String& json, int maxDepth);

/** What an XML text may hold. Each kind of file has a generous margin over the
    largest this program writes, so everything it saved reads as before. */
struct XmlLimits
{
    std::size_t maxBytes = 0;
    int maxDepth = 0;
    int maxAttributesPerElement = 0;
    int maxChildrenPerElement = 0;
    /** Element and attribute names, each counted once. */
    int maxDistinctNames = 0;
    /** Elements, attributes and text nodes of the whole document. */
    int maxNodes = 0;
    /** All the keys of a settings file together, in bytes as written: the
        `name` of each `VALUE` under the document element, the element's
        name in any case. */
    std::size_t maxSettingsKeyBytes = 0;

    /** A plug-in state or a preset: a few kB, nested four levels. */
    static XmlLimits forState() noexcept;
    /** A settings file (the program's own, or the standalone window's, which
        carries a plug-in state and the audio setup). */
    static XmlLimits forSettings() noexcept;
};

/** What JUCE's reader makes of a text the check accepts: the element tree,
    counted without reading it. */
struct XmlShape
{
    /** Elements other than text nodes. */
    int elements = 0;
    /** The document element is at depth 1. */
    int depth = 0;
    int widestChildren = 0;
    int mostAttributes = 0;
    int attributes = 0;
    /** Characters of all attribute values as read, each entity one. */
    std::size_t attributeCharacters = 0;
    /** The names JUCE pools for the document: element and attribute names,
        and the name a "base64:" attribute stands for. */
    int distinctNames = 0;
    /** The text nodes the reader makes, or a few more: a run that is only
        whitespace to the reader through a character number or its locale's
        spaces past ASCII is counted too. */
    int textNodes = 0;
};

/** The shape of an XML text of the one form JUCE's reader reads exactly as
    counted (see XmlGrammarScanner), or nothing when the text is of another
    form or beyond the limits. `bytes` are what the reader is handed: a
    string's UTF-8, or a file's raw bytes with `isFile` set, read as JUCE's
    file reader reads them: a leading UTF-8 byte-order mark dropped, a file
    in UTF-16 with a byte-order mark taken as the text JUCE makes of it. */
std::optional<XmlShape> measureXml (const char* bytes, std::size_t numBytes, const XmlLimits& limits, bool isFile);

/** True when the text is of that form and keeps within the limits. */
bool xmlIsWithin (const char* utf8, std::size_t numBytes, const XmlLimits& limits);
bool xmlIsWithin (const juce::String& text, const XmlLimits& limits);

/** The parsed document, or nothing when the text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlWithin (const juce::String& text, const XmlLimits& limits);

/** As above for a file: its raw bytes are checked, and the text the check
    read is what is parsed. A file larger than the limit is not read at all. */
std::unique_ptr<juce::XmlElement> parseXmlFileWithin (const juce::File& file, const XmlLimits& limits);

/** True when the file can be read and its raw bytes, as JUCE's file reader
    takes them, keep within the limits. */
bool xmlFileIsWithin (const juce::File& file, const XmlLimits& limits);
} // namespace StructureLimits

} // namespace orvanta
