#include "app/MainUnit.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

#include "MainFormTestSupport.h"
#include "app/AboutUnit.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

namespace {

// Counts the batch events the window receives.
class TBatchEventCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* Event) override
  {
    // Counting happens as the event arrives, before the window handles it.
    if (Event->type() == WM_RUN_BATCH) ++Count;
    // False passes the event on, so the window still reacts as it would without the counter.
    return false;
  }
  int Count = 0;
};

TEST_F(MainFormTest, StartsWithEmptyFieldsFirstItemsAndTheNamesOfThisMachine)
{
  TBatchEventCounter BatchEvents;
  TMainForm& Window = MakeForm();
  // The filter can go in after the constructor has returned, because a posted event stays in the
  // queue until processEvents delivers it.
  Window.installEventFilter(&BatchEvents);
  QCoreApplication::processEvents();

  EXPECT_EQ(Window.objectName(), "MainForm");
  EXPECT_EQ(Child<QWidget>("ClientArea")->size(), QSize(838, 576));
  EXPECT_EQ(Window.Report().Count(), 0);
  EXPECT_TRUE(ReportControlLines().isEmpty());
  for (QLineEdit* Field : Window.findChildren<QLineEdit*>())
    EXPECT_TRUE(Field->text().isEmpty()) << Field->objectName().toStdString();
  // The id of a checked button is its item index, so 0 means the first item.
  EXPECT_EQ(Checked("ExtendedFunctionSelectionRadioGroup"), 0);
  EXPECT_EQ(Checked("DoubleFunctionSelectionRadioGroup"), 0);
  EXPECT_EQ(Checked("SingleFunctionSelectionRadioGroup"), 0);
  EXPECT_EQ(Child<QRadioButton>("Set8087PrecisionRadioGroupItem2")->text(), "Extended");
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 2);
  EXPECT_EQ(Child<QRadioButton>("SetRoundModeRadioGroupItem0")->text(), "rmNearest");
  EXPECT_EQ(Checked("SetRoundModeRadioGroup"), 0);
  // The checked items and the function pointers are separate state. Each pointer must already be
  // candidate 0 of its precision, or a run would time something other than what the window shows.
  EXPECT_EQ(VemrixFuncE, Candidates<TPrecision::Extended>()[0].Func);
  EXPECT_EQ(VemrixFuncD, Candidates<TPrecision::Double>()[0].Func);
  EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>()[0].Func);

  // All four values go into one arg call, which replaces the markers in a single pass. A percent
  // sign inside the compiler settings is therefore not taken for another marker.
  const QString Caption =
      QStringLiteral("Vemrix Benchmark & Validation Tool for Quorvane Version 2.0.0   (%1 with %2) (%3 : %4)")
          .arg(QString::fromStdString(GetCompilerName()), QString::fromStdString(GetCompilerSettings()),
               QString::fromStdString(std::string(BenchTargetNames[BenchTarget])),
               QString::fromStdString(GetVendorFeatureText()));
  EXPECT_EQ(Window.windowTitle(), Caption);
  const std::string Tag = GetCpuFileTag();
  EXPECT_EQ(Window.ValidationFileName(), "Vemrix_2.0.0_Validation_" + Tag + ".txt");
  EXPECT_EQ(Window.BenchmarkFileName(), "Vemrix_2.0.0_Benchmark_" + Tag + ".txt");
  EXPECT_EQ(Window.ResultsFileName(), "Vemrix_2.0.0_Results_" + Tag + ".txt");
  EXPECT_TRUE(Window.ReportFileLines().empty());
  // Without parameters no batch run may be requested, even after the queue has been emptied.
  EXPECT_EQ(BatchEvents.Count, 0);
}

// A counter that cannot be read, as on a system without a monotonic clock.
class TBrokenCounter : public TTickCounter {
 public:
  bool Read(int64_t&) override { return false; }
};

TEST_F(MainFormTest, StartUpStopsAtAnUnreadableCounter)
{
  // Setup keeps only a pointer to the counter, so the counter is declared first and outlives the
  // window.
  TBrokenCounter Counter;
  TMainFormSetup Setup = ProgramSetup({"-B"});
  Setup.Counter = &Counter;
  const TVemrixFuncE Before = VemrixFuncE;
  // Null serves as a marker. A normal start sets this pointer to the first extended candidate, so
  // finding it still null afterwards shows that the constructor threw before that step.
  VemrixFuncE = nullptr;
  try {
    TMainForm Window(std::move(Setup));
    ADD_FAILURE() << "the window was created";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "QueryPerformanceFrequency failed");
  }
  EXPECT_EQ(VemrixFuncE, nullptr);  // the later steps did not run
  // The pointer is global, so the earlier value is put back for the tests that follow.
  VemrixFuncE = Before;
}

TEST_F(MainFormTest, AnyParameterPostsTheBatchEvent)
{
  TBatchEventCounter BatchEvents;
  // One parameter is enough, here -x. Handling the event must not end the program either, which
  // the empty ExitCodes shows.
  MakeForm({"-x"}).installEventFilter(&BatchEvents);
  QCoreApplication::processEvents();
  EXPECT_EQ(BatchEvents.Count, 1);
  EXPECT_TRUE(ExitCodes.empty());
}

TEST_F(MainFormTest, BenchmarkDoubleAppendsItsResultLineAndShowsTheTotal)
{
  // Lives until the test ends, since the run calls these kernels on its own thread; the destructor
  // then restores the real ones.
  const TStandInKernels Kernels(TPrecision::Double, 120, 123);
  MakeForm();
  ClickItem("DoubleFunctionSelectionRadioGroup", 5);
  QPushButton* Button = Child<QPushButton>("BenchmarkDoubleButton");
  Button->click();
  WaitForRun();

  // The fields are name, precision, alignment digit, both scores and their sum: 120 + 123 = 243.
  // The digit is asked for at run time instead of being written into the text.
  const std::string Expected =
      std::string("Vemrix_TOV_IA32_1\tDouble\t") + CurrentAlignmentDigit(TPrecision::Double) + "\t120\t123\t243";
  EXPECT_EQ(Form->Report().AllLines(), std::vector<std::string>{Expected});
  EXPECT_EQ(ReportControlLines(), QStringList{QString::fromStdString(Expected)});
  EXPECT_EQ(Text("RuntimeEdit"), "243");
  EXPECT_EQ(Button->text(), "Benchmark Double");
  EXPECT_TRUE(Errors.isEmpty());
}

// What the lamp and a button showed each time the window painted them.
class TPaintRecorder : public QObject {
 public:
  // Only the lamp is watched, so the button's caption is sampled whenever the lamp is painted.
  TPaintRecorder(QLineEdit* Lamp, QPushButton* Button) : Lamp(Lamp), Button(Button) { Lamp->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* Event) override
  {
    // The filter runs before the lamp handles the paint event, but its palette already holds the
    // colour about to be drawn.
    if (Event->type() == QEvent::Paint) Painted.push_back({Lamp->palette().color(QPalette::Base), Button->text()});
    return false;
  }
  QLineEdit* Lamp;
  QPushButton* Button;
  std::vector<std::pair<QColor, QString>> Painted;
};

TEST_F(MainFormTest, ValidationRunsRepaintWhileRunningAndColourTheLampByTheVerdict)
{
  // The window must be visible, because hidden widgets get no paint events and the recorder would
  // stay empty.
  MakeForm().show();
  int Waits = 0;
  OnWait = [&] { ++Waits; };
  for (const char* Name : {"ValidateSingleButton", "ValidateDoubleButton"}) {
    SCOPED_TRACE(Name);
    QPushButton* Button = Child<QPushButton>(Name);
    const QString IdleCaption = Button->text();
    const TPaintRecorder Recorder(Child<QLineEdit>("ValidationEdit"), Button);
    // The count before the run is also the index of the line the run will append.
    const int LinesBefore = Form->Report().Count();
    Button->click();
    WaitForRun();

    // While the run went on, the window showed it: a blue lamp and the Running caption.
    EXPECT_NE(std::find(Recorder.Painted.begin(), Recorder.Painted.end(),
                        std::make_pair(Rgb(Blue), QStringLiteral("Running"))),
              Recorder.Painted.end());
    ASSERT_EQ(Form->Report().Count(), LinesBefore + 1);
    const QStringList Fields = QString::fromStdString(Form->Report().Line(LinesBefore)).split(u'\t');
    ASSERT_EQ(Fields.size(), 4);
    EXPECT_EQ(Fields[0], "Vemrix_RUV_Pas_1");
    // The precision is the caption's text after its first space, so "Validate Single" gives
    // "Single".
    EXPECT_EQ(Fields[1], IdleCaption.mid(IdleCaption.indexOf(u' ') + 1));
    // The expected colour follows the verdict in the line, so this check holds for a pass and for
    // a failure.
    EXPECT_EQ(Background("ValidationEdit"), Rgb(Fields[3] == "Passed" ? Green : Red)) << Fields[3].toStdString();
    EXPECT_EQ(Button->text(), IdleCaption);
  }
  // The double reference candidate reaches the control-word sub-test: one wait per setting.
  EXPECT_EQ(Form->Report().Line(1).substr(Form->Report().Line(1).rfind('\t') + 1), "Passed");
  // Waits is not reset between the two runs. Twelve is three x87 precisions times four rounding
  // modes.
  EXPECT_EQ(Waits, 12);
}

TEST_F(MainFormTest, DuringARunTheWindowAnswersButItsRunControlsAreOffSoNoClickStartsAnother)
{
  TMainForm& Window = MakeForm();
  Window.show();
  // The run blocks inside this local object until Release. Nothing before that call may leave the
  // test early, which is why the checks in between use EXPECT and not ASSERT.
  THeldRun Run;
  DuringStandInRun = [&] { Run.Hold(); };
  QTest::mouseClick(Child<QPushButton>("BenchmarkAllButton"), Qt::LeftButton);
  Run.WaitUntilHeld();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Window.IsRunning());
  for (const char* Name : {"BenchmarkAllButton", "ValidateAllButton", "BenchmarkDoubleButton", "ClearButton",
                           "CleanResultsButton", "ExtendedFunctionSelectionRadioGroup", "Set8087PrecisionRadioGroup"})
    EXPECT_FALSE(Child<QWidget>(Name)->isEnabled()) << Name;
  EXPECT_TRUE(Child<QWidget>("BitBtn1")->isEnabled());
  EXPECT_TRUE(Child<QWidget>("StopButton")->isVisible());
  EXPECT_TRUE(Child<QWidget>("RunProgressBar")->isVisible());
  EXPECT_EQ(Child<QLabel>("RunNameLabel")->text(), "Benchmark All: candidate 1 of 38, Vemrix_RUV_Pas_1 Extended");
  // The window answers: it resizes and paints while the run goes on.
  Window.resize(Window.width() + 50, Window.height());
  QCoreApplication::processEvents();
  // The client area follows the window: 838 + 50 = 888.
  EXPECT_EQ(Child<QWidget>("ClientArea")->width(), 888);
  // A double click, and a click on the other run, reach disabled buttons.
  QTest::mouseDClick(Child<QPushButton>("BenchmarkAllButton"), Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>("ValidateAllButton"), Qt::LeftButton);
  Run.Release();
  WaitForRun();
  // A single entry shows that the clicks made during the run were dropped and not queued for
  // later.
  EXPECT_EQ(StandInRuns, std::vector<std::string>{"benchmark with file"});
  EXPECT_FALSE(Child<QWidget>("StopButton")->isVisible());
  // Afterwards the window takes clicks again.
  DuringStandInRun = [] {};
  QTest::mouseClick(Child<QPushButton>("ValidateAllButton"), Qt::LeftButton);
  WaitForRun();
  EXPECT_EQ(StandInRuns, (std::vector<std::string>{"benchmark with file", "validation with file"}));
}

TEST_F(MainFormTest, ClearEmptiesTheReportAndTheSpreadSummaryOnly)
{
  TMainForm& Window = MakeForm();
  Child<QPushButton>("ValidateAllButton")->click();  // fills ReportFileLines
  WaitForRun();
  // A copy, so that the comparison at the end would notice if Clear touched the original.
  const std::vector<std::string> FileLines = Window.ReportFileLines();
  ASSERT_FALSE(FileLines.empty());
  // Item 4 is chosen because a wrong reset to the first item would go unnoticed if item 0 were
  // checked.
  ClickItem("DoubleFunctionSelectionRadioGroup", 4);
  Window.RunView().SetRuntimeText("243");
  Window.RunView().SetLampColour(Red);
  for (TSummaryField Field : {TSummaryField::Bench1, TSummaryField::Bench2, TSummaryField::MaxSpreadBenchPercentage,
                              TSummaryField::FunctionName, TSummaryField::AlignMaxSpreadBenchPercentage,
                              TSummaryField::AlignFunctionName1, TSummaryField::AlignFunctionName2})
    Window.RunView().SetSummaryText(Field, "shown");
  Window.RunView().SetMaxSpreadColour(Yellow);

  Child<QPushButton>("ClearButton")->click();

  EXPECT_EQ(Window.Report().Count(), 0);
  EXPECT_TRUE(ReportControlLines().isEmpty());
  for (const char* Cleared : {"Bench1Edit", "Bench2Edit", "MaxSpreadBenchPercentageEdit", "FunctionNameEdit"})
    EXPECT_TRUE(Text(Cleared).isEmpty()) << Cleared;
  // The cleared field returns to the tooltip background colour of the palette, not to the usual
  // edit background.
  EXPECT_EQ(Background("MaxSpreadBenchPercentageEdit"), Window.palette().color(QPalette::ToolTipBase));
  for (const char* Kept : {"AlignMaxSpreadBenchPercentageEdit", "AlignFunctionName1Edit", "AlignFunctionName2Edit"})
    EXPECT_EQ(Text(Kept), "shown") << Kept;
  EXPECT_EQ(Text("RuntimeEdit"), "243");
  EXPECT_EQ(Background("ValidationEdit"), Rgb(Red));
  EXPECT_EQ(Checked("DoubleFunctionSelectionRadioGroup"), 4);
  EXPECT_EQ(VemrixFuncD, Candidates<TPrecision::Double>()[4].Func);
  EXPECT_EQ(Window.ReportFileLines(), FileLines);
}

TEST_F(MainFormTest, MaxSpreadClickCopiesTheSpreadToTheClipboard)
{
  MakeForm().RunView().SetSummaryText(TSummaryField::MaxSpreadBenchPercentage, "2.9");
  // Known text goes in first, so the final check cannot pass on something left in the clipboard.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::mouseClick(Child<QLineEdit>("MaxSpreadBenchPercentageEdit"), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "2.9");
}

TEST_F(MainFormTest, AnErrorAHandlerDoesNotCatchIsShownAndTheWindowStaysUsable)
{
  TMainFormSetup Setup = ProgramSetup({});
  Setup.ShowError = [this](const QString& Message) { Errors << Message; };
  // Thrown on the run's thread, yet the message has to reach ShowError unchanged.
  Setup.BenchmarkAll = [](TRunContext&, bool) { throw std::runtime_error("Cannot write file \"x\": Is a directory"); };
  const TStandInKernels Kernels(TPrecision::Double, 1, 2);
  Form = std::make_unique<TMainForm>(std::move(Setup));
  Child<QPushButton>("BenchmarkAllButton")->click();
  WaitForRun();
  EXPECT_EQ(Errors, QStringList{"Cannot write file \"x\": Is a directory"});
  // A second run proves that the failed one released the window. The report then holds one line,
  // since the failed run added none.
  Child<QPushButton>("BenchmarkDoubleButton")->click();
  WaitForRun();
  EXPECT_EQ(Form->Report().Count(), 1);
}

TEST_F(MainFormTest, TheProgramShowsErrorsInAMessageBox)
{
  const TMainFormSetup Setup = ProgramSetup({});
  QString Shown;
  // ShowError blocks until the box is closed, so the timer is set beforehand and fires inside the
  // box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Box, nullptr);
    // A message box may hold several labels, so their texts are joined and searched together.
    for (const QLabel* Label : Box->findChildren<QLabel*>()) Shown += Label->text();
    // Closing the box is what lets the ShowError call below return.
    Box->reject();
  });
  Setup.ShowError(QStringLiteral("Invalid Function Number"));
  EXPECT_TRUE(Shown.contains("Invalid Function Number")) << Shown.toStdString();
}

TEST_F(MainFormTest, AboutButtonShowsTheAboutBoxModally)
{
  MakeForm();
  QString Title, Product;
  QSize Size;
  QTimer::singleShot(0, [&] {
    auto* About = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
    ASSERT_NE(About, nullptr);
    // The values are copied while the box is open, so nothing needs the form after it closes.
    Title = About->windowTitle();
    Product = About->ProductName->text();
    Size = About->size();
    About->OKButton->click();
  });
  // Returns only once the callback has pressed OK, so the copied values are set by then.
  Child<QToolButton>("AboutSpeedButton")->click();
  EXPECT_EQ(Title, "About");
  EXPECT_EQ(Product, "Product Name: RiroduvErozero Benchmark and Validation Tool");
  EXPECT_EQ(Size, QSize(227, 213));
}

}  // namespace
