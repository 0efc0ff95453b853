#pragma once

namespace orvanta
{

/** The main view the editor shows. The values are stored in the display state
    ("viewMode") and in hosts' projects, so they never change. */
enum class ViewMode : int
{
    Spectrum = 0,
    Oscilloscope = 1,
    Waterfall = 2
};

} // namespace orvanta
