/*
 * Keeps a list of layer numbers and converts it to and from a comma-joined settings text. Loading
 * parses the text and takes the result only when its length fits. Both setters replace the list,
 * save it and then notify, so the listener runs after the write.
 */
#include "visualizers/CurveDrawOrder.h"

#include "services/SettingsStore.h"

#include <limits>

namespace orvanta
{

namespace
{
/** Leading blanks, an optional sign, then the digits; the rest is ignored. */
int readLeadingInteger (const juce::String& piece)
{
    auto p = piece.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Saturates instead of overflowing: any such number is out of range anyway.
    constexpr juce::int64 kLimit = std::numeric_limits<int>::max();
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The sum is formed in 64 bits from a value of at most 2147483647, so it cannot overflow
        // before it is limited.
        value = std::min (kLimit, value * 10 + (juce::int64) (*p - '0'));
        ++p;
    }
    return (int) (negative ? -value : value);
}
} // namespace

const std::vector<int>& CurveDrawOrder::defaultOrder()
{
    static const std::vector<int> order { kPrimary, kSecondary, kGhost, kPeakHold, kGuideLines };
    return order;
}

std::vector<int> CurveDrawOrder::parse (const juce::String& text)
{
    std::vector<int> result;
    juce::StringArray pieces;
    pieces.addTokens (text, ",", {});
    for (const auto& piece : pieces)
    {
        const int layer = readLeadingInteger (piece);
        // A dropped number shortens the list: "1,2,0,3,9" yields four entries, which load() then
        // refuses for a five-layer order.
        if (layer >= 0 && layer < kNumLayers)
            result.push_back (layer);
    }
    return result;
}

juce::String CurveDrawOrder::format (const std::vector<int>& layers)
{
    juce::StringArray pieces;
    for (int layer : layers)
        pieces.add (juce::String (layer));
    return pieces.joinIntoString (",");
}

void CurveDrawOrder::load()
{
    const auto text = readCurveDrawOrderSetting();
    if (text.isEmpty())
        return;

    auto loaded = parse (text);
    if (loaded.size() == order.size())
        order = std::move (loaded);
}

void CurveDrawOrder::save() const
{
    writeCurveDrawOrderSetting (format (order));
}

void CurveDrawOrder::setOrder (const std::vector<int>& newOrder)
{
    if (newOrder.size() != order.size())
        return;

    order = newOrder;
    save();
    // Calling an empty std::function throws, and a listener is optional.
    if (onChange != nullptr)
        onChange();
}

void CurveDrawOrder::resetToDefault()
{
    order = defaultOrder();
    save();
    if (onChange != nullptr)
        onChange();
}

} // namespace orvanta
