// Runs on the worker thread: under the user's x87 control word and MXCSR, stopped at a
// candidate boundary by Stop or by closing the window, without a file section then.
#include <QLabel>
#include <QPushButton>

#include <thread>

#include "MainFormTestSupport.h"
#include "benchmark/BenchmarkAll.h"
#include "numeric/FloatingPointControl.h"
#include "validation/ValidationRuns.h"
#include "validation/ValidationSuite.h"

namespace {

void RealBenchmarkAll(TMainFormSetup& Setup) { Setup.BenchmarkAll = BenchmarkAll; }

TEST_F(MainFormTest, TheWorkerRunsUnderThePrecisionRoundingAndMxcsrTheUserChose)
{
  const uint32_t UserMxcsr = GetMxcsr();
  MakeForm();
  ClickItem("Set8087PrecisionRadioGroup", 0);  // Single
  ClickItem("SetRoundModeRadioGroup", 2);      // rmUp
  // Flush to zero and denormals are zero, as a user's thread might have them.
  SetMxcsr(UserMxcsr | 0x8040);
  std::thread::id RunThread;
  TBenchKernelPair& Kernels = BenchKernels(TPrecision::Single);
  const TBenchKernelPair Saved = Kernels;
  Kernels = {[&](TRunView&) {
               RunThread = std::this_thread::get_id();
               return int32_t(X87GetControlWord() & ~ReservedControlWordBit);
             },
             [](TRunView&) { return int32_t(GetMxcsr() & 0xFFC0); }};  // the control bits, not the flags
  Child<QPushButton>("BenchmarkSingleButton")->click();
  WaitForRun();
  Kernels = Saved;
  const uint32_t GuiMxcsr = GetMxcsr();
  SetMxcsr(UserMxcsr);

  EXPECT_NE(RunThread, std::this_thread::get_id());
  ASSERT_EQ(Form->Report().Count(), 1);
  const QStringList Fields = QString::fromStdString(Form->Report().Line(0)).split(u'\t');
  ASSERT_EQ(Fields.size(), 6);
  EXPECT_EQ(Fields[3].toInt(), 0x1832);  // "Single" and "rmUp" on the worker
  EXPECT_EQ(uint32_t(Fields[4].toInt()), GuiMxcsr & 0xFFC0);
}

TEST_F(MainFormTest, StopEndsBenchmarkAllAtTheNextCandidateAndWritesNoSection)
{
  THeldKernels Kernels(3);
  TMainForm& Window = MakeForm({}, RealBenchmarkAll);
  Child<QPushButton>("BenchmarkAllButton")->click();
  Kernels.WaitUntilHeld();
  // The status bar counts the candidates done and tells the time left from their pace.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return Child<QLabel>("RunNameLabel")
            ->text()
            .startsWith("Benchmark All: candidate 3 of 38, Vemrix_RUV_Pas_3 Extended, about");
      },
      5000))
      << Child<QLabel>("RunNameLabel")->text().toStdString();
  Child<QPushButton>("StopButton")->click();
  EXPECT_FALSE(Child<QPushButton>("StopButton")->isEnabled());
  Kernels.Release();
  WaitForRun();

  EXPECT_EQ(Window.Report().Count(), 3);  // the candidate in progress finishes
  EXPECT_FALSE(fs::exists(Window.BenchmarkFileName()));
  EXPECT_EQ(Child<QPushButton>("BenchmarkAllButton")->text(), "Benchmark All");
  EXPECT_TRUE(Child<QPushButton>("BenchmarkAllButton")->isEnabled());
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainFormTest, CloseDuringARunAsksThenStopsItAndClosesWithoutASection)
{
  for (const bool Confirmed : {false, true}) {
    SCOPED_TRACE(Confirmed);
    THeldKernels Kernels(2);
    int Asked = 0;
    TMainForm& Window = MakeForm({}, [&](TMainFormSetup& Setup) {
      RealBenchmarkAll(Setup);
      Setup.ConfirmCloseDuringRun = [&] { return ++Asked, Confirmed; };
    });
    Window.show();
    Child<QPushButton>("BenchmarkAllButton")->click();
    Kernels.WaitUntilHeld();
    Window.close();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Window.isVisible());  // until the run has stopped
    Kernels.Release();
    WaitForRun();
    EXPECT_EQ(Window.isVisible(), !Confirmed);
    EXPECT_EQ(Window.Report().Count(), Confirmed ? 2 : 38);
    EXPECT_EQ(fs::exists(Window.BenchmarkFileName()), !Confirmed);
    fs::remove(Window.BenchmarkFileName());
    SelectFirstCandidates();
  }
}

TEST_F(MainFormTest, ARunThatEndsWhileTheCloseQuestionIsOpenLeavesTheAnswerToDecide)
{
  for (const bool Confirmed : {false, true}) {
    SCOPED_TRACE(Confirmed);
    THeldKernels Kernels(1);
    TMainForm& Window = MakeForm({}, [&](TMainFormSetup& Setup) {
      // The user reads the question while the run ends behind it.
      Setup.ConfirmCloseDuringRun = [&] {
        Kernels.Release();
        WaitForRun();
        return Confirmed;
      };
    });
    Window.show();
    Child<QPushButton>("BenchmarkDoubleButton")->click();
    Kernels.WaitUntilHeld();
    Window.close();
    EXPECT_EQ(Window.isVisible(), !Confirmed);
    if (Confirmed) continue;
    // A No is not kept for later: the next run ends with the window still open.
    Child<QPushButton>("BenchmarkDoubleButton")->click();
    WaitForRun();
    EXPECT_TRUE(Window.isVisible());
    EXPECT_EQ(Window.Report().Count(), 2);
  }
}

// Stand-in double candidates for the control-word sub-test: under ("Single", "rmDown") one
// traps (a division by zero, unmasked), the other masks overflow and returns.
bool UnderSingleRmDown() { return (X87GetControlWord() & 0x0F00) == 0x0400; }
void TrapsUnderSingleRmDown(const TPolarComplexD&, const TPolarComplexD&, TPolarComplexD& Z)
{
  if (UnderSingleRmDown()) {
    volatile long double Zero = 0;
    volatile long double Quotient = 1 / Zero;
    (void)Quotient;
  }
  Z = {0, 0};
}
void MasksOverflowUnderSingleRmDown(const TPolarComplexD&, const TPolarComplexD&, TPolarComplexD& Z)
{
  if (UnderSingleRmDown()) X87LoadControlWord(X87GetControlWord() | 0x0008);
  Z = {0, 0};
}

bool Passes(TValidationDiagnosis*) { return true; }

// The double list selects Candidate, and its validation runs the real control-word sub-test
// alone.
class TControlWordSubTestOnly {
 public:
  explicit TControlWordSubTestOnly(TVemrixFuncD Candidate) : Saved(ValidationSuite(TPrecision::Double))
  {
    ValidationSuite(TPrecision::Double) = {Passes, Passes, Passes, CheckControlWordD, Passes};
    DoubleFunctionSelection().SetHandler([Candidate] { VemrixFuncD = Candidate; });
    DoubleFunctionSelection().RunHandler();
  }
  ~TControlWordSubTestOnly()
  {
    ValidationSuite(TPrecision::Double) = Saved;
    DoubleFunctionSelection().SetHandler(SelectDoubleFunction);
    DoubleFunctionSelection().RunHandler();
  }

 private:
  TValidationSuite Saved;
};

TEST_F(MainFormTest, AfterTheControlWordSubTestTheWindowsWordAgreesWithTheSelections)
{
  struct TCase {
    const char* Name;
    TVemrixFuncD Candidate;
    int ShownPrecision, ShownRounding;  // what the selections show after the run
    uint16_t AfterRmUp;                 // the word after a click on "rmUp", bit 6 masked out
  };
  const TCase Cases[] = {
      // The trap leaves the combination it arose under chosen: "Single" and "rmDown".
      {"trap", TrapsUnderSingleRmDown, 0, 1, 0x1832},
      // The changed word is the one the user's items are chosen again on, mask and all.
      {"changed mask", MasksOverflowUnderSingleRmDown, 2, 0, 0x1B3A},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TControlWordSubTestOnly StandIn(Case.Candidate);
    MakeForm();
    Child<QPushButton>("ValidateDoubleButton")->click();
    WaitForRun();
    ASSERT_EQ(Form->Report().Count(), 1);
    EXPECT_TRUE(Form->Report().Line(0).ends_with("\tFailed")) << Form->Report().Line(0);
    EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), Case.ShownPrecision);
    EXPECT_EQ(Checked("SetRoundModeRadioGroup"), Case.ShownRounding);
    EXPECT_EQ(X87GetControlWord(), StandingControlWord);

    ClickItem("SetRoundModeRadioGroup", 2);
    EXPECT_EQ(ControlWordWithoutReservedBit(), Case.AfterRmUp);
    EXPECT_EQ(X87GetControlWord(), StandingControlWord);
    Form.reset();
    PrecisionSelection().Choose(2);
    RoundingSelection().Choose(0);
    LoadStartControlWord();
  }
}

}  // namespace
