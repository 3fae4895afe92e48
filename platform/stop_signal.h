// Stop signals: SIGINT (Ctrl+C), SIGTERM (a polite kill, a session ending)
// and SIGHUP (the terminal went away) ask the show to end. The handler only
// notes the signal; the show's loop, its start-up and the message boxes look
// at the note and end in order, so the display mode is given back and no
// helper process is left behind. Shared by every platform backend.
#pragma once

// Installs the handlers for the stop signals and forgets any signal noted
// before. A second signal of the same kind, once one has been noted, takes
// its default action at once (for a shutdown that hangs). A signal that
// was ignored when the show started (nohup) is left ignored.
void platformCatchStopSignals();
// The first stop signal noted since platformCatchStopSignals, 0 for none.
// Async-signal-safe to read from any thread.
int platformStopSignal();
// The exit status of a show ended by that signal: 128 + the signal number,
// as shells report a process ended by a signal.
inline int stopSignalExitCode(int signalNumber) { return 128 + signalNumber; }
