/*
 * Raises real processor faults from small pieces of assembly and checks that RunGuarded turns each
 * of them into a TProcessorFault. It also checks the borders of that rule: faults outside a guard
 * and signals sent by a process must go where they would go without the guard. Tests mostly run
 * their work through FaultOf, which reduces a guarded call to one string to compare. Signal
 * handlers belong to the whole process and the expected outcome is often its end, so those cases
 * are death tests that run in a child.
 */
#include "platform/FaultGuard.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "X87TestSupport.h"

namespace {

using FaultGuardTest = TStartStateTest;

// Catches TProcessorFault alone, so an exception of another type still fails the test that caused
// it. Work is a plain function pointer: lambdas passed here cannot capture, which is why the tests
// share values with them through static variables.
std::string FaultOf(void (*Work)())
{
  try {
    RunGuarded(Work);
  } catch (const TProcessorFault& Fault) {
    return Fault.what();
  }
  return "no fault";
}

// The store is written in assembly, so that it reaches the processor as it stands, whatever
// a sanitizer would make of a store through a null pointer in C++.
void StoreThroughNull() { asm volatile("movl $1, (%0)" : : "r"(0L) : "memory"); }
// The ud2 instruction is defined to raise an invalid opcode exception, which Linux delivers as
// SIGILL.
void IllegalInstruction() { asm volatile("ud2"); }
// Divides 1 by 0. The x87 reports an unmasked exception only at the next waiting floating point
// instruction, so the instructions after the division bring the trap out before the function
// returns.
void DivideByZero() { asm volatile("fld1\n\tfldz\n\tfdivrp %%st, %%st(1)\n\tfstp %%st(0)\n\tfwait" : : : "st"); }
void SquareRootOfMinusOne() { asm volatile("fld1\n\tfchs\n\tfsqrt\n\tfstp %%st(0)\n\tfwait" : : : "st"); }
void OverflowingMultiply()
{
  // An 80-bit value reaches to about 1e4932, so 1e4000 loads without a fault, while its square,
  // 1e8000, overflows.
  static const long double Huge = 1e4000L;
  asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfstp %%st(0)\n\tfwait" : : "m"(Huge) : "st");
}

TEST_F(FaultGuardTest, EachProcessorFaultBecomesAnExceptionThatNamesIt)
{
  EXPECT_EQ(FaultOf(StoreThroughNull), "Access violation");
  EXPECT_EQ(FaultOf(IllegalInstruction), "Illegal instruction");
  EXPECT_EQ(FaultOf(DivideByZero), "Floating point division by zero");
  EXPECT_EQ(FaultOf(SquareRootOfMinusOne), "Invalid floating point operation");
  EXPECT_EQ(FaultOf(OverflowingMultiply), "Floating point overflow");
  // Work that raises nothing is the counter-check: the guard must not report a fault of its own
  // making.
  EXPECT_EQ(FaultOf([] {}), "no fault");
}

TEST_F(FaultGuardTest, RecoveryLeavesACleanUnitUnderTheUsersSettingsAndTheEntryMxcsr)
{
  // These choices differ from what a bare reset of the unit would give, so the control word below
  // shows that recovery applies the user's settings again.
  PrecisionSelection().Choose(0);
  RoundingSelection().Choose(2);
  const uint32_t Mxcsr = GetMxcsr();
  SetMxcsr(Mxcsr | 0x6000);  // round toward zero
  EXPECT_EQ(FaultOf([] {
              // Leaves three values on the register stack before the fault, so that the check for
              // empty registers passes only if recovery clears them.
              asm volatile("fld1\n\tfld1\n\tfld1" : : : "st", "st(1)", "st(2)");
              OverflowingMultiply();
            }),
            "Floating point overflow");
  // By the x87 control word layout, bits 8-9 hold the precision (0 here) and bits 10-11 the
  // rounding (2 here), as chosen above; bits 0, 2 and 3 are clear, which leaves invalid operation,
  // division by zero and overflow unmasked.
  EXPECT_EQ(ControlWordWithoutReservedBit(), 0x1832);
  EXPECT_TRUE(X87AllRegistersEmpty());
  EXPECT_EQ(X87GetStatusWord() & 0x3F, 0) << "no exception flags left pending";
  EXPECT_EQ(GetMxcsr(), Mxcsr | 0x6000);
  SetMxcsr(Mxcsr);
}

TEST_F(FaultGuardTest, APendingTrapLeftWithoutFwaitSurfacesInsideTheGuard)
{
  // The product 1e600 fits an extended value but no double, so it is the narrowing store that
  // overflows.
  static const long double Huge = 1e300L * 1e300L;
  static double Narrow = 7;
  static volatile bool ReachedEndOfWork = false;
  EXPECT_EQ(FaultOf([] {
              // The overflowing store is the last x87 instruction: nothing in the work itself
              // makes the trap surface.
              asm volatile("fldt %1\n\tfstpl %0" : "=m"(Narrow) : "m"(Huge) : "st");
              // This is an ordinary memory store, which does not make the x87 deliver its pending
              // trap. The flag is therefore set although the work faulted, and the guard has to
              // bring the trap out after the work ends.
              ReachedEndOfWork = true;
            }),
            "Floating point overflow");
  EXPECT_TRUE(ReachedEndOfWork);
  EXPECT_EQ(Narrow, 7) << "a store that traps leaves its destination unchanged";
}

TEST_F(FaultGuardTest, NestedGuardsCatchInTheInnermostAndTheOuterGoesOn)
{
  bool InnerCaught = false, OuterFinished = false;
  RunGuarded([&] {
    try {
      RunGuarded(StoreThroughNull);
    } catch (const TProcessorFault& Fault) {
      // If the inner fault went to the outer guard instead, the rest of the outer work would be
      // skipped and OuterFinished would stay false.
      InnerCaught = Fault.SignalNumber == SIGSEGV;
    }
    OuterFinished = true;
  });
  EXPECT_TRUE(InnerCaught);
  EXPECT_TRUE(OuterFinished);
  EXPECT_EQ(FaultOf(IllegalInstruction), "Illegal instruction") << "the guard still works";
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer handles fatal signals itself and prints a report, so the death tests look for
// its text instead of a death by the signal.
constexpr bool AddressSanitizerReports = true;
#else
constexpr bool AddressSanitizerReports = false;
#endif

TEST(FaultGuardDeathTest, AFaultOutsideEveryGuardKeepsItsFatalDefault)
{
  // The "threadsafe" style runs the test binary again for the child, so handlers installed by
  // earlier tests in this process are not there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto FaultAfterAGuard = [] {
    RunGuarded([] {});  // the handlers are installed
    StoreThroughNull();
  };
  if (AddressSanitizerReports) EXPECT_DEATH(FaultAfterAGuard(), "SEGV on unknown address");
  else EXPECT_EXIT(FaultAfterAGuard(), testing::KilledBySignal(SIGSEGV), "");
}

TEST(FaultGuardDeathTest, AFaultOutsideEveryGuardGoesToTheHandlerTheSignalHadBefore)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 3 can come only from the earlier handler. It leaves with _exit because returning
  // would run the same ud2 again without end.
  EXPECT_EXIT(
      {
        struct sigaction Earlier = {};
        Earlier.sa_handler = [](int) { _exit(3); };
        sigaction(SIGILL, &Earlier, nullptr);
        EXPECT_EQ(FaultOf(IllegalInstruction), "Illegal instruction") << "the guard holds the signal now";
        IllegalInstruction();
      },
      testing::ExitedWithCode(3), "");
}

// A signal another process sends is not a fault of the guarded work: it goes where it would
// go without the guard (here an earlier handler that counts it), the work runs on, and the
// guard still catches the next real fault. Each case runs in a fresh process, so that the
// earlier handler is in place before the guard installs its own.
TEST(FaultGuardDeathTest, ASentSignalIsPassedOnAndTheGuardStillCatchesTheNextFault)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static volatile sig_atomic_t SignalsPassedOn = 0;
  struct TCase {
    const char* Name;
    int Signal;
    bool InsideGuard;
    void (*Send)(int Signal);
  };
  const auto Kill = [](int Signal) { kill(getpid(), Signal); };
  const auto Queue = [](int Signal) { sigqueue(getpid(), Signal, sigval{7}); };
  const auto KillThread = [](int Signal) { pthread_kill(pthread_self(), Signal); };
  const TCase Cases[] = {
      {"kill -FPE in a guarded call", SIGFPE, true, Kill},
      {"sigqueue SIGFPE in a guarded call", SIGFPE, true, Queue},
      {"tgkill SIGSEGV in a guarded call", SIGSEGV, true, KillThread},
      {"kill -FPE between guarded calls", SIGFPE, false, Kill},
      {"sigqueue SIGILL between guarded calls", SIGILL, false, Queue},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EXIT(
        {
          struct sigaction Earlier = {};
          Earlier.sa_flags = SA_SIGINFO;
          Earlier.sa_sigaction = [](int, siginfo_t* Info, void*) {
            // Faults raised by the kernel carry a positive si_code, while kill gives 0 and
            // sigqueue and pthread_kill give negative codes; this tells a sent signal from a real
            // fault.
            if (Info->si_code > 0) {
              constexpr char Message[] = "a real fault reached the earlier handler\n";
              // Inside a signal handler only async-signal-safe calls such as write are allowed, so
              // stdio is not used here.
              [[maybe_unused]] const ssize_t Written = write(STDERR_FILENO, Message, sizeof Message - 1);
              _exit(3);
            }
            SignalsPassedOn = SignalsPassedOn + 1;
          };
          sigaction(Case.Signal, &Earlier, nullptr);
          RunGuarded([] {});  // the guard's handlers are installed over the earlier one
          static const TCase* Sending;
          Sending = &Case;
          std::string Stray = "no fault";
          if (Case.InsideGuard) Stray = FaultOf([] { Sending->Send(Sending->Signal); });
          else Case.Send(Case.Signal);
          std::fprintf(stderr, "sent: %s; passed on: %d; next fault: %s\n", Stray.c_str(), int(SignalsPassedOn),
                       FaultOf(OverflowingMultiply).c_str());
          std::exit(0);
        },
        testing::ExitedWithCode(0), "sent: no fault; passed on: 1; next fault: Floating point overflow")
        << Case.Name;
  }
}

TEST(FaultGuardDeathTest, ASentSignalInsideAGuardTakesItsDefaultAction)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // FaultOf would return normally if the guard took the sent signal for a fault, and the child
  // would then not die of SIGFPE as expected.
  const auto SendInsideAGuard = [] { FaultOf([] { kill(getpid(), SIGFPE); }); };
  if (AddressSanitizerReports) EXPECT_DEATH(SendInsideAGuard(), "AddressSanitizer: FPE");
  else EXPECT_EXIT(SendInsideAGuard(), testing::KilledBySignal(SIGFPE), "");
}

}  // namespace
