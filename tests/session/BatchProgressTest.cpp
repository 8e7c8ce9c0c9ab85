#include "session/BatchProgress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "numeric/CandidateRegistry.h"
#include "report/ReportModel.h"

namespace {

// Progress lines are read back from a temporary stream.
std::string Printed(std::FILE* Stream)
{
  std::rewind(Stream);
  std::string Text;
  for (int Char; (Char = std::fgetc(Stream)) != EOF;) Text += char(Char);
  return Text;
}

TEST(BatchProgressTest, ProgressShowsEachAppendedLineWithItsPositionInTheWalk)
{
  std::FILE* Stream = std::tmpfile();
  ASSERT_NE(Stream, nullptr);
  TReportModel Report;
  TBatchProgress Progress(Report, Stream);

  ExtendedFunctionSelection().Choose(0);
  Report.Append("Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243");
  DoubleFunctionSelection().Choose(11);
  Report.Append("Vemrix_BEX_PAS_1\tDouble\t0\tFailed\t9999\t9999");
  Report.Exchange(0, 1);  // a sort moves lines but adds none
  SingleFunctionSelection().Choose(5);
  Report.Append("Vemrix_TOV_IA32_1\tSingle\tC\tPassed");
  // A failed validation says why; the reason is spent on its own line.
  SingleFunctionSelection().Choose(6);
  Progress.NoteFailure("overflow failed; the candidate returned normally");
  Report.Append("Vemrix_MUN_IA32_2\tSingle\t8\tFailed");
  SingleFunctionSelection().Choose(7);
  Report.Append("Vemrix_MUN_IA32_3\tSingle\t0\tFailed");

  EXPECT_EQ(Printed(Stream),
            "[1/38] Vemrix_RUV_Pas_1 Extended: Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243\n"
            "[26/38] Vemrix_BEX_PAS_1 Double: Vemrix_BEX_PAS_1\tDouble\t0\tFailed\t9999\t9999\n"
            "[32/38] Vemrix_TOV_IA32_1 Single: Vemrix_TOV_IA32_1\tSingle\tC\tPassed\n"
            "[33/38] Vemrix_MUN_IA32_2 Single: Vemrix_MUN_IA32_2\tSingle\t8\tFailed: overflow failed; the "
            "candidate returned normally\n"
            "[34/38] Vemrix_MUN_IA32_3 Single: Vemrix_MUN_IA32_3\tSingle\t0\tFailed\n");
  std::fclose(Stream);
  for (TPrecision Precision : {TPrecision::Extended, TPrecision::Double, TPrecision::Single})
    FunctionSelection(Precision).Choose(0);
}

}  // namespace
