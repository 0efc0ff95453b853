// Loads the built Orvanta.vst3 through JUCE's VST3 hosting, as a DAW does,
// and hands fresh instances the state a host stored, damaged as a project
// file gets damaged: bytes changed, the block cut short, the length in the
// wrapper's private trailer rewritten. The host must live through every one
// and not hang, the plug-in must restore what is intact or keep its state,
// and afterwards it must save, and restore an intact state exactly as before.

#include "HostState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
using namespace orvanta::hosttest;

// JUCE's VST3 wrapper ends the component state with a trailer of its own: an
// 8-byte zero, its private block (the wrapper's bypass, a ValueTree), the
// private block's length as 8 bytes little-endian, and this name.
constexpr char kTrailerName[] = "JUCEPrivateData";
constexpr size_t kTrailerNameBytes = sizeof (kTrailerName) - 1;
constexpr size_t kTrailerLengthBytes = sizeof (juce::uint64);
constexpr juce::uint64 kZeroBytes = sizeof (juce::uint64);

// Where the trailer's length stands, counted from the end of the component state.
constexpr size_t kTrailerLengthFromEnd = kTrailerNameBytes + kTrailerLengthBytes;

// In the private block: the tree's type ("JUCEPrivateData" and its zero), then
// its property count, written as a size byte (1) and the count (1).
constexpr size_t kPropertyCountSizeAt = kTrailerNameBytes + 1;

// The random damages are the same on every run, so a failure names its case.
constexpr juce::int64 kDamageSeed = 0x0a5ca1ab1e;
constexpr int kRandomDamagesPerKind = 100;
// Up to this many bytes are changed in one damage.
constexpr int kMostChangedBytes = 8;

// A restore takes some 15 ms here; a host that takes longer than this over one
// has hung as surely as a crashed one is gone.
constexpr auto kLongestRestore = std::chrono::seconds (30);

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

juce::uint64 trailerLength (const juce::MemoryBlock& component)
{
    const auto* at = static_cast<const char*> (component.getData()) + component.getSize() - kTrailerLengthFromEnd;
    return juce::ByteOrder::littleEndianInt64 (at);
}

juce::MemoryBlock withTrailerLength (juce::MemoryBlock component, juce::uint64 length)
{
    auto* at = static_cast<char*> (component.getData()) + component.getSize() - kTrailerLengthFromEnd;
    for (size_t i = 0; i < kTrailerLengthBytes; ++i)
        at[i] = (char) ((length >> (8 * i)) & 0xff);
    return component;
}

juce::MemoryBlock withByte (juce::MemoryBlock component, size_t at, juce::uint8 value)
{
    static_cast<juce::uint8*> (component.getData())[at] = value;
    return component;
}

/** One to kMostChangedBytes bytes in [from, to) changed, each to another value. */
juce::MemoryBlock withBytesChanged (juce::MemoryBlock component, size_t from, size_t to, juce::Random& random)
{
    auto* bytes = static_cast<juce::uint8*> (component.getData());
    const int count = 1 + random.nextInt (kMostChangedBytes);
    for (int i = 0; i < count; ++i)
    {
        const auto at = from + (size_t) random.nextInt ((int) (to - from));
        bytes[at] = (juce::uint8) (bytes[at] + 1 + random.nextInt (255));
    }
    return component;
}

juce::String hex (juce::uint64 value)
{
    return "0x" + juce::String::toHexString ((juce::int64) value);
}

/** Ends the program, naming the damage, when a restore outlasts
    kLongestRestore: a hang would otherwise only show as ctest's timeout. */
class HangWatch
{
public:
    explicit HangWatch (juce::String damage)
        : watcher ([this, damage] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! finished.wait_for (lock, kLongestRestore, [this] { return done; }))
              {
                  std::cerr << "The host hung restoring a state with " << damage << std::endl;
                  std::_Exit (1);
              }
          })
    {
    }

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_one();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};

/** Holds the process's address space to what it uses now and `headroom` more,
    as a machine with less memory than the one running the test would: a
    reservation of many gigabytes fails instead of being granted untouched. */
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit (rlim_t headroom)
    {
        getrlimit (RLIMIT_AS, &before);
        unsigned long pages = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }
        const rlimit limited { (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + headroom, before.rlim_max };
        applied = pages > 0 && limited.rlim_cur < before.rlim_max && setrlimit (RLIMIT_AS, &limited) == 0;
    }

    ~AddressSpaceLimit() { setrlimit (RLIMIT_AS, &before); }

    bool isApplied() const { return applied; }

private:
    rlimit before {};
    bool applied = false;
};

/** What a damaged state may leave of the plug-in's own block. */
enum class Outcome
{
    restoresIntactPart, // its own part is intact: it is restored
    restoresOrKeeps,    // restored, or the block is ignored and the state kept
    anyReadableState,   // bytes of its own part changed: whatever it took, it still saves
    ignoredAsAWhole,    // its own part is damage as a whole: the plug-in keeps its state
};

class DamagedStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, juce::File (ORVANTA_VST3_PATH).getFullPathName());
        ASSERT_EQ (types.size(), 1) << "the bundle " << ORVANTA_VST3_PATH;
        description = *types[0];

        const auto first = freshInstance();
        ASSERT_NE (first, nullptr);
        defaultHostState = saveState (*first);

        // Away from every default: a parameter, the editor's display state,
        // and the wrapper's own bypass, which lives in its private block.
        first->getParameters()[1]->setValueNotifyingHost (0.3f); // dry/wet
        first->getBypassParameter()->setValueNotifyingHost (1.0f);
        const auto withParameters = saveState (*first);
        auto component = extractComponentState (withParameters);
        ASSERT_TRUE (component.has_value());
        auto xml = pluginXml (*component);
        ASSERT_NE (xml, nullptr);
        auto* display = xml->getChildByName ("Display");
        if (display == nullptr)
            display = xml->createNewChildElement ("Display");
        display->setAttribute ("viewMode", 2);
        display->setAttribute ("presetName", "Intact");
        ComponentState intact { {}, component->trailer };
        juce::AudioProcessor::copyXmlToBinary (*xml, intact.block);
        intactHostState = withComponentState (withParameters, intact);
        intactComponent = *componentBytes (intactHostState);
        intactBlock = intact.block;
        privateBlockAt = intactBlock.getSize() + kZeroBytes;
        defaultBlock = extractComponentState (defaultHostState)->block;
    }

    static void TearDownTestSuite() { format.reset(); }

    static std::unique_ptr<juce::AudioPluginInstance> freshInstance()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, kSampleRate, kBlockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    static void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& hostState)
    {
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    /** A fresh instance handed `component` in place of the intact state's. */
    static void expectSurvives (const juce::String& damage, const juce::MemoryBlock& component, Outcome outcome,
                                std::optional<float> bypassAfter = std::nullopt)
    {
        SCOPED_TRACE (damage);
        const auto instance = freshInstance();
        ASSERT_NE (instance, nullptr);
        {
            const HangWatch watch (damage);
            restore (*instance, withComponentBytes (intactHostState, component));
        }

        const auto saved = extractComponentState (saveState (*instance));
        ASSERT_TRUE (saved.has_value()) << "the plug-in no longer saves its own block";
        const auto xml = pluginXml (*saved);
        ASSERT_TRUE (xml != nullptr && xml->hasTagName ("PluginState")) << "the plug-in saves a block it cannot read";
        if (outcome == Outcome::restoresIntactPart)
            EXPECT_EQ (saved->block, intactBlock) << "its own part, intact, was not restored";
        if (outcome == Outcome::restoresOrKeeps)
            EXPECT_TRUE (saved->block == intactBlock || saved->block == defaultBlock)
                << "neither restored nor kept: " << xml->toString (juce::XmlElement::TextFormat().singleLine());
        if (outcome == Outcome::ignoredAsAWhole)
            EXPECT_EQ (saved->block, defaultBlock) << "not ignored: " << xml->getNumChildElements() << " children";
        if (bypassAfter.has_value())
            EXPECT_EQ (instance->getBypassParameter()->getValue(), *bypassAfter) << "the wrapper's bypass";

        restore (*instance, intactHostState);
        EXPECT_EQ (componentBytes (saveState (*instance)), intactComponent)
            << "an intact state no longer restores as it did before the damage";
    }

    static inline std::unique_ptr<juce::VST3PluginFormat> format;
    static inline juce::PluginDescription description;
    static inline juce::MemoryBlock defaultHostState, intactHostState;
    // The intact component state (plug-in block and trailer), and the plug-in
    // blocks that the intact and the default state hold.
    static inline juce::MemoryBlock intactComponent, intactBlock, defaultBlock;
    // Where the wrapper's private block starts in the intact component state.
    static inline size_t privateBlockAt = 0;
};

TEST_F (DamagedStateTest, AnIntactStateRestoresExactly)
{
    const auto instance = freshInstance();
    ASSERT_NE (instance, nullptr);
    restore (*instance, intactHostState);
    EXPECT_EQ (componentBytes (saveState (*instance)), intactComponent);
    // The wrapper's bypass comes back from its private block.
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f);
    EXPECT_EQ (privateBlockAt + trailerLength (intactComponent) + kTrailerLengthFromEnd, intactComponent.getSize())
        << "the trailer is not laid out as this test reads it";
}

// What precedes the trailer's length: the plug-in's block, the zero and the private block.
constexpr juce::uint64 beforeLength (juce::uint64 componentSize)
{
    return componentSize - kTrailerLengthFromEnd;
}

// Trailer lengths that do not fit in the state, as a function of its size:
// the plug-in's own part is intact and must be restored.
struct TrailerCase
{
    const char* name;
    juce::uint64 (*length) (juce::uint64 componentSize);
};

const TrailerCase kTrailerCases[] = {
    { "Length0x7fffffff", [] (juce::uint64) -> juce::uint64 { return 0x7fffffff; } },
    { "Length0xffffffffffff0000", [] (juce::uint64) -> juce::uint64 { return 0xffffffffffff0000; } },
    { "TheLargestLength", [] (juce::uint64) { return std::numeric_limits<juce::uint64>::max(); } },
    { "TheStatesWholeSize", [] (juce::uint64 size) { return size; } },
    { "PrivateBlockFromOneByteBeforeTheState", [] (juce::uint64 size) { return beforeLength (size) + 1; } },
    { "NoRoomForTheZeroBeforeThePrivateBlock",
      [] (juce::uint64 size) { return beforeLength (size) - kZeroBytes + 1; } },
};

class TrailerLengthTest : public DamagedStateTest, public ::testing::WithParamInterface<TrailerCase>
{
};

TEST_P (TrailerLengthTest, DoesNotFitAndTheHostLives)
{
    const auto size = (juce::uint64) intactComponent.getSize();
    const auto length = GetParam().length (size);
    expectSurvives ("a trailer length of " + hex (length) + " in " + juce::String (size) + " bytes",
                    withTrailerLength (intactComponent, length), Outcome::restoresIntactPart);
}

INSTANTIATE_TEST_SUITE_P (DamagedStateTest, TrailerLengthTest, ::testing::ValuesIn (kTrailerCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (DamagedStateTest, ATrailerThatFitsOnlyJustIsRead)
{
    // The private block taking all but the zero: the plug-in's part is empty,
    // and the plug-in keeps its state.
    const auto length = beforeLength ((juce::uint64) intactComponent.getSize()) - kZeroBytes;
    expectSurvives ("a trailer length of " + hex (length), withTrailerLength (intactComponent, length),
                    Outcome::restoresOrKeeps);
}

TEST_F (DamagedStateTest, AStateOfLittleMoreThanTheTrailersEndIsIgnored)
{
    // The trailer's length and name with fewer than the zero's bytes before
    // them: no private block fits, whatever the length says.
    const auto end = intactComponent.getSize() - kTrailerLengthFromEnd;
    for (const size_t before : { 0, 1, 7 })
    {
        for (const juce::uint64 length : { 0ull, 1ull, 8ull, 0x7fffffffull })
        {
            const juce::MemoryBlock tail (static_cast<const char*> (intactComponent.getData()) + end - before,
                                          before + kTrailerLengthFromEnd);
            expectSurvives (juce::String (before) + " bytes before a trailer length of " + hex (length),
                            withTrailerLength (tail, length), Outcome::restoresOrKeeps);
        }
    }
}

TEST_F (DamagedStateTest, ADamagedPrivateBlockKeepsTheHostResponsive)
{
    // Counts in the wrapper's private block that promise more than it holds.
    // The plug-in's own part is intact either way.
    struct Case
    {
        const char* damage;
        size_t at; // from the private block's start
        juce::uint8 value;
    };
    const Case cases[] = {
        // Four bytes of count: "\x01Byp", about two billion properties.
        { "a property count read from four bytes", kPropertyCountSizeAt, 4 },
        // The last byte: no child, here four bytes of count past the end.
        { "a child count read from past the block", (size_t) trailerLength (intactComponent) - 1, 4 },
    };
    for (const auto& c : cases)
        expectSurvives (c.damage, withByte (intactComponent, privateBlockAt + c.at, c.value),
                        Outcome::restoresIntactPart);
}

TEST_F (DamagedStateTest, AChildCountBeyondTheBlockReservesNothing)
{
    // The private block's child count of none made 0x50000000 children, with
    // one child after it: room for them all is some 16 GB, reserved before the
    // first child is read. Where that reservation fails, the child used to be
    // written through a null pointer.
    const auto privateBlockEnd = intactComponent.getSize() - kTrailerLengthFromEnd;
    const juce::uint8 countAndChild[] = { 4, 0x00, 0x00, 0x00, 0x50, 'C', 0, 0, 0 };
    juce::MemoryBlock component (intactComponent.getData(), privateBlockEnd - 1);
    component.append (countAndChild, sizeof (countAndChild));
    component.append (static_cast<const char*> (intactComponent.getData()) + privateBlockEnd, kTrailerLengthFromEnd);
    component = withTrailerLength (component, trailerLength (intactComponent) - 1 + sizeof (countAndChild));

    const AddressSpaceLimit limit ((rlim_t) 4 << 30);
    ASSERT_TRUE (limit.isApplied()) << "the address space could not be limited";
    expectSurvives ("a child count of 0x50000000 and a child", component, Outcome::restoresIntactPart);
}

/** `count` attributes, each of its own name: a ValueTree adds each by a linear search. */
juce::String distinctAttributes (int count)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < count; ++i)
        text << "a" << i << "=\"1\" ";
    return text.toString();
}

/** The plug-in's block as copyXmlToBinary frames `text`: "VC2!", the length, the text and a zero. */
juce::MemoryBlock pluginBlockHolding (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// What ValueTree::writeToStream writes, byte by byte, for a private block no
// tree could be built for (the writer recurses as the reader does).
void writeName (juce::MemoryOutputStream& out, const char* name)
{
    out.write (name, std::strlen (name) + 1);
}

void writeCount (juce::MemoryOutputStream& out, int count)
{
    out.writeCompressedInt (count);
}

void writeBoolProperty (juce::MemoryOutputStream& out, const char* name, bool value)
{
    writeName (out, name);
    writeCount (out, 1);                           // the var's size
    out.writeByte (value ? (char) 1 : (char) 2); // its marker: true or false
}

TEST_F (DamagedStateTest, AStateMadeToHurtIsIgnoredAndTheHostLives)
{
    // Projects travel between users. Deep enough, the plug-in's text
    // overflowed the parser's stack in setStateInformation and took the host
    // down; wide enough, reading it stalled the host. Either is refused before
    // it is parsed (the wide one would be read, slowly, and restored), and the
    // plug-in keeps its state.
    const auto text = pluginXml ({ intactBlock, {} })->toString();
    const auto closing = text.lastIndexOf ("</PluginState>");
    ASSERT_GT (closing, 0);
    const auto trailer = intactComponent.getSize() - intactBlock.getSize();
    const auto withInside = [&] (const juce::String& inside) {
        auto component = pluginBlockHolding (text.substring (0, closing) + inside + text.substring (closing));
        component.append (static_cast<const char*> (intactComponent.getData()) + intactBlock.getSize(), trailer);
        return component;
    };

    expectSurvives ("150 000 nested elements in the plug-in's state",
                    withInside (juce::String::repeatedString ("<a>", 150000)
                                + juce::String::repeatedString ("</a>", 150000)),
                    Outcome::ignoredAsAWhole);
    expectSurvives ("an element of 100 000 attributes in the plug-in's state",
                    withInside ("<a " + distinctAttributes (100000) + "/>"),
                    Outcome::ignoredAsAWhole);
    // A reader ends the tag at the quote and reads on into the nesting; a
    // check that took the quote as a value's saw text.
    expectSurvives ("a quote in a tag that is no attribute's, then 300 000 nested elements",
                    withInside ("<a \"" + juce::String::repeatedString ("<b>", 300000)), Outcome::ignoredAsAWhole);
}

TEST_F (DamagedStateTest, APrivateBlockMadeToHurtIsNotReadAndTheBypassKeepsItsValue)
{
    // The wrapper's reader recursed once per nested tree (a chain of 80 000,
    // 400 kB, overflowed the host's stack) and added each property by a
    // linear search (100 000 stalled the host for seconds). Both hold the
    // bypass on: a block that was read would switch it on.
    const auto withPrivateBlock = [this] (const juce::MemoryBlock& block) {
        juce::MemoryBlock component (intactComponent.getData(), privateBlockAt);
        component.append (block.getData(), block.getSize());
        component.append (static_cast<const char*> (intactComponent.getData()) + intactComponent.getSize()
                              - kTrailerLengthFromEnd,
                          kTrailerLengthFromEnd);
        return withTrailerLength (component, block.getSize());
    };

    constexpr int kDepth = 80000;
    juce::MemoryOutputStream deep;
    writeName (deep, kTrailerName);
    writeCount (deep, 1);
    writeBoolProperty (deep, "Bypass", true);
    writeCount (deep, 1);
    for (int i = 0; i < kDepth; ++i)
    {
        writeName (deep, "C");
        writeCount (deep, 0);
        writeCount (deep, i + 1 < kDepth ? 1 : 0);
    }
    expectSurvives ("a chain of 80 000 nested trees in the private block", withPrivateBlock (deep.getMemoryBlock()),
                    Outcome::restoresIntactPart, 0.0f);

    constexpr int kProperties = 100000;
    juce::MemoryOutputStream wide;
    writeName (wide, kTrailerName);
    writeCount (wide, kProperties + 1);
    for (int i = 0; i < kProperties; ++i)
        writeBoolProperty (wide, ("p" + juce::String (i)).toRawUTF8(), false);
    writeBoolProperty (wide, "Bypass", true);
    writeCount (wide, 0);
    expectSurvives ("100 000 properties in the private block", withPrivateBlock (wide.getMemoryBlock()),
                    Outcome::restoresIntactPart, 0.0f);
}

TEST_F (DamagedStateTest, RandomDamagesKeepTheHostAlive)
{
    juce::Random random (kDamageSeed);
    const auto size = intactComponent.getSize();
    const auto privateBlockEnd = size - kTrailerLengthFromEnd;
    const auto trueLength = trailerLength (intactComponent);

    for (int i = 0; i < kRandomDamagesPerKind; ++i)
    {
        const auto number = "damage " + juce::String (i) + ": ";
        expectSurvives (number + "bytes changed in the plug-in's part",
                        withBytesChanged (intactComponent, 0, intactBlock.getSize(), random),
                        Outcome::anyReadableState);
        expectSurvives (number + "bytes changed in the private block",
                        withBytesChanged (intactComponent, privateBlockAt, privateBlockEnd, random),
                        Outcome::restoresIntactPart);
        expectSurvives (number + "bytes changed anywhere", withBytesChanged (intactComponent, 0, size, random),
                        Outcome::anyReadableState);

        const auto cut = (size_t) random.nextInt ((int) size);
        expectSurvives (number + "cut short to " + juce::String (cut) + " bytes",
                        juce::MemoryBlock (intactComponent.getData(), cut), Outcome::restoresOrKeeps);

        // Any 64 bits, any 32 bits, or near the true length and the state's size.
        const auto length = i % 3 == 0 ? (juce::uint64) random.nextInt64()
                            : i % 3 == 1
                                ? (juce::uint64) (juce::uint32) random.nextInt()
                                : (juce::uint64) ((juce::int64) trueLength - 32 + random.nextInt ((int) size + 64));
        expectSurvives (number + "a trailer length of " + hex (length), withTrailerLength (intactComponent, length),
                        Outcome::restoresOrKeeps);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Nothing the plug-in writes may reach the user's settings.
    const auto home = juce::File::createTempFile ("orvanta-damaged-state-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
