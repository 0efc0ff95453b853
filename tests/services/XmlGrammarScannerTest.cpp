#include "engine/OrvantaAudioProcessor.h"
#include "services/PresetManager.h"
#include "services/SettingsStore.h"
#include "services/StructureLimits.h"
#include "support/CostlyXmlTexts.h"
#include "support/ProgramTexts.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>

namespace orvanta::test
{
using StructureLimits::XmlLimits;
using StructureLimits::XmlShape;

namespace
{
/** What JUCE's reader made of a text, counted the way the check counts. */
void addShape (const juce::XmlElement& element, int depth, XmlShape& shape, std::set<juce::String>& names)
{
    ++shape.elements;
    names.insert (element.getTagName());
    shape.depth = std::max (shape.depth, depth);
    shape.mostAttributes = std::max (shape.mostAttributes, element.getNumAttributes());
    shape.attributes += element.getNumAttributes();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        shape.attributeCharacters += (std::size_t) element.getAttributeValue (i).length();
        const auto name = element.getAttributeName (i);
        names.insert (name);
        // What ValueTree pools when it reads such an attribute.
        if (name.startsWith ("base64:") && name.length() > 7)
            names.insert (name.substring (7));
    }
    int children = 0;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            ++shape.textNodes;
            continue;
        }
        ++children;
        addShape (*child, depth + 1, shape, names);
    }
    shape.widestChildren = std::max (shape.widestChildren, children);
}

XmlShape shapeOf (const juce::XmlElement& root)
{
    XmlShape shape;
    std::set<juce::String> names;
    addShape (root, 1, shape, names);
    shape.distinctNames = (int) names.size();
    return shape;
}

// Every text within the limits reads in tens of milliseconds in a release
// build, an unoptimised one some times slower. A sanitized build pays for
// each of the reader's small allocations, one or two per entity, ten times
// more again. A reader whose time grows faster than the text fails all the
// same: it took seconds in a release build.
#if ORVANTA_SANITIZED
constexpr double kReadMarginMs = 30000.0;
#else
constexpr double kReadMarginMs = 2500.0;
#endif

/** The kinds of text from outside, each read as the program reads it: the
    check first, then JUCE's reader, only on what the check passed. */
enum class Kind
{
    state,    // a host's project: the check, then the reader on a string
    preset,   // a preset file: one reader does both
    settings, // a settings file: the check, then JUCE's settings reader on the file
};

struct Reading
{
    bool refused = true;
    std::unique_ptr<juce::XmlElement> tree;
    std::optional<XmlShape> counted;
    /** What the program's reading took: the check, and the reader on what passed. */
    double milliseconds = 0.0;
};

class XmlGrammarScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        file = folder.getChildFile ("text.xml");
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** The program's own reading of `bytes` as a text of `kind`. */
    Reading read (Kind kind, const std::string& bytes)
    {
        Reading reading;
        if (kind == Kind::state)
        {
            const auto limits = XmlLimits::forState();
            const auto started = juce::Time::getMillisecondCounterHiRes();
            reading.refused = ! StructureLimits::xmlIsWithin (bytes.data(), bytes.size(), limits);
            if (! reading.refused)
                reading.tree = juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
            reading.milliseconds = juce::Time::getMillisecondCounterHiRes() - started;
            if (! reading.refused)
                reading.counted = StructureLimits::measureXml (bytes.data(), bytes.size(), limits, false);
            return reading;
        }

        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto limits = kind == Kind::preset ? XmlLimits::forState() : XmlLimits::forSettings();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        if (kind == Kind::preset)
        {
            reading.tree = PresetManager::readPresetXml (file);
            reading.refused = reading.tree == nullptr;
        }
        else
        {
            reading.refused = ! SettingsStore::isReadableSettingsFile (file);
            if (! reading.refused)
                reading.tree = juce::parseXMLIfTagMatches (file, "PROPERTIES");
        }
        reading.milliseconds = juce::Time::getMillisecondCounterHiRes() - started;
        if (! reading.refused)
            reading.counted = StructureLimits::measureXml (bytes.data(), bytes.size(), limits, true);
        return reading;
    }

    /** Refused, or read to exactly the tree the check counted, within the
        limits. True when it was read. */
    bool expectAgreement (Kind kind, const std::string& bytes, const juce::String& what)
    {
        const auto reading = read (kind, bytes);
        EXPECT_LT (reading.milliseconds, kReadMarginMs) << what << ": " << bytes.size() << " bytes";
        if (reading.refused)
            return false;
        EXPECT_NE (reading.tree, nullptr) << what << ": passed the check, but the reader took it as damage";
        if (reading.tree == nullptr)
            return true;
        const auto limits = kind == Kind::settings ? XmlLimits::forSettings() : XmlLimits::forState();
        const auto read = shapeOf (*reading.tree);
        EXPECT_LE (read.depth, limits.maxDepth) << what;
        EXPECT_LE (read.widestChildren, limits.maxChildrenPerElement) << what;
        EXPECT_LE (read.mostAttributes, limits.maxAttributesPerElement) << what;
        EXPECT_TRUE (reading.counted.has_value()) << what;
        if (! reading.counted.has_value())
            return true;
        EXPECT_EQ (read.elements, reading.counted->elements) << what;
        EXPECT_EQ (read.depth, reading.counted->depth) << what;
        EXPECT_EQ (read.widestChildren, reading.counted->widestChildren) << what;
        EXPECT_EQ (read.mostAttributes, reading.counted->mostAttributes) << what;
        EXPECT_EQ (read.attributes, reading.counted->attributes) << what;
        EXPECT_EQ (read.attributeCharacters, reading.counted->attributeCharacters) << what;
        EXPECT_EQ (read.distinctNames, reading.counted->distinctNames) << what;
        EXPECT_LE (read.textNodes, reading.counted->textNodes) << what;
        return true;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("XmlGrammar", "", false);
    juce::File file;
};

std::string repeated (const char* text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}
} // namespace

TEST_F (XmlGrammarScannerTest, WhatTheCheckPassesIsWhatJucesReaderReads)
{
    // The texts of a crash each: the first ends a tag at a quote that is no
    // attribute's, the second has a lead byte claim the three bytes after it
    // (and so the start of a comment); a reader that took either as nested
    // elements overflowed the host's stack.
    const auto deep = repeated ("<b>", 300000);
    expectAgreement (Kind::state, "<r><a \"" + deep, "a quote in a tag");
    expectAgreement (Kind::preset, "<r><a \"" + deep, "a quote in a tag");
    expectAgreement (Kind::settings, "<PROPERTIES>\xf1<!--" + repeated ("<b>", 1000000), "a lead byte before a comment");

    // Real texts, each changed at random by what changes how a text is read,
    // and followed by deep nesting. Every one is refused, or read to the tree
    // the check counted.
    const auto texts = writeProgramTexts();
    ASSERT_GT (texts.state.size(), 100u);
    ASSERT_GT (texts.preset.size(), 100u);
    ASSERT_GT (texts.settings.size(), 20000u);

    static const char* const tokens[] = { "\"", "'", "<", ">", "&", ";", "#", "=", "/", "<?", "?>", "<!--", "-->",
                                          "<![CDATA[", "]]>", "<!", "</", "&#", "&#x", "&amp", "&#1114112;",
                                          "&#4194303;", "&#4194304;", "\r\n" };
    constexpr int kTokens = (int) (sizeof (tokens) / sizeof (tokens[0]));
    juce::Random random (0x0f1a7);
    const auto mutate = [&] (std::string text, int edits, int depth) {
        std::size_t last = 0;
        while (--edits >= 0)
        {
            const auto at = (std::size_t) random.nextInt ((int) text.size() + 1);
            std::string token;
            switch (random.nextInt (5))
            {
                case 0: token = std::string (1, (char) (0x80 + random.nextInt (0x80))); break;
                case 1: token = std::string (1, '\0'); break;
                default: token = tokens[random.nextInt (kTokens)]; break;
            }
            if (random.nextBool() && at < text.size())
                text.erase (at, 1);
            text.insert (at, token);
            last = std::max (last, at + token.size());
        }
        if (depth > 0)
        {
            last = std::min (text.size(), last + (std::size_t) random.nextInt (16));
            // Or between elements, where a comment or CDATA may stand.
            if (random.nextBool())
                if (const auto tagEnd = text.find ('>', (std::size_t) random.nextInt ((int) text.size())); tagEnd != std::string::npos)
                    last = tagEnd + 1;
            // Now and then in a comment or CDATA, where a reader that agrees
            // with the check skips it.
            static const char* const wrappers[][2] = { { "", "" }, { "", "" }, { "<!--", "-->" }, { "<![CDATA[", "]]>" } };
            const auto& wrapper = wrappers[random.nextInt (4)];
            text.insert (last, wrapper[0] + repeated ("<b>", depth) + wrapper[1]);
        }
        return text;
    };

    struct Source
    {
        Kind kind;
        const std::string* text;
        const char* what;
    };
    const Source sources[] = { { Kind::state, &texts.state, "state" },
                               { Kind::preset, &texts.preset, "preset" },
                               { Kind::settings, &texts.settings, "settings" } };
    // Deep enough to overflow a reader's stack, or just past the limit; and
    // with one change and no nesting, so that many pass and their reading is
    // compared too.
    struct Mutation
    {
        int edits, depth, rounds;
        int read = 0, refused = 0;
    };
    Mutation mutations[] = { { 3, 100000, 100 }, { 3, 40, 300 }, { 1, 0, 300 } };
    for (auto& mutation : mutations)
    {
        for (int round = 0; round < mutation.rounds; ++round)
        {
            for (const auto& source : sources)
            {
                const auto edits = 1 + random.nextInt (mutation.edits);
                const auto text = mutate (*source.text, edits, mutation.depth);
                const auto what = juce::String (source.what) + ", " + juce::String (edits) + " changes, nested "
                                  + juce::String (mutation.depth) + ", round " + juce::String (round);
                (expectAgreement (source.kind, text, what) ? mutation.read : mutation.refused)++;
                if (HasFailure())
                    return;
            }
        }
    }
    // Both verdicts are exercised.
    for (const auto& mutation : mutations)
    {
        SCOPED_TRACE ("nested " + juce::String (mutation.depth));
        EXPECT_GT (mutation.read, 0);
        EXPECT_GT (mutation.refused, 0);
        std::cout << "nested " << mutation.depth << ": " << mutation.read << " read, " << mutation.refused << " refused\n";
    }

    // Files saved as UTF-16 with a byte-order mark, either way round, changed
    // by the same tokens, by a surrogate pair, which JUCE reads as the one
    // character it encodes, and by single 16-bit units: a surrogate, which
    // JUCE reads as a character of its own unless it makes a pair, a zero,
    // which ends the text for it, or any other.
    int utf16Read = 0, utf16Refused = 0;
    for (int round = 0; round < 200; ++round)
    {
        const auto& source = sources[1 + random.nextInt (2)];
        auto units = utf16UnitsOf (juce::String::fromUTF8 (source.text->data(), (int) source.text->size()));
        const auto edits = 1 + random.nextInt (2);
        for (int edit = 0; edit < edits; ++edit)
        {
            const auto at = (std::size_t) random.nextInt ((int) units.size() + 1);
            std::u16string token;
            switch (random.nextInt (5))
            {
                case 0: token = std::u16string (1, (char16_t) (0xd800 + random.nextInt (0x800))); break;
                case 1: token = std::u16string (1, (char16_t) random.nextInt (0x10000)); break;
                case 2:
                    token = { (char16_t) (0xd800 + random.nextInt (0x400)), (char16_t) (0xdc00 + random.nextInt (0x400)) };
                    break;
                default:
                    for (const auto* c = tokens[random.nextInt (kTokens)]; *c != 0; ++c)
                        token += (char16_t) (unsigned char) *c;
                    break;
            }
            units.insert (at, token);
        }
        const auto bytes = utf16FileOf (units, random.nextBool());
        const auto what = juce::String (source.what) + " in UTF-16, " + juce::String (edits) + " changes, round "
                          + juce::String (round);
        (expectAgreement (source.kind, bytes, what) ? utf16Read : utf16Refused)++;
        if (HasFailure())
            return;
    }
    EXPECT_GT (utf16Read, 0);
    EXPECT_GT (utf16Refused, 0);
    std::cout << "UTF-16: " << utf16Read << " read, " << utf16Refused << " refused\n";

    // Real texts holding as much as the limits let through of what costs a
    // reader most (entities, names, elements, attributes and text nodes, a
    // settings file's keys under a value element of any case, its recent
    // files), each as it is, which is read, and with a change or two. And
    // the same made larger than those limits, as earlier checks let them
    // through: each is refused.
    int costlyRead = 0, costlyRefused = 0;
    for (const auto& source : sources)
    {
        const auto limits = source.kind == Kind::settings ? XmlLimits::forSettings() : XmlLimits::forState();
        const auto bounds = costlyBoundsWithin (limits, source.text->size());
        const bool settingsFile = source.kind == Kind::settings;
        for (const auto& past : textsPastTheBounds (bounds, settingsFile))
        {
            const auto what = juce::String (source.what) + ", " + past.what;
            EXPECT_FALSE (expectAgreement (source.kind, withBody (*source.text, past.body), what)) << what;
        }
        for (const auto& costly : costlyXmlTexts (bounds, settingsFile))
        {
            const auto text = withBody (*source.text, costly.body);
            for (int edits = 0; edits <= 2; ++edits)
            {
                const auto what = juce::String (source.what) + ", " + costly.what + ", " + juce::String (edits) + " changes";
                const bool read = expectAgreement (source.kind, edits == 0 ? text : mutate (text, edits, 0), what);
                EXPECT_TRUE (read || edits > 0) << what << ": within the limits, yet refused";
                (read ? costlyRead : costlyRefused)++;
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_GT (costlyRefused, 0);
    std::cout << "costly: " << costlyRead << " read, " << costlyRefused << " refused\n";
}

TEST_F (XmlGrammarScannerTest, EverythingTheProgramWritesIsRead)
{
    const auto texts = writeProgramTexts();
    EXPECT_TRUE (expectAgreement (Kind::state, texts.state, "a state as written"));
    EXPECT_TRUE (expectAgreement (Kind::preset, texts.preset, "a preset as written"));
    EXPECT_TRUE (expectAgreement (Kind::settings, texts.settings, "a settings file as written"));
}

} // namespace orvanta::test
