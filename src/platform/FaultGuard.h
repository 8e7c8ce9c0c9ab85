// Turns a processor fault inside a guarded region (an unmasked x87 exception, an access
// violation, a bus error, an illegal instruction) into a C++ exception, after the x87 unit
// has been reinitialised with the standing control word.
//
// A fault jumps back (siglongjmp) from the signal handler to the guard, so the guarded work
// must hold no object with a non-trivial destructor: its frames are abandoned, not unwound.
// Entering a guard costs no system call. A fault outside every guard goes to the handler
// the signal had before the guard's was installed: the default, fatal action, or a
// sanitizer's report. A signal that a process sends (kill -FPE, sigqueue) is no fault, inside
// a guard or outside: it too takes the course it would take without the guard, which for the
// four signals' defaults ends the process, and the guard stays ready for real faults.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/X87State.h"

// A processor fault caught by a guard; the message names the fault.
class TProcessorFault : public std::runtime_error {
 public:
  TProcessorFault(int Signal, int Code, std::string Message)
      : std::runtime_error(std::move(Message)), SignalNumber(Signal), SignalCode(Code)
  {
  }
  int SignalNumber;  // SIGFPE, SIGSEGV, SIGBUS or SIGILL
  int SignalCode;    // the signal's si_code, for instance FPE_FLTOVF
};

// The message a fault carries, from its signal and si_code ("Floating point overflow", ...).
std::string FaultMessage(int Signal, int Code);

struct TGuardFrame {
  sigjmp_buf Env;
  TGuardFrame* Outer;
  uint32_t Mxcsr;  // read on entry only when RestoreMxcsr
  bool RestoreMxcsr;
};

void EnterGuard(TGuardFrame& Frame, bool RestoreMxcsr);
void LeaveGuard(TGuardFrame& Frame);
[[noreturn]] void RecoverAndThrow(TGuardFrame& Frame);

// Runs Work inside a guard. A pending x87 exception left by a routine that ends without FWAIT
// surfaces inside the guard, because the guard executes FWAIT before it is left normally.
// RestoreMxcsr: reload, after a fault, the MXCSR found on entry (the signal handler starts
// with a default one); a caller that restores its own MXCSR may pass false.
// Never inlined, so that the jump back lands in this frame alone and leaves the caller's
// variables as they were.
template <class TWork>
[[gnu::noinline]] void RunGuarded(TWork&& Work, bool RestoreMxcsr = true)
{
  TGuardFrame Frame;
  EnterGuard(Frame, RestoreMxcsr);
  if (sigsetjmp(Frame.Env, 0) != 0) RecoverAndThrow(Frame);
  try {
    Work();
    X87Wait();
  } catch (...) {
    LeaveGuard(Frame);
    throw;
  }
  LeaveGuard(Frame);
}
