// A thousand runs of routines that trap, interleaved with a healthy candidate, through the
// per-precision benchmark run and the validation run: every faulting run ends in its "Failed"
// line, every healthy one in its normal line, and afterwards the x87 unit and MXCSR are as
// the user set them and no memory or file descriptor has been lost.
#include <dirent.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <string>

#include "X87TestSupport.h"
#include "benchmark/BenchData.h"
#include "benchmark/BenchmarkRuns.h"
#include "benchmark/TimingKernel.h"
#include "candidates/tov/VemrixTOVUnit.h"
#include "platform/FaultGuard.h"
#include "session/Session.h"
#include "validation/ValidationRuns.h"

namespace {

constexpr int FaultingRuns = 1000;

// The faults a candidate can raise; each is raised by the processor itself, in assembly, so
// that no sanitizer sees it coming.
enum class TFault { Overflow, InvalidOperation, ZeroDivide, AccessViolation, IllegalInstruction };
constexpr int FaultKinds = 5;

const char* ExpectedMessage(TFault Fault)
{
  switch (Fault) {
    case TFault::Overflow: return "Floating point overflow";
    case TFault::InvalidOperation: return "Invalid floating point operation";
    case TFault::ZeroDivide: return "Floating point division by zero";
    case TFault::AccessViolation: return "Access violation";
    case TFault::IllegalInstruction: break;
  }
  return "Illegal instruction";
}

TFault NextFault = TFault::Overflow;
int CallsBeforeFault = 0;

// Leaves the unit and MXCSR as untidy as a routine that fails halfway can: values on the
// register stack, another rounding in the x87 control word and in MXCSR. Then faults.
[[noreturn]] void StirAndFault()
{
  X87LoadControlWord(X87GetControlWord() ^ 0x0C00);
  SetMxcsr(GetMxcsr() ^ 0x6000);
  asm volatile("fld1\n\tfldpi" : : : "st", "st(1)");
  static const long double Huge = 1e4000L;
  switch (NextFault) {
    case TFault::Overflow: asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfwait" : : "m"(Huge) : "st"); break;
    case TFault::InvalidOperation: asm volatile("fld1\n\tfchs\n\tfsqrt\n\tfwait" : : : "st"); break;
    case TFault::ZeroDivide: asm volatile("fld1\n\tfldz\n\tfdivrp %%st, %%st(1)\n\tfwait" : : : "st", "st(1)"); break;
    case TFault::AccessViolation: asm volatile("movl $1, (%0)" : : "r"(0L) : "memory"); break;
    case TFault::IllegalInstruction: asm volatile("ud2"); break;
  }
  __builtin_unreachable();
}

// Answers as Vemrix_TOV_IA32_1 does for CallsBeforeFault calls, then faults with NextFault:
// in the validation it thus gets past the fixed cases into the sweep, in a timing run into the
// middle of its first pass.
template <class TPolar>
void FaultsAfterCountdown(const TPolar& X, const TPolar& Y, TPolar& Z);
template <>
void FaultsAfterCountdown(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  if (CallsBeforeFault-- > 0) return Vemrix_TOV_IA32_1E(X, Y, Z);
  StirAndFault();
}
template <>
void FaultsAfterCountdown(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  if (CallsBeforeFault-- > 0) return Vemrix_TOV_IA32_1D(X, Y, Z);
  StirAndFault();
}
template <>
void FaultsAfterCountdown(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  if (CallsBeforeFault-- > 0) return Vemrix_TOV_IA32_1S(X, Y, Z);
  StirAndFault();
}

// Makes the faulting routine the current candidate of the precision, leaving the list on the
// item it shows.
void SelectFaultingRoutine(TPrecision Precision)
{
  VisitPrecision(Precision, [](auto P) { SelectedFunction<P()>() = FaultsAfterCountdown<TPolarOf<decltype(P)>>; });
}

// What a leak would make grow: the heap in use and the open file descriptors.
struct TResources {
  size_t HeapInUse;
  int OpenDescriptors;
};

TResources CountResources()
{
  int Descriptors = 0;
  if (DIR* Directory = opendir("/proc/self/fd")) {
    while (const dirent* Entry = readdir(Directory)) Descriptors += Entry->d_name[0] != '.';
    closedir(Directory);
  }
  return {mallinfo2().uordblks, Descriptors - 1};  // not the one that reads the directory
}

class FaultSoakTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    Session.Start();
    // The user's settings: rounding up, under which the healthy candidate still passes.
    RoundingSelection().Choose(2);
    UsersControlWord = X87GetControlWord();
    SetMxcsr(UsersMxcsr);
  }
  void TearDown() override
  {
    ReleaseBenchData();
    TStartStateTest::TearDown();
  }

  // The candidate Vemrix_TOV_IA32_1 stands at item 6 of the extended list and at item 5 of
  // the two others.
  static void SelectHealthyCandidate(TPrecision Precision)
  {
    TSelectionModel& Selection = FunctionSelection(Precision);
    Selection.Choose(FindCandidate(Precision, "Vemrix_TOV_IA32_1"));
    Selection.RunHandler();
  }

  static std::string NameAndDigit(TPrecision Precision)
  {
    return FunctionSelection(Precision).SelectedText() + '\t' + PrecisionWord(Precision) + '\t' +
           CurrentAlignmentDigit(Precision);
  }

  // The x87 unit and MXCSR after a run: what is wrong with them, or nothing.
  std::string StateAfterRun() const
  {
    std::string Wrong;
    if (X87GetControlWord() != UsersControlWord) Wrong += " x87 control word";
    if (!X87AllRegistersEmpty()) Wrong += " x87 stack not empty";
    if ((X87GetStatusWord() & ~UsersControlWord & 0x3F) != 0) Wrong += " x87 trap pending";
    if (GetMxcsr() != UsersMxcsr) Wrong += " MXCSR";
    return Wrong;
  }

  // Counts the runs whose outcome or after-state is wrong, and keeps the first of them.
  void Check(int Run, const std::vector<std::string>& Lines, const std::string& ExpectedLine,
             const std::string& Message = "", const std::string& ExpectedMessage = "")
  {
    const std::string State = StateAfterRun();
    if (Lines == std::vector<std::string>{ExpectedLine} && State.empty() && Message == ExpectedMessage) return;
    if (WrongRuns++ == 0)
      FirstWrongRun = "run " + std::to_string(Run) + ": lines " + testing::PrintToString(Lines) + ", expected " +
                      ExpectedLine + "; message '" + Message + "', expected '" + ExpectedMessage + "';" + State;
    RecoverX87();
    SetMxcsr(UsersMxcsr);
  }

  static constexpr uint32_t UsersMxcsr = 0x9F80;  // every exception masked, flush to zero
  uint16_t UsersControlWord = 0;
  int WrongRuns = 0;
  std::string FirstWrongRun;
  static TSessionSetup WithoutWaits()
  {
    TSessionSetup Setup;
    Setup.Sleep = [](std::chrono::milliseconds) {};
    return Setup;
  }

  TSilentRunView View;
  TSession Session{View, WithoutWaits()};
  TReportModel& Report = Session.Report();
  TRunContext& Context = Session.Context();
};

// The precision, fault and countdown of faulting run number Run, so that every fault is
// raised in every precision at many points of the work.
struct TFaultingRun {
  TPrecision Precision;
  TFault Fault;
  int CallsBeforeFault;
};

TFaultingRun FaultingRun(int Run, int LongestCountdown)
{
  const int Precisions = static_cast<int>(PrecisionCount);
  return {AllPrecisions[Run % Precisions], static_cast<TFault>(Run / Precisions % FaultKinds),
          Run * 37 % LongestCountdown};
}

TEST_F(FaultSoakTest, BenchmarkRunsOfTrappingRoutinesInterleavedWithAHealthyCandidate)
{
  // The healthy candidate's runs are timed by a stand-in that makes one pass over data set 1
  // in a guard, as the real kernel's first pass; the faulting routines meet the real kernels.
  TPerPrecision<TBenchKernelPair> RealKernels, OnePass;
  ForEachPrecision([&](auto P) {
    using TConstant = decltype(P);
    // Scores 11 and 12 for the first precision, 21 and 22 for the next, ...
    const int Score = 10 * static_cast<int>(PrecisionIndex(P())) + 11;
    RealKernels[P()] = BenchKernels(P());
    OnePass[P()] = {[Score](TRunView&) {
                      RunGuarded([] {
                        TimedPasses(SelectedFunction<TConstant::value>(), BenchOperands<TPolarOf<TConstant>>(1), 1);
                      });
                      return Score;
                    },
                    [Score](TRunView&) { return Score + 1; }};
  });

  TResources Before{};
  for (int Run = -FaultKinds * static_cast<int>(PrecisionCount); Run < FaultingRuns;
       ++Run) {  // the first round warms up
    if (Run == 0) Before = CountResources();
    const TFaultingRun Faulting = FaultingRun(Run + FaultKinds * static_cast<int>(PrecisionCount), BenchElements);
    const TPrecision Precision = Faulting.Precision;
    const int P = static_cast<int>(PrecisionIndex(Precision));

    SelectHealthyCandidate(Precision);
    BenchKernels(Precision) = OnePass[Precision];
    Report.Clear();
    RunBenchmark(Precision, Context);
    Check(Run, Report.AllLines(),
          NameAndDigit(Precision) + '\t' + std::to_string(10 * P + 11) + '\t' + std::to_string(10 * P + 12) + '\t' +
              std::to_string(20 * P + 23));

    SelectFaultingRoutine(Precision);
    BenchKernels(Precision) = RealKernels[Precision];
    NextFault = Faulting.Fault;
    CallsBeforeFault = Faulting.CallsBeforeFault;
    Report.Clear();
    RunBenchmark(Precision, Context);
    Check(Run, Report.AllLines(), NameAndDigit(Precision) + "\tFailed\t9999\t9999");
  }
  Report.Clear();
  const TResources After = CountResources();

  EXPECT_EQ(WrongRuns, 0) << FirstWrongRun;
  EXPECT_EQ(After.OpenDescriptors, Before.OpenDescriptors);
  EXPECT_LE(After.HeapInUse, Before.HeapInUse + 1024) << "bytes in use before " << Before.HeapInUse;
}

TEST_F(FaultSoakTest, ValidationRunsOfTrappingRoutinesInterleavedWithAHealthyCandidate)
{
  // A healthy candidate's validation sweeps millions of inputs; every 200th run is one.
  constexpr int HealthyEvery = 200;
  TResources Before{};
  for (int Run = -FaultKinds * static_cast<int>(PrecisionCount); Run < FaultingRuns; ++Run) {
    if (Run == 0) Before = CountResources();
    const TFaultingRun Faulting = FaultingRun(Run + FaultKinds * static_cast<int>(PrecisionCount), 500);
    const TPrecision Precision = Faulting.Precision;

    if (Run % HealthyEvery == 0) {
      SelectHealthyCandidate(TPrecision::Extended);
      Report.Clear();
      RunValidation(TPrecision::Extended, Context);
      Check(Run, Report.AllLines(), NameAndDigit(TPrecision::Extended) + "\tPassed");
    }

    SelectFaultingRoutine(Precision);
    NextFault = Faulting.Fault;
    CallsBeforeFault = Faulting.CallsBeforeFault;
    Report.Clear();
    TValidationDiagnosis Diagnosis;
    RunValidation(Precision, Context, &Diagnosis);
    Check(Run, Report.AllLines(), NameAndDigit(Precision) + "\tFailed", Diagnosis.ExceptionMessage,
          ExpectedMessage(Faulting.Fault));
  }
  Report.Clear();
  const TResources After = CountResources();

  EXPECT_EQ(WrongRuns, 0) << FirstWrongRun;
  EXPECT_EQ(After.OpenDescriptors, Before.OpenDescriptors);
  EXPECT_LE(After.HeapInUse, Before.HeapInUse + 1024) << "bytes in use before " << Before.HeapInUse;
}

}  // namespace
