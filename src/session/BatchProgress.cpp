/*
 * Prints a progress line for each record appended to the report, called by the model on the
 * appending thread. The position is not counted but worked out from the current selection, so a
 * run has to append a candidate's line while that candidate is still the chosen one.
 */
#include "session/BatchProgress.h"

#include <string>

#include "candidates/CandidateRegistry.h"
#include "report/ReportModel.h"

namespace {

int CandidateCount(TPrecision Precision) { return FunctionSelection(Precision).Count(); }

// The position of the precision's chosen candidate in the walk of the all-candidates runs:
// every extended candidate first, then double, then single.
int WalkPosition(TPrecision Precision)
{
  // An index of 2 in the double list, after 10 extended candidates, gives 3 + 10 = 13.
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

TBatchProgress::TBatchProgress(TReportModel& Report, std::FILE* Stream) : Stream(Stream)
{
  // The model keeps this pointer and has no way to remove an observer, so this object must outlive
  // the last append.
  Report.AddAppendObserver([this](const TReportEntry& Appended) { LineAppended(Appended); });
}

void TBatchProgress::LineAppended(const TReportEntry& Appended)
{
  const TReportLine* Line = Appended.Record();
  // A line kept as text has no precision to place it by.
  if (!Line) return;
  const std::string Why = Line->Reason ? ": " + Line->Reason->Text() : "";
  std::fprintf(Stream, "[%d/%d] %s %s: %s%s\n", WalkPosition(Line->Precision), WalkLength(), Line->Name.c_str(),
               PrecisionWord(Line->Precision), Line->Format().c_str(), Why.c_str());
  // A buffered stream would otherwise hold the line back.
  std::fflush(Stream);
}
