/*
 * Walks the selection lists precision by precision, makes each candidate the current one and lets
 * RunBenchmark read that choice back from the same shared selection. The result lines gather in
 * the context's report, which is appended to the file once, after the walk. A stop request is
 * polled before each candidate and once more before the file is written.
 */
#include "benchmark/BenchmarkAll.h"

#include "benchmark/BenchmarkRuns.h"
#include "report/ReportFile.h"

void BenchmarkAll(TRunContext& Context, bool WriteFile)
{
  // A file that cannot take the section is better known now than after minutes of timing.
  if (WriteFile) CheckFileCanBeReplaced(Context.BenchmarkFileName, *Context.FileCalls);
  Context.View.SetButtonCaption(TRunButton::BenchmarkAll, RunningCaption);
  Context.View.RepaintNow();
  for (TPrecision Precision : AllPrecisions) {
    TSelectionModel& Selection = FunctionSelection(Precision);
    for (int Index = 0; Index < Selection.Count() && !Context.StopRequested(); ++Index) {
      Selection.Choose(Index);
      RunBenchmark(Precision, Context);
      Context.View.RepaintNow();
    }
  }
  Context.View.SetButtonCaption(TRunButton::BenchmarkAll, IdleCaption(TRunButton::BenchmarkAll));
  // A stop that arrives during the very last candidate counts too: the walk is then complete, yet
  // no section is written.
  if (!WriteFile || Context.StopRequested()) return;

  const TReportSectionHeader Header = Context.SectionHeader("benchmark");
  AppendReportSection(Context.BenchmarkFileName, Header.Line1(), Header.Line2(), Context.Report,
                      Context.ReportFileLines, *Context.FileCalls);
}

void BenchTest(TRunContext& Context)
{
  Context.View.SetButtonCaption(TRunButton::BenchTest, RunningCaption);
  for (int32_t Repeat = 0; Repeat <= BenchTestRepeats && !Context.StopRequested(); ++Repeat)
    BenchmarkAll(Context, false);
  Context.View.SetButtonCaption(TRunButton::BenchTest, IdleCaption(TRunButton::BenchTest));
}
