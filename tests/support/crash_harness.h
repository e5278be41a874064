// Kills an operation at random points and lets the test look at what it left behind.
//
// The operation runs in a forked child, which is killed with SIGKILL either at its n-th step
// (the points between two atomic steps: every change the file system layer makes, and the
// points the store marks with base::fs::PassStep) or after a random number of microseconds (which
// lands inside the steps too: in a write, between a write and its fsync, before a rename ...).
// After each kill the test's check runs on the files. RunCrashSeries does both: every step once,
// then timed kills spread over the operation's whole length.
//
// Header only, for GUI-free Qt tests; the child touches files only and ends with _exit.

#pragma once

#include "base/file_system_testing.h"

#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace crash {

enum class End { Killed, Finished, Failed };

namespace detail {

inline int& StepsLeft() {
    static int left = 0;
    return left;
}

inline void KillHere() {
    if (--StepsLeft() == 0)
        ::raise(SIGKILL);
}

inline End Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return End::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
}

inline void Spin(std::int64_t microseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace detail

// Runs op in a child that dies at its step-th step (from 1). Finished when op ended first.
inline End KillAtStep(const std::function<void()>& op, int step) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return End::Failed;
    if (pid == 0) {
        detail::StepsLeft() = step;
        base::fs::SetStepHook(&detail::KillHere);
        op();
        ::_exit(0);
    }
    return detail::Reap(pid);
}

// Runs op in a child and kills it that many microseconds after op began (as near as the
// machine allows). Finished when op ended first.
inline End KillAfter(const std::function<void()>& op, std::int64_t microseconds) {
    int ready[2];
    if (::pipe(ready) != 0)
        return End::Failed;
    const pid_t pid = ::fork();
    if (pid < 0)
        return End::Failed;
    if (pid == 0) {
        ::close(ready[0]);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(3);
        op();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) {
        detail::Spin(microseconds);
        ::kill(pid, SIGKILL);
    }
    return detail::Reap(pid);
}

// How long op takes in a child, in microseconds, run to its end.
inline std::int64_t MeasureMicroseconds(const std::function<void()>& op) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        op();
        ::_exit(0);
    }
    detail::Reap(pid);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// setup() puts the files in place, op() is the operation, check() looks at what a killed (or
// finished) op left, with QVERIFY/QCOMPARE. Every step is killed once, then timedRuns kills at
// random times within the operation's length. Answers how many runs were killed before op ended;
// stops at the first failed check.
inline int RunCrashSeries(const std::function<void()>& setup, const std::function<void()>& op,
                          const std::function<void()>& check, int timedRuns,
                          std::uint32_t seed = 20261222) {
    int killed = 0;
    // One run: the files put in place, op killed as kill does it, the files checked. False when
    // the series has to stop (a failed check, or op ran to its end in the step series).
    const auto run = [&](const std::function<End()>& kill, bool stopWhenFinished) {
        setup();
        if (QTest::currentTestFailed())
            return false;
        const End end = kill();
        if (end == End::Failed) {
            QTest::qFail("the operation's child failed", __FILE__, __LINE__);
            return false;
        }
        check();
        if (QTest::currentTestFailed())
            return false;
        if (end == End::Killed)
            ++killed;
        return end == End::Killed || !stopWhenFinished;
    };
    for (int step = 1; step < 10000; ++step) {
        if (!run([&] { return KillAtStep(op, step); }, true))
            break;
    }
    if (QTest::currentTestFailed())
        return killed;
    setup();
    const std::int64_t length = std::max<std::int64_t>(MeasureMicroseconds(op), 1);
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> when(0, length + length / 4);
    for (int i = 0; i < timedRuns; ++i) {
        const std::int64_t delay = when(random);
        if (!run([&] { return KillAfter(op, delay); }, false))
            break;
    }
    return killed;
}

} // namespace crash
