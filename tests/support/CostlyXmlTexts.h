#pragma once

// Texts made to cost JUCE's XML reader, and what reads its tree, as much as
// the check lets through: each stays within the limits of its kind of file
// and puts its weight where a reader could spend more than linear time, or
// where each byte or node costs the most. The benchmarks time them through
// the program's own entry points; the tests read them with a generous margin.

#include "services/StructureLimits.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace orvanta::test
{

/** The bounds a costly text keeps to: those of its kind of file, less what
    the real text it is put into already holds. */
struct CostlyTextBounds
{
    std::size_t bytes = 0;
    int attributesPerElement = 0;
    int childrenPerElement = 0;
    int distinctNames = 0; // element and attribute names in one document
    int nodes = 0;         // elements and attributes in one document
    std::size_t settingsKeyBytes = 0;
};

/** The bounds left within `limits` by a real text of `realBytes`. */
inline CostlyTextBounds costlyBoundsWithin (const StructureLimits::XmlLimits& limits, std::size_t realBytes)
{
    // Room for what the real text holds (a few hundred nodes, a few dozen
    // names, a few kB of keys) and the few elements a body adds around itself.
    constexpr std::size_t kBytesMargin = 256;
    constexpr int kNamesMargin = 64;
    constexpr int kNodesMargin = 1024;
    constexpr std::size_t kKeyBytesMargin = 4096;
    CostlyTextBounds bounds;
    bounds.bytes = limits.maxBytes - realBytes - kBytesMargin;
    bounds.attributesPerElement = limits.maxAttributesPerElement;
    bounds.childrenPerElement = limits.maxChildrenPerElement;
    bounds.distinctNames = limits.maxDistinctNames - kNamesMargin;
    bounds.nodes = limits.maxNodes - kNodesMargin;
    bounds.settingsKeyBytes = limits.maxSettingsKeyBytes - kKeyBytesMargin;
    return bounds;
}

struct CostlyText
{
    std::string what;
    /** Elements to put into the document element of a real text. */
    std::string body;
    /** How many of what makes it costly it holds (entities, names, nodes). */
    std::size_t count = 0;
};

/** The bound the check once kept on a document's quoted values, their
    entities times their lengths, while JUCE's reader took that long: the
    entity rows at it show what it let through. */
constexpr std::size_t kFormerEntityBound = std::size_t (1) << 34;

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

/** Elements side by side under parents as wide as allowed, as many as the
    node and byte budgets hold. `next` gives each element's text and how
    many nodes it is. */
template <typename Next>
std::string underParents (const CostlyTextBounds& bounds, Next next)
{
    std::string body = "<g>";
    int nodes = 1;
    int inGroup = 0;
    for (;;)
    {
        int elementNodes = 0;
        const auto element = next (elementNodes);
        if (nodes + elementNodes + 1 > bounds.nodes || body.size() + element.size() + 16 > bounds.bytes)
            break;
        if (inGroup == bounds.childrenPerElement)
        {
            body += "</g><g>";
            ++nodes;
            inGroup = 0;
        }
        body += element;
        nodes += elementNodes;
        ++inGroup;
    }
    return body + "</g>";
}

/** Elements of as many attributes as allowed, named in turn from a set of
    `names` distinct names. */
inline std::string elementsWithAttributes (const CostlyTextBounds& bounds, int names, const char* elementName)
{
    std::size_t nameIndex = 0;
    const int attributes = std::min (bounds.attributesPerElement, bounds.nodes / 2);
    return underParents (bounds, [&] (int& nodes) {
        std::string element = std::string ("<") + elementName;
        for (int i = 0; i < attributes; ++i)
            element += " a" + std::to_string (nameIndex++ % (std::size_t) names) + "=\"\"";
        nodes = 1 + attributes;
        return element + "/>";
    });
}

/** `values` settings values under elements named `element`, their keys of
    `keyBytes` alike but for their last characters, so that each lookup
    compares them almost whole. */
inline std::string valuesOfKeysAlike (const char* element, std::size_t values, std::size_t keyBytes)
{
    std::string body;
    for (std::size_t i = 0; i < values; ++i)
    {
        const auto suffix = std::to_string (i);
        body += std::string ("<") + element + " name=\"" + std::string (keyBytes - suffix.size(), 'k') + suffix
                + "\" val=\"1\"/>";
    }
    return body;
}

/** A settings file's worst keys: as many values as the document element
    holds, under elements named `element` (JUCE's settings reader takes any
    case of "VALUE"), their keys as long as the bound on keys allows. */
inline CostlyText settingsKeysAlike (const CostlyTextBounds& bounds, const char* element)
{
    const auto values = (std::size_t) std::min (bounds.childrenPerElement - 16, bounds.nodes / 3);
    const auto keyBytes = std::min (bounds.bytes / values - 40, bounds.settingsKeyBytes / values);
    return { std::string ("values whose keys are alike, under <") + element + ">",
             valuesOfKeysAlike (element, values, keyBytes), values };
}

/** A thousand keys alike, 3.9 kB each, under `<value>` or `<Value>`: a
    settings file a check that counted keys under `VALUE` alone let through. */
inline CostlyText settingsKeysAlikePastTheBound (const char* element)
{
    constexpr std::size_t values = 1000, keyBytes = 3900;
    return { std::string ("a thousand keys alike of 3.9 kB, under <") + element + ">",
             valuesOfKeysAlike (element, values, keyBytes), values };
}

/** The recent reference files stored as `emptyLines` empty lines, then
    `names` short paths, one to a line, each line ended by `lineBreak`: all
    within the bounds, as a list is one value. */
inline CostlyText recentFilesFlood (const char* what, std::size_t emptyLines, std::size_t names,
                                     const std::string& lineBreak)
{
    std::string list = repeated (lineBreak, emptyLines);
    for (std::size_t i = 0; i < names; ++i)
        list += "/m/" + std::to_string (i) + ".wav" + lineBreak;
    return { what, "<VALUE name=\"refRecentFiles\" val=\"" + list + "\"/>", emptyLines + names };
}

/** Recent files lists: the one of a review (100 000 empty lines, then
    100 000 names, the line breaks as they are), and as large as a settings
    file holds in the form the program writes it (a line break as its
    character number, so that the program's next write of the settings is
    no larger), of empty lines then names, and of names alone. */
inline std::vector<CostlyText> recentFilesFloods (const CostlyTextBounds& bounds)
{
    const std::string written = "&#10;";
    const auto nameBytes = std::string ("/m/123456.wav").size() + written.size();
    const auto listBytes = bounds.bytes - 64;
    return { recentFilesFlood ("recent files: 100 000 empty lines, then 100 000 names", 100000, 100000, "\n"),
             recentFilesFlood ("recent files: empty lines, then names, filling the file", listBytes / 2 / written.size(),
                               listBytes / 2 / nameBytes, written),
             recentFilesFlood ("recent files: names filling the file", 0, listBytes / nameBytes, written) };
}
} // namespace costly

/** The costly shapes within `bounds`; in a settings file (`settingsFile`)
    also its keys alike under each spelling of their element, and its recent
    files. */
inline std::vector<CostlyText> costlyXmlTexts (const CostlyTextBounds& bounds, bool settingsFile)
{
    using namespace costly;
    std::vector<CostlyText> texts;
    const auto valueBytes = bounds.bytes - 32;

    constexpr std::size_t entityBytes = 5; // "&amp;"
    // Just within the former bound, with room for a real text's own entities.
    const auto entitiesAtTheFormerBound =
        std::min (valueBytes / entityBytes, kFormerEntityBound / 8 * 7 / valueBytes);
    {
        // Every entity after the value's plain text: a reader that appends each
        // to what it read before walks and copies all of it each time.
        const auto entities = entitiesAtTheFormerBound;
        texts.push_back ({ "entities at the former bound, at a value's end",
                           "<v a=\"" + std::string (valueBytes - entityBytes * entities, 'x') + repeated ("&amp;", entities)
                               + "\"/>",
                           entities });
    }
    {
        // Entities spread evenly, each between plain runs.
        const auto entities = entitiesAtTheFormerBound;
        const auto run = (valueBytes - entityBytes * entities) / entities;
        texts.push_back ({ "entities at the former bound, spread through a value",
                           "<v a=\"" + repeated (std::string (run, 'x') + "&amp;", entities) + "\"/>", entities });
    }
    // Character numbers of the widest kind, as JUCE writes every character
    // outside ASCII: each one four bytes more, which a String grown to just
    // the size it needs copies itself for.
    const std::string number = "&#1114111;";
    {
        const auto numbers = std::min (valueBytes / number.size(), kFormerEntityBound / 8 * 7 / valueBytes);
        texts.push_back ({ "character numbers at the former bound, at a value's end",
                           "<v a=\"" + std::string (valueBytes - number.size() * numbers, 'x') + repeated (number, numbers)
                               + "\"/>",
                           numbers });
    }
    {
        const auto entities = valueBytes / entityBytes;
        texts.push_back ({ "a value of entities alone", "<v a=\"" + repeated ("&amp;", entities) + "\"/>", entities });
    }
    {
        const auto numbers = valueBytes / number.size();
        texts.push_back ({ "character numbers filling a value", "<v a=\"" + repeated (number, numbers) + "\"/>", numbers });
    }
    {
        const auto entities = valueBytes / entityBytes;
        texts.push_back ({ "entities in text", "<t>" + repeated ("&amp;", entities) + "</t>", entities });
    }

    texts.push_back ({ "many distinct attribute names", elementsWithAttributes (bounds, bounds.distinctNames, "e"),
                       (std::size_t) bounds.distinctNames });
    {
        std::size_t index = 0;
        texts.push_back ({ "many distinct element names",
                           underParents (bounds,
                                         [&] (int& nodes) {
                                             nodes = 1;
                                             return "<n" + std::to_string (index++ % (std::size_t) bounds.distinctNames)
                                                    + "/>";
                                         }),
                           (std::size_t) bounds.distinctNames });
    }
    texts.push_back ({ "the widest elements, of short attributes", elementsWithAttributes (bounds, 26, "w"),
                       (std::size_t) bounds.attributesPerElement });
    {
        // Chains as deep as the limits let the added part go, side by side:
        // each node is walked again as each one above it is added.
        constexpr int depth = 28;
        const auto chain = repeated ("<d>", depth) + repeated ("</d>", depth);
        texts.push_back ({ "the deepest chains",
                           underParents (bounds,
                                         [&] (int& nodes) {
                                             nodes = depth;
                                             return chain;
                                         }),
                           (std::size_t) depth });
    }

    // Each CDATA section and each run of text is a node the reader builds.
    {
        const std::string section = "<![CDATA[]]>";
        const auto sections = std::min ((bounds.bytes - 16) / section.size(), (std::size_t) bounds.nodes - 1);
        texts.push_back ({ "empty CDATA sections", "<t>" + repeated (section, sections) + "</t>", sections });
    }
    {
        const std::string run = "x<![CDATA[]]>";
        const auto runs = std::min ((bounds.bytes - 16) / run.size(), (std::size_t) (bounds.nodes - 1) / 2);
        texts.push_back ({ "runs of text between CDATA sections", "<t>" + repeated (run, runs) + "</t>", runs });
    }

    if (settingsFile)
    {
        for (const auto* element : { "VALUE", "value", "Value" })
            texts.push_back (settingsKeysAlike (bounds, element));
        for (auto& flood : recentFilesFloods (bounds))
            texts.push_back (std::move (flood));
    }
    return texts;
}

/** Shapes past the bounds a check once left open, at the sizes that cost
    JUCE's reader or the program seconds (in a settings file, keys alike
    under other spellings of their element too): every one must now be
    refused. */
inline std::vector<CostlyText> textsPastTheBounds (const CostlyTextBounds& bounds, bool settingsFile)
{
    using namespace costly;
    std::vector<CostlyText> texts;
    const std::string section = "<![CDATA[]]>";
    const auto sections = (bounds.bytes - 16) / section.size();
    texts.push_back ({ "empty CDATA sections filling the file", "<t>" + repeated (section, sections) + "</t>", sections });
    if (settingsFile)
        for (const auto* element : { "value", "Value" })
            texts.push_back (settingsKeysAlikePastTheBound (element));
    return texts;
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
