/*
 * Turns the entries of a finished run into the closing text. BatchSummary picks the heading by the
 * kind of run, then for each precision filters the records with LinesOf and hands them to
 * BenchmarkLine or ValidationLine. Those two look only at their own kinds, so validation lines in
 * the report do not disturb a benchmark summary, nor the reverse.
 */
#include "session/BatchSummary.h"

#include <cstdio>

#include "benchmark/TimingKernel.h"
#include "numeric/Precision.h"

namespace {

std::string Printed(const char* Format, auto... Values)
{
  // The first call only measures. The second also writes a terminator, which lands on the string's
  // own one, hence the size + 1.
  std::string Text(std::snprintf(nullptr, 0, Format, Values...), '\0');
  std::snprintf(Text.data(), Text.size() + 1, Format, Values...);
  return Text;
}

std::vector<TReportLine> LinesOf(TPrecision Precision, const std::vector<TReportEntry>& Report)
{
  std::vector<TReportLine> Lines;
  for (const TReportEntry& Entry : Report)
    if (const TReportLine* Line = Entry.Record(); Line && Line->Precision == Precision) Lines.push_back(*Line);
  return Lines;
}

std::string BenchmarkLine(TPrecision Precision, const std::vector<TReportLine>& Lines)
{
  // Points into Lines, so it is valid only as long as that vector is left unchanged.
  const TReportLine* Fastest = nullptr;
  int Failed = 0;
  for (const TReportLine& Line : Lines) {
    // A failure's record has a Total of 0, not the 9999 of its text, and would win as the lowest
    // if it were compared.
    if (Line.Kind == TReportLine::TKind::Failure) ++Failed;
    // Of equal totals the first in the report.
    if (Line.Kind == TReportLine::TKind::Result && (!Fastest || Line.Total < Fastest->Total)) Fastest = &Line;
  }
  std::string Text = std::string(PrecisionWord(Precision)) + ": ";
  if (Fastest)
    Text += Printed("fastest %s, total %d (lower is faster), %.2f ns per call", Fastest->Name.c_str(), Fastest->Total,
                    NanosecondsPerCall(Fastest->Score1, Fastest->Score2));
  else Text += "no result";
  if (Failed > 0) Text += Printed(", %d failed", Failed);
  return Text + '\n';
}

std::string ValidationLine(TPrecision Precision, const std::vector<TReportLine>& Lines)
{
  int Passed = 0, Failed = 0;
  // The conditional yields the counter itself, not a copy, so the increment reaches Passed or
  // Failed.
  for (const TReportLine& Line : Lines)
    if (Line.Kind == TReportLine::TKind::Validation) ++(Line.Passed ? Passed : Failed);
  return Printed("%s: %d passed, %d failed\n", PrecisionWord(Precision), Passed, Failed);
}

}  // namespace

std::string BatchSummary(TBatchRun Run, const std::string& ReportFilePath, const std::vector<TReportEntry>& Report)
{
  if (Run == TBatchRun::None) return "";
  const bool Benchmark = Run == TBatchRun::BenchmarkAll;
  std::string Summary = (Benchmark ? "Benchmark report: " : "Validation report: ") + ReportFilePath + '\n';
  for (TPrecision Precision : AllPrecisions) {
    const std::vector<TReportLine> Lines = LinesOf(Precision, Report);
    Summary += Benchmark ? BenchmarkLine(Precision, Lines) : ValidationLine(Precision, Lines);
  }
  return Summary;
}
