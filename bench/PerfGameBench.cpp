// The performance display and the hidden game, per timer tick and per paint.
// perfDisplayTick: one 100 ms sample with the real clocks and an unchanged
// summary (the idle case: no repaint). perfDisplayPaint: the 210 x 178 readout
// at 1x and 2x. gameTick: one 16 ms step of the game record, early in a round
// (40 invaders) and late (4 left), the cannon sweeping without firing so
// the round never ends. gamePaint: the overlay at the size of the
// default editor (1100 x 700) and of a small one (448 x 512), at 1x and 2x,
// whole (a theme change, the end of a round) or only the area a running tick
// repaints.
// Goals: the display's idle tick a few microseconds; a game frame (tick and
// paint) far below its 16 ms period at 2x.

#include "editor/PerformanceDisplay.h"
#include "editor/SpaceInvadersOverlay.h"
#include "engine/OrvantaAudioProcessor.h"
#include "ui/OrvantaLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
void paintInto (juce::Component& c, juce::Image& target, int scale, juce::Rectangle<int> area = {})
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    if (! area.isEmpty())
        g.reduceClipRegion (area);
    c.paintEntireComponent (g, false);
}

void perfDisplayTick (benchmark::State& state)
{
    orvanta::OrvantaAudioProcessor processor;
    orvanta::PerformanceDisplay display;
    display.setProcessor (&processor);
    display.timerCallback();
    for (auto _ : state)
        display.timerCallback();
}

void perfDisplayPaint (benchmark::State& state)
{
    const auto lookAndFeel = orvanta::getSharedLookAndFeel();
    const int scale = static_cast<int> (state.range (0));
    orvanta::OrvantaAudioProcessor processor;
    processor.loadStats.averageMs.store (0.42);
    processor.loadStats.loadPercent.store (37.0);
    orvanta::PerformanceDisplay display;
    display.setProcessor (&processor);
    display.setBounds (0, 0, 210, 178);
    display.setCachedComponentImage (nullptr); // measure the drawing, not a blit
    display.timerCallback();
    juce::Image target (juce::Image::ARGB, 210 * scale, 178 * scale, true);
    for (auto _ : state)
        paintInto (display, target, scale);
}

void gameTick (benchmark::State& state)
{
    const int alive = static_cast<int> (state.range (0));
    orvanta::SpaceInvadersGame game;
    const auto arrange = [&game, alive] {
        game.reset();
        for (int i = alive; i < 40; ++i)
            game.invaders[static_cast<std::size_t> (i)].alive = false;
        game.lives = 1 << 30;
    };
    arrange();
    int ticks = 0;
    for (auto _ : state)
    {
        // The same stretch of a round again and again, the cannon sweeping;
        // the restart is a small share of the time.
        if (++ticks == 600)
        {
            arrange();
            ticks = 0;
        }
        benchmark::DoNotOptimize (game.tick ({ ticks % 120 < 60, ticks % 120 >= 60, false }));
    }
}

void gamePaint (benchmark::State& state)
{
    const auto lookAndFeel = orvanta::getSharedLookAndFeel();
    const int width = static_cast<int> (state.range (0));
    const int height = static_cast<int> (state.range (1));
    const int scale = static_cast<int> (state.range (2));
    orvanta::SpaceInvadersOverlay overlay;
    overlay.setSize (width, height);
    auto& game = overlay.getGame();
    for (int i = 0; i < 100; ++i)
    {
        game.lives = 3; // a round in full swing: three spare cannons, no end
        game.tick ({ false, true, true });
    }
    // A running tick repaints only the area that can change.
    const auto area = state.range (3) != 0 ? overlay.getMovingArea() : juce::Rectangle<int>();
    juce::Image target (juce::Image::ARGB, width * scale, height * scale, true);
    for (auto _ : state)
        paintInto (overlay, target, scale, area);
}
} // namespace

BENCHMARK (perfDisplayTick)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

BENCHMARK (perfDisplayPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

BENCHMARK (gameTick)->ArgName ("alive")->Arg (40)->Arg (4)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

BENCHMARK (gamePaint)
    ->ArgNames ({ "w", "h", "scale", "tickArea" })
    ->ArgsProduct ({ { 1100 }, { 700 }, { 1, 2 }, { 0, 1 } })
    ->Args ({ 448, 512, 1, 0 })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.5);
