/*
 * Pins down which XML and JSON texts StructureLimits accepts, and how JUCE's own XML reader
 * behaves on texts that reach it without that check. The tables pair a text with the expected
 * verdict, often one just inside a limit next to one just past it, and hand it to xmlIsWithin,
 * measureXml or jsonIsWithin. The parseXmlWithin and parseXmlFileWithin tests then show that a
 * refusal comes back as a null pointer. The tests of JUCE's reader call juce::parseXML directly
 * and look at the tree or value it returns, or at whether it returns in time.
 */
#include "services/StructureLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace orvanta::test
{
using StructureLimits::XmlLimits;

namespace
{
// Small limits, so each case sits just inside or just past one of them.
const XmlLimits kSmall{ 200, 3, 2, 3, 3, 8, 6 };

// Builds a text that strains depth and little else: it has one distinct name and at most one child
// per element. For example, nested (2) gives an a inside an a, at two levels.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

// With kSmall a text may have 200 bytes, three levels, two attributes and three child elements per
// element, three distinct names, eight nodes in total and six bytes of settings keys. A change to
// one of these numbers moves the boundary under the cases, so the two have to be changed together.
TEST (StructureLimitsTest, XmlTextsAgainstEachLimit)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool within;
    };
    // Names are counted once across elements and attributes, and base64:b counts both as itself
    // and as b: with a that makes three, while adding c makes four. The node total takes in
    // elements, attributes, text runs and CDATA sections, even empty ones, but text and CDATA do
    // not use up the three children. In the whitespace case this gives seven nodes: a, two b, two
    // CDATA sections and two text runs. Ending a run at a comment would give nine and a refusal.
    const Case cases[] = {
        { "three levels", nested (3), true },
        { "four levels", nested (4), false },
        { "three levels, self-closing innermost", "<a><b><c/></b></a>", true },
        { "four levels, self-closing innermost", "<a><b><c><d/></c></b></a>", false },
        { "siblings do not nest", "<a><b/><b></b><b/></a>", true },
        { "four children", "<a><b/><b/><b/><b/></a>", false },
        { "children counted per parent", "<a><b><c/><c/></b><b><c/><c/></b></a>", true },
        { "two attributes", "<a x=\"1\" y='2'/>", true },
        { "three attributes", "<a x=\"1\" y=\"2\" z=\"3\"/>", false },
        { "an equals sign or markup as entities in a value is text", "<a x=\"=&lt;b>\" y=\"'=\"/>", true },
        { "markup in comments, CDATA and declarations is not counted",
          "<?xml version=\"1.0\"?><!-- <a><a><a><a> "
          "--><a><![CDATA[<b><b><b><b>]]><!-- <b><b><b><b> --></a>",
          true },
        { "a value of entities alone", "<a x=\"&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;\" y='&amp;&amp;'/>", true },
        { "entities in text", "<a>&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;</a>", true },
        { "three distinct names", "<a b=\"\"><c/><c b=''/></a>", true },
        { "four distinct names", "<a b=\"\"><c/><d/></a>", false },
        { "a name used again is counted once", "<a a=\"\"><a a=''/><a/></a>", true },
        { "a base64 attribute names what it stands for too", "<a base64:b=\"\"/>", true },
        { "which is one name more", "<a base64:bc=\"\"><c/></a>", false },
        { "eight elements and attributes", "<a b=\"\"><c/><c/><c b=''><c/><c/></c></a>", true },
        { "nine", "<a b=\"\"><c/><c/><c b=''><c b=''/><c/></c></a>", false },
        { "settings keys of six bytes", "<a><VALUE name=\"abc\"/><VALUE name='def'/></a>", true },
        { "of seven", "<a><VALUE name=\"abc\"/><VALUE name='defg'/></a>", false },
        { "a key's entities count as written", "<a><VALUE name=\"&amp;&amp;\"/></a>", false },
        { "keys are only the values under the document element", "<a><a><VALUE name=\"abcdefg\"/></a></a>", true },
        { "keys under a value element of lower case", "<a><value name=\"abc\"/><value name='defg'/></a>", false },
        { "of mixed case", "<a><Value name=\"abc\"/><Value name='defg'/></a>", false },
        { "no keys under other names", "<a><VALUES name=\"abc\"/><VALUES name='defg'/></a>", true },
        { "eight nodes, text ones among them", "<a>x<![CDATA[]]>y<b/>z<![CDATA[]]><b/></a>", true },
        { "nine", "<a>x<![CDATA[]]>y<b/>z<![CDATA[]]><b/>w</a>", false },
        { "runs of whitespace are no nodes and a comment does not end a run",
          "<a> x<!-- -->y <b/> <!-- -->\t<b/>\n<![CDATA[]]> z<!-- -->w<![CDATA[]]></a>", true },
        { "as large as allowed", "<a>" + juce::String::repeatedString ("x", 193) + "</a>", true },
        { "a byte larger", "<a>" + juce::String::repeatedString ("x", 194) + "</a>", false },
    };
    // The size cases add up the same way: three bytes of opening tag, 193 of text and four of
    // closing tag are exactly 200. The key limit is on the sum over the values, so abc and def fit
    // in six bytes and abc with defg do not.
    for (const auto& c : cases)
        EXPECT_EQ (StructureLimits::xmlIsWithin (c.text, kSmall), c.within) << c.what;
}

TEST (StructureLimitsTest, OnlyTheOneFormOfXmlIsRead)
{
    // Each of these is outside the form JUCE's reader is known to read as
    // counted; several it reads leniently, some into elements nobody sees.
    struct Case
    {
        const char* what;
        // A std::string rather than a juce::String, because some cases hold a NUL or bytes that
        // are not valid UTF-8. The NUL case passes its length of 9 explicitly, as a plain literal
        // would end at the NUL.
        std::string bytes;
        bool within;
    };
    // Several refusals have an accepted neighbour that marks the exact edge. Character references
    // go up to 0x3FFFFF, which is 4194303, and 4194304 is refused in hexadecimal and decimal
    // alike. Leading zeros are accepted up to twelve digits, and a thirteenth is refused although
    // the number is still 65.
    const Case cases[] = {
        { "as JUCE writes it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a b=\"&#24179;&amp;\">\n  <c/>\n</a>\n", true },
        { "as a text editor leaves it", "\t<!-- tidied -->\r\n<a  b = 'x\"y' >t\xc3\xa9xt<![CDATA[<&>]]></a >\n<!-- end -->",
          true },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]>" + nested (1).toStdString(), false },
        { "a document type naming a file", "<!DOCTYPE a SYSTEM \"b\"><a/>", false },
        { "a quote in a tag that is no attribute's", "<r><a \"<b><b>\"/></r>", false },
        { "a value without quotes", "<a b=c/>", false },
        { "attributes not apart", "<a b=\"1\"c=\"2\"/>", false },
        { "a tag name after a space", "< a/>", false },
        { "a name with other characters", "<a\xc3\xa9/>", false },
        { "a name that starts with a digit", "<a><1b/></a>", false },
        { "a closing tag of another name", "<a><b></a></b>", false },
        { "a closing tag without an opening one", "</a><a/>", false },
        { "a processing instruction in an element", "<a><?x?></a>", false },
        { "a declaration in an element", "<a><!ELEMENT a></a>", false },
        { "markup in a value", "<a b=\"<c>\"/>", false },
        { "an entity JUCE would look up", "<a>&e;</a>", false },
        { "an ampersand alone", "<a>a & b</a>", false },
        { "a named entity in capitals", "<a>&AMP;</a>", false },
        { "a character reference of zero", "<a>&#0;</a>", false },
        { "character references JUCE writes for a String's surrogates and characters past Unicode",
          "<a b=\"&#55296;&#xDFFF;&#1114112;&#x10FFFF;\">&#xD800;&#1114112;</a>", true },
        { "character references JUCE writes for a file name's lead bytes F8 to FF",
          "<a b=\"&#x200000;&#2097152;&#x3C0000;\">&#3932160;</a>", true },
        { "the largest character reference a String can hold", "<a b=\"&#x3FFFFF;&#4194303;&#000000000065;\"/>", true },
        { "a character reference past what a String can hold", "<a>&#x400000;</a>", false },
        { "in decimal", "<a>&#4194304;</a>", false },
        { "a character reference of thirteen digits", "<a>&#0000000000065;</a>", false },
        { "a NUL", std::string ("<a>x\0</a>", 9), false },
        { "a control character", "<a>\x01</a>", false },
        { "a lead byte that claims the bytes after it", "<a>\xf1<!--</a>-->", false },
        { "a continuation byte alone", "<a>\x80</a>", false },
        { "an overlong form", "<a>\xc0\xbc</a>", false },
        { "an encoded surrogate", "<a>\xed\xa0\x80</a>", false },
        { "past U+10FFFF", "<a>\xf4\x90\x80\x80</a>", false },
        { "a sequence cut short by the end", "<a/>\xe6\x97", false },
        { "a byte-order mark in a string", "\xef\xbb\xbf<a/>", false },
        { "text before the element", "x<a/>", false },
        { "a second element", "<a/><b/>", false },
        { "cut short inside a tag", "<a><b x=\"1", false },
        { "cut short inside content", "<a><b/>", false },
        { "a comment never closed", "<a><!-- <b/></a>", false },
        { "CDATA never closed", "<a><![CDATA[ </a>", false },
        { "nothing", "", false },
    };
    // The state limits leave room for these short texts, so a refusal here is about the form. The
    // small limits above would turn some of them away for their counts instead.
    const auto limits = XmlLimits::forState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Pointer and length are passed so that the check sees the raw bytes, with a NUL or a
        // broken sequence still in place. Going through a String first could change what is being
        // tested.
        const auto within = StructureLimits::xmlIsWithin (c.bytes.data(), c.bytes.size(), limits);
        EXPECT_EQ (within, c.within);
        // What is read is read to the tree counted: here, each as written.
        if (within)
            EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size())), nullptr);
    }

    // A file's byte-order mark is dropped, as JUCE's file reader drops it.
    const std::string marked = "\xef\xbb\xbf<a/>";
    // The last argument says that the bytes come from a file, where a leading byte-order mark is
    // allowed. The same bytes are refused in the table above, where they are checked as a string.
    EXPECT_TRUE (StructureLimits::measureXml (marked.data(), marked.size(), limits, true).has_value());
    const std::string twice = "\xef\xbb\xbf" + marked;
    // One mark is dropped, not a run of them: the second is then text before the document element.
    EXPECT_FALSE (StructureLimits::measureXml (twice.data(), twice.size(), limits, true).has_value());

    // JUCE's settings reader learns the document element's name from the first
    // 8 kB alone: its start tag must end there.
    const auto longTag = [] (int valueBytes) { return "<a b=\"" + std::string ((std::size_t) valueBytes, 'x') + "\"/>"; };
    // The tag has nine bytes around its value, six before and three after, so a value of 8183
    // bytes ends the tag at exactly 8192.
    const auto endingAtTheLimit = longTag (8192 - 9);
    ASSERT_EQ (endingAtTheLimit.size(), 8192u);
    EXPECT_TRUE (StructureLimits::xmlIsWithin (endingAtTheLimit.data(), endingAtTheLimit.size(), limits));
    // One byte more puts the closing bracket at byte 8193. The text is well formed and differs
    // from the accepted one by that byte alone.
    const auto endingAfter = longTag (8192 - 8);
    EXPECT_FALSE (StructureLimits::xmlIsWithin (endingAfter.data(), endingAfter.size(), limits));
}

TEST (StructureLimitsTest, TextsMadeToHurtAreRefusedBeforeTheyAreParsed)
{
    // Each of these overflows the parser's stack or stalls it; none reaches it.
    const auto state = XmlLimits::forState();
    EXPECT_EQ (StructureLimits::parseXmlWithin (nested (150000), state), nullptr);
    // The count is one past the limit, and repeating a single attribute name keeps the distinct
    // names at two, so the name limit is not what this case tests.
    EXPECT_EQ (StructureLimits::parseXmlWithin (
                   "<a " + juce::String::repeatedString ("b=\"\" ", state.maxAttributesPerElement + 1) + "/>", state),
               nullptr);
    EXPECT_EQ (StructureLimits::parseXmlWithin (
                   "<a>" + juce::String::repeatedString ("<b/>", state.maxChildrenPerElement + 1) + "</a>", state),
               nullptr);
    // The nesting is inside the entity's value, where counting the tags of the document element
    // would not find it. The document type itself is grounds for refusal, so the entity is not
    // expanded to find out.
    EXPECT_EQ (StructureLimits::parseXmlWithin ("<!DOCTYPE a [<!ENTITY e \"" + nested (100000) + "\">]><a>&e;</a>",
                                                state),
               nullptr);
    // Every new name goes into JUCE's pool for the process, in the middle.
    juce::String names;
    // The loop includes its upper bound, so it writes one name more than the limit even before the
    // element's own name is counted.
    for (int i = 0; i <= state.maxDistinctNames; ++i)
        names << " n" << i << "=\"\"";
    EXPECT_EQ (StructureLimits::parseXmlWithin ("<a" + names + "/>", state), nullptr);
    // Each element an allocation and a look-up in that pool.
    const auto group = "<b>" + juce::String::repeatedString ("<c/>", 1000) + "</b>";
    // Seventeen groups of 1001 elements and the root make 17018 elements, with just three levels
    // and three names. This aims at the total, which limits on depth and names would let through.
    EXPECT_EQ (StructureLimits::parseXmlWithin ("<a>" + juce::String::repeatedString (group, 17) + "</a>", state),
               nullptr);
}

TEST (StructureLimitsTest, JucesOwnReaderStopsShortOfTheStacksEnd)
{
    // Whatever reaches JUCE's reader past a check, or without one: within its
    // depth a document reads as before, beyond it as damage, and far beyond
    // it (once a crash) just the same.
    const auto chain = [] (int depth) {
        // The innermost element closes itself, so depth - 1 pairs around it give exactly depth
        // levels. chain (3) is two pairs around one empty element.
        return juce::String::repeatedString ("<a>", depth - 1) + "<a/>" + juce::String::repeatedString ("</a>", depth - 1);
    };
    const auto read = juce::parseXML (chain (256));
    ASSERT_NE (read, nullptr);
    // Starts at one because the document element is itself a level. Following first children
    // visits the whole chain, as no element in it has a second child.
    int depth = 1;
    for (const auto* e = read.get(); e->getFirstChildElement() != nullptr; e = e->getFirstChildElement())
        ++depth;
    EXPECT_EQ (depth, 256);
    EXPECT_EQ (juce::parseXML (chain (257)), nullptr);
    // Unclosed tags and the closed chain on the next line are both tried, since the reader must
    // give up on the way down, before it could learn whether the closing tags exist.
    EXPECT_EQ (juce::parseXML (juce::String::repeatedString ("<a>", 300000)), nullptr);
    EXPECT_EQ (juce::parseXML (chain (300000)), nullptr);
    // The depth is the reader's own: the next document starts from nothing.
    EXPECT_NE (juce::parseXML (chain (256)), nullptr);
}

TEST (StructureLimitsTest, JucesOwnReaderReturnsAtOnceOnAnyText)
{
    // What reaches JUCE's reader without a check: each of these once made it
    // loop for ever, overflow the stack, expand without end, read a device
    // without end, search the rest of the text at each character, or read
    // past the text's end. Each now returns at once, as damage or as read.
    const juce::TemporaryFile systemFile (".xml");
    // This case goes through a File because JUCE looks up a document type's external file when it
    // has an input source, which a document parsed from a String lacks.
    ASSERT_TRUE (systemFile.getFile().replaceWithText ("<!DOCTYPE a SYSTEM \"/dev/zero\"><a>&e;</a>"));
    juce::String entitiesOfEntities = "<!DOCTYPE a [<!ENTITY a0 \"xxxxxxxxxx\">";
    // Each entity holds ten references to the one before. a0 is 10 characters, a1 is 100, and a9
    // would expand to ten thousand million from a text of well under a kilobyte.
    for (int i = 1; i < 10; ++i)
        entitiesOfEntities << " <!ENTITY a" << i << " \""
                           << juce::String::repeatedString ("&a" + juce::String (i - 1) + ";", 10) << "\">";
    entitiesOfEntities << "]><a>&a9;</a>";

    struct Case
    {
        const char* what;
        juce::String text;
        const char* read;     // the tree written back, or nullptr for damage
        juce::File file = {}; // read from this file instead, where set
    };
    const Case cases[] = {
        { "a processing instruction, then text, in an element", "<a><?p?>x</a>", "<a>x</a>" },
        { "text, a processing instruction, text", "<a>x<?p?>y</a>", "<a>xy</a>" },
        { "an entity of the document type naming another", "<!DOCTYPE a [<!ENTITY e \"&xe;\">]><a>&e;</a>", "<a>xe</a>" },
        { "an entity naming itself", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", nullptr },
        { "entities of entities, ten to a level", entitiesOfEntities, nullptr },
        { "an entity of markup naming itself twice", "<!DOCTYPE a [<!ENTITY e \"<b>&e;&e;</b>\">]><a>&e;</a>", nullptr },
        { "a document type naming a device without end", {}, nullptr, systemFile.getFile() },
        { "ampersands without a semicolon", "<a>" + juce::String::repeatedString ("&", 400000) + "</a>", nullptr },
        { "a close tag the text ends inside", "<a><b></b", nullptr },
        { "the same, deep", juce::String::repeatedString ("<a>", 200) + juce::String::repeatedString (" ", 100000) + "</a",
          nullptr },
        { "a character number cut short by the end", "<a b=\"&#x", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // On a thread of its own, so that a reader that never returns fails
        // the case instead of hanging the run.
        auto task = std::make_shared<std::packaged_task<juce::String()>> ([c] {
            // A default File marks a case that is read from its text. The tree is written on one
            // line without a header so that it can be compared with a short literal.
            const auto xml = c.file != juce::File() ? juce::parseXML (c.file) : juce::parseXML (c.text);
            return xml == nullptr ? juce::String ("damage")
                                  : xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        });
        // The future is taken before the thread starts, while this thread alone is using the task.
        auto result = task->get_future();
        // Detached, because joining a reader that does not return would block the test as well.
        // The thread may outlive this loop pass, so it shares ownership of the task, and the task
        // holds its own copy of the case.
        std::thread ([task] { (*task)(); }).detach();
        if (result.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        {
            ADD_FAILURE() << c.what << ": the reader did not return";
            // Ends the whole run with a failing status, later tests included. The stuck thread
            // cannot be stopped, and a normal exit would destroy static objects while it may still
            // be using them.
            std::_Exit (1);
        }
        // The word damage cannot be mistaken for a tree, since a tree written back begins with an
        // angle bracket.
        EXPECT_EQ (result.get(), c.read != nullptr ? juce::String (c.read) : juce::String ("damage"));
    }
}

TEST (StructureLimitsTest, JucesReaderReadsValuesByteForByte)
{
    // As before: runs, entities, characters past ASCII as written, and the
    // numbers JUCE writes for characters, surrogates and numbers past Unicode
    // too, each one character.
    const auto read = juce::parseXML (juce::CharPointer_UTF8 (
        "<a b=\"x&amp;\xc3\xa9y&lt;&#55296;&#1114112;&#x1F600;z\" c='&apos;&quot;' d=\"\"/>"));
    ASSERT_NE (read, nullptr);
    juce::String expected (juce::CharPointer_UTF8 ("x&\xc3\xa9y<"));
    // These are appended as character numbers because a lone surrogate and a number past U+10FFFF
    // have no valid UTF-8 form to put in the literal.
    expected << (juce::juce_wchar) 0xd800 << (juce::juce_wchar) 0x110000 << (juce::juce_wchar) 0x1f600 << "z";
    EXPECT_EQ (read->getStringAttribute ("b"), expected);
    // Nine characters: x, the ampersand, the accented e, y, the less-than sign, three from numeric
    // references, and z. A surrogate split off or joined to its neighbour would change this count.
    EXPECT_EQ (read->getStringAttribute ("b").length(), 9);
    EXPECT_EQ (read->getStringAttribute ("c"), "'\"");
    EXPECT_TRUE (read->hasAttribute ("d"));

    // Pieces of every size, joined across many growths of the value.
    juce::String text = "<a b=\"", value;
    // The run lengths go from 1 to 1999, which with two characters after each run makes a value of
    // 2002998 characters. The letter changes from run to run, so a piece lost, repeated or out of
    // place shows up in the comparison.
    for (int i = 1; i < 2000; ++i)
    {
        const auto run = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) ('a' + i % 26)), i);
        text << run << "&amp;&#233;";
        value << run << "&" << (juce::juce_wchar) 233;
    }
    const auto xml = juce::parseXML (text + "\"/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("b"), value);
}

TEST (StructureLimitsTest, FilesAreReadOnlyWithinTheirSize)
{
    const juce::TemporaryFile temporary (".xml");
    const auto& file = temporary.getFile();
    // The first number is the size in bytes and the rest are the structural limits, set wide
    // enough here that size decides the outcome.
    const auto limits = XmlLimits{ 64, 4, 4, 4, 4, 16, 64 };

    ASSERT_TRUE (file.replaceWithText ("<a x=\"1\"><b/></a>"));
    const auto xml = StructureLimits::parseXmlFileWithin (file, limits);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("x"), 1);
    EXPECT_TRUE (StructureLimits::xmlFileIsWithin (file, limits));

    // 64 spaces and seven bytes of tags make 71, over the 64 allowed. Whitespace adds no node, so
    // the structure is even smaller than that of the accepted file.
    ASSERT_TRUE (file.replaceWithText ("<a>" + juce::String::repeatedString (" ", 64) + "</a>"));
    EXPECT_EQ (StructureLimits::parseXmlFileWithin (file, limits), nullptr);
    EXPECT_FALSE (StructureLimits::xmlFileIsWithin (file, limits));

    // A file that does not exist counts as not within the limits, so a caller cannot tell it from
    // a refused one by this result.
    EXPECT_FALSE (StructureLimits::xmlFileIsWithin (file.getSiblingFile ("missing.xml"), limits));
}

TEST (StructureLimitsTest, OnlyStrictJsonWithinItsNestingIsRead)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool within;
    };
    // Objects and arrays count together as levels. In the single-quoted case, a counter that knows
    // double quotes alone would take the brackets for string content and see two levels, where
    // JUCE would read five; strict JSON rules refuse the text at the single quote.
    const Case cases[] = {
        { "three levels", R"({"a":[1,{"b":2}]})", true },
        { "four levels", R"({"a":[1,{"b":[]}]})", false },
        { "brackets in a string", R"({"a":"[[[[\"[["})", true },
        { "every kind of value", " {\"a\" : [ -0.5e+3, 10, true, false, null, \"\\u00e9\\n\xc3\xa9\" ], \"b\" : {} }\n", true },
        { "a single-quoted string JUCE reads, holding a double quote", R"({"a":['"',[[[1]]]]})", false },
        { "a control character in a string", "{\"a\":\"\x01\"}", false },
        { "an escape JSON does not have", R"({"a":"\q"})", false },
        { "a short unicode escape", R"({"a":"\u12"})", false },
        { "a lead byte that claims the quote after it", "{\"a\":\"\xf1\",[[[[]]]]}", false },
        { "a name without quotes", R"({a:1})", false },
        { "a number with a leading zero", R"([01])", false },
        { "a trailing comma", R"([1,])", false },
        { "text after the document", R"({} x)", false },
        { "cut short", R"({"a":[1)", false },
        { "nothing", "", false },
    };
    // The 3 is the nesting limit that the first two cases straddle: object, array, object is
    // accepted, and an empty array inside that is a fourth level.
    for (const auto& c : cases)
        EXPECT_EQ (StructureLimits::jsonIsWithin (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), 3), c.within)
            << c.what;
}

} // namespace orvanta::test
