#include "services/StructureLimits.h"

#include "services/XmlGrammarScanner.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace orvanta::StructureLimits
{

namespace
{
// What this program writes is a few kB nested four levels, with a few dozen
// attributes on its widest element, a few hundred values under a settings
// file's root, fewer than a hundred distinct names and fewer than a thousand
// elements and attributes (and no text nodes but what a person adds by
// hand): the bounds leave a margin of several times. Within
// them, the slowest reads take tens of milliseconds: every attribute of one
// element into a ValueTree, and every value of a settings file into its
// properties, each added after a linear search (2048 values took five times
// as long as 1024, 16 384 values took seconds); every new name into JUCE's
// pool of names for the process, each inserted in the middle (340 000 took
// seconds); and each element and attribute, an allocation and a look-up in
// that pool (a settings file of 700 000 took a fifth of a second), and each
// text node an allocation (340 000 empty CDATA sections took up to a second).
constexpr std::size_t kMaxStateBytes = 1024 * 1024;
constexpr std::size_t kMaxSettingsBytes = 4 * 1024 * 1024;
constexpr int kMaxDepth = 32;
constexpr int kMaxAttributesPerElement = 4096;
constexpr int kMaxChildrenPerElement = 1024;
constexpr int kMaxDistinctNames = 1024;
constexpr int kMaxNodes = 16384;
// A settings file's keys are each looked up among all those before them: the
// bound keeps that to a few million characters compared. This program's keys
// come to some 3 kB.
constexpr std::size_t kMaxSettingsKeyBytes = 16 * 1024;

// JUCE's settings reader first reads this much of a file to learn the
// document element's name; a start tag ending later would be read cut short.
constexpr std::size_t kSettingsReaderFirstBytes = 8192;

constexpr unsigned long kMaxCodePoint = 0x10ffff;
constexpr unsigned long kFirstSurrogate = 0xd800;
constexpr unsigned long kLastSurrogate = 0xdfff;
} // namespace

std::size_t wellFormedUtf8Length (const unsigned char* bytes, std::size_t available) noexcept
{
    if (available == 0)
        return 0;
    const auto lead = bytes[0];
    if (lead < 0x80)
        return 1;

    std::size_t continuation = 0;
    unsigned long codePoint = 0;
    unsigned long smallest = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
    {
        continuation = 1;
        codePoint = lead & 0x1fu;
        smallest = 0x80;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        continuation = 2;
        codePoint = lead & 0x0fu;
        smallest = 0x800;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        continuation = 3;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    }
    else
    {
        return 0;
    }

    if (available <= continuation)
        return 0;
    for (std::size_t i = 1; i <= continuation; ++i)
    {
        if ((bytes[i] & 0xc0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3fu);
    }
    if (codePoint < smallest || codePoint > kMaxCodePoint || (codePoint >= kFirstSurrogate && codePoint <= kLastSurrogate))
        return 0;
    return continuation + 1;
}

namespace
{
/** Strict JSON, read once without recursion: the brackets open at any point
    are a stack of their own, bounded by the limit. */
class JsonScanner
{
public:
    JsonScanner (const juce::String& json, int depthLimit)
        : text (reinterpret_cast<const unsigned char*> (json.toRawUTF8())),
          length (json.getNumBytesAsUTF8()),
          maxDepth (depthLimit)
    {
    }

    bool scan()
    {
        enum class Expect
        {
            value,
            valueOrClose,
            keyOrClose,
            key,
            colon,
            commaOrClose, // with nothing open: the end
        };
        std::vector<unsigned char> open;
        open.reserve ((std::size_t) std::max (maxDepth, 0));
        auto expect = Expect::value;

        for (;;)
        {
            skipWhitespace();
            if (expect == Expect::commaOrClose && open.empty())
                return pos == length;
            if (pos == length)
                return false;
            const auto c = text[pos];

            switch (expect)
            {
                case Expect::valueOrClose:
                case Expect::value:
                    if (expect == Expect::valueOrClose && c == ']')
                    {
                        ++pos;
                        open.pop_back();
                        expect = Expect::commaOrClose;
                    }
                    else if (c == '[' || c == '{')
                    {
                        if ((int) open.size() >= maxDepth)
                            return false;
                        ++pos;
                        open.push_back (c);
                        expect = c == '[' ? Expect::valueOrClose : Expect::keyOrClose;
                    }
                    else if (c == '"')
                    {
                        if (! readString())
                            return false;
                        expect = Expect::commaOrClose;
                    }
                    else if (c == '-' || (c >= '0' && c <= '9'))
                    {
                        if (! readNumber())
                            return false;
                        expect = Expect::commaOrClose;
                    }
                    else if (readLiteral ("true") || readLiteral ("false") || readLiteral ("null"))
                    {
                        expect = Expect::commaOrClose;
                    }
                    else
                    {
                        return false;
                    }
                    break;

                case Expect::keyOrClose:
                case Expect::key:
                    if (expect == Expect::keyOrClose && c == '}')
                    {
                        ++pos;
                        open.pop_back();
                        expect = Expect::commaOrClose;
                    }
                    else if (c == '"' && readString())
                    {
                        expect = Expect::colon;
                    }
                    else
                    {
                        return false;
                    }
                    break;

                case Expect::colon:
                    if (c != ':')
                        return false;
                    ++pos;
                    expect = Expect::value;
                    break;

                case Expect::commaOrClose:
                    if (c == ',')
                    {
                        ++pos;
                        expect = open.back() == '[' ? Expect::value : Expect::key;
                    }
                    else if (c == (open.back() == '[' ? ']' : '}'))
                    {
                        ++pos;
                        open.pop_back();
                        expect = Expect::commaOrClose;
                    }
                    else
                    {
                        return false;
                    }
                    break;
            }
        }
    }

private:
    void skipWhitespace() noexcept
    {
        while (pos < length && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    bool isDigit() const noexcept { return pos < length && text[pos] >= '0' && text[pos] <= '9'; }

    bool readDigits() noexcept
    {
        if (! isDigit())
            return false;
        while (isDigit())
            ++pos;
        return true;
    }

    bool readLiteral (const char* literal) noexcept
    {
        const auto literalLength = std::strlen (literal);
        if (length - pos < literalLength || std::memcmp (text + pos, literal, literalLength) != 0)
            return false;
        pos += literalLength;
        return true;
    }

    bool readNumber() noexcept
    {
        if (text[pos] == '-')
            ++pos;
        if (pos < length && text[pos] == '0')
            ++pos;
        else if (! readDigits())
            return false;
        if (pos < length && text[pos] == '.')
        {
            ++pos;
            if (! readDigits())
                return false;
        }
        if (pos < length && (text[pos] == 'e' || text[pos] == 'E'))
        {
            ++pos;
            if (pos < length && (text[pos] == '+' || text[pos] == '-'))
                ++pos;
            if (! readDigits())
                return false;
        }
        return true;
    }

    bool readString() noexcept
    {
        ++pos; // '"'
        while (pos < length)
        {
            const auto c = text[pos];
            if (c == '"')
            {
                ++pos;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\')
            {
                if (++pos == length)
                    return false;
                const auto escaped = text[pos++];
                if (escaped == 'u')
                {
                    for (int i = 0; i < 4; ++i, ++pos)
                        if (pos == length || juce::CharacterFunctions::getHexDigitValue (text[pos]) < 0)
                            return false;
                }
                else if (std::strchr ("\"\\/bfnrt", escaped) == nullptr || escaped == 0)
                {
                    return false;
                }
                continue;
            }
            const auto sequence = wellFormedUtf8Length (text + pos, length - pos);
            if (sequence == 0)
                return false;
            pos += sequence;
        }
        return false;
    }

    const unsigned char* text;
    std::size_t length;
    int maxDepth;
    std::size_t pos = 0;
};
} // namespace

bool jsonIsWithin (const juce::String& json, int maxDepth)
{
    return JsonScanner (json, maxDepth).scan();
}

XmlLimits XmlLimits::forState() noexcept
{
    return { kMaxStateBytes,    kMaxDepth, kMaxAttributesPerElement, kMaxChildrenPerElement,
             kMaxDistinctNames, kMaxNodes, kMaxSettingsKeyBytes };
}

XmlLimits XmlLimits::forSettings() noexcept
{
    return { kMaxSettingsBytes, kMaxDepth, kMaxAttributesPerElement, kMaxChildrenPerElement,
             kMaxDistinctNames, kMaxNodes, kMaxSettingsKeyBytes };
}

namespace
{
/** The text JUCE's file reader makes of a file's first `numBytes` when they
    start with a UTF-16 byte-order mark: it adds a zero byte to what it read,
    then takes each surrogate pair after the mark as the character it
    encodes and each other 16-bit unit (a lone surrogate too) as a character
    of its own, up to the first zero unit. */
juce::String textJuceMakesOfUtf16 (const char* bytes, std::size_t numBytes)
{
    juce::MemoryBlock read (bytes, numBytes);
    read.append ("", 1);
    return juce::String::createStringFromData (read.getData(), (int) read.getSize());
}

/** A file's bytes as JUCE's file reader hands them to its parser, and how the
    check is to read them. */
class FileText
{
public:
    FileText (const char* fileBytes, std::size_t numFileBytes)
    {
        const bool utf16 = numFileBytes >= 2
                           && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (fileBytes)
                               || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (fileBytes));
        if (! utf16)
        {
            bytes = fileBytes;
            numBytes = numFileBytes;
            form.byteOrderMarkDropped = true;
            form.rootStartTagWithin = kSettingsReaderFirstBytes;
            return;
        }

        decoded = textJuceMakesOfUtf16 (fileBytes, numFileBytes);
        bytes = decoded.toRawUTF8();
        numBytes = decoded.getNumBytesAsUTF8();
        form.surrogatesRead = true;
        form.rootStartTagWithin =
            textJuceMakesOfUtf16 (fileBytes, std::min (numFileBytes, kSettingsReaderFirstBytes)).getNumBytesAsUTF8();
    }

    /** `limits.maxBytes` bounds the file's own bytes, checked before. */
    std::optional<XmlShape> measure (const XmlLimits& limits) const
    {
        auto decodedLimits = limits;
        decodedLimits.maxBytes = std::max (limits.maxBytes, numBytes);
        return XmlGrammarScanner (bytes, numBytes, decodedLimits, form).scan();
    }

    /** What the parser reads, once `measure` has passed it: past a UTF-8
        byte-order mark, well-formed UTF-8 without a NUL. */
    juce::String textToParse() const
    {
        if (form.surrogatesRead)
            return decoded;
        auto* start = bytes;
        auto size = numBytes;
        if (size >= kByteOrderMarkBytes && juce::CharPointer_UTF8::isByteOrderMark (start))
        {
            start += kByteOrderMarkBytes;
            size -= kByteOrderMarkBytes;
        }
        return juce::String::fromUTF8 (start, (int) size);
    }

private:
    static constexpr std::size_t kByteOrderMarkBytes = 3;

    juce::String decoded;
    const char* bytes = nullptr;
    std::size_t numBytes = 0;
    XmlGrammarScanner::Form form;
};
} // namespace

std::optional<XmlShape> measureXml (const char* bytes, std::size_t numBytes, const XmlLimits& limits, bool isFile)
{
    if (! isFile)
        return XmlGrammarScanner (bytes, numBytes, limits, {}).scan();
    if (numBytes > limits.maxBytes)
        return std::nullopt;
    return FileText (bytes, numBytes).measure (limits);
}

bool xmlIsWithin (const char* text, std::size_t length, const XmlLimits& limits)
{
    return measureXml (text, length, limits, false).has_value();
}

bool xmlIsWithin (const juce::String& text, const XmlLimits& limits)
{
    // The reader walks the string's own UTF-8.
    return xmlIsWithin (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

std::unique_ptr<juce::XmlElement> parseXmlWithin (const juce::String& text, const XmlLimits& limits)
{
    if (! xmlIsWithin (text, limits))
        return nullptr;
    return juce::parseXML (text);
}

namespace
{
/** The file's raw bytes, when it is a file no larger than the limit. */
std::optional<juce::MemoryBlock> readBounded (const juce::File& file, const XmlLimits& limits)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) limits.maxBytes)
        return std::nullopt;
    juce::FileInputStream input (file);
    if (! input.openedOk())
        return std::nullopt;
    juce::MemoryBlock bytes;
    // One byte more than allowed tells a file that grew since its size was read.
    input.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);
    return bytes;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlFileWithin (const juce::File& file, const XmlLimits& limits)
{
    const auto bytes = readBounded (file, limits);
    if (! bytes.has_value())
        return nullptr;
    if (bytes->getSize() > limits.maxBytes)
        return nullptr;
    const FileText text (static_cast<const char*> (bytes->getData()), bytes->getSize());
    if (! text.measure (limits).has_value())
        return nullptr;
    return juce::parseXML (text.textToParse());
}

bool xmlFileIsWithin (const juce::File& file, const XmlLimits& limits)
{
    const auto bytes = readBounded (file, limits);
    return bytes.has_value() && measureXml (static_cast<const char*> (bytes->getData()), bytes->getSize(), limits, true);
}

} // namespace orvanta::StructureLimits
