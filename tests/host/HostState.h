#pragma once

// The plug-in's state as a JUCE host saves and restores it, for the host
// programs that load the built bundle: its own block found inside the host's
// state, replaced there, and read as XML.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace orvanta::hosttest
{

/** The plug-in's own state block inside the state a JUCE host saves (base64
    of the component state, which JUCE's wrapper ends with a private trailer). */
struct ComponentState
{
    juce::MemoryBlock block;   // "VC2!", length, text, zero byte
    juce::MemoryBlock trailer; // what the wrapper appended
};

/** The component state (IComponent) inside the state a JUCE host saves: the
    plug-in's own block, then the wrapper's private trailer. */
inline std::optional<juce::MemoryBlock> componentBytes (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return std::nullopt;

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return std::nullopt;
    return component;
}

inline std::optional<ComponentState> extractComponentState (const juce::MemoryBlock& hostState)
{
    const auto component = componentBytes (hostState);
    if (! component || component->getSize() < 9)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (component->getData());
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (juce::String (bytes, 4) != "VC2!" || length + 9 > component->getSize() || bytes[length + 8] != 0)
        return std::nullopt;

    ComponentState state;
    state.block.append (bytes, length + 9);
    state.trailer.append (bytes + length + 9, component->getSize() - length - 9);
    return state;
}

/** The host state with its component state replaced by `component`, byte for byte. */
inline juce::MemoryBlock withComponentBytes (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* element = xml->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

/** The host state with the plug-in's block replaced. */
inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const ComponentState& state)
{
    juce::MemoryBlock component (state.block);
    component.append (state.trailer.getData(), state.trailer.getSize());
    return withComponentBytes (hostState, component);
}

inline std::unique_ptr<juce::XmlElement> pluginXml (const ComponentState& state)
{
    return juce::AudioProcessor::getXmlFromBinary (state.block.getData(), (int) state.block.getSize());
}

} // namespace orvanta::hosttest
