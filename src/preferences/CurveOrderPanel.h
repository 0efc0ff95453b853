#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvanta
{

class SpectrumAnalyzer;
class OscilloscopeView;

/** The "Stacking" list of the Traces page: the spectrum's three trace layers
    (ghost, primary, secondary), topmost first, reordered by dragging a row.
    A release writes the new order into the spectrum's curve order (which
    stores it and redraws the spectrum) and hands the trace layers to the
    oscilloscope, which draws the same three traces. Peak hold and the guide
    lines are not listed and keep their relative order above the traces.
    Message thread only. */
class CurveOrderPanel : public juce::Component
{
public:
    static constexpr int kRowPitch = 36;
    static constexpr int kRowHeight = 32;
    static constexpr int kMargin = 8;
    /** Half a row pitch: the pointer movement a swap needs. */
    static constexpr int kSwapDistance = kRowPitch / 2;

    /** spectrum is never null; scope may be null. Neither is owned. */
    CurveOrderPanel (SpectrumAnalyzer* spectrum, OscilloscopeView* scope);

    /** The name of a layer number, "Unknown" for any other number. */
    static juce::String layerName (int layer);

    /** Reads the spectrum's order again: its trace layers, topmost first. */
    void refreshRows();
    /** Hands the trace layers of an order, in their order, to the oscilloscope. */
    void applyToScope (const std::vector<int>& order);

    const std::vector<int>& getRows() const noexcept { return rows; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getHoverIndex() const noexcept { return hoverIndex; }
    /** The row under a y position, or -1 when there are no rows. */
    int rowAt (int y) const noexcept;
    juce::Rectangle<int> getRowBounds (int row) const noexcept;

    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    static bool isTraceLayer (int layer) noexcept;

    SpectrumAnalyzer* spectrum;
    OscilloscopeView* scope;
    std::vector<int> rows { 1, 2, 0 };
    int dragIndex = -1;
    int hoverIndex = -1;
    int anchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveOrderPanel)
};

} // namespace orvanta
