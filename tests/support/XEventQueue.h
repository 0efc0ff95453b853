#pragma once

namespace orvanta::test
{

/** Hands JUCE the X events that Xlib has already read from the connection.

    JUCE dispatches X events when the connection's socket becomes readable.
    Its paint code reads the socket too, looking for its own completion
    events, and leaves every other event it read in Xlib's queue, where
    nothing arrives to wake the loop. JUCE as the program builds it posts a
    reading of them once the lock on the display ends; this hands them over
    within the test's own pumping as well, so that a test waits no round of
    the message loop for them. Does nothing where JUCE has no display. */
void deliverXEventsAlreadyRead();

} // namespace orvanta::test
