#include "app/MainUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "X87TestSupport.h"
#include "app/AboutUnit.h"
#include "benchmark/BenchmarkRuns.h"
#include "candidates/CandidateRegistry.h"
#include "platform/Files.h"
#include "report/ReportFile.h"
#include "sysinfo/QuorvaneCPUID.h"
#include "sysinfo/ReportFileNames.h"
#include "sysinfo/SystemInfoUnit.h"

namespace {

namespace fs = std::filesystem;

// Gives the file name a user would choose, and a printer that writes a PDF file.
class TTestOutput : public TReportOutput {
 public:
  std::optional<QString> ChooseSaveFileName(QWidget*, const QString& Directory,
                                            const QString& ProposedName) override
  {
    OfferedDirectory = Directory;
    OfferedName = ProposedName;
    return ChosenFile;
  }
  std::unique_ptr<QPrinter> CurrentPrinter() override
  {
    auto Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Printer->setOutputFormat(QPrinter::PdfFormat);
    Printer->setOutputFileName(PdfFile);
    return Printer;
  }

  std::optional<QString> ChosenFile;
  QString PdfFile;
  QString OfferedDirectory, OfferedName;
};

// Counts the batch events the window receives.
class TBatchEventCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* Event) override
  {
    if (Event->type() == WM_RUN_BATCH) ++Count;
    return false;
  }
  int Count = 0;
};

// Each test works in a directory of its own, since the report files are named relative to
// the current directory, and leaves the selections and the x87 unit as the program starts.
class MainFormTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    Directory = fs::temp_directory_path() / ("vemrix-app-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Directory);
    fs::create_directories(Directory);
    PreviousDirectory = fs::current_path();
    fs::current_path(Directory);
    Output = std::make_shared<TTestOutput>();
  }
  void TearDown() override
  {
    Form.reset();
    for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single})
      FunctionSelection(Precision).Choose(0);
    fs::current_path(PreviousDirectory);
    fs::remove_all(Directory);
    TStartStateTest::TearDown();
  }

  // The window as the program makes it, with errors, the end of the program and the waits
  // recorded instead of shown, done and waited for.
  TMainForm& MakeForm(const QStringList& Parameters = {})
  {
    TMainFormSetup Setup = ProgramSetup(Parameters);
    Setup.ShowError = [this](const QString& Message) { Errors << Message; };
    Setup.EndProgram = [this](int ExitCode) { ExitCodes.push_back(ExitCode); };
    Setup.Sleep = [this](std::chrono::milliseconds) { OnWait(); };
    Setup.BenchmarkAll = [this](TRunContext& Context, bool WriteFile) { StandInRun(Context, "benchmark", Context.BenchmarkFileName, WriteFile); };
    Setup.ValidateAll = [this](TRunContext& Context) { StandInRun(Context, "validation", Context.ValidationFileName, true); };
    Setup.Output = Output;
    Form = std::make_unique<TMainForm>(std::move(Setup));
    return *Form;
  }

  // An all-candidates run in a few microseconds: one report line, and the section in the
  // file when the run writes one.
  void StandInRun(TRunContext& Context, const std::string& Job, const std::string& FileName,
                  bool WriteFile)
  {
    StandInRuns.push_back(Job + (WriteFile ? " with file" : " without file"));
    Context.Report.Append("Vemrix_BEX_PAS_1\tSingle\t0\t" + Job);
    if (!WriteFile) return;
    const auto [Header1, Header2] = Context.HeaderLines(Job);
    AppendReportSection(FileName, Header1, Header2, Context.Report, Context.ReportFileLines);
  }

  template <class TWidget>
  TWidget* Child(const char* Name) const
  {
    TWidget* Widget = Form->findChild<TWidget*>(QLatin1String(Name));
    if (!Widget) ADD_FAILURE() << "no control " << Name;
    return Widget;
  }
  QString Text(const char* Name) const { return Child<QLineEdit>(Name)->text(); }
  QColor Background(const char* Name) const
  {
    return Child<QLineEdit>(Name)->palette().color(QPalette::Base);
  }
  int Checked(const char* GroupName) const
  {
    const QString Name = QLatin1String(GroupName) + QLatin1String("Buttons");
    return Form->findChild<QButtonGroup*>(Name)->checkedId();
  }
  void ClickItem(const char* GroupName, int Index) const
  {
    const QString Name = QStringLiteral("%1Item%2").arg(QLatin1String(GroupName)).arg(Index);
    Form->findChild<QRadioButton*>(Name)->click();
  }
  QStringList ReportControlLines() const
  {
    QCoreApplication::processEvents();
    const QString Shown = Child<QTextEdit>("ReportRichEdit")->toPlainText();
    return Shown.isEmpty() ? QStringList() : Shown.split(u'\n');
  }
  static std::string Read(const std::string& FileName) { return ReadWholeFile(FileName).value_or("<none>"); }

  fs::path Directory, PreviousDirectory;
  std::shared_ptr<TTestOutput> Output;
  std::unique_ptr<TMainForm> Form;
  QStringList Errors;
  std::vector<int> ExitCodes;
  std::vector<std::string> StandInRuns;
  std::function<void()> OnWait = [] {};
};

QColor Rgb(TColour Colour) { return QColor(Colour.Red, Colour.Green, Colour.Blue); }

TEST_F(MainFormTest, StartsWithEmptyFieldsFirstItemsAndTheNamesOfThisMachine)
{
  TBatchEventCounter BatchEvents;
  TMainForm& Window = MakeForm();
  Window.installEventFilter(&BatchEvents);
  QCoreApplication::processEvents();

  EXPECT_EQ(Window.objectName(), "MainForm");
  EXPECT_EQ(Window.size(), QSize(838, 576));
  EXPECT_EQ(Window.Report().Count(), 0);
  EXPECT_TRUE(ReportControlLines().isEmpty());
  for (QLineEdit* Field : Window.findChildren<QLineEdit*>())
    EXPECT_TRUE(Field->text().isEmpty()) << Field->objectName().toStdString();
  EXPECT_EQ(Checked("ExtendedFunctionSelectionRadioGroup"), 0);
  EXPECT_EQ(Checked("DoubleFunctionSelectionRadioGroup"), 0);
  EXPECT_EQ(Checked("SingleFunctionSelectionRadioGroup"), 0);
  EXPECT_EQ(Child<QRadioButton>("Set8087PrecisionRadioGroupItem2")->text(), "Extended");
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 2);
  EXPECT_EQ(Child<QRadioButton>("SetRoundModeRadioGroupItem0")->text(), "rmNearest");
  EXPECT_EQ(Checked("SetRoundModeRadioGroup"), 0);
  EXPECT_EQ(VemrixFuncE, Candidates<TPrecision::Extended>()[0].Func);
  EXPECT_EQ(VemrixFuncD, Candidates<TPrecision::Double>()[0].Func);
  EXPECT_EQ(VemrixFuncS, Candidates<TPrecision::Single>()[0].Func);

  const QString Caption = QStringLiteral("Vemrix Benchmark & Validation Tool for Quorvane Version 2.0.0   (%1 with %2) (%3 : %4)")
                              .arg(QString::fromStdString(GetCompilerName()), QString::fromStdString(GetCompilerSettings()),
                                   QString::fromStdString(std::string(BenchTargetNames[BenchTarget])), QString::fromStdString(GetVendorFeatureText()));
  EXPECT_EQ(Window.windowTitle(), Caption);
  const std::string Tag = GetCpuFileTag();
  EXPECT_EQ(Window.ValidationFileName(), "Vemrix_2.0.0_Validation_" + Tag + ".txt");
  EXPECT_EQ(Window.BenchmarkFileName(), "Vemrix_2.0.0_Benchmark_" + Tag + ".txt");
  EXPECT_EQ(Window.ResultsFileName(), "Vemrix_2.0.0_Results_" + Tag + ".txt");
  EXPECT_TRUE(Window.ReportFileLines().empty());
  EXPECT_EQ(BatchEvents.Count, 0);
}

// A counter that cannot be read, as on a system without a monotonic clock.
class TBrokenCounter : public TTickCounter {
 public:
  bool Read(int64_t&) override { return false; }
};

TEST_F(MainFormTest, StartUpStopsAtAnUnreadableCounter)
{
  TBrokenCounter Counter;
  TMainFormSetup Setup = ProgramSetup({"-B"});
  Setup.Counter = &Counter;
  const TVemrixFuncE Before = VemrixFuncE;
  VemrixFuncE = nullptr;
  try {
    TMainForm Window(std::move(Setup));
    ADD_FAILURE() << "the window was created";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "QueryPerformanceFrequency failed");
  }
  EXPECT_EQ(VemrixFuncE, nullptr);  // the later steps did not run
  VemrixFuncE = Before;
}

TEST_F(MainFormTest, AnyParameterPostsTheBatchEvent)
{
  TBatchEventCounter BatchEvents;
  MakeForm({"-x"}).installEventFilter(&BatchEvents);
  QCoreApplication::processEvents();
  EXPECT_EQ(BatchEvents.Count, 1);
  EXPECT_TRUE(ExitCodes.empty());
}

struct TControlCase {
  const char* Name;
  QRect Geometry;
  const char* Caption;
};

TEST_F(MainFormTest, ControlsHaveTheirPlacesCaptionsHintsAndTabBehaviour)
{
  MakeForm();
  const TControlCase Buttons[] = {
      {"ValidateExtendedButton", {16, 104, 121, 25}, "Validate Extended"},
      {"ValidateDoubleButton", {16, 136, 121, 25}, "Validate Double"},
      {"ValidateSingleButton", {16, 168, 121, 25}, "Validate Single"},
      {"BenchmarkExtendedButton", {16, 248, 121, 25}, "Benchmark Extended"},
      {"BenchmarkDoubleButton", {16, 280, 121, 25}, "Benchmark Double"},
      {"BenchmarkSingleButton", {16, 312, 121, 25}, "Benchmark Single"},
      {"ClearButton", {320, 528, 75, 25}, "Clear"},
      {"ValidateAllButton", {448, 528, 97, 41}, "Validate All"},
      {"BenchmarkAllButton", {592, 528, 97, 41}, "Benchmark All"},
      {"BenchTestButton", {728, 248, 75, 25}, "Bench Test"},
      {"CleanResultsButton", {728, 424, 75, 25}, "Clean Results"},
      {"BitBtn1", {736, 536, 75, 25}, "&Close"},
  };
  for (const TControlCase& Case : Buttons) {
    const QPushButton* Button = Child<QPushButton>(Case.Name);
    EXPECT_EQ(Button->geometry(), Case.Geometry) << Case.Name;
    EXPECT_EQ(Button->text(), Case.Caption) << Case.Name;
    // Every caption fits its button in the font the program uses.
    EXPECT_LE(Button->fontMetrics().horizontalAdvance(Button->text().remove(u'&')), Case.Geometry.width() - 8) << Case.Name;
  }
  const TControlCase Groups[] = {
      {"ExtendedFunctionSelectionRadioGroup", {152, 56, 153, 161}, "Extended Function Selection"},
      {"DoubleFunctionSelectionRadioGroup", {152, 224, 153, 161}, "Double Function Selection"},
      {"SingleFunctionSelectionRadioGroup", {152, 392, 153, 161}, "Single Function Selection"},
      {"Set8087PrecisionRadioGroup", {8, 344, 137, 81}, "Set 8087 CW - Precision"},
      {"SetRoundModeRadioGroup", {8, 432, 137, 105}, "Set Round Mode"},
  };
  for (const TControlCase& Case : Groups) {
    const QGroupBox* Group = Child<QGroupBox>(Case.Name);
    EXPECT_EQ(Group->geometry(), Case.Geometry) << Case.Name;
    EXPECT_EQ(Group->title(), Case.Caption) << Case.Name;
    for (const QRadioButton* Item : Group->findChildren<QRadioButton*>()) {
      EXPECT_TRUE(Group->rect().contains(Item->geometry())) << Item->objectName().toStdString();
      EXPECT_GE(Item->y(), Group->fontMetrics().height()) << Item->objectName().toStdString();
      EXPECT_LE(Item->sizeHint().width(), Item->width()) << Item->objectName().toStdString();
    }
  }
  EXPECT_EQ(Child<QTextEdit>("ReportRichEdit")->geometry(), QRect(312, 56, 385, 465));
  EXPECT_EQ(Child<QWidget>("Panel1")->geometry(), QRect(0, 0, 838, 41));
  EXPECT_EQ(Child<QToolButton>("AboutSpeedButton")->geometry(), QRect(80, 8, 23, 22));
  EXPECT_EQ(Child<QLineEdit>("MaxSpreadBenchPercentageEdit")->geometry(), QRect(704, 168, 121, 21));
  EXPECT_EQ(Child<QLabel>("Label7")->pos(), QPoint(704, 288));

  EXPECT_EQ(Child<QPushButton>("CleanResultsButton")->toolTip(),
            "Removes multiple results from same function. Preserves the fastest result");
  EXPECT_EQ(Child<QLineEdit>("AlignMaxSpreadBenchPercentageEdit")->toolTip(),
            "Spread due to differences in code alignment inclusive measurement errors");

  // Display fields are read-only in tooltip colours; only the alignment fields take Tab.
  for (const char* Name : {"ValidationEdit", "RuntimeEdit", "Bench1Edit", "Bench2Edit", "MaxSpreadBenchPercentageEdit",
                           "FunctionNameEdit", "AlignMaxSpreadBenchPercentageEdit", "AlignFunctionName1Edit",
                           "AlignFunctionName2Edit"}) {
    const QLineEdit* Field = Child<QLineEdit>(Name);
    EXPECT_TRUE(Field->isReadOnly()) << Name;
    EXPECT_EQ(Field->palette().color(QPalette::Base), Form->palette().color(QPalette::ToolTipBase)) << Name;
    EXPECT_EQ(Field->palette().color(QPalette::Text), Form->palette().color(QPalette::ToolTipText)) << Name;
    const bool TakesTab = (Field->focusPolicy() & Qt::TabFocus) != 0;
    EXPECT_EQ(TakesTab, QByteArray(Name).startsWith("Align")) << Name;
  }
  EXPECT_FALSE(Child<QTextEdit>("ReportRichEdit")->focusPolicy() & Qt::TabFocus);
  for (const char* Name : {"Edit1", "Edit2", "Edit3"}) {
    EXPECT_TRUE(Child<QLineEdit>(Name)->isHidden()) << Name;
    EXPECT_FALSE(Child<QLineEdit>(Name)->isReadOnly()) << Name;
  }
}

TEST_F(MainFormTest, ReportControlIsReadOnlyPlainTextWithFiveTabStopsInPoints)
{
  MakeForm();
  const QTextEdit* Report = Child<QTextEdit>("ReportRichEdit");
  EXPECT_TRUE(Report->isReadOnly());
  EXPECT_FALSE(Report->acceptRichText());
  const double PixelsPerPoint = Report->logicalDpiX() / 72.0;
  const double Points[] = {100, 150, 175, 210, 245};

  const QStringList Lines = {QStringLiteral("Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243"),
                             QStringLiteral("Vemrix_MUN_IA32_3\tSingle\tC\tPassed")};
  for (const QString& Line : Lines) Form->Report().Append(Line.toStdString());
  ASSERT_EQ(ReportControlLines(), Lines);
  // Each field after a tab starts at its stop, on every line, as laid out.
  (void)Report->document()->documentLayout()->documentSize();
  QTextBlock Block = Report->document()->firstBlock();
  for (const QString& Line : Lines) {
    const QTextLine Laid = Block.layout()->lineAt(0);
    ASSERT_TRUE(Laid.isValid());
    int Field = 0;
    for (int Index = 0; Index < Line.size() && Field < 5; ++Index) {
      if (Line[Index] != u'\t') continue;
      EXPECT_NEAR(Laid.cursorToX(Index + 1), Points[Field] * PixelsPerPoint, 1.0) << "field " << Field + 2;
      ++Field;
    }
    Block = Block.next();
  }
}

// Kernels that return fixed scores at once, in place of a precision's timing kernels.
class TStandInKernels {
 public:
  TStandInKernels(TPrecision Precision, int32_t Score1, int32_t Score2)
      : Kernels(BenchKernels(Precision)), Saved(Kernels)
  {
    Kernels = {[Score1](TRunView&) { return Score1; }, [Score2](TRunView&) { return Score2; }};
  }
  ~TStandInKernels() { Kernels = Saved; }

 private:
  TBenchKernelPair& Kernels;
  TBenchKernelPair Saved;
};

TEST_F(MainFormTest, BenchmarkDoubleAppendsItsResultLineAndShowsTheTotal)
{
  const TStandInKernels Kernels(TPrecision::Double, 120, 123);
  MakeForm();
  ClickItem("DoubleFunctionSelectionRadioGroup", 5);
  QPushButton* Button = Child<QPushButton>("BenchmarkDoubleButton");
  Button->click();

  const std::string Expected = std::string("Vemrix_TOV_IA32_1\tDouble\t") +
                               CurrentAlignmentDigit(TPrecision::Double) + "\t120\t123\t243";
  EXPECT_EQ(Form->Report().AllLines(), std::vector<std::string>{Expected});
  EXPECT_EQ(ReportControlLines(), QStringList{QString::fromStdString(Expected)});
  EXPECT_EQ(Text("RuntimeEdit"), "243");
  EXPECT_EQ(Button->text(), "Benchmark Double");
  EXPECT_TRUE(Errors.isEmpty());
}

// What the lamp and a button showed each time the window painted them.
class TPaintRecorder : public QObject {
 public:
  TPaintRecorder(QLineEdit* Lamp, QPushButton* Button) : Lamp(Lamp), Button(Button)
  {
    Lamp->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* Event) override
  {
    if (Event->type() == QEvent::Paint) Painted.push_back({Lamp->palette().color(QPalette::Base), Button->text()});
    return false;
  }
  QLineEdit* Lamp;
  QPushButton* Button;
  std::vector<std::pair<QColor, QString>> Painted;
};

TEST_F(MainFormTest, ValidationRunsRepaintWhileRunningAndColourTheLampByTheVerdict)
{
  MakeForm().show();
  int Waits = 0;
  OnWait = [&] { ++Waits; };
  for (const char* Name : {"ValidateSingleButton", "ValidateDoubleButton"}) {
    SCOPED_TRACE(Name);
    QPushButton* Button = Child<QPushButton>(Name);
    const QString IdleCaption = Button->text();
    const TPaintRecorder Recorder(Child<QLineEdit>("ValidationEdit"), Button);
    const int LinesBefore = Form->Report().Count();
    Button->click();

    ASSERT_FALSE(Recorder.Painted.empty());
    EXPECT_EQ(Recorder.Painted.front(), std::make_pair(Rgb(Blue), QStringLiteral("Running")));
    ASSERT_EQ(Form->Report().Count(), LinesBefore + 1);
    const QStringList Fields = QString::fromStdString(Form->Report().Line(LinesBefore)).split(u'\t');
    ASSERT_EQ(Fields.size(), 4);
    EXPECT_EQ(Fields[0], "Vemrix_RUV_Pas_1");
    EXPECT_EQ(Fields[1], IdleCaption.mid(IdleCaption.indexOf(u' ') + 1));
    EXPECT_EQ(Background("ValidationEdit"), Rgb(Fields[3] == "Passed" ? Green : Red)) << Fields[3].toStdString();
    EXPECT_EQ(Button->text(), IdleCaption);
  }
  // The double reference candidate reaches the control-word sub-test: one wait per setting.
  EXPECT_EQ(Form->Report().Line(1).substr(Form->Report().Line(1).rfind('\t') + 1), "Passed");
  EXPECT_EQ(Waits, 12);
}

TEST_F(MainFormTest, ClearEmptiesTheReportAndTheSpreadSummaryOnly)
{
  TMainForm& Window = MakeForm();
  Child<QPushButton>("ValidateAllButton")->click();  // fills ReportFileLines
  const std::vector<std::string> FileLines = Window.ReportFileLines();
  ASSERT_FALSE(FileLines.empty());
  ClickItem("DoubleFunctionSelectionRadioGroup", 4);
  Window.SetRuntimeText("243");
  Window.SetLampColour(Red);
  for (TSummaryField Field : {TSummaryField::Bench1, TSummaryField::Bench2, TSummaryField::MaxSpreadBenchPercentage,
                              TSummaryField::FunctionName, TSummaryField::AlignMaxSpreadBenchPercentage,
                              TSummaryField::AlignFunctionName1, TSummaryField::AlignFunctionName2})
    Window.SetSummaryText(Field, "shown");
  Window.SetMaxSpreadColour(Yellow);

  Child<QPushButton>("ClearButton")->click();

  EXPECT_EQ(Window.Report().Count(), 0);
  EXPECT_TRUE(ReportControlLines().isEmpty());
  for (const char* Cleared : {"Bench1Edit", "Bench2Edit", "MaxSpreadBenchPercentageEdit", "FunctionNameEdit"})
    EXPECT_TRUE(Text(Cleared).isEmpty()) << Cleared;
  EXPECT_EQ(Background("MaxSpreadBenchPercentageEdit"), Window.palette().color(QPalette::ToolTipBase));
  for (const char* Kept : {"AlignMaxSpreadBenchPercentageEdit", "AlignFunctionName1Edit", "AlignFunctionName2Edit"})
    EXPECT_EQ(Text(Kept), "shown") << Kept;
  EXPECT_EQ(Text("RuntimeEdit"), "243");
  EXPECT_EQ(Background("ValidationEdit"), Rgb(Red));
  EXPECT_EQ(Checked("DoubleFunctionSelectionRadioGroup"), 4);
  EXPECT_EQ(VemrixFuncD, Candidates<TPrecision::Double>()[4].Func);
  EXPECT_EQ(Window.ReportFileLines(), FileLines);
}

TEST_F(MainFormTest, FloatingPointGroupsChangeTheControlWordAndShowChoicesMadeByCode)
{
  MakeForm();
  ClickItem("Set8087PrecisionRadioGroup", 0);   // Single
  ClickItem("SetRoundModeRadioGroup", 3);       // rmTruncate
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, 0x1C32);
  EXPECT_EQ(StandingControlWord & ~ReservedControlWordBit, 0x1C32);
  ClickItem("Set8087PrecisionRadioGroup", 1);   // Double
  ClickItem("SetRoundModeRadioGroup", 0);       // rmNearest
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, 0x1232);

  PrecisionSelection().Choose(2);
  RoundingSelection().Choose(1);
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 2);
  EXPECT_EQ(Checked("SetRoundModeRadioGroup"), 1);
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, 0x1732);
  ExtendedFunctionSelection().Choose(13);
  EXPECT_EQ(Checked("ExtendedFunctionSelectionRadioGroup"), 13);
}

TEST_F(MainFormTest, MaxSpreadClickCopiesTheSpreadToTheClipboard)
{
  MakeForm().SetSummaryText(TSummaryField::MaxSpreadBenchPercentage, "2.9");
  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::mouseClick(Child<QLineEdit>("MaxSpreadBenchPercentageEdit"), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "2.9");
}

TEST_F(MainFormTest, AnErrorAHandlerDoesNotCatchIsShownAndTheWindowStaysUsable)
{
  TMainFormSetup Setup = ProgramSetup({});
  Setup.ShowError = [this](const QString& Message) { Errors << Message; };
  Setup.BenchmarkAll = [](TRunContext&, bool) { throw std::runtime_error("Cannot write file \"x\": Is a directory"); };
  const TStandInKernels Kernels(TPrecision::Double, 1, 2);
  Form = std::make_unique<TMainForm>(std::move(Setup));
  Child<QPushButton>("BenchmarkAllButton")->click();
  EXPECT_EQ(Errors, QStringList{"Cannot write file \"x\": Is a directory"});
  Child<QPushButton>("BenchmarkDoubleButton")->click();
  EXPECT_EQ(Form->Report().Count(), 1);
}

TEST_F(MainFormTest, TheProgramShowsErrorsInAMessageBox)
{
  const TMainFormSetup Setup = ProgramSetup({});
  QString Shown;
  QTimer::singleShot(0, [&] {
    auto* Box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Box, nullptr);
    for (const QLabel* Label : Box->findChildren<QLabel*>()) Shown += Label->text();
    Box->reject();
  });
  Setup.ShowError(QStringLiteral("Invalid Function Number"));
  EXPECT_TRUE(Shown.contains("Invalid Function Number")) << Shown.toStdString();
}

// ---- Batch mode ---------------------------------------------------------------------------

struct TBatchCase {
  QStringList Parameters;
  std::vector<std::string> Runs;  // the stand-in runs started, in order
  bool Ends;                      // with exit code 0
  bool ValidationFileKept, BenchmarkFileKept;
  int NewValidationSections, NewBenchmarkSections;
};

TEST_F(MainFormTest, BatchSwitchesDecideWhatRunsWhatIsDeletedAndWhetherTheProgramEnds)
{
  const TBatchCase Cases[] = {
      {{"-b"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"/B"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"-B"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"B"}, {}, false, true, true, 0, 0},
      {{"-bench"}, {}, false, true, true, 0, 0},
      {{"/V", "/B"}, {"benchmark with file"}, true, true, true, 0, 1},
      {{"-C", "-V"}, {"validation with file"}, true, false, false, 1, 0},
      {{"-C"}, {}, false, false, false, 0, 0},
      {{"-x"}, {}, false, true, true, 0, 0},
  };
  const std::string OldSection = "[old] section\r\n\r\n";
  for (const TBatchCase& Case : Cases) {
    SCOPED_TRACE(Case.Parameters.join(' ').toStdString());
    StandInRuns.clear();
    ExitCodes.clear();
    TMainForm& Window = MakeForm(Case.Parameters);
    ReplaceFile(Window.ValidationFileName(), OldSection);
    ReplaceFile(Window.BenchmarkFileName(), OldSection);
    QCoreApplication::processEvents();

    EXPECT_EQ(StandInRuns, Case.Runs);
    EXPECT_EQ(ExitCodes, Case.Ends ? std::vector<int>{0} : std::vector<int>{});
    const std::optional<std::string> Validation = ReadWholeFile(Window.ValidationFileName());
    const std::optional<std::string> Benchmark = ReadWholeFile(Window.BenchmarkFileName());
    EXPECT_EQ(Validation && Validation->starts_with(OldSection), Case.ValidationFileKept);
    EXPECT_EQ(Benchmark && Benchmark->starts_with(OldSection), Case.BenchmarkFileKept);
    // A stand-in section has four lines: two header lines, the report's line, an empty line.
    const auto NewSections = [&](const std::optional<std::string>& Content, bool Kept) {
      return Content ? (int(SplitLines(*Content).size()) - (Kept ? 2 : 0)) / 4 : 0;
    };
    EXPECT_EQ(NewSections(Validation, Case.ValidationFileKept), Case.NewValidationSections);
    EXPECT_EQ(NewSections(Benchmark, Case.BenchmarkFileKept), Case.NewBenchmarkSections);
    EXPECT_EQ(Window.isEnabled(), true);
    DeleteFileIfExists(Window.ValidationFileName());
    DeleteFileIfExists(Window.BenchmarkFileName());
  }
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MainFormTest, BatchRunWhoseFileCannotBeWrittenShowsTheErrorAndLeavesTheWindowOpen)
{
  TMainForm& Window = MakeForm({"-C", "-B"});
  // A directory in the file's place survives the deletion and cannot be replaced.
  fs::create_directories(fs::path(Window.BenchmarkFileName()) / "occupied");
  QCoreApplication::processEvents();

  EXPECT_EQ(StandInRuns, std::vector<std::string>{"benchmark with file"});
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(QString::fromStdString(Window.BenchmarkFileName()))) << Errors[0].toStdString();
  EXPECT_TRUE(ExitCodes.empty());
  EXPECT_EQ(Window.Report().Count(), 1);
}

// ---- Save, print, About -------------------------------------------------------------------

TEST_F(MainFormTest, SaveWritesExactlyTheReportLinesToTheChosenFile)
{
  TMainForm& Window = MakeForm();
  Window.Report().Append("Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243");
  Window.Report().Append("Vemrix_BEX_PAS_1\tSingle\tC\tFailed");
  const std::string Chosen = (Directory / "saved report").string();  // no extension added
  Output->ChosenFile = QString::fromStdString(Chosen);
  Child<QToolButton>("SaveReportSpeedButton")->click();

  EXPECT_EQ(Read(Chosen), "Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243\r\nVemrix_BEX_PAS_1\tSingle\tC\tFailed\r\n");
  EXPECT_EQ(Output->OfferedDirectory.toStdString(), ExecutableDirectory());
  EXPECT_EQ(Output->OfferedName.toStdString(), Window.ResultsFileName());

  Output->ChosenFile = QString::fromStdString((Directory / "missing" / "report.txt").string());
  Child<QToolButton>("SaveReportSpeedButton")->click();
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(Window.Report().Count(), 2);

  Output->ChosenFile.reset();  // cancelled
  Child<QToolButton>("SaveReportSpeedButton")->click();
  EXPECT_EQ(Errors.size(), 1);
}

TEST(ReportOutputTest, SaveDialogOffersOneTextFilterTheDirectoryAndTheProposedName)
{
  const QString Folder = QString::fromStdString(fs::temp_directory_path().string());
  QFileDialog* Shown = nullptr;
  QStringList Filters, Selected;
  QString Suffix;
  bool ConfirmsOverwrite = false, Saves = false;
  QTimer::singleShot(0, [&] {
    Shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Shown, nullptr);
    Filters = Shown->nameFilters();
    Selected = Shown->selectedFiles();
    Suffix = Shown->defaultSuffix();
    ConfirmsOverwrite = !Shown->testOption(QFileDialog::DontConfirmOverwrite);
    Saves = Shown->acceptMode() == QFileDialog::AcceptSave;
    Shown->reject();
  });
  TReportOutput Output;
  EXPECT_EQ(Output.ChooseSaveFileName(nullptr, Folder, QStringLiteral("Vemrix_2.0.0_Results_Dothan.txt")), std::nullopt);
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Filters, QStringList{"Text files (*.txt)"});
  EXPECT_EQ(Selected, QStringList{QDir(Folder).filePath("Vemrix_2.0.0_Results_Dothan.txt")});
  EXPECT_TRUE(Suffix.isEmpty());
  EXPECT_TRUE(ConfirmsOverwrite);
  EXPECT_TRUE(Saves);
}

TEST_F(MainFormTest, PrintingToAPdfFileHoldsEveryReportLineUnderTheJobTitle)
{
  TMainForm& Window = MakeForm();
  const std::vector<std::string> Lines = {"Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243",
                                          "Vemrix_MUN_IA32_3\tDouble\t8\t77\t79\t156",
                                          "Vemrix_BEX_PAS_1\tSingle\tC\tPassed"};
  for (const std::string& Line : Lines) Window.Report().Append(Line);
  Output->PdfFile = QString::fromStdString((Directory / "report.pdf").string());
  Child<QToolButton>("PrintReportSpeedButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

  QProcess ToText;
  ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Output->PdfFile, QStringLiteral("-")});
  ASSERT_TRUE(ToText.waitForFinished(30000));
  const QStringList Printed = QString::fromUtf8(ToText.readAllStandardOutput()).split(u'\n');
  for (const std::string& Line : Lines) {
    const QStringList Fields = QString::fromStdString(Line).split(u'\t');
    const bool Found = std::any_of(Printed.begin(), Printed.end(), [&](const QString& Row) {
      return Row.simplified() == Fields.join(u' ');
    });
    EXPECT_TRUE(Found) << Line << "\nprinted:\n" << Printed.join('\n').toStdString();
  }
  QProcess Info;
  Info.start(QStringLiteral("pdfinfo"), {Output->PdfFile});
  ASSERT_TRUE(Info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(Info.readAllStandardOutput()).contains(QRegularExpression("Title:\\s+VeredevUroradBenchReport")));
  EXPECT_EQ(Window.Report().AllLines(), Lines);
}

TEST_F(MainFormTest, PrintingWithoutAPrinterSaysSoAndLeavesTheReport)
{
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  TMainFormSetup Setup = ProgramSetup({});
  Setup.ShowError = [this](const QString& Message) { Errors << Message; };
  Form = std::make_unique<TMainForm>(std::move(Setup));
  Form->Report().Append("Vemrix_RUV_Pas_1\tExtended\t4\tPassed");
  Child<QToolButton>("PrintReportSpeedButton")->click();
  EXPECT_EQ(Errors, QStringList{"The report cannot be printed: no printer is installed."});
  EXPECT_EQ(Form->Report().AllLines(), std::vector<std::string>{"Vemrix_RUV_Pas_1\tExtended\t4\tPassed"});
}

TEST_F(MainFormTest, AboutButtonShowsTheAboutBoxModally)
{
  MakeForm();
  QString Title, Product;
  QSize Size;
  QTimer::singleShot(0, [&] {
    auto* About = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
    ASSERT_NE(About, nullptr);
    Title = About->windowTitle();
    Product = About->ProductName->text();
    Size = About->size();
    About->OKButton->click();
  });
  Child<QToolButton>("AboutSpeedButton")->click();
  EXPECT_EQ(Title, "About");
  EXPECT_EQ(Product, "Product Name: RiroduvErozero Benchmark and Validation Tool");
  EXPECT_EQ(Size, QSize(227, 213));
}

}  // namespace
