#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace orvanta
{

/** Checks for values that come from outside: the settings file, preset files
    and the state a host hands back. Text such as "nan", "inf" or "abc" and
    numbers that overflow count as missing, so the caller's default applies. */
namespace ValueChecks
{
/** The value as a finite number: a numeric var, or text that is a plain
    decimal number (white space around it allowed). Anything else: nullopt. */
std::optional<double> readFiniteNumber (const juce::var& value);

/** readFiniteNumber, also rejecting values that overflow a float. */
std::optional<float> readFiniteFloat (const juce::var& value);

/** A finite number truncated toward zero and limited to the int range. */
std::optional<int> readInt (const juce::var& value);

/** A bool var, a finite number (true when not 0), or the text "true"/"false"
    in any case. Anything else: nullopt. */
std::optional<bool> readBool (const juce::var& value);

/** True when `path` is absolute and names a regular file, following links:
    not a folder, and not a pipe or device whose reading could block. A path
    from a project, a preset or a host is only opened when this holds. */
bool isAbsoluteRegularFile (const juce::String& path);

/** Removes every "value" of a parameter-state tree (one child per parameter)
    that is not a finite number; such a parameter then takes its default when
    the state is applied, instead of NaN or a range limit. */
void removeNonFiniteParameterValues (juce::ValueTree& parameterState);
} // namespace ValueChecks

} // namespace orvanta
