// The results-table operations on arbitrary report lines, the tool's own and any other: none
// may fault, hang or lose a line, the sorts only reorder, and the cleaning keeps one line of
// every key. A line that reads as one of the runs' records formats back to the same text.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "FuzzSupport.h"
#include "benchmark/ResultsTable.h"
#include "report/ReportLine.h"
#include "report/RunView.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> Lines)
{
  std::sort(Lines.begin(), Lines.end());
  return Lines;
}

}  // namespace

// The operations read the user's decimal separator each time; the classic locale keeps that
// fast and every run alike.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  setenv("LC_ALL", "C", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  TReportModel Report;
  for (std::string& Line : LinesOf(TextOf(Data, Size))) {
    if (const std::optional<TReportLine> Record = TReportLine::Parse(Line)) FUZZ_CHECK(Record->Format() == Line);
    Report.AppendText(std::move(Line));
  }
  const std::vector<std::string> Before = Sorted(Report.AllLines());
  TSilentRunView View;

  SortResultsByPrecision(Report);
  FUZZ_CHECK(Sorted(Report.AllLines()) == Before);
  SortResultsByTotal(Report);
  FUZZ_CHECK(Sorted(Report.AllLines()) == Before);
  UpdateMaxSpread(Report, View);
  UpdateAlignSpread(Report, View);
  FUZZ_CHECK(Sorted(Report.AllLines()) == Before);

  CleanResults(Report, View);
  std::set<std::string> Keys, KeysBefore;
  for (const std::string& Line : Before) KeysBefore.insert(ParseReportLine(Line).Key());
  for (const std::string& Line : Report.AllLines()) {
    FUZZ_CHECK(std::binary_search(Before.begin(), Before.end(), Line));
    FUZZ_CHECK(Keys.insert(ParseReportLine(Line).Key()).second);
  }
  FUZZ_CHECK(Keys == KeysBefore);
  return 0;
}
