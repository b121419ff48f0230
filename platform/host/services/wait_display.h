// A program's screen in its own terminal while it waits for a key, as a
// monitor would show it: the program waits at a terminal in the
// foreground, the screen is in a graphics mode, the wait-display setting
// is on and no monitor watches the machine. The screen is drawn on the
// terminal's alternate screen, which the end of the wait leaves, so the
// terminal is given back as it was. Anything else (a pipe, a script, a run
// in the background) sees nothing of it.
#ifndef PLATFORM_HOST_SERVICES_WAIT_DISPLAY_H_
#define PLATFORM_HOST_SERVICES_WAIT_DISPLAY_H_

// Shows the current machine's screen for the wait that begins, where the
// rules above allow, and draws it again to fit after the terminal was
// resized; called before each look for a key. True when it is shown.
bool wait_display_begin();

// Ends what wait_display_begin showed; nothing when nothing is shown.
void wait_display_end();

// The same from a signal handler: only async-signal-safe calls.
void wait_display_end_on_signal();

#endif  // PLATFORM_HOST_SERVICES_WAIT_DISPLAY_H_
