#include "session/BatchProgress.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "numeric/CandidateRegistry.h"
#include "report/ReportLine.h"
#include "report/ReportModel.h"

namespace {

constexpr std::array AllPrecisions = {TPrecision::Extended, TPrecision::Double, TPrecision::Single};

int CandidateCount(TPrecision Precision) { return FunctionSelection(Precision).Count(); }

// The position of the precision's chosen candidate in the walk of the all-candidates runs:
// every extended candidate first, then double, then single.
int WalkPosition(TPrecision Precision)
{
  int Position = FunctionSelection(Precision).Index() + 1;
  for (TPrecision Before : AllPrecisions) {
    if (Before == Precision) break;
    Position += CandidateCount(Before);
  }
  return Position;
}

int WalkLength()
{
  int Length = 0;
  for (TPrecision Precision : AllPrecisions) Length += CandidateCount(Precision);
  return Length;
}

}  // namespace

TBatchProgress::TBatchProgress(TReportModel& Report, std::FILE* Stream)
    : Report(Report), Stream(Stream), KnownLines(Report.Count())
{
  Report.AddObserver([this] { ReportChanged(); });
}

void TBatchProgress::ReportChanged()
{
  // Only an append makes the report longer, and it puts the new line last; the sorts that
  // follow it only exchange lines.
  const bool Appended = Report.Count() > KnownLines;
  KnownLines = Report.Count();
  if (!Appended) return;

  const std::string& Text = Report.Line(Report.Count() - 1);
  const std::optional<TReportLine> Line = TReportLine::Parse(Text);
  // A reason belongs to the line appended next, and to no later one.
  const std::string Reason = std::exchange(PendingReason, {});
  if (!Line) return;
  const bool FailedValidation = Line->Kind == TReportLine::TKind::Validation && !Line->Passed;
  const std::string Why = FailedValidation && !Reason.empty() ? ": " + Reason : "";
  std::fprintf(Stream, "[%d/%d] %s %s: %s%s\n", WalkPosition(Line->Precision), WalkLength(),
               Line->Name.c_str(), PrecisionWord(Line->Precision), Text.c_str(), Why.c_str());
  std::fflush(Stream);
}

void TBatchProgress::NoteFailure(std::string Reason) { PendingReason = std::move(Reason); }
