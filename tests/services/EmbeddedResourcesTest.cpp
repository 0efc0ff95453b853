/*
 * Checks the lookup of embedded fonts, logo and font notice by name, and that the bytes found are
 * usable. findEmbeddedResource returns a data pointer with a size, and an unknown name gives null
 * and 0.
 */
#include "services/EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace orvanta::test
{

TEST (EmbeddedResourcesTest, FindsEveryResourceByItsName)
{
    for (const auto* name : { ResourceNames::regularFace, ResourceNames::boldFace, ResourceNames::lightFace,
                              ResourceNames::logoIcon, ResourceNames::fontNotice })
    {
        const auto resource = findEmbeddedResource (name);
        EXPECT_TRUE (resource.isValid()) << name;
        EXPECT_GT (resource.size, 0) << name;
    }
}

TEST (EmbeddedResourcesTest, UnknownNamesGiveNothing)
{
    // The cast gives all list elements the type const char*, without which the list's type can't
    // be deduced. The other entries show that names are case-sensitive and that the original file
    // names aren't accepted.
    for (const auto* name : { (const char*) nullptr, "", "jetbrainsmonoregular_ttf", "logo-icon.svg",
                              "JetBrainsMono-Regular.ttf", "NoSuchResource" })
    {
        const auto resource = findEmbeddedResource (name);
        // The conditional keeps a null pointer out of the failure message.
        EXPECT_EQ (resource.data, nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (resource.size, 0) << (name != nullptr ? name : "(null)");
    }
}

TEST (EmbeddedResourcesTest, FacesAreTrueTypeAndTheLogoIsAnSvgDrawing)
{
    for (const auto* name : { ResourceNames::regularFace, ResourceNames::boldFace, ResourceNames::lightFace })
    {
        const auto resource = findEmbeddedResource (name);
        // bigEndianInt reads four bytes, so a shorter resource has to stop the test first.
        ASSERT_GE (resource.size, 4);
        // TrueType files start with the sfnt version 0x00010000.
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (resource.data), 0x00010000u) << name;
    }

    const auto logo = findEmbeddedResource (ResourceNames::logoIcon);
    // The size is passed explicitly, so parsing doesn't depend on a terminating zero.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (logo.data, logo.size));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("svg"));
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 530 370");
    EXPECT_EQ (xml->getChildByName ("g")->getNumChildElements(), 5);

    // JUCE's SVG parser turns it into a drawable with visible content.
    const auto drawable = juce::Drawable::createFromImageData (logo.data, (size_t) logo.size);
    ASSERT_NE (drawable, nullptr);
    EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

    // The notice must name each of the three font files as well as the licence.
    const auto notice = findEmbeddedResource (ResourceNames::fontNotice);
    const auto text = juce::String::fromUTF8 (notice.data, notice.size);
    for (const auto* file : { "JetBrainsMono-Regular.ttf", "JetBrainsMono-Bold.ttf", "JetBrainsMono-Light.ttf" })
        EXPECT_TRUE (text.contains (file)) << file;
    EXPECT_TRUE (text.contains ("Apache License"));
}

} // namespace orvanta::test
