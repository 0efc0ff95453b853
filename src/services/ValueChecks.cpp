/*
 * Turns untyped values into numbers and booleans, answering nullopt where the value does not fit.
 * readFiniteNumber is the base: the float, int and bool readers and the parameter clean-up build
 * on it, so changing what it accepts changes them too. The path check stands apart and asks the
 * file system.
 */
#include "services/ValueChecks.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace orvanta::ValueChecks
{

namespace
{
const juce::Identifier kValueProperty { "value" };

/** Digits with an optional sign, fraction and exponent, nothing else. JUCE's
    own parser accepts "nan", "inf" and leading numbers of any text. */
bool isPlainNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;
    while (p.isDigit())
    {
        ++p;
        ++digits;
    }
    if (*p == '.')
    {
        ++p;
        while (p.isDigit())
        {
            ++p;
            ++digits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while ".", "-" and
    // an empty text fail.
    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // An exponent needs a digit of its own: "1e" and "1e+" are refused.
        if (! p.isDigit())
            return false;
        while (p.isDigit())
            ++p;
    }
    return p.isEmpty();
}
} // namespace

std::optional<double> readFiniteNumber (const juce::var& value)
{
    double number = 0.0;

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = (double) value;
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        if (! isPlainNumber (text))
            return std::nullopt;
        number = text.getDoubleValue();
    }
    else
        return std::nullopt;

    // "1e999" is a plain number in form but becomes infinity as a double, and is caught here.
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

std::optional<float> readFiniteFloat (const juce::var& value)
{
    // Tested again after narrowing: 1e39 is finite as a double but not as a float.
    if (const auto number = readFiniteNumber (value))
        if (const auto f = (float) *number; std::isfinite (f))
            return f;
    return std::nullopt;
}

std::optional<int> readInt (const juce::var& value)
{
    const auto number = readFiniteNumber (value);
    if (! number)
        return std::nullopt;

    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();
    // Limited before the cast, since casting an out-of-range double to int is undefined: 3e9 gives
    // 2147483647, and -2.7 gives -2.
    return (int) std::trunc (juce::jlimit (lowest, highest, *number));
}

std::optional<bool> readBool (const juce::var& value)
{
    if (value.isBool())
        return (bool) value;

    if (const auto number = readFiniteNumber (value))
        return *number != 0.0;

    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true"))
            return true;
        if (text.equalsIgnoreCase ("false"))
            return false;
    }
    return std::nullopt;
}

bool isAbsoluteRegularFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;

    std::error_code error;
    // The error_code overload returns false for a missing or inaccessible path instead of
    // throwing.
    return std::filesystem::is_regular_file (path.toStdString(), error);
}

void removeNonFiniteParameterValues (juce::ValueTree& parameterState)
{
    // Each child is a handle on shared data, so removing its property changes the caller's tree.
    // Only direct children are visited.
    for (auto child : parameterState)
        if (child.hasProperty (kValueProperty) && ! readFiniteNumber (child.getProperty (kValueProperty)))
            child.removeProperty (kValueProperty, nullptr);
}

} // namespace orvanta::ValueChecks
