#pragma once

#include "services/StructureLimits.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvanta
{

/** The one reading of an XML text that decides whether JUCE's reader may see
    it. It does not guess at how the reader would take a text: it accepts one
    strict form of XML, and within that form JUCE's XmlDocument reads every
    text to exactly the elements, attributes and values counted here. Anything
    else is refused, whatever the reader would have made of it.

    The form is the XML that JUCE writes, plus what a person tidying such a
    file in a text editor leaves (whitespace and line breaks, comments, single
    quotes, raw UTF-8):

        document  := BOM? misc* element misc*        (BOM: UTF-8 files only, as JUCE drops it there)
        misc      := S | comment | pi
        element   := '<' Name (S Name S? '=' S? value)* S? ( '/>' | '>' content '</' Name S? '>' )
                     (the closing Name the same as the opening one)
        value     := '"' (char but '<' '&' '"' | reference)* '"'
                   | "'" (char but '<' '&' "'" | reference)* "'"
        content   := (char but '<' '&' | reference | element | comment | cdata)*
        reference := '&amp;' | '&lt;' | '&gt;' | '&quot;' | '&apos;'
                   | '&#' [0-9]{1,12} ';' | '&#x' [0-9A-Fa-f]{1,8} ';'
                     (a number from 1 to 0x3FFFFF: every character a JUCE
                     String can hold, surrogates and numbers past Unicode
                     among them, which JUCE writes so when a file name's
                     bytes decode to them)
        comment   := '<!--' char* up to the first '-->'
        cdata     := '<![CDATA[' char* up to the first ']]>'
        pi        := '<?' char* up to the first '?>'
        Name      := [A-Za-z_:] [A-Za-z0-9_:.-]*
        S         := (space | tab | CR | LF)+
        char      := a Unicode scalar value in well-formed UTF-8, not a control
                     character other than tab, LF and CR (so never a NUL); in
                     text JUCE made from a UTF-16 file, also a surrogate
                     without its other half, which JUCE reads as a character
                     of its own

    The document element's start tag ends within what JUCE's settings reader
    first reads to find the element's name (a file's first 8 kB). The
    document holds at most so many distinct element and attribute names, as
    JUCE keeps every name in one sorted pool for the whole process and
    inserts each new one in the middle; and so many elements, attributes and
    text nodes in all, as each costs an allocation (and the first two a
    look-up in that pool). The reader makes a text node of each CDATA section
    and of each run of text that holds more than whitespace. The keys of a
    settings file (the `name` of each `VALUE` under the document element,
    whatever the case of the element's name, as JUCE's settings file matches
    it so) come to at most so many bytes together, as JUCE's settings file
    looks each one up among all those before it, character by character.

    Outside the form fall, among others: a document type, a processing
    instruction or a declaration inside an element, a name with other
    characters, an unquoted or unclosed value, an entity JUCE would look up,
    bytes that are not UTF-8, and a text cut short inside any construct. JUCE
    reads several of those leniently, and in ways a guess can miss (a quote in
    a tag that is no attribute's ends the tag for JUCE; it skips the bytes a
    malformed UTF-8 lead byte claims, NUL included). */
class XmlGrammarScanner
{
public:
    /** How the reader is handed the text. */
    struct Form
    {
        /** A UTF-8 file's leading byte-order mark, which JUCE's file reader drops. */
        bool byteOrderMarkDropped = false;
        /** Text JUCE made from a UTF-16 file, where a surrogate without its
            other half is a character of its own. */
        bool surrogatesRead = false;
        /** The bytes of this text that JUCE's settings reader first reads to
            learn the document element's name. */
        std::size_t rootStartTagWithin = 8192;
    };

    /** `text` is the exact bytes the reader is handed. */
    XmlGrammarScanner (const char* text, std::size_t numBytes, const StructureLimits::XmlLimits& limits, Form form);

    /** What was counted, or nothing for a text outside the form or beyond a
        limit. Stops at the first fault, so a text made to hurt costs no more
        to refuse than the limits allow. */
    std::optional<StructureLimits::XmlShape> scan();

private:
    struct OpenElement
    {
        std::size_t nameStart = 0;
        std::size_t nameLength = 0;
        int children = 0;
    };

    bool atEnd() const noexcept { return pos >= length; }
    bool startsWith (const char* literal) const noexcept;
    bool skipWhitespace() noexcept;
    bool readChar() noexcept;
    bool readName (std::size_t& nameLength) noexcept;
    bool countName (std::size_t nameStart, std::size_t nameLength);
    bool readReference() noexcept;
    bool readUpTo (const char* terminator) noexcept;
    bool readMisc() noexcept;
    bool readStartTag();
    bool readValue();
    bool nodesWithinLimit() const noexcept;
    bool countTextNode() noexcept;
    bool readEndTag();
    bool readContent();

    const unsigned char* text;
    std::size_t length;
    const StructureLimits::XmlLimits& limits;
    const Form form;
    std::size_t pos = 0;
    std::vector<OpenElement> open;
    std::unordered_set<std::string_view> names;
    std::size_t settingsKeyBytes = 0;
    StructureLimits::XmlShape shape;
};

} // namespace orvanta
