// The progress a batch run without a display prints, so that a user on a server sees it move.
#pragma once

#include <cstdio>

class TReportEntry;
class TReportModel;

// Prints one line per candidate as its report line arrives: its position in the walk over
// all lists, its name, its precision and the line itself; a failed validation also says why.
class TBatchProgress {
 public:
  TBatchProgress(TReportModel& Report, std::FILE* Stream);

 private:
  void LineAppended(const TReportEntry& Appended);

  std::FILE* Stream;
};
