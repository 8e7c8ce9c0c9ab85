#include "platform/FaultGuard.h"

#include <csignal>

#include "numeric/FloatingPointControl.h"

namespace {

// The innermost active guard of this thread, and what the last fault was.
thread_local TGuardFrame* ActiveFrame = nullptr;
thread_local int FaultSignal = 0;
thread_local int FaultCode = 0;

constexpr int GuardedSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};

void HandleFault(int Signal, siginfo_t* Info, void*)
{
  TGuardFrame* Frame = ActiveFrame;
  if (Frame == nullptr) {
    // Not ours to catch: return with the default action in place, so that the faulting
    // instruction runs again and the fault takes its usual, fatal course.
    signal(Signal, SIG_DFL);
    return;
  }
  FaultSignal = Signal;
  FaultCode = Info->si_code;
  siglongjmp(Frame->Env, 1);
}

bool InstallFaultHandlers()
{
  struct sigaction Action = {};
  Action.sa_sigaction = HandleFault;
  // SA_NODEFER: the handler leaves by siglongjmp without restoring a signal mask, so the
  // signal must not be blocked while it runs.
  Action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&Action.sa_mask);
  for (int Signal : GuardedSignals) sigaction(Signal, &Action, nullptr);
  return true;
}

}  // namespace

std::string FaultMessage(int Signal, int Code)
{
  switch (Signal) {
    case SIGFPE:
      switch (Code) {
        case FPE_FLTOVF: return "Floating point overflow";
        case FPE_FLTINV: return "Invalid floating point operation";
        case FPE_FLTDIV: return "Floating point division by zero";
        case FPE_FLTUND: return "Floating point underflow";
        case FPE_FLTRES: return "Floating point inexact result";
        case FPE_FLTSUB: return "Floating point subscript out of range";
        case FPE_INTDIV: return "Integer division by zero";
        case FPE_INTOVF: return "Integer overflow";
        default: return "Floating point exception";
      }
    case SIGSEGV: return "Access violation";
    case SIGBUS: return "Bus error";
    case SIGILL: return Code == ILL_PRVOPC ? "Privileged instruction" : "Illegal instruction";
    default: return "Processor fault";
  }
}

void EnterGuard(TGuardFrame& Frame, bool RestoreMxcsr)
{
  static const bool Installed = InstallFaultHandlers();
  (void)Installed;
  Frame.Outer = ActiveFrame;
  Frame.Mxcsr = GetMxcsr();
  Frame.RestoreMxcsr = RestoreMxcsr;
  ActiveFrame = &Frame;
}

void LeaveGuard(TGuardFrame& Frame) { ActiveFrame = Frame.Outer; }

void RecoverAndThrow(TGuardFrame& Frame)
{
  LeaveGuard(Frame);
  RecoverX87();
  if (Frame.RestoreMxcsr) SetMxcsr(Frame.Mxcsr);
  throw TProcessorFault(FaultSignal, FaultCode, FaultMessage(FaultSignal, FaultCode));
}
