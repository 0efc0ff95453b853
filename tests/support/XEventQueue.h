#pragma once

namespace orvanta::test
{

/** Hands JUCE the X events that Xlib has already read from the connection.

    JUCE dispatches X events when the connection's socket becomes readable.
    Its paint code reads the socket too, looking for its own completion
    events, and leaves every other event it read in Xlib's queue; when the
    window then paints nothing more, nothing arrives to wake the loop, and a
    click that came in that moment waits until the next event. A program with
    live views is woken a frame later; a test's still window is not woken at
    all. Does nothing where JUCE has no display. */
void deliverXEventsAlreadyRead();

} // namespace orvanta::test
