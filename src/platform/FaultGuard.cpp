#include "platform/FaultGuard.h"

#include <csignal>
#include <iterator>

#include "platform/X87State.h"

namespace {

// The innermost active guard of this thread, and what the last fault was.
thread_local TGuardFrame* ActiveFrame = nullptr;
thread_local int FaultSignal = 0;
thread_local int FaultCode = 0;

constexpr int GuardedSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};

// What each signal did before the guard's handler took it over: the default, fatal action,
// or a sanitizer's or fuzzer's handler that reports the fault.
struct sigaction PreviousActions[std::size(GuardedSignals)];

const struct sigaction& PreviousAction(int Signal)
{
  size_t I = 0;
  while (GuardedSignals[I] != Signal) ++I;
  return PreviousActions[I];
}

// A signal that another process (or this one) sent with kill, sigqueue or tgkill: no fault of
// the guarded work, so it takes the course it would take without the guard. The guard's
// handler stays installed, so the next real fault is still caught.
void PassOnSentSignal(int Signal, siginfo_t* Info, void* Context)
{
  const struct sigaction& Previous = PreviousAction(Signal);
  if (Previous.sa_flags & SA_SIGINFO) {
    Previous.sa_sigaction(Signal, Info, Context);
  } else if (Previous.sa_handler == SIG_DFL) {
    // The default action of the four guarded signals ends the process (with a core dump).
    sigaction(Signal, &Previous, nullptr);
    raise(Signal);
  } else if (Previous.sa_handler != SIG_IGN) {
    Previous.sa_handler(Signal);
  }
}

void HandleFault(int Signal, siginfo_t* Info, void* Context)
{
  // Only the kernel raises a processor fault, and it gives a positive si_code (SI_KERNEL,
  // which some access violations carry, included); a sent signal has si_code <= 0.
  if (Info->si_code <= 0) {
    PassOnSentSignal(Signal, Info, Context);
    return;
  }
  TGuardFrame* Frame = ActiveFrame;
  if (Frame == nullptr) {
    // Not ours to catch: hand the signal back to whoever had it and return, so that the
    // faulting instruction runs again and the fault takes its usual course.
    sigaction(Signal, &PreviousAction(Signal), nullptr);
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
  for (size_t I = 0; I < std::size(GuardedSignals); ++I) sigaction(GuardedSignals[I], &Action, &PreviousActions[I]);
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
  // Reading the MXCSR is slow beside the rest of the guard: only when it is to be restored.
  if (RestoreMxcsr) Frame.Mxcsr = GetMxcsr();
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)  // Clang's way of telling
#define VEMRIX_ADDRESS_SANITIZER
#endif
#elif defined(__SANITIZE_ADDRESS__)  // GCC's
#define VEMRIX_ADDRESS_SANITIZER
#endif

#ifdef VEMRIX_ADDRESS_SANITIZER
// Built with AddressSanitizer, the guard needs the sanitizer to let it install its own
// handlers for the four signals (allow_user_segv_handler); the sanitizer's handlers stay
// registered underneath (handle_*) and report, with a stack trace, every fault that happens
// outside a guard, because the guard hands such a fault back to them. The sanitizer reads
// these defaults before main; ASAN_OPTIONS in the environment still overrides them.
extern "C" const char* __asan_default_options()
{
  return "allow_user_segv_handler=1:handle_segv=1:handle_sigbus=1:handle_sigill=1:handle_sigfpe=1";
}
#endif
