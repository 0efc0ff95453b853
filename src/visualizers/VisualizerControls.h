#pragma once

namespace orvanta
{

/** What the footer, the shortcuts and the display-state restore drive on a view
    with two traces and a ghost (the spectrum and the oscilloscope). Message thread. */
class IVisualizerControls
{
public:
    virtual ~IVisualizerControls() = default;

    virtual void setPrimaryVisible (bool visible) = 0;
    virtual void setSecondaryVisible (bool visible) = 0;
    virtual void setGhostVisible (bool visible) = 0;
    /** A frozen view keeps its traces and stops analysing. */
    virtual void setFrozen (bool frozen) = 0;
    virtual bool isFrozen() const = 0;
    /** 0 Mid/Side, 1 Left/Right, 2 Tonal/Transient, 3 Mono; anything else Mid/Side. */
    virtual void setChannelMode (int mode) = 0;
    /** Whether a comparison source (sidechain or reference) is present. */
    virtual void setGhostActive (bool active) = 0;
};

/** The spectrum's controls: those of every view plus the infinite peak hold and
    the band audition. */
class ISpectrumControls : public IVisualizerControls
{
public:
    virtual void setInfinitePeak (bool enabled) = 0;
    virtual bool isInfinitePeak() const = 0;
    /** Reports a band audition to the owner as if the band strip had been clicked. */
    virtual void triggerBandAudition (bool on, float centreHz, float q, bool reject) = 0;
};

} // namespace orvanta
