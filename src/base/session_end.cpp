/*
 * Carries a signal out of its handler into ordinary code through a pipe. The pipe must exist
 * before the handler is installed, because the handler writes to it without checking.
 */
#include "base/session_end.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace base {
namespace {

int g_sessionEndPipe[2] = {-1, -1};

void OnSessionEnd(int signal) {
    // write may change errno, which the interrupted code might be about to read.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_sessionEndPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

int WatchSessionEnd() {
    if (g_sessionEndPipe[0] >= 0)
        return g_sessionEndPipe[0];
    // Non-blocking at both ends: a full pipe cannot stall the handler, and an empty one ends the
    // drain.
    if (::pipe2(g_sessionEndPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_sessionEndPipe[0] = g_sessionEndPipe[1] = -1;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = OnSessionEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return g_sessionEndPipe[0];
}

int TakeSessionEndSignal(int fd) {
    int last = 0;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Later bytes win: 1 followed by 15 gives 15.
            last = static_cast<unsigned char>(buffer[n - 1]);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return last;
    }
}

} // namespace base
