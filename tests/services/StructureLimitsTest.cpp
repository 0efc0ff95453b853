#include "services/StructureLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::test
{
using StructureLimits::XmlLimits;

namespace
{
// Small limits, so each case sits just inside or just past one of them.
const XmlLimits kSmall{ 200, 3, 2, 3, 40 };

juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (StructureLimitsTest, XmlTextsAgainstEachLimit)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool within;
    };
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
        { "three entities in a value of 12 bytes", "<a x=\"&lt;&lt;&lt;\"/>", true },
        { "four in a value of 16 bytes", "<a x=\"&lt;&lt;&lt;&lt;\"/>", false },
        { "entity work summed over the document", "<a x=\"&lt;&lt;&lt;\" y='&lt;&lt;&lt;'/>", false },
        { "entities in text", "<a>&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;</a>", true },
        { "as large as allowed", "<a>" + juce::String::repeatedString ("x", 193) + "</a>", true },
        { "a byte larger", "<a>" + juce::String::repeatedString ("x", 194) + "</a>", false },
    };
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
        std::string bytes;
        bool within;
    };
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
        { "a character reference past Unicode", "<a>&#x110000;</a>", false },
        { "a character reference to a surrogate", "<a>&#xD800;</a>", false },
        { "a character reference of thirteen digits", "<a>&#0000000000065;</a>", false },
        { "the largest character reference", "<a b=\"&#x10FFFF;&#1114111;&#000000000065;\"/>", true },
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
    const auto limits = XmlLimits::forState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto within = StructureLimits::xmlIsWithin (c.bytes.data(), c.bytes.size(), limits);
        EXPECT_EQ (within, c.within);
        // What is read is read to the tree counted: here, each as written.
        if (within)
            EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size())), nullptr);
    }

    // A file's byte-order mark is dropped, as JUCE's file reader drops it.
    const std::string marked = "\xef\xbb\xbf<a/>";
    EXPECT_TRUE (StructureLimits::measureXml (marked.data(), marked.size(), limits, true).has_value());
    const std::string twice = "\xef\xbb\xbf" + marked;
    EXPECT_FALSE (StructureLimits::measureXml (twice.data(), twice.size(), limits, true).has_value());

    // JUCE's settings reader learns the document element's name from the first
    // 8 kB alone: its start tag must end there.
    const auto longTag = [] (int valueBytes) { return "<a b=\"" + std::string ((std::size_t) valueBytes, 'x') + "\"/>"; };
    const auto endingAtTheLimit = longTag (8192 - 9);
    ASSERT_EQ (endingAtTheLimit.size(), 8192u);
    EXPECT_TRUE (StructureLimits::xmlIsWithin (endingAtTheLimit.data(), endingAtTheLimit.size(), limits));
    const auto endingAfter = longTag (8192 - 8);
    EXPECT_FALSE (StructureLimits::xmlIsWithin (endingAfter.data(), endingAfter.size(), limits));
}

TEST (StructureLimitsTest, TextsMadeToHurtAreRefusedBeforeTheyAreParsed)
{
    // Each of these overflows the parser's stack or stalls it; none reaches it.
    const auto state = XmlLimits::forState();
    EXPECT_EQ (StructureLimits::parseXmlWithin (nested (150000), state), nullptr);
    EXPECT_EQ (StructureLimits::parseXmlWithin (
                   "<a " + juce::String::repeatedString ("b=\"\" ", state.maxAttributesPerElement + 1) + "/>", state),
               nullptr);
    EXPECT_EQ (StructureLimits::parseXmlWithin (
                   "<a>" + juce::String::repeatedString ("<b/>", state.maxChildrenPerElement + 1) + "</a>", state),
               nullptr);
    EXPECT_EQ (StructureLimits::parseXmlWithin ("<!DOCTYPE a [<!ENTITY e \"" + nested (100000) + "\">]><a>&e;</a>",
                                                state),
               nullptr);
    const auto settings = XmlLimits::forSettings();
    EXPECT_FALSE (StructureLimits::xmlIsWithin (
        "<a b=\"" + juce::String::repeatedString ("&lt;", 1000000) + "\"/>", settings));
}

TEST (StructureLimitsTest, JucesOwnReaderStopsShortOfTheStacksEnd)
{
    // Whatever reaches JUCE's reader past a check, or without one: within its
    // depth a document reads as before, beyond it as damage, and far beyond
    // it (once a crash) just the same.
    const auto chain = [] (int depth) {
        return juce::String::repeatedString ("<a>", depth - 1) + "<a/>" + juce::String::repeatedString ("</a>", depth - 1);
    };
    const auto read = juce::parseXML (chain (256));
    ASSERT_NE (read, nullptr);
    int depth = 1;
    for (const auto* e = read.get(); e->getFirstChildElement() != nullptr; e = e->getFirstChildElement())
        ++depth;
    EXPECT_EQ (depth, 256);
    EXPECT_EQ (juce::parseXML (chain (257)), nullptr);
    EXPECT_EQ (juce::parseXML (juce::String::repeatedString ("<a>", 300000)), nullptr);
    EXPECT_EQ (juce::parseXML (chain (300000)), nullptr);
    // The depth is the reader's own: the next document starts from nothing.
    EXPECT_NE (juce::parseXML (chain (256)), nullptr);
}

TEST (StructureLimitsTest, FilesAreReadOnlyWithinTheirSize)
{
    const juce::TemporaryFile temporary (".xml");
    const auto& file = temporary.getFile();
    const auto limits = XmlLimits{ 64, 4, 4, 4 };

    ASSERT_TRUE (file.replaceWithText ("<a x=\"1\"><b/></a>"));
    const auto xml = StructureLimits::parseXmlFileWithin (file, limits);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("x"), 1);
    EXPECT_TRUE (StructureLimits::xmlFileIsWithin (file, limits));

    ASSERT_TRUE (file.replaceWithText ("<a>" + juce::String::repeatedString (" ", 64) + "</a>"));
    EXPECT_EQ (StructureLimits::parseXmlFileWithin (file, limits), nullptr);
    EXPECT_FALSE (StructureLimits::xmlFileIsWithin (file, limits));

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
    for (const auto& c : cases)
        EXPECT_EQ (StructureLimits::jsonIsWithin (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), 3), c.within)
            << c.what;
}

} // namespace orvanta::test
