#pragma once

// Texts made to cost JUCE's XML reader (and what reads its tree) as much as
// the check lets through: each stays within the limits of its kind of file
// and puts its weight where a reader could spend more than linear time. The
// benchmarks time them through the program's own entry points; the tests read
// them with a generous time margin.

#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::test
{

/** The bounds a costly text keeps to. */
struct CostlyTextBounds
{
    std::size_t bytes = 0; // for the part added to a real text
    int attributesPerElement = 0;
    int childrenPerElement = 0;
    int distinctNames = 0; // element and attribute names in one document
};

/** The bound the check once kept on a document's quoted values, their
    entities times their lengths, while JUCE's reader took that long: the
    entity rows at it show what it let through. */
constexpr std::size_t kFormerEntityBound = std::size_t (1) << 34;

struct CostlyText
{
    std::string what;
    /** Elements to put into the document element of a real text. */
    std::string body;
    /** How many of what makes it costly it holds (entities, names). */
    std::size_t count = 0;
};

namespace costly
{
inline std::string repeated (const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve (text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

/** A name of the `index`th kind: distinct for distinct indices. */
inline std::string name (const char* prefix, std::size_t index)
{
    return prefix + std::to_string (index);
}

/** Elements of `attributes` attributes each, named from a set of `names`
    distinct names, as many as `bytes` holds, under parents of at most
    `children` each. */
inline std::string elementsWithAttributes (std::size_t bytes, int attributes, int names, int children,
                                           const char* elementName)
{
    std::string body;
    std::size_t nameIndex = 0;
    int inGroup = 0;
    body += "<g>";
    while (body.size() + 64 < bytes)
    {
        if (inGroup == children)
        {
            body += "</g><g>";
            inGroup = 0;
        }
        std::string element = "<";
        element += elementName;
        for (int i = 0; i < attributes && body.size() + element.size() + 32 < bytes; ++i)
            element += " " + name ("a", nameIndex++ % (std::size_t) names) + "=\"\"";
        body += element + "/>";
        ++inGroup;
    }
    return body + "</g>";
}
} // namespace costly

/** The costly shapes within `bounds`. */
inline std::vector<CostlyText> costlyXmlTexts (const CostlyTextBounds& bounds)
{
    using namespace costly;
    std::vector<CostlyText> texts;
    const auto valueBytes = bounds.bytes - 32;

    constexpr std::size_t entityBytes = 5; // "&amp;"
    const auto entitiesAtTheFormerBound = std::min (valueBytes / entityBytes, kFormerEntityBound / valueBytes);
    {
        // Every entity after the value's plain text: a reader that appends each
        // to what it read before walks and copies all of it each time.
        const auto entities = entitiesAtTheFormerBound;
        texts.push_back ({ "entities at the former bound, at a value's end",
                           "<v a=\"" + std::string (valueBytes - entityBytes * entities, 'x')
                               + repeated ("&amp;", entities) + "\"/>",
                           entities });
    }
    {
        // Entities spread evenly, each between plain runs.
        const auto entities = entitiesAtTheFormerBound;
        const auto run = (valueBytes - entityBytes * entities) / entities;
        texts.push_back ({ "entities at the former bound, spread through a value",
                           "<v a=\"" + repeated (std::string (run, 'x') + "&amp;", entities) + "\"/>", entities });
    }
    {
        const auto entities = valueBytes / entityBytes;
        texts.push_back ({ "a value of entities alone", "<v a=\"" + repeated ("&amp;", entities) + "\"/>", entities });
    }
    {
        // Character numbers of the widest kind, as JUCE writes every
        // character outside ASCII.
        const auto numbers = valueBytes / std::string ("&#1114111;").size();
        texts.push_back (
            { "character numbers filling a value", "<v a=\"" + repeated ("&#1114111;", numbers) + "\"/>", numbers });
    }
    {
        // Text content full of entities, between elements.
        const auto entities = valueBytes / 5;
        texts.push_back ({ "entities in text", "<t>" + repeated ("&amp;", entities) + "</t>", entities });
    }

    texts.push_back ({ "many distinct attribute names",
                       elementsWithAttributes (bounds.bytes, bounds.attributesPerElement, bounds.distinctNames,
                                               bounds.childrenPerElement, "e"),
                       (std::size_t) bounds.distinctNames });
    {
        // Element names, each new, under parents as wide as allowed.
        std::string body = "<g>";
        std::size_t index = 0;
        int inGroup = 0;
        while (body.size() + 32 < bounds.bytes)
        {
            if (inGroup == bounds.childrenPerElement)
            {
                body += "</g><g>";
                inGroup = 0;
            }
            body += "<" + name ("n", index++ % (std::size_t) bounds.distinctNames) + "/>";
            ++inGroup;
        }
        texts.push_back ({ "many distinct element names", body + "</g>", (std::size_t) bounds.distinctNames });
    }
    texts.push_back (
        { "the widest elements, of short attributes",
          elementsWithAttributes (bounds.bytes, bounds.attributesPerElement, 26, bounds.childrenPerElement, "w"),
          (std::size_t) bounds.attributesPerElement });
    {
        // Chains as deep as the limits let the added part go, side by side.
        constexpr int depth = 28;
        const auto chain = repeated ("<d>", depth) + repeated ("</d>", depth);
        std::string body = "<g>";
        int inGroup = 0;
        while (body.size() + chain.size() + 16 < bounds.bytes)
        {
            if (inGroup == bounds.childrenPerElement)
            {
                body += "</g><g>";
                inGroup = 0;
            }
            body += chain;
            ++inGroup;
        }
        texts.push_back ({ "the deepest chains", body + "</g>", (std::size_t) depth });
    }
    return texts;
}

/** A settings file's worst: as many values as the document element holds,
    their names alike up to their last characters, so each lookup among them
    compares them almost whole. */
inline std::string settingsValuesOfLongNames (std::size_t bytes, int values)
{
    const auto nameBytes = bytes / (std::size_t) values - 40;
    std::string body;
    for (int i = 0; i < values; ++i)
    {
        const auto suffix = std::to_string (i);
        body += "<VALUE name=\"" + std::string (nameBytes - suffix.size(), 'k') + suffix + "\" val=\"1\"/>";
    }
    return body;
}

/** `text` with `body` put into its document element, before its closing tag. */
inline std::string withBody (const std::string& text, const std::string& body)
{
    const auto close = text.rfind ("</");
    if (close == std::string::npos)
        return text;
    return text.substr (0, close) + body + text.substr (close);
}

} // namespace orvanta::test
