/*
 * Feeds a report that a progress printer observes and compares everything printed with the
 * expected lines. The printer takes the position from the function selection of the record's
 * precision, so each Choose must come before its Append. Only appended records print; exchanges
 * and plain text leave the stream as it was.
 */
#include "session/BatchProgress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "candidates/CandidateRegistry.h"
#include "report/ReportModel.h"

namespace {

// Progress lines are read back from a temporary stream.
std::string Printed(std::FILE* Stream)
{
  // The stream stands at its end after the writes, and C requires repositioning before an update
  // stream switches from writing to reading.
  std::rewind(Stream);
  std::string Text;
  // Char is an int so that EOF stays distinct from every byte value.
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
  Report.Append(TReportLine::Result("Vemrix_RUV_Pas_1", TPrecision::Extended, "4", 120, 123, 243));
  // Positions run on across precisions, Extended first, then Double, then Single: index 11 here
  // prints as 26, so 14 come before Double, and Single's index 5 prints as 32, so 26 come before
  // Single.
  DoubleFunctionSelection().Choose(11);
  Report.Append(TReportLine::Failure("Vemrix_BEX_PAS_1", TPrecision::Double, "0"));
  Report.Exchange(0, 1);  // a sort moves lines but adds none
  SingleFunctionSelection().Choose(5);
  Report.Append(TReportLine::Validation("Vemrix_TOV_IA32_1", TPrecision::Single, "C", true));
  // A failed validation says why, when its record carries the reason.
  SingleFunctionSelection().Choose(6);
  TReportLine Failed = TReportLine::Validation("Vemrix_MUN_IA32_2", TPrecision::Single, "8", false);
  Failed.Reason = TFailureReason{"overflow", "the candidate returned normally"};
  Report.Append(Failed);
  SingleFunctionSelection().Choose(7);
  // Without a reason the printed line ends at Failed, with no colon after it.
  Report.Append(TReportLine::Validation("Vemrix_MUN_IA32_3", TPrecision::Single, "0", false));
  Report.AppendText("a line the program did not write");  // no candidate's progress

  EXPECT_EQ(Printed(Stream),
            "[1/38] Vemrix_RUV_Pas_1 Extended: Vemrix_RUV_Pas_1\tExtended\t4\t120\t123\t243\n"
            "[26/38] Vemrix_BEX_PAS_1 Double: Vemrix_BEX_PAS_1\tDouble\t0\tFailed\t9999\t9999\n"
            "[32/38] Vemrix_TOV_IA32_1 Single: Vemrix_TOV_IA32_1\tSingle\tC\tPassed\n"
            "[33/38] Vemrix_MUN_IA32_2 Single: Vemrix_MUN_IA32_2\tSingle\t8\tFailed: overflow failed; the "
            "candidate returned normally\n"
            "[34/38] Vemrix_MUN_IA32_3 Single: Vemrix_MUN_IA32_3\tSingle\t0\tFailed\n");
  std::fclose(Stream);
  // The selections outlive this test, so they go back to index 0 for whatever runs next in the
  // process.
  for (TPrecision Precision : AllPrecisions) FunctionSelection(Precision).Choose(0);
}

}  // namespace
