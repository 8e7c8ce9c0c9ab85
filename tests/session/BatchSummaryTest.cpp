#include "session/BatchSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportEntries.h"

namespace {

// Lines of both kinds, so that each summary shows it counts only its own run's kind, and a
// line the program did not write, which counts for neither.
const std::vector<std::string> MixedReport = {
    "Vemrix_MUN_IA32_3\tExtended\t4\t31\t30\t61",
    "Vemrix_RUV_Pas_1\tExtended\t0\t40\t41\t81",
    "Vemrix_TOV_IA32_1\tExtended\t8\t30\t31\t61",
    "Vemrix_BEX_PAS_1\tExtended\tC\tFailed\t9999\t9999",
    "Vemrix_RUV_IA32_2\tDouble\t4\tPassed",
    "Vemrix_MUN_IA32_1\tDouble\t0\tFailed",
    "Vemrix_RUV_Pas_2\tDouble\t4\t30\t30\t60",
    "Vemrix_BEX_IA32_1\tSingle\t8\tFailed\t9999\t9999",
    "Vemrix_BEX_PAS_1\tSingle\t0\tFailed\t9999\t9999",
    "Vemrix_TOV_IA32_1\tSingle\tC\tPassed",
    "not a report line",
};

TEST(BatchSummaryTest, EachRunSummarisesItsReportFileAndEveryPrecision)
{
  struct TCase {
    TBatchRun Run;
    std::vector<std::string> Lines;
    std::string Summary;
  };
  const TCase Cases[] = {
      // Of equal totals the first; 60 over 2 × 4,001,000 calls at 300 per second is 24.99 ns.
      {TBatchRun::BenchmarkAll, MixedReport,
       "Benchmark report: /runs/Vemrix_2.0.0_Benchmark_Tag.txt\n"
       "Extended: fastest Vemrix_MUN_IA32_3, total 61 (lower is faster), 25.41 ns per call, 1 failed\n"
       "Double: fastest Vemrix_RUV_Pas_2, total 60 (lower is faster), 24.99 ns per call\n"
       "Single: no result, 2 failed\n"},
      {TBatchRun::ValidateAll, MixedReport,
       "Validation report: /runs/Vemrix_2.0.0_Validation_Tag.txt\n"
       "Extended: 0 passed, 0 failed\n"
       "Double: 1 passed, 1 failed\n"
       "Single: 1 passed, 0 failed\n"},
      {TBatchRun::None, MixedReport, ""},
  };
  for (const TCase& Case : Cases) {
    const std::string File = Case.Run == TBatchRun::BenchmarkAll ? "/runs/Vemrix_2.0.0_Benchmark_Tag.txt"
                                                                 : "/runs/Vemrix_2.0.0_Validation_Tag.txt";
    EXPECT_EQ(BatchSummary(Case.Run, File, EntriesOf(Case.Lines)), Case.Summary);
  }
}

}  // namespace
