// Loads the built Orvanta.vst3 twice the way a DAW does, under a virtual X
// server, and opens both editors. JUCE's host gives every view the same run
// loop, as Ardour does, and the plug-in's X connection and message queue (its
// timers and repaints) are serviced only through that loop. One instance's
// editor is closed and the instance released; the other editor must then
// still draw what it is fed: its pixels change when a new signal comes in.
// Exits non-zero on any failed check. Needs an X display.
//
//   OrvantaTwoViewsHost [BUNDLE]

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <vector>

void tolerateXErrors();

namespace
{
int failures = 0;

void check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
    if (! condition)
        ++failures;
}

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** One plug-in instance with its editor in a window of the host's own. */
struct HostedInstance
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    double phase = 0.0;

    void open (const juce::String& name, int x)
    {
        editor.reset (instance->createEditorIfNeeded());
        window = std::make_unique<juce::DocumentWindow> (name, juce::Colours::black, 0);
        window->setUsingNativeTitleBar (false);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (x, 0);
        window->setVisible (true);
    }

    void close()
    {
        if (window != nullptr)
            window->clearContentComponent();
        editor.reset();
        window.reset();
    }

    /** The pixels of the editor's area in the host's window: the plug-in's
        own X window, drawn by the plug-in alone. */
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> result;
        auto* peer = window != nullptr && editor != nullptr ? window->getPeer() : nullptr;
        if (peer == nullptr)
            return result;
        const auto area = window->getLocalArea (editor.get(), editor->getLocalBounds());
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto* image =
            XGetImage (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), area.getX(), area.getY(),
                       (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (image == nullptr)
            return result;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                result.push_back ((uint32_t) XGetPixel (image, x, y));
        XDestroyImage (image);
        return result;
    }

    /** A block of a sine at `hz` (0: silence), as a host's callback sends it. */
    void play (double hz)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int i = 0; i < kBlock; ++i)
        {
            const auto sample = hz > 0.0 ? 0.5f * (float) std::sin (phase) : 0.0f;
            phase += juce::MathConstants<double>::twoPi * hz / kRate;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        instance->processBlock (buffer, midi);
    }
};

int changedPixels (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return (int) std::max (a.size(), b.size());
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

/** Feeds `hz` to the instance in blocks of real time while the host's loop
    runs, until more than 200 of its editor's pixels differ from `before`
    (the editor drew the new signal), or 6 s are up. */
int drawsTheSignal (HostedInstance& hosted, double hz, const std::vector<uint32_t>& before)
{
    const auto end = juce::Time::getMillisecondCounter() + 6000;
    int changed = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        for (int i = 0; i < 4; ++i)
        {
            hosted.play (hz);
            juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (1000.0 * kBlock / kRate));
        }
        changed = changedPixels (before, hosted.pixels());
        if (changed > 200)
            break;
    }
    return changed;
}

/** `hz` fed until the picture holds still (or about 3 s), so that a change
    afterwards is the new signal's. */
std::vector<uint32_t> settledPixels (HostedInstance& hosted, double hz)
{
    auto last = hosted.pixels();
    for (int round = 0; round < 30; ++round)
    {
        for (int i = 0; i < 10; ++i)
        {
            hosted.play (hz);
            juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (1000.0 * kBlock / kRate));
        }
        auto now = hosted.pixels();
        if (changedPixels (last, now) == 0)
            return now;
        last = std::move (now);
    }
    return last;
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::cerr << "an X display is needed" << std::endl;
        return 2;
    }
    tolerateXErrors();

    // Nothing the plug-in writes may reach the user's settings.
    const auto home = juce::File::createTempFile ("orvanta-two-views-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File bundle (argc > 1 ? juce::String (argv[1]) : juce::String (ORVANTA_VST3_PATH));
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    HostedInstance a, b;
    for (auto* hosted : { &a, &b })
    {
        juce::String error;
        if (! types.isEmpty())
            hosted->instance = format.createInstanceFromDescription (*types[0], kRate, kBlock, error);
        if (hosted->instance == nullptr)
        {
            std::cerr << "the plug-in did not load: " << error << std::endl;
            return 1;
        }
        hosted->instance->prepareToPlay (kRate, kBlock);
    }

    // Side by side: a window over A's editor would change what A shows.
    a.open ("Orvanta A", 0);
    b.open ("Orvanta B", a.window->getRight() + 20);
    if (a.editor == nullptr || b.editor == nullptr || a.pixels().empty() || b.pixels().empty())
    {
        std::cerr << "the editors did not open" << std::endl;
        return 1;
    }

    auto before = settledPixels (a, 0.0);
    check (drawsTheSignal (a, 1000.0, before) > 200, "with both editors open, A's editor draws a 1 kHz sine");
    before = settledPixels (b, 0.0);
    check (drawsTheSignal (b, 1000.0, before) > 200, "and so does B's");

    // B goes as a DAW removes an instance: its view is removed, then the
    // instance is released.
    b.close();
    b.instance->releaseResources();
    b.instance.reset();

    before = settledPixels (a, 1000.0);
    auto changed = drawsTheSignal (a, 5000.0, before);
    check (changed > 200, "after B's editor closed and B was released, A's editor still draws: a 5 kHz sine changed "
                              + juce::String (changed) + " pixels");

    // A view opened again joins the same loop and leaves again as it came.
    juce::String error;
    b.instance = format.createInstanceFromDescription (*types[0], kRate, kBlock, error);
    if (b.instance == nullptr)
    {
        std::cerr << "the plug-in did not load again: " << error << std::endl;
        return 1;
    }
    b.instance->prepareToPlay (kRate, kBlock);
    b.open ("Orvanta B", a.window->getRight() + 20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    b.close();

    before = settledPixels (a, 5000.0);
    changed = drawsTheSignal (a, 0.0, before);
    check (changed > 200, "after another editor opened and closed, A's editor still draws: silence changed "
                              + juce::String (changed) + " pixels");

    a.close();
    b.instance.reset();
    a.instance->releaseResources();
    a.instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    std::cout << (failures == 0 ? "all checks passed" : juce::String (failures) + " checks failed") << std::endl;
    return failures == 0 ? 0 : 1;
}
