// What the window tests share: a fixture that makes the window as the program does, in a
// directory of its own, with errors, the end of the program and the waits recorded, and
// stand-ins for the save dialog, the printer and the timing kernels.
#pragma once

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "X87TestSupport.h"
#include "app/MainUnit.h"
#include "benchmark/BenchmarkRuns.h"
#include "candidates/CandidateRegistry.h"
#include "platform/Files.h"
#include "report/ReportFile.h"

namespace fs = std::filesystem;

// Gives the file name a user would choose, and a printer that writes a PDF file.
class TTestOutput : public TReportOutput {
 public:
  std::optional<QString> ChooseSaveFileName(QWidget*, const QString& Directory, const QString& ProposedName) override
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

// Each test works in a directory of its own, since the report files are named relative to
// the current directory, and leaves the selections and the x87 unit as the program starts.
class MainFormTest : public TStartStateTest {
 protected:
  void SetUp() override
  {
    PreviousDirectory = fs::current_path();
    fs::current_path(Directory);
    // The window's remembered settings live in the test's directory, fresh for each test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(Directory.string())));
    Output = std::make_shared<TTestOutput>();
  }
  void TearDown() override
  {
    Form.reset();
    fs::current_path(PreviousDirectory);
    TStartStateTest::TearDown();
  }

  // The window as the program makes it, with errors, the end of the program and the waits
  // recorded instead of shown, done and waited for.
  TMainForm& MakeForm(const TParameters& Parameters = {}, const std::function<void(TMainFormSetup&)>& Adjust = {})
  {
    TMainFormSetup Setup = ProgramSetup(Parameters);
    Setup.ShowError = [this](const QString& Message) { Errors << Message; };
    Setup.EndProgram = [this](int ExitCode) { ExitCodes.push_back(ExitCode); };
    Setup.Sleep = [this](std::chrono::milliseconds) { OnWait(); };
    Setup.BenchmarkAll = [this](TRunContext& Context, bool WriteFile) {
      StandInRun(Context, "benchmark", Context.BenchmarkFileName, WriteFile);
    };
    Setup.ValidateAll = [this](TRunContext& Context) {
      StandInRun(Context, "validation", Context.ValidationFileName, true);
    };
    Setup.Output = Output;
    if (Adjust) Adjust(Setup);
    Form = std::make_unique<TMainForm>(std::move(Setup));
    return *Form;
  }

  // An all-candidates run in a few microseconds: one report line, and the section in the
  // file when the run writes one.
  void StandInRun(TRunContext& Context, const std::string& Job, const std::string& FileName, bool WriteFile)
  {
    StandInRuns.push_back(Job + (WriteFile ? " with file" : " without file"));
    DuringStandInRun();
    Context.Report.AppendText("Vemrix_BEX_PAS_1\tSingle\t0\t" + Job);
    if (!WriteFile) return;
    const TReportSectionHeader Header = Context.SectionHeader(Job);
    AppendReportSection(FileName, Header.Line1(), Header.Line2(), Context.Report, Context.ReportFileLines);
  }

  // Lets the window's event loop run until its run has ended and shows what it left.
  void WaitForRun() const
  {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->IsRunning(); }, 120000));
    QCoreApplication::processEvents();
  }

  template <class TWidget>
  TWidget* Child(const char* Name) const
  {
    TWidget* Widget = Form->findChild<TWidget*>(QLatin1String(Name));
    if (!Widget) ADD_FAILURE() << "no control " << Name;
    return Widget;
  }
  QString Text(const char* Name) const { return Child<QLineEdit>(Name)->text(); }
  QColor Background(const char* Name) const { return Child<QLineEdit>(Name)->palette().color(QPalette::Base); }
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

  const TTemporaryDirectory Directory{"app"};
  fs::path PreviousDirectory;
  std::shared_ptr<TTestOutput> Output;
  std::unique_ptr<TMainForm> Form;
  QStringList Errors;
  std::vector<int> ExitCodes;
  std::vector<std::string> StandInRuns;
  std::function<void()> OnWait = [] {};
  std::function<void()> DuringStandInRun = [] {};
};

// Holds the run that calls Hold, on its own thread, until the test lets it go on.
class THeldRun {
 public:
  void Hold()
  {
    std::unique_lock Lock(Mutex);
    Held = true;
    Changed.notify_all();
    Changed.wait(Lock, [this] { return Released; });
  }
  void WaitUntilHeld()
  {
    std::unique_lock Lock(Mutex);
    Changed.wait(Lock, [this] { return Held; });
  }
  void Release()
  {
    const std::lock_guard Lock(Mutex);
    Released = true;
    Changed.notify_all();
  }

 private:
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Held = false, Released = false;
};

inline QColor Rgb(TColour Colour) { return QColor(Colour.Red, Colour.Green, Colour.Blue); }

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

// Stand-in kernels for every precision that score 1 at once, except that the Nth candidate
// of the run waits until the test lets it go on.
class THeldKernels {
 public:
  explicit THeldKernels(int HeldCandidate)
  {
    for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single}) {
      TBenchKernelPair& Kernels = BenchKernels(Precision);
      Saved.push_back(Kernels);
      Kernels = {[this, HeldCandidate](TRunView&) {
                   if (++Candidates == HeldCandidate) Run.Hold();
                   return 1;
                 },
                 [](TRunView&) { return 1; }};
    }
  }
  ~THeldKernels()
  {
    Release();
    int Index = 0;
    for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single})
      BenchKernels(Precision) = Saved[Index++];
  }
  void WaitUntilHeld() { Run.WaitUntilHeld(); }
  void Release() { Run.Release(); }

 private:
  std::vector<TBenchKernelPair> Saved;
  std::atomic<int> Candidates = 0;
  THeldRun Run;
};
