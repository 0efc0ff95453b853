// The tempo-locked oscilloscope fed as hosts feed it: blocks with the host
// position after each, a ghost block after that, ticks on the message thread
// between them, the tempo forwarded every 200 ms as the editor does. Every
// sample carries its own index (input and ghost alike), so each pos tells
// which sample it shows, and the simulated host knows where every sample
// played: the test can say whether the pos is the one nearest to that
// sample's phase.

#include "engine/OrvantaAudioProcessor.h"
#include "support/FakePlayHead.h"
#include "views/OscilloscopeMath.h"
#include "views/OscilloscopeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace orvanta::test
{

namespace
{
constexpr double kNotPlayed = std::numeric_limits<double>::quiet_NaN();
/** Floating-point slack when a sample's phase lies half-way between two pos. */
constexpr double kPhaseSlack = 1.0e-6;
constexpr double kEditorTempoPollSeconds = 0.2;
/** Quarter notes: far below a sample, far above the rounding of summed positions. */
constexpr double kLoopEndRounding = 1.0e-9;

/** What the host does at a moment of its timeline (applied at the first block
    boundary at or after it). */
struct HostEvent
{
    enum class Kind
    {
        jumpTo,      // relocate to `value` quarter notes while playing
        stop,        // stop; blocks keep coming
        playFrom,    // start playing at `value` quarter notes
        setTempo,    // `value` bpm from here on
        stallTicks,  // the message thread does not tick for `value` seconds
        // The same, for longer than the view's queues hold: what they drop is
        // a gap, and only what played after the stall must show.
        stallTicksBeyondTheQueues,
        // The play head reports `value` as its position, or as its tempo, for
        // the next kBadReportBlocks blocks while the host plays on (only
        // through the processor).
        reportPosition,
        reportTempo,
        // The host prepares the processor again at `value` Hz while playing.
        prepareAt,
    };
    double atSeconds;
    Kind kind;
    double value = 0.0;
};

constexpr int kBadReportBlocks = 3;

struct HostCase
{
    const char* name;
    double rate = 48000.0;
    double bpm = 120.0;
    int division = 2; // "1/4"
    std::vector<int> blocks { 512 }; // block sizes, taken in turn
    /** The play head reports the block's start and the processor works out its
        end, as in a plug-in; otherwise the position goes to the view directly. */
    bool viaProcessor = false;
    /** +- samples of error on every reported position. */
    int jitter = 0;
    double loopStart = 0.0, loopLength = 0.0; // quarter notes; length 0: no loop
    double seconds = 2.0;
    std::vector<HostEvent> events;
    int minTickMs = 16, maxTickMs = 16;
    /** A tick that falls in a block runs between the block's samples and its
        position (they reach the view separately). */
    bool tickBetweenSamplesAndPosition = false;
    /** The ghost block comes before its block's position instead of after it. */
    bool ghostBeforePosition = false;
    /** The play head reports its position and loop points rounded to this
        many quarter notes (0: exactly), as Ardour does to its ticks (only
        through the processor). */
    double reportGrid = 0.0;
};

std::ostream& operator<< (std::ostream& out, const HostCase& c) { return out << c.name; }

/** Drives a view as a host and an editor would, and remembers where every
    sample played. */
class SimulatedHost
{
public:
    explicit SimulatedHost (const HostCase& c)
        : hostCase (c),
          rate (c.rate),
          bpm (c.bpm),
          ticks (1234u)
    {
        view.setBounds (0, 0, 862, 450);
        view.setVisible (true);
        view.setChannelMode (1); // left and right: the ramp shows as it is
        view.setTimeDivision (c.division);
        view.setGhostActive (true);
        view.setGhostVisible (true);
        view.setBpm (c.bpm);

        if (c.viaProcessor)
        {
            processor = std::make_unique<OrvantaAudioProcessor>();
            auto layout = processor->getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo(); // the ghost arrives as sidechain
            EXPECT_TRUE (processor->setBusesLayout (layout));
            for (const int b : c.blocks)
                largestBlock = std::max (largestBlock, b);
            processor->addAudioDataSink (&view, SinkFeed::Analysis);
            processor->addGhostDataSink (&view);
            prepare (c.rate);
            processor->setPlayHead (&playHead);
        }
        else
        {
            view.setSampleRate (c.rate);
        }
        view.timerCallback();
        nextTick = tickInterval();
    }

    ~SimulatedHost()
    {
        if (processor != nullptr)
        {
            processor->removeGhostDataSink (&view);
            processor->removeAudioDataSink (&view);
        }
    }

    void run()
    {
        const double end = (double) std::llround (hostCase.seconds * hostCase.rate) / hostCase.rate;
        size_t blockIndex = 0, eventIndex = 0;
        while (secondsAt (next) < end)
        {
            const double now = secondsAt (next);
            while (eventIndex < hostCase.events.size() && hostCase.events[eventIndex].atSeconds <= now)
                apply (hostCase.events[eventIndex++]);
            const int length = hostCase.blocks[blockIndex++ % hostCase.blocks.size()];
            playBlock (length);
        }
        // Whatever is still on its way reaches the view.
        view.timerCallback();
        view.timerCallback();
    }

    void prepare (double newRate)
    {
        rateChangedAtSeconds = secondsAt (next);
        rateChangedAtSample = next;
        rate = newRate;
        processor->setRateAndBufferSizeDetails (newRate, largestBlock);
        processor->prepareToPlay (newRate, largestBlock);
    }

    /** Pos showing a sample that did not play at its phase (or was sent while
        the host stood still), in the input's trace and in the ghost's. */
    int misplaced (const std::vector<float>& trace) const
    {
        int count = 0;
        for (int pos = 0; pos < (int) trace.size(); ++pos)
        {
            const float value = trace[(size_t) pos];
            if (value == 0.0f)
                continue; // never written
            const auto sample = (juce::int64) value - 1;
            if (sample < 0 || sample >= (juce::int64) played.size() || ! isAt (sample, pos, hostCase.jitter))
                ++count;
        }
        return count;
    }

    /** Pos that a sample played at since the host last started or jumped, but
        that show an older one than the newest of them. */
    int stale (const std::vector<float>& trace) const
    {
        const int n = (int) trace.size();
        std::vector<juce::int64> newest ((size_t) n, -1);
        for (auto s = lastRelocation; s < (juce::int64) played.size(); ++s)
        {
            if (std::isnan (played[(size_t) s]))
                continue;
            // A pos shows the sample nearest to it; within half a sample of
            // the window's end, the next pass's first.
            double phase = phaseOf (s) + 0.5;
            if (phase >= window())
                phase -= window();
            int pos = (int) std::floor (phase);
            auto sample = s;
            const int boundary = (int) std::lround (phase);
            if (std::abs (phase - boundary) <= kPhaseSlack)
            {
                // Half-way between two pos (within rounding) the sample may
                // land on either side. Inside a run the pos below shows it or
                // the one before it; a run's first sample shows where it is or
                // the next does. A run's last one (before a wrap, a loop's end
                // or a stop) may be either side with nothing after it: not owed.
                if (! carriesOn (s, s + 1))
                    continue;
                const bool inRun = s > lastRelocation && carriesOn (s - 1, s);
                pos = inRun ? boundary - 1 : boundary;
                sample = inRun ? s - 1 : s;
            }
            if (pos < n)
                newest[(size_t) pos] = sample;
        }
        int count = 0;
        for (int pos = 0; pos < n; ++pos)
            if (newest[(size_t) pos] >= 0 && (juce::int64) trace[(size_t) pos] - 1 < newest[(size_t) pos] - hostCase.jitter)
                ++count;
        return count;
    }

    OscilloscopeView view;

private:
    double samplesPerBeat() const { return 60.0 * rate / view.getBpm(); }

    /** When the host has sent `samples` samples, in seconds. */
    double secondsAt (juce::int64 samples) const
    {
        return rateChangedAtSeconds + (double) (samples - rateChangedAtSample) / rate;
    }

    double phaseOf (juce::int64 sample) const
    {
        return wrapValue (played[(size_t) sample], scopeDivisionBeats (hostCase.division)) * samplesPerBeat();
    }

    double window() const { return scopeDivisionBeats (hostCase.division) * samplesPerBeat(); }

    /** Sample b played straight after sample a, one pos further on. */
    bool carriesOn (juce::int64 a, juce::int64 b) const
    {
        if (a < 0 || b >= (juce::int64) played.size() || std::isnan (played[(size_t) a])
            || std::isnan (played[(size_t) b]))
            return false;
        return std::abs (phaseOf (b) - phaseOf (a) - 1.0) <= 2.0 * kPhaseSlack;
    }

    /** The pos nearest to the sample's phase (within rounding, either of the
        two half a sample away). */
    bool isAt (juce::int64 sample, int pos, int tolerance) const
    {
        if (std::isnan (played[(size_t) sample]))
            return false;
        const double w = window();
        const double phase = phaseOf (sample);
        const double reach = 0.5 + tolerance + kPhaseSlack;
        if (tolerance > 0)
        {
            // A tolerance reaches round the window's ends.
            for (const double p : { phase, phase - w, phase + w })
                if (std::abs (p - pos) <= reach)
                    return true;
            return false;
        }
        // Within half a sample of the window's end a phase is the next pass's
        // start: the window's last pos would show it in the pass before.
        if (phase + 0.5 >= w - kPhaseSlack && std::abs (phase - w - pos) <= reach)
            return true;
        return phase + 0.5 < w + kPhaseSlack && std::abs (phase - pos) <= reach;
    }

    void apply (const HostEvent& event)
    {
        switch (event.kind)
        {
            case HostEvent::Kind::jumpTo:
                ppq = event.value;
                lastRelocation = next;
                break;
            case HostEvent::Kind::stop:
                playing = false;
                break;
            case HostEvent::Kind::playFrom:
                playing = true;
                ppq = event.value;
                lastRelocation = next;
                break;
            case HostEvent::Kind::setTempo:
                bpm = event.value;
                break;
            case HostEvent::Kind::stallTicks:
                nextTick += event.value;
                break;
            case HostEvent::Kind::stallTicksBeyondTheQueues:
                nextTick += event.value;
                lastRelocation = next + (juce::int64) std::ceil ((nextTick - secondsAt (next)) * rate);
                break;
            case HostEvent::Kind::reportPosition:
                badPosition = event.value;
                badPositionBlocks = kBadReportBlocks;
                break;
            case HostEvent::Kind::reportTempo:
                badTempo = event.value;
                badTempoBlocks = kBadReportBlocks;
                break;
            case HostEvent::Kind::prepareAt:
                prepare (event.value);
                // The capture restarts at the new window's length.
                lastRelocation = next;
                break;
        }
    }

    /** The host position of a block's sample `index`, the loop honoured. */
    double positionOf (double start, double index) const
    {
        const double ppqPerSample = bpm / (60.0 * rate);
        const double q = start + index * ppqPerSample;
        const double loopEnd = hostCase.loopStart + hostCase.loopLength;
        // No host can loop less than a sample: it plays on. A sample on the
        // loop's end (its position summed from the blocks before it, so within
        // rounding) plays at the loop's start.
        if (hostCase.loopLength >= ppqPerSample && start < loopEnd && q >= loopEnd - kLoopEndRounding)
            return hostCase.loopStart + std::fmod (q - loopEnd, hostCase.loopLength);
        return q;
    }

    double jittered (double position)
    {
        if (hostCase.jitter == 0)
            return position;
        std::uniform_int_distribution<int> error (-hostCase.jitter, hostCase.jitter);
        return position + error (jitterSource) * bpm / (60.0 * rate);
    }

    /** A position as the play head reports it: rounded to the case's grid. */
    double reported (double ppq) const
    {
        const double grid = hostCase.reportGrid;
        return grid > 0.0 ? std::round (ppq / grid) * grid : ppq;
    }

    double tickInterval()
    {
        std::uniform_int_distribution<int> ms (hostCase.minTickMs, hostCase.maxTickMs);
        return ms (ticks) / 1000.0;
    }

    /** Ticks due by the time the host has sent `samples` samples. */
    void tickUntil (juce::int64 samples)
    {
        const double now = secondsAt (samples);
        while (nextTick <= now)
        {
            if (nextTick >= nextTempoPoll)
            {
                // The editor forwards the processor's tempo.
                view.setBpm (processor != nullptr ? processor->hostBpm.load() : lastReportedBpm);
                nextTempoPoll += kEditorTempoPollSeconds;
            }
            view.timerCallback();
            nextTick += tickInterval();
        }
    }

    void playBlock (int length)
    {
        juce::AudioBuffer<float> input (2, length), ghost (2, length);
        for (int i = 0; i < length; ++i)
        {
            // Index + 1: a pos never written holds 0.
            const auto value = (float) (next + i + 1);
            input.setSample (0, i, value);
            input.setSample (1, i, -value);
            ghost.setSample (0, i, value);
            ghost.setSample (1, i, -value);
            played.push_back (playing ? positionOf (ppq, i) : kNotPlayed);
        }
        const double start = ppq;
        const double end = playing ? positionOf (ppq, length) : ppq;
        lastReportedBpm = bpm;

        if (processor != nullptr)
        {
            juce::AudioBuffer<float> block (4, length);
            for (int ch = 0; ch < 2; ++ch)
            {
                block.copyFrom (ch, 0, input, ch, 0, length);
                block.copyFrom (ch + 2, 0, ghost, ch, 0, length);
            }
            auto& info = playHead.info;
            info.setBpm (badTempoBlocks > 0 ? badTempo : bpm);
            info.setPpqPosition (badPositionBlocks > 0 ? badPosition : reported (jittered (start)));
            info.setIsPlaying (playing);
            info.setIsLooping (hostCase.loopLength > 0.0);
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints {
                reported (hostCase.loopStart), reported (hostCase.loopStart + hostCase.loopLength) });
            juce::MidiBuffer midi;
            processor->processBlock (block, midi);
            next += length;
            if (badPositionBlocks > 0 || badTempoBlocks > 0)
            {
                // Where these blocks played could not be known: nothing of
                // them is owed.
                badPositionBlocks = std::max (0, badPositionBlocks - 1);
                badTempoBlocks = std::max (0, badTempoBlocks - 1);
                lastRelocation = next;
            }
            tickUntil (next);
        }
        else
        {
            view.pushSamples (input);
            next += length;
            if (hostCase.ghostBeforePosition)
                view.pushGhostSamples (ghost);
            if (hostCase.tickBetweenSamplesAndPosition)
                tickUntil (next);
            view.setTransportInfo (jittered (end), playing, hostCase.loopLength, hostCase.loopStart);
            if (! hostCase.ghostBeforePosition)
                view.pushGhostSamples (ghost);
            tickUntil (next);
        }
        if (playing)
            ppq = end;
    }

    const HostCase hostCase;
    std::unique_ptr<OrvantaAudioProcessor> processor;
    FakePlayHead playHead;
    int largestBlock = 1;
    double rate;
    double rateChangedAtSeconds = 0.0;
    juce::int64 rateChangedAtSample = 0;
    double badPosition = 0.0, badTempo = 0.0;
    int badPositionBlocks = 0, badTempoBlocks = 0;
    double bpm;
    double lastReportedBpm = 0.0;
    double ppq = 0.0;
    bool playing = true;
    juce::int64 next = 0;
    juce::int64 lastRelocation = 0;
    std::vector<double> played; // the host position of every sample, NaN while stopped
    std::mt19937 ticks;
    std::mt19937 jitterSource { 99u };
    double nextTick = 0.0;
    double nextTempoPoll = 0.0;
};

/** Seconds of `beats` at `bpm`. */
constexpr double beatSeconds (double beats, double bpm) { return beats * 60.0 / bpm; }

using Kind = HostEvent::Kind;

std::vector<HostCase> hostCases()
{
    std::vector<HostCase> cases;
    const auto add = [&cases] (HostCase c) { cases.push_back (std::move (c)); };

    // Steady play at every rate, and through the processor.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        HostCase c { "steady" };
        c.rate = rate;
        c.blocks = { 512 };
        c.seconds = 1.3;
        add (c);
    }
    {
        HostCase c { "steady via the processor, blocks of 480 and 1000" };
        c.viaProcessor = true;
        c.blocks = { 480, 1000 };
        add (c);
    }

    // Block sizes, from one sample to longer than the window.
    for (const int block : { 1, 64, 1000, 4095, 4096, 8192 })
    {
        HostCase c { "blocks" };
        c.blocks = { block };
        c.seconds = 1.3;
        add (c);
    }
    // Blocks within 1 % of the window's length, and longer than it.
    const struct
    {
        const char* name;
        double rate, bpm;
        int division, block;
        double seconds;
    } nearTheWindow[] = {
        { "1/16 at 174 bpm (4137.9 samples) in blocks of 4096", 48000.0, 174.0, 0, 4096, 1.0 },
        { "1/8 at 174 bpm (8275.9 samples) in blocks of 8192", 48000.0, 174.0, 1, 8192, 1.5 },
        { "1/16 at 300 bpm (9600 samples) in blocks of 8192 at 192 kHz", 192000.0, 300.0, 0, 8192, 0.5 },
        { "1/16 at 300 bpm (2400 samples) in blocks of 8192", 48000.0, 300.0, 0, 8192, 0.8 },
    };
    for (const auto& w : nearTheWindow)
    {
        HostCase c { w.name };
        c.rate = w.rate;
        c.bpm = w.bpm;
        c.division = w.division;
        c.blocks = { w.block };
        c.seconds = w.seconds;
        add (c);
    }

    // Divisions and tempos.
    const struct
    {
        int division;
        double bpm;
    } grid[] = { { 0, 60.0 }, { 1, 97.3 }, { 2, 174.0 }, { 3, 300.0 }, { 4, 97.3 }, { 5, 300.0 }, { 5, 60.0 } };
    for (const auto& g : grid)
    {
        HostCase c { "division and tempo" };
        c.division = g.division;
        c.bpm = g.bpm;
        c.blocks = { 1000 };
        c.seconds = 1.2 * beatSeconds (scopeDivisionBeats (g.division), g.bpm) + 0.2;
        add (c);
    }

    // The reported position strays, directly and from the play head.
    for (const bool viaProcessor : { false, true })
    {
        HostCase c { "positions with +-8 samples of jitter" };
        c.viaProcessor = viaProcessor;
        c.jitter = 8;
        c.blocks = { 64, 256, 1000, 37 };
        c.seconds = 1.3;
        add (c);
    }

    // Host loops: on the window's grid, and 200 samples short of it.
    for (const double shortBy : { 0.0, 200.0 })
    {
        for (const bool viaProcessor : { false, true })
        {
            HostCase c { shortBy > 0.0 ? "a loop of 2 bars less 200 samples" : "a loop of 2 bars" };
            c.viaProcessor = viaProcessor;
            c.loopStart = 4.0;
            c.loopLength = 8.0 - shortBy * 120.0 / (60.0 * 48000.0);
            c.blocks = { 1000 };
            c.events = { { 0.0, Kind::playFrom, 6.5 } };
            c.seconds = 6.85; // into the loop, round it once, and a tenth of a beat after the second jump
            add (c);
        }
    }

    // The user clicks the timeline while playing.
    {
        HostCase c { "a jump back inside a pass" };
        c.blocks = { 512 };
        c.events = { { 1.25, Kind::jumpTo, 40.1 } }; // from mid-beat back to a tenth of a beat
        c.seconds = 1.5;
        add (c);
    }
    {
        HostCase c { "a jump forward inside a pass" };
        c.blocks = { 512 };
        c.events = { { 1.1, Kind::jumpTo, 80.85 } }; // from a fifth of a beat on to 85 %
        c.seconds = 1.45;
        add (c);
    }

    // A stop with blocks still sent, 300 samples before the window's end (the
    // host started 400 samples into the beat, so the stop falls on a tick),
    // then play again from the bar or from mid-bar.
    const double offBeat = 400.0 * 120.0 / (60.0 * 48000.0);
    for (const double restartAt : { 8.0, 9.5 })
    {
        HostCase c { restartAt == 8.0 ? "a stop, then play from the bar" : "a stop, then play from mid-bar" };
        c.blocks = { 100 };
        c.events = { { 0.0, Kind::playFrom, offBeat },
                     { 95300.0 / 48000.0, Kind::stop },
                     { 120480.0 / 48000.0, Kind::playFrom, restartAt } };
        c.seconds = 2.7;
        add (c);
    }
    {
        HostCase c { "a stop that stays stopped" };
        c.blocks = { 100 };
        c.events = { { 0.0, Kind::playFrom, offBeat }, { 95300.0 / 48000.0, Kind::stop } };
        c.seconds = 2.7;
        add (c);
    }

    // The tempo changes mid-pass; the editor forwards it within 200 ms.
    {
        HostCase c { "a tempo change mid-pass" };
        c.blocks = { 512 };
        c.events = { { 1.1, Kind::setTempo, 97.3 } };
        c.seconds = 2.4;
        add (c);
    }

    // The message thread: irregular ticks, a stall, a tick between a block's
    // samples and its position.
    for (const double rate : { 48000.0, 192000.0 })
    {
        HostCase c { "ticks every 8 to 40 ms" };
        c.rate = rate;
        c.blocks = { 64, 1024, 4096 };
        c.minTickMs = 8;
        c.maxTickMs = 40;
        c.tickBetweenSamplesAndPosition = true;
        c.seconds = 1.3;
        add (c);
    }
    {
        HostCase c { "ticks every 8 to 40 ms, the ghost before its block's position" };
        c.blocks = { 64, 1024, 4096 };
        c.minTickMs = 8;
        c.maxTickMs = 40;
        c.tickBetweenSamplesAndPosition = true;
        c.ghostBeforePosition = true;
        c.seconds = 1.3;
        add (c);
    }
    for (const double rate : { 48000.0, 192000.0 })
    {
        HostCase c { "a 0.5 s stall of the message thread" };
        c.rate = rate;
        c.blocks = { 8192 };
        c.events = { { 0.3, Kind::stallTicks, 0.5 } };
        c.seconds = 1.4;
        add (c);
    }
    {
        // 192000 samples in 48000 blocks: more than either the sample FIFOs or
        // the block records hold.
        HostCase c { "a 1 s stall at 192 kHz in blocks of 4" };
        c.rate = 192000.0;
        c.blocks = { 4 };
        c.events = { { 0.3, Kind::stallTicksBeyondTheQueues, 1.0 } };
        c.seconds = 1.9;
        add (c);
    }
    {
        HostCase c { "a 0.5 s stall during a jump" };
        c.blocks = { 512 };
        c.events = { { 0.6, Kind::stallTicks, 0.5 }, { 0.7, Kind::jumpTo, 30.3 } };
        c.seconds = 1.6;
        add (c);
    }
    return cases;
}

/** Edges of the host's timeline, each through the processor: a loop whose
    wrap steps the phase forward a little, positions the processor cannot use,
    a new sample rate, a loop of no length, a start just before the loop's end. */
std::vector<HostCase> edgeCases()
{
    std::vector<HostCase> cases;
    const auto add = [&cases] (HostCase c)
    {
        c.viaProcessor = true;
        cases.push_back (std::move (c));
    };

    // A loop off the window's grid, set by ear a little short of two beats:
    // at each wrap the phase steps forward by what it lacks (240 samples at
    // 48 kHz, 1500 at 192 kHz), within what counts as host jitter.
    for (const auto& [rate, shortBy] : { std::pair { 48000.0, 240.0 }, std::pair { 192000.0, 1500.0 } })
    {
        HostCase c { "a loop a little short of two beats, off the grid" };
        c.rate = rate;
        c.loopStart = 1.37;
        c.loopLength = 2.0 - shortBy * 120.0 / (60.0 * rate);
        c.events = { { 0.0, Kind::playFrom, 1.37 } };
        c.seconds = rate > 100000.0 ? 2.2 : 3.2; // round the loop twice at least
        add (c);
    }

    // Three blocks whose position or tempo cannot be used, mid-pass; the run
    // ends before the pass reaches the window's end, where a block taken for
    // one that played at 0 would have been drawn.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        Kind kind;
        double value;
    } badReports[] = {
        { "a NaN position for 3 blocks", Kind::reportPosition, nan },
        { "an infinite position for 3 blocks", Kind::reportPosition, inf },
        { "tempo 0 for 3 blocks", Kind::reportTempo, 0.0 },
        { "a NaN tempo for 3 blocks", Kind::reportTempo, nan },
    };
    for (const auto& bad : badReports)
    {
        HostCase c { bad.name };
        c.events = { { 0.7, bad.kind, bad.value } };
        c.seconds = 0.9;
        add (c);
    }

    // Each run ends before a later pass writes over what went wrong.
    {
        HostCase c { "prepared again at 96 kHz while playing" };
        c.events = { { 0.8, Kind::prepareAt, 96000.0 } };
        c.seconds = 1.0;
        add (c);
    }
    {
        HostCase c { "a loop of 1e-12 quarter notes the host plays through" };
        c.loopStart = 4.0;
        c.loopLength = 1.0e-12;
        c.events = { { 0.0, Kind::playFrom, 3.5 } };
        c.seconds = 0.6;
        add (c);
    }
    {
        // The processor reports the block's end as if the loop were not there.
        HostCase c { "play starts 100 samples before the loop's end" };
        c.loopStart = 4.0;
        c.loopLength = 2.0;
        c.events = { { 0.0, Kind::playFrom, 6.0 - 100.0 * 120.0 / (60.0 * 48000.0) } };
        c.seconds = 1.5;
        add (c);
    }

    // Ardour reports positions and loop points in its ticks, 1/1920 of a
    // quarter note (12.5 samples here), and starts loop play a pre-roll of two
    // periods before the loop's start, not splitting the block that runs into
    // the loop's end. Each case runs round its loop more than twice.
    constexpr double kArdourTick = 1.0 / 1920.0;
    const auto samples = [] (double count) { return count / 24000.0; }; // in quarter notes at 120 bpm, 48 kHz
    const struct
    {
        const char* name;
        int period, division;
        double loopStart, loopEnd, preRoll, seconds;
    } ardour[] = {
        // The pre-roll's start is reported 5.5 samples early: so was every
        // sample after it.
        { "Ardour, periods of 1024, a loop off the grid", 1024, 2, 0.0, 191800.0, 2032.0, 9.0 },
        // Reported 2.5 samples late.
        { "Ardour, periods of 256, a loop off the grid", 256, 2, 0.0, 191800.0, 240.0, 9.0 },
        // The loop's start is reported 5 samples early, its end exactly:
        // every pass after a wrap lands 5 samples early. (Where a loop's end
        // is rounded, the samples within that rounding of it cannot be told
        // to lie before or after the wrap.)
        { "Ardour, a loop a little short of two windows", 1024, 2, 32880.0, 80400.0, 2032.0, 3.5 },
    };
    for (const auto& a : ardour)
    {
        HostCase c { a.name };
        c.reportGrid = kArdourTick;
        c.division = a.division;
        c.blocks = { a.period };
        c.loopStart = samples (a.loopStart);
        c.loopLength = samples (a.loopEnd - a.loopStart);
        c.events = { { 0.0, Kind::playFrom, samples (a.loopStart - a.preRoll) } };
        c.seconds = a.seconds;
        add (c);
    }
    return cases;
}

class OscilloscopeHostTimelineTest : public ::testing::TestWithParam<HostCase>
{
};
} // namespace

// After the view settles: no pos shows a sample that played at another phase
// or was sent while the host stood still, and every pos played since the host
// last started or jumped shows its newest sample; the ghost alike.
TEST_P (OscilloscopeHostTimelineTest, EveryPosShowsTheNewestSampleThatPlayedThere)
{
    const auto& hostCase = GetParam();
    SCOPED_TRACE (juce::String (hostCase.name) + " at " + juce::String (hostCase.rate) + " Hz, "
                  + juce::String (hostCase.bpm) + " bpm, division " + juce::String (hostCase.division));
    SimulatedHost host (hostCase);
    host.run();

    const auto& view = host.view;
    ASSERT_GT (view.getTraceLength(), 0);
    EXPECT_EQ (host.misplaced (view.getPrimaryTrace()), 0);
    EXPECT_EQ (host.stale (view.getPrimaryTrace()), 0);
    EXPECT_EQ (host.misplaced (view.getGhostPrimaryTrace()), 0) << "ghost";
    EXPECT_EQ (host.stale (view.getGhostPrimaryTrace()), 0) << "ghost";
}

INSTANTIATE_TEST_SUITE_P (HostBehaviours, OscilloscopeHostTimelineTest, ::testing::ValuesIn (hostCases()),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });
INSTANTIATE_TEST_SUITE_P (TimelineEdges, OscilloscopeHostTimelineTest, ::testing::ValuesIn (edgeCases()),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });

} // namespace orvanta::test
