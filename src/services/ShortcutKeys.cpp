#include "services/ShortcutKeys.h"

namespace orvanta
{

namespace
{
/** The digit under a shifted symbol of a US keyboard's digit row, or 0. JUCE
    gives no layout-independent key on X11, so other layouts whose digit row
    shifts to different symbols reach Shift+digit only where they agree. */
int digitUnderUsShiftedSymbol (int keyCode) noexcept
{
    switch (keyCode)
    {
        case ')': return '0';
        case '!': return '1';
        case '@': return '2';
        case '#': return '3';
        case '$': return '4';
        case '%': return '5';
        case '^': return '6';
        case '&': return '7';
        case '*': return '8';
        case '(': return '9';
        default:  return 0;
    }
}
} // namespace

juce::String ShortcutKeys::actionName (int index)
{
    switch (index)
    {
        case primary:        return "Primary";
        case secondary:      return "Secondary";
        case reference:      return "Reference";
        case ghost:          return "Ghost";
        case freeze:         return "Freeze";
        case hold:           return "Hold";
        case cycleMode:      return "Cycle Mode";
        case cycleSlope:     return "Cycle Slope";
        case cycleDecay:     return "Cycle Decay";
        case cycleOverlap:   return "Cycle Overlap";
        case cycleFft:       return "Cycle FFT";
        case fullscreen:     return "Fullscreen";
        case performance:    return "Performance";
        case viewMode:       return "View Mode";
        case spectralColor:  return "Spectral Color";
        case splitView:      return "Split View";
        case snapshot:       return "Snapshot";
        case referencePanel: return "Reference Panel";
        default:             return {};
    }
}

int ShortcutKeys::normaliseKeyCode (int keyCode, bool shiftDown) noexcept
{
    if (keyCode >= 'a' && keyCode <= 'z')
        return keyCode + ('A' - 'a');
    if (shiftDown)
        if (const int digit = digitUnderUsShiftedSymbol (keyCode); digit != 0)
            return digit;
    return keyCode;
}

} // namespace orvanta
