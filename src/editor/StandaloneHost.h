#pragma once

namespace juce
{
class StandalonePluginHolder;
}

namespace orvanta
{

/** Implemented by the standalone program's window, which owns the holder of
    the processor and its audio devices. The editor finds it among its parents:
    in a plug-in host there is none. */
class IStandaloneHost
{
public:
    virtual ~IStandaloneHost() = default;
    /** The holder whose audio device dialog the help menu opens; may be null. */
    virtual juce::StandalonePluginHolder* getPluginHolder() = 0;
};

} // namespace orvanta
