#pragma once

// The end of the session under the program: SIGTERM or SIGHUP (the desktop logging out, a
// shutdown, a kill) writes its number as one byte into a pipe, which the event loop watches, so
// that the program can keep the unsaved text before it goes. The handler itself does nothing
// but that one write(2).

namespace base {

// Makes SIGTERM and SIGHUP write their number as one byte into a pipe and answers its read end
// (non-blocking, close-on-exec), for a socket notifier in the event loop; -1 when it could not.
// Called once; a second call answers the same descriptor.
int WatchSessionEnd();
// Drains the pipe: the number of the last signal that came, 0 for none.
int TakeSessionEndSignal(int fd);

} // namespace base
