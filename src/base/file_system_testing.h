#pragma once

// What only the tests reach of the file system (base/file_system.h): the hook that runs at every
// step of an operation, where a crash test stops the program (tests/support/crash_harness.h).
// Built only where CODALUNE_STEP_HOOKS is on (the tests' build; the package leaves it off), so
// the program that users run carries no hook.

namespace base::fs {

using StepHook = void (*)();

#if defined(CODALUNE_STEP_HOOKS) && CODALUNE_STEP_HOOKS
// The hook runs after every step the file system makes (see PassStep); null, the default, runs
// nothing.
void SetStepHook(StepHook hook);
#endif

} // namespace base::fs
