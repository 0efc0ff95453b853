#include "services/StructureLimits.h"

#include <cstring>
#include <optional>
#include <vector>

namespace orvanta::StructureLimits
{

namespace
{
// What this program writes is a few kB nested four levels, with a few dozen
// attributes on its widest element and a few hundred values under a settings
// file's root: the bounds leave a margin of several times. Within them, the
// slowest reads take tens of milliseconds: every attribute of one element
// into a ValueTree, and every value of a settings file into its properties,
// each added after a linear search (2048 values took five times as long as
// 1024, 16 384 values took seconds).
constexpr std::size_t kMaxStateBytes = 1024 * 1024;
constexpr std::size_t kMaxSettingsBytes = 4 * 1024 * 1024;
constexpr int kMaxDepth = 32;
constexpr int kMaxAttributesPerElement = 4096;
constexpr int kMaxChildrenPerElement = 1024;
// JUCE appends each entity of a quoted value to what it read of the value so
// far, and each append walks and copies all of that: a value costs about its
// entities times its length (a million entities in 4 MB took seconds). The
// audio setup, the value with the most, has a few dozen in under a kB.
constexpr std::size_t kMaxEntityWorkPerValue = std::size_t (1) << 26;

bool startsWith (const char* text, std::size_t length, std::size_t at, const char* literal)
{
    const auto literalLength = std::strlen (literal);
    return length - at >= literalLength && std::memcmp (text + at, literal, literalLength) == 0;
}

/** The index just past the next `terminator` at or after `from`, or the end. */
std::size_t skipPast (const char* text, std::size_t length, std::size_t from, const char* terminator)
{
    const auto terminatorLength = std::strlen (terminator);
    for (auto i = from; i + terminatorLength <= length; ++i)
        if (std::memcmp (text + i, terminator, terminatorLength) == 0)
            return i + terminatorLength;
    return length;
}
} // namespace

bool jsonNestsNoDeeperThan (const juce::String& json, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = json.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

XmlLimits XmlLimits::forState() noexcept
{
    return { kMaxStateBytes, kMaxDepth, kMaxAttributesPerElement, kMaxChildrenPerElement, kMaxEntityWorkPerValue };
}

XmlLimits XmlLimits::forSettings() noexcept
{
    return { kMaxSettingsBytes, kMaxDepth, kMaxAttributesPerElement, kMaxChildrenPerElement,
             kMaxEntityWorkPerValue };
}

bool xmlIsWithin (const char* text, std::size_t length, const XmlLimits& limits)
{
    if (length > limits.maxBytes)
        return false;

    // The children counted so far at each open level, the document's first.
    std::vector<int> children;
    children.reserve ((std::size_t) limits.maxDepth + 1);
    children.push_back (0);

    std::size_t i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (text, length, i, "<!--"))
            i = skipPast (text, length, i + 4, "-->");
        else if (startsWith (text, length, i, "<![CDATA["))
            i = skipPast (text, length, i + 9, "]]>");
        else if (startsWith (text, length, i, "<?"))
            i = skipPast (text, length, i + 2, "?>");
        else if (startsWith (text, length, i, "<!"))
        {
            // A document type: JUCE reads the file it names (a device that
            // never ends stalls it) and parses an entity that holds markup
            // as elements, nested as deep as the entity is long. Nothing
            // this program or JUCE writes has one.
            return false;
        }
        else if (startsWith (text, length, i, "</"))
        {
            if (children.size() > 1)
                children.pop_back();
            i = skipPast (text, length, i + 2, ">");
        }
        else
        {
            if ((int) children.size() > limits.maxDepth || ++children.back() > limits.maxChildrenPerElement)
                return false;

            int attributes = 0;
            char quote = 0;
            std::size_t valueStart = 0;
            std::size_t entities = 0;
            const auto valueCostsTooMuch = [&] (std::size_t valueEnd) {
                return entities * (valueEnd - valueStart) > limits.maxEntityWorkPerValue;
            };
            bool closed = false;
            for (++i; i < length; ++i)
            {
                const char c = text[i];
                if (quote != 0)
                {
                    if (c == '&')
                        ++entities;
                    else if (c == quote)
                    {
                        quote = 0;
                        if (valueCostsTooMuch (i))
                            return false;
                    }
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                    valueStart = i + 1;
                    entities = 0;
                }
                else if (c == '=')
                {
                    if (++attributes > limits.maxAttributesPerElement)
                        return false;
                }
                else if (c == '>')
                {
                    closed = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            // A value cut short is read to the end of the text.
            if (quote != 0 && valueCostsTooMuch (length))
                return false;
            if (! closed)
                children.push_back (0);
        }
    }
    return true;
}

bool xmlIsWithin (const juce::String& text, const XmlLimits& limits)
{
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
/** The file's text, when it is a file no larger than the limit. */
std::optional<juce::String> readBounded (const juce::File& file, const XmlLimits& limits)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) limits.maxBytes)
        return std::nullopt;
    juce::FileInputStream input (file);
    if (! input.openedOk())
        return std::nullopt;
    return input.readEntireStreamAsString();
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlFileWithin (const juce::File& file, const XmlLimits& limits)
{
    if (const auto text = readBounded (file, limits))
        return parseXmlWithin (*text, limits);
    return nullptr;
}

bool xmlFileIsWithin (const juce::File& file, const XmlLimits& limits)
{
    const auto text = readBounded (file, limits);
    return text.has_value() && xmlIsWithin (*text, limits);
}

} // namespace orvanta::StructureLimits
