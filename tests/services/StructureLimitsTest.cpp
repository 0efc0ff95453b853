#include "services/StructureLimits.h"

#include <gtest/gtest.h>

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
        { "an equals sign or a tag in a value is text", "<a x=\"=<b><b><b><b>\" y=\"'=\"/>", true },
        { "markup in comments, CDATA and declarations is not counted",
          "<?xml version=\"1.0\"?><!-- <a><a><a><a> "
          "--><a><![CDATA[<b><b><b><b>]]></a>",
          true },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]>" + nested (1), false },
        { "a document type naming a file", "<!DOCTYPE a SYSTEM \"b\"><a/>", false },
        { "three entities in a value of 12 bytes", "<a x=\"&lt;&lt;&lt;\"/>", true },
        { "four in a value of 16 bytes", "<a x=\"&lt;&lt;&lt;&lt;\"/>", false },
        { "entities counted per value", "<a x=\"&lt;&lt;&lt;\" y='&lt;&lt;&lt;'/>", true },
        { "entities in text", "<a>&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;</a>", true },
        { "entities in a value cut short", "<a x=\"&lt;&lt;&lt;&lt;", false },
        { "a closing tag without an opening one", "</a></a></a>" + nested (3), true },
        { "cut short inside a tag", "<a><b x=\"1", true },
        { "as large as allowed", "<a>" + juce::String::repeatedString ("x", 193) + "</a>", true },
        { "a byte larger", "<a>" + juce::String::repeatedString ("x", 194) + "</a>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StructureLimits::xmlIsWithin (c.text, kSmall), c.within) << c.what;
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

TEST (StructureLimitsTest, JsonNesting)
{
    EXPECT_TRUE (StructureLimits::jsonNestsNoDeeperThan ("{\"a\":[1,{\"b\":2}]}", 3));
    EXPECT_FALSE (StructureLimits::jsonNestsNoDeeperThan ("{\"a\":[1,{\"b\":[]}]}", 3));
    EXPECT_TRUE (StructureLimits::jsonNestsNoDeeperThan ("{\"a\":\"[[[[\\\"[[\"}", 1));
}

} // namespace orvanta::test
