// The window from the keyboard, and what it tells while and after it runs: the tabs and the
// buttons answer keys, the focus stays out of the display fields, the report follows its end
// only while it is shown there, a failure says why, the status bar names the candidate, Stop is
// offered only where it works, and printing says that it printed.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include "MainFormTestSupport.h"
#include "benchmark/BenchmarkAll.h"
#include "validation/ValidationDiagnosis.h"
#include "validation/ValidationRuns.h"

namespace {

// Adds to the main form's fixture what the keyboard and status tests need: a window that is shown
// and active, the text of the run label, and the Stop entry of the menus.
class MainFormFeedbackTest : public MainFormTest {
 protected:
  // Key clicks and focus checks depend on an active window, so the form is returned only after
  // waiting for its activation; a wait that runs out is recorded as a failure. Adjust is handed on
  // to MakeForm and can replace parts of the setup.
  TMainForm& MakeActiveForm(const std::function<void(TMainFormSetup&)>& Adjust = {})
  {
    TMainForm& Window = MakeForm({}, Adjust);
    Window.show();
    Window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
    return Window;
  }
  QString StatusText() const { return Child<QLabel>("RunNameLabel")->text(); }
  // Finds the entry by its text, including the & that marks its access key, so a renamed entry is
  // reported as missing. The null result comes with a recorded failure.
  QAction* StopAction() const
  {
    for (QAction* Menu : Form->menuBar()->actions())
      for (QAction* Entry : Menu->menu()->actions())
        if (Entry->text() == "S&top") return Entry;
    ADD_FAILURE() << "no Stop entry";
    return nullptr;
  }
};

TEST_F(MainFormFeedbackTest, TheTabKeysSwitchBetweenReportAndChartAndFocusTheShownPane)
{
  TMainForm& Window = MakeActiveForm();
  auto* Tabs = Child<QTabBar>("ReportTabs");
  struct TCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  };
  const TCase Cases[] = {{Qt::Key_Tab, Qt::ControlModifier},
                         {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                         {Qt::Key_PageDown, Qt::ControlModifier},
                         {Qt::Key_PageUp, Qt::ControlModifier}};
  // The cases share one window, and each starts on the tab where the one before it ended. Starting
  // from the report, the index goes 1, 0, 1, 0, so both panes are reached twice.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(QKeySequence(Case.Key | Case.Modifiers).toString().toStdString());
    const int Before = Tabs->currentIndex();
    QTest::keyClick(&Window, Case.Key, Case.Modifiers);
    EXPECT_EQ(Tabs->currentIndex(), 1 - Before);  // two tabs: either way is the other one
    QWidget* Pane = Tabs->currentIndex() == 1 ? static_cast<QWidget*>(Child<QScrollArea>("ChartArea"))
                                              : Child<QWidget>("ReportRichEdit");
    EXPECT_EQ(QApplication::focusWidget(), Pane);
  }
}

TEST_F(MainFormFeedbackTest, EnterAndReturnClickTheFocusedButton)
{
  TMainForm& Window = MakeActiveForm();
  for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(Key);
    // Gives the button something to clear: without a line in the report, a count of 0 would not
    // show that the key had worked.
    Window.Report().AppendText("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
    auto* Clear = Child<QPushButton>("ClearButton");
    Clear->setFocus();
    QTest::keyClick(Clear, Key);
    EXPECT_EQ(Window.Report().Count(), 0);
  }
}

TEST_F(MainFormFeedbackTest, ARunKeepsTheFocusOutOfTheDisplayFieldsAndGivesItBackToItsButton)
{
  // The first candidate is held from here until Release, which keeps the run going while the focus
  // is looked at. It has to be set up before the key starts the run.
  THeldKernels Kernels(1);
  MakeActiveForm();
  auto* Button = Child<QPushButton>("BenchmarkDoubleButton");
  Button->setFocus();
  QTest::keyClick(Button, Qt::Key_Space);
  Kernels.WaitUntilHeld();
  // No focus widget at all passes too, since qobject_cast returns null for null. The message is
  // built only on failure, and then there is a focus widget to name.
  EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()))
      << QApplication::focusWidget()->objectName().toStdString();
  Kernels.Release();
  WaitForRun();
  EXPECT_EQ(QApplication::focusWidget(), Button);
}

TEST_F(MainFormFeedbackTest, TheReportFollowsItsEndOnlyWhileItIsShownThere)
{
  TMainForm& Window = MakeActiveForm();
  // The events are processed after the lines are added, so that the scroll range is up to date
  // when it is read.
  const auto AppendLines = [&](int Count) {
    for (int Line = 0; Line < Count; ++Line) Window.Report().AppendText("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
    QCoreApplication::processEvents();
  };
  QScrollBar* Scroll = Child<QTextEdit>("ReportRichEdit")->verticalScrollBar();
  AppendLines(100);
  // The 100 lines must overflow the pane. With a maximum of 0 each position would be the end, and
  // the comparisons below would hold whatever the report did.
  ASSERT_GT(Scroll->maximum(), 0);
  EXPECT_EQ(Scroll->value(), Scroll->maximum());  // at the end, the new line is in sight

  Scroll->setValue(Scroll->maximum() / 2);  // the user reads further up
  const int Reading = Scroll->value();
  AppendLines(1);
  EXPECT_EQ(Scroll->value(), Reading);

  Scroll->setValue(Scroll->maximum());  // back at the end, it follows again
  AppendLines(1);
  EXPECT_EQ(Scroll->value(), Scroll->maximum());
}

// A double candidate whose sum is half again too large: the fixed cases fail.
void AmplitudeTooLarge(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  // Amplitudes 2 and 4 give 9 where their sum is 6; the phase is taken from X alone.
  Z = {1.5 * (X.Amplitude + Y.Amplitude), X.Phase};
}

TEST_F(MainFormFeedbackTest, AFailedValidationSaysWhyOnTheLampAndInTheStatusBarButNotInTheReport)
{
  MakeActiveForm();
  // The handler is replaced and then run, which puts the faulty function into VemrixFuncD before
  // the click. Both steps are repeated with SelectDoubleFunction straight after the run, ahead of
  // the first ASSERT, because a failed ASSERT leaves the test and would otherwise leave the faulty
  // function in place.
  DoubleFunctionSelection().SetHandler([] { VemrixFuncD = AmplitudeTooLarge; });
  DoubleFunctionSelection().RunHandler();
  Child<QPushButton>("ValidateDoubleButton")->click();
  WaitForRun();
  DoubleFunctionSelection().SetHandler(SelectDoubleFunction);
  DoubleFunctionSelection().RunHandler();

  // The report line is the verdict alone.
  ASSERT_EQ(Form->Report().Count(), 1);
  const QStringList Fields = QString::fromStdString(Form->Report().Line(0)).split(u'\t');
  // Checked without stopping: value() gives an empty string for a field that is not there, so a
  // short line fails the checks below and does not index out of range.
  EXPECT_EQ(Fields.size(), 4);
  EXPECT_EQ(Fields.value(0), "Vemrix_RUV_Pas_1");
  EXPECT_EQ(Fields.value(3), "Failed");
  const QString Lamp = Child<QLineEdit>("ValidationEdit")->toolTip();
  EXPECT_TRUE(Lamp.contains(QLatin1String(SubTestName(TSubTest::FixedCases)))) << Lamp.toStdString();
  EXPECT_TRUE(Lamp.contains("q = ") && Lamp.contains("T = ")) << Lamp.toStdString();
  EXPECT_TRUE(Lamp.contains("Vemrix_RUV_Pas_1")) << Lamp.toStdString();
  EXPECT_EQ(Child<QLabel>("ValidationFailureLabel")->toolTip(), Lamp);
  EXPECT_TRUE(Child<QLabel>("ValidationFailureLabel")->isVisible());

  // A validation that passes takes the reason away again.
  TValidationSuite& Suite = ValidationSuite(TPrecision::Double);
  // Suite refers to the object the run itself uses, so the passing steps are assigned into it and
  // the copy goes back as soon as the run is over, before anything is checked.
  const TValidationSuite Saved = Suite;
  const auto Passes = [](TValidationDiagnosis*) { return true; };
  Suite = {Passes, Passes, Passes, [](TRunContext&, TValidationDiagnosis*) { return true; }, Passes};
  Child<QPushButton>("ValidateDoubleButton")->click();
  WaitForRun();
  Suite = Saved;
  EXPECT_TRUE(Form->Report().Line(1).ends_with("\tPassed"));
  EXPECT_TRUE(Child<QLineEdit>("ValidationEdit")->toolTip().isEmpty());
  EXPECT_FALSE(Child<QLabel>("ValidationFailureLabel")->isVisible());
}

TEST_F(MainFormFeedbackTest, TheStatusBarNamesTheCandidateAndStopIsOfferedOnlyWhereItWorks)
{
  struct TCase {
    const char* Button;
    // Counted over the whole run: the 14 Extended candidates come first, so number 16 is the
    // second Double one, Vemrix_RUV_Pas_2.
    int HeldCandidate;
    const char* Shown;  // the status text begins so
    bool Stoppable;
  };
  const TCase Cases[] = {
      {"BenchmarkDoubleButton", 1, "Benchmark Double: candidate 1 of 1, Vemrix_RUV_Pas_1 Double", false},
      {"BenchmarkAllButton", 16, "Benchmark All: candidate 16 of 38, Vemrix_RUV_Pas_2 Double, about", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Shown);
    THeldKernels Kernels(Case.HeldCandidate);
    MakeActiveForm([](TMainFormSetup& Setup) { Setup.BenchmarkAll = BenchmarkAll; });
    Child<QPushButton>(Case.Button)->click();
    Kernels.WaitUntilHeld();
    // The label may change a little after the candidate is held, so the text is waited for, up to
    // 5 seconds. Only its beginning is compared; what follows "about" is left open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusText().startsWith(Case.Shown); }, 5000))
        << StatusText().toStdString();
    EXPECT_EQ(StopAction()->isEnabled(), Case.Stoppable);
    EXPECT_EQ(Child<QPushButton>("StopButton")->isVisible(), Case.Stoppable);
    Kernels.Release();
    WaitForRun();
    // The next case builds its own window and expects the first candidates to be selected, so the
    // window is removed and the selections are set back.
    Form.reset();
    SelectFirstCandidates();
  }
}

TEST_F(MainFormFeedbackTest, ClosingDuringASingleRunSaysThatItStopsAfterTheCandidate)
{
  THeldKernels Kernels(1);
  TMainForm& Window = MakeActiveForm([](TMainFormSetup& Setup) { Setup.ConfirmCloseDuringRun = [] { return true; }; });
  Child<QPushButton>("BenchmarkDoubleButton")->click();
  Kernels.WaitUntilHeld();
  // The candidate is still held, so the run cannot have ended when the status text is read. The
  // window has to be gone only after Release and the end of the run.
  Window.close();
  EXPECT_TRUE(StatusText().contains("(stopping after this candidate)")) << StatusText().toStdString();
  Kernels.Release();
  WaitForRun();
  EXPECT_FALSE(Window.isVisible());
}

TEST_F(MainFormFeedbackTest, PrintingSaysWhereTheReportWent)
{
  TMainForm& Window = MakeActiveForm();
  Window.Report().AppendText("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
  Output->PdfFile = QString::fromStdString((Directory / "report.pdf").string());
  QTest::keyClick(&Window, Qt::Key_P, Qt::ControlModifier);
  // Stops here on an error, so that its text is shown and not just a missing file.
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
  EXPECT_TRUE(fs::exists(Directory / "report.pdf"));
  EXPECT_EQ(Window.statusBar()->currentMessage(), "The report was printed to " + Output->PdfFile + ".");
}

}  // namespace
