#include "services/XmlGrammarScanner.h"

#include <algorithm>
#include <cstring>

namespace orvanta
{

namespace
{
constexpr unsigned char kByteOrderMark[] = { 0xef, 0xbb, 0xbf };
constexpr int kMaxDecimalDigits = 12; // as many as JUCE reads
constexpr int kMaxHexDigits = 8;      // as many as JUCE reads
// JUCE's UTF-8 decoder reads at most three continuation bytes after a lead
// byte and keeps the lead's low four bits when it claims three (0x0f of F8..FF
// too), so no character a String holds is larger; a file name's bytes F8 to FF
// decode to 0x200000 and up. JUCE writes each character past ASCII as its
// number, and writes a larger one back as other bytes than it read.
constexpr unsigned long long kMaxCharacterNumber = 0x3fffff;
// ValueTree reads an attribute whose name has this prefix as binary data
// named by the rest, which is a name of its own.
constexpr std::string_view kBase64NamePrefix = "base64:";
// How JUCE's settings file writes each of its values; it reads them under
// elements of this name in any case.
constexpr std::string_view kSettingsValueElement = "VALUE";
constexpr std::string_view kSettingsKeyAttribute = "name";

bool isNameStartByte (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameByte (unsigned char c) noexcept
{
    return isNameStartByte (c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool isWhitespaceByte (unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [&] (char x, char y) {
               return lower (x) == lower (y);
           });
}
} // namespace

XmlGrammarScanner::XmlGrammarScanner (const char* textToScan,
                                      std::size_t numBytes,
                                      const StructureLimits::XmlLimits& limitsToKeep,
                                      Form howItIsRead)
    : text (reinterpret_cast<const unsigned char*> (textToScan)),
      length (numBytes),
      limits (limitsToKeep),
      form (howItIsRead)
{
    if (form.byteOrderMarkDropped && length >= sizeof (kByteOrderMark)
        && std::memcmp (text, kByteOrderMark, sizeof (kByteOrderMark)) == 0)
        pos = sizeof (kByteOrderMark);
}

bool XmlGrammarScanner::startsWith (const char* literal) const noexcept
{
    const auto literalLength = std::strlen (literal);
    return length - pos >= literalLength && std::memcmp (text + pos, literal, literalLength) == 0;
}

bool XmlGrammarScanner::skipWhitespace() noexcept
{
    const auto start = pos;
    while (! atEnd() && isWhitespaceByte (text[pos]))
        ++pos;
    return pos != start;
}

bool XmlGrammarScanner::readChar() noexcept
{
    const auto lead = text[pos];
    if (lead < 0x80)
    {
        if (lead < 0x20 && ! isWhitespaceByte (lead))
            return false;
        ++pos;
        return true;
    }

    auto sequence = StructureLimits::wellFormedUtf8Length (text + pos, length - pos);
    // A surrogate's three bytes, which the reader steps over as one character.
    if (sequence == 0 && form.surrogatesRead && lead == 0xed && length - pos >= 3 && (text[pos + 1] & 0xe0u) == 0xa0u
        && (text[pos + 2] & 0xc0u) == 0x80u)
        sequence = 3;
    pos += sequence;
    return sequence > 0;
}

bool XmlGrammarScanner::readName (std::size_t& nameLength) noexcept
{
    const auto start = pos;
    if (atEnd() || ! isNameStartByte (text[pos]))
        return false;
    while (! atEnd() && isNameByte (text[pos]))
        ++pos;
    nameLength = pos - start;
    return true;
}

bool XmlGrammarScanner::countName (std::size_t nameStart, std::size_t nameLength)
{
    const std::string_view name (reinterpret_cast<const char*> (text + nameStart), nameLength);
    if (names.insert (name).second && (int) names.size() > limits.maxDistinctNames)
        return false;
    if (name.size() > kBase64NamePrefix.size() && name.substr (0, kBase64NamePrefix.size()) == kBase64NamePrefix)
        return countName (nameStart + kBase64NamePrefix.size(), nameLength - kBase64NamePrefix.size());
    return true;
}

bool XmlGrammarScanner::readReference() noexcept
{
    ++pos; // '&'
    for (const auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
    {
        if (startsWith (name))
        {
            pos += std::strlen (name);
            return true;
        }
    }

    if (! startsWith ("#"))
        return false;
    ++pos;

    const bool hex = startsWith ("x");
    if (hex)
        ++pos;

    unsigned long long value = 0;
    int digits = 0;
    for (; ! atEnd() && text[pos] != ';'; ++pos)
    {
        const auto c = text[pos];
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0 || ++digits > (hex ? kMaxHexDigits : kMaxDecimalDigits))
            return false;
        value = value * (hex ? 16u : 10u) + (unsigned) digit;
    }
    if (atEnd() || digits == 0)
        return false;
    ++pos; // ';'
    return value >= 1 && value <= kMaxCharacterNumber;
}

bool XmlGrammarScanner::readUpTo (const char* terminator) noexcept
{
    // Terminators are ASCII, which never occurs inside a UTF-8 sequence, so
    // the first match is where the reader's own search ends too.
    while (! atEnd())
    {
        if (startsWith (terminator))
        {
            pos += std::strlen (terminator);
            return true;
        }
        if (! readChar())
            return false;
    }
    return false;
}

bool XmlGrammarScanner::readMisc() noexcept
{
    for (;;)
    {
        skipWhitespace();
        if (startsWith ("<!--"))
        {
            pos += 4;
            if (! readUpTo ("-->"))
                return false;
        }
        else if (startsWith ("<?"))
        {
            pos += 2;
            if (! readUpTo ("?>"))
                return false;
        }
        else
        {
            return true;
        }
    }
}

bool XmlGrammarScanner::readValue()
{
    const auto quote = text[pos];
    ++pos;

    for (;;)
    {
        if (atEnd())
            return false;
        const auto c = text[pos];
        if (c == quote)
            break;
        if (c == '<')
            return false;
        if (c == '&')
        {
            if (! readReference())
                return false;
        }
        else if (! readChar())
        {
            return false;
        }
        ++shape.attributeCharacters;
    }

    ++pos;
    return true;
}

bool XmlGrammarScanner::nodesWithinLimit() const noexcept
{
    return shape.elements + shape.attributes + shape.textNodes <= limits.maxNodes;
}

bool XmlGrammarScanner::countTextNode() noexcept
{
    ++shape.textNodes;
    return nodesWithinLimit();
}

bool XmlGrammarScanner::readStartTag()
{
    ++pos; // '<'
    OpenElement element;
    element.nameStart = pos;
    if (! readName (element.nameLength) || ! countName (element.nameStart, element.nameLength))
        return false;

    const int depth = (int) open.size() + 1;
    if (depth > limits.maxDepth)
        return false;
    if (! open.empty() && ++open.back().children > limits.maxChildrenPerElement)
        return false;
    ++shape.elements;
    if (! nodesWithinLimit())
        return false;
    shape.depth = std::max (shape.depth, depth);
    if (! open.empty())
        shape.widestChildren = std::max (shape.widestChildren, open.back().children);

    const std::string_view elementName (reinterpret_cast<const char*> (text + element.nameStart), element.nameLength);
    const bool isSettingsValue = open.size() == 1 && equalsIgnoringAsciiCase (elementName, kSettingsValueElement);
    int attributes = 0;
    for (;;)
    {
        const bool spaced = skipWhitespace();
        if (atEnd())
            return false;

        bool hasContent = false;
        if (text[pos] == '>')
        {
            ++pos;
            hasContent = true;
        }
        else if (startsWith ("/>"))
        {
            pos += 2;
        }
        else
        {
            std::size_t nameLength = 0;
            const auto nameStart = pos;
            if (! spaced || ! readName (nameLength) || ! countName (nameStart, nameLength))
                return false;
            skipWhitespace();
            if (! startsWith ("="))
                return false;
            ++pos;
            skipWhitespace();
            if (! startsWith ("\"") && ! startsWith ("'"))
                return false;
            const auto valueStart = pos;
            if (! readValue())
                return false;
            if (++attributes > limits.maxAttributesPerElement)
                return false;
            ++shape.attributes;
            if (! nodesWithinLimit())
                return false;
            if (isSettingsValue
                && std::string_view (reinterpret_cast<const char*> (text + nameStart), nameLength) == kSettingsKeyAttribute)
            {
                settingsKeyBytes += pos - valueStart - 2; // within its quotes
                if (settingsKeyBytes > limits.maxSettingsKeyBytes)
                    return false;
            }
            shape.mostAttributes = std::max (shape.mostAttributes, attributes);
            continue;
        }

        if (open.empty() && pos > form.rootStartTagWithin)
            return false;
        if (hasContent)
            open.push_back (element);
        return true;
    }
}

bool XmlGrammarScanner::readEndTag()
{
    pos += 2; // "</"
    const auto nameStart = pos;
    std::size_t nameLength = 0;
    if (! readName (nameLength))
        return false;
    const auto& element = open.back();
    if (nameLength != element.nameLength || std::memcmp (text + nameStart, text + element.nameStart, nameLength) != 0)
        return false;
    skipWhitespace();
    if (! startsWith (">"))
        return false;
    ++pos;
    open.pop_back();
    return true;
}

bool XmlGrammarScanner::readContent()
{
    // The reader makes a text node of each CDATA section, and of each run of
    // text between markup that holds more than whitespace; a comment does not
    // end a run. A run is counted at its first character that may not be
    // whitespace to the reader (a character number may be, and so may
    // characters past ASCII where the reader's locale says so): the count
    // is never below the reader's.
    bool runCounted = false;
    while (! open.empty())
    {
        if (atEnd())
            return false;

        const auto c = text[pos];
        bool ok = true;
        if (c == '<')
        {
            if (startsWith ("<!--"))
            {
                pos += 4;
                ok = readUpTo ("-->");
            }
            else
            {
                runCounted = false;
                if (startsWith ("</"))
                    ok = readEndTag();
                else if (startsWith ("<![CDATA["))
                    ok = (pos += 9, readUpTo ("]]>")) && countTextNode();
                else
                    ok = readStartTag();
            }
        }
        else
        {
            if (! runCounted && ! isWhitespaceByte (c))
            {
                runCounted = true;
                ok = countTextNode();
            }
            if (ok)
                ok = c == '&' ? readReference() : readChar();
        }

        if (! ok)
            return false;
    }
    return true;
}

std::optional<StructureLimits::XmlShape> XmlGrammarScanner::scan()
{
    if (length > limits.maxBytes)
        return std::nullopt;
    open.reserve ((std::size_t) std::max (limits.maxDepth, 0));
    names.reserve ((std::size_t) std::max (limits.maxDistinctNames, 0) + 1);

    if (! readMisc() || ! startsWith ("<") || ! readStartTag() || ! readContent() || ! readMisc() || ! atEnd())
        return std::nullopt;
    shape.distinctNames = (int) names.size();
    return shape;
}

} // namespace orvanta
