/*
 * Pins the tab-separated text of a report record in both directions. A table pairs records built
 * by the three factories with their exact text, and each pair is checked through Format and then
 * back through Parse. A second list holds near misses that Parse must answer with nullopt instead
 * of a half-filled record.
 */
#include "report/ReportLine.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TKind = TReportLine::TKind;

struct TLineCase {
  TReportLine Record;
  const char* Text;
};

TEST(ReportLineTest, EachFormReadsBackAsTheRecordItWasWrittenFrom)
{
  // 2147483647 + 1 leaves the 32-bit range and wraps to this value, -2147483648, so the total is
  // stored as given and not checked against its parts.
  constexpr int32_t Lowest = std::numeric_limits<int32_t>::min();
  const TLineCase Cases[] = {
      {TReportLine::Validation("Vemrix_RUV_Pas_1", TPrecision::Extended, "4", true),
       "Vemrix_RUV_Pas_1\tExtended\t4\tPassed"},
      {TReportLine::Validation("Vemrix_MUN_IA32_3", TPrecision::Single, "C", false),
       "Vemrix_MUN_IA32_3\tSingle\tC\tFailed"},
      {TReportLine::Result("Vemrix_TOV_IA32_1", TPrecision::Double, "A", 120, 123, 243),
       "Vemrix_TOV_IA32_1\tDouble\tA\t120\t123\t243"},
      // A total that wrapped around, as the processor's 32-bit addition does.
      {TReportLine::Result("Vemrix_BEX_PAS_1", TPrecision::Single, "0", 2147483647, 1, Lowest),
       "Vemrix_BEX_PAS_1\tSingle\t0\t2147483647\t1\t-2147483648"},
      {TReportLine::Failure("Vemrix_BEX_PAS_1", TPrecision::Double, "F"),
       "Vemrix_BEX_PAS_1\tDouble\tF\tFailed\t9999\t9999"},
      // A run that failed before it could read the name and the digit.
      {TReportLine::Failure("", TPrecision::Extended, ""), "\tExtended\t\tFailed\t9999\t9999"},
  };
  for (const TLineCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(Case.Record.Format(), Case.Text);
    // Four fields read back as a validation and six as a result, unless the fourth of six is
    // Failed, which makes a failure.
    EXPECT_EQ(TReportLine::Parse(Case.Text), Case.Record);
  }
}

TEST(ReportLineTest, TextOfNoneOfTheFormsIsNoRecord)
{
  // An entry may miss by very little: 2147483648 is one past the int32_t maximum, and a failure
  // must end in 9999 twice, so 9998 is refused.
  for (const char* Text : {
           "",
           "Vemrix_RUV_Pas_1",
           "Vemrix_RUV_Pas_1\tExtended\t4",
           "Vemrix_RUV_Pas_1\textended\t4\tPassed",  // precision words are case-sensitive
           "Vemrix_RUV_Pas_1\tExtended\t4\tpassed",
           "Vemrix_RUV_Pas_1\tExtended\t4\tPassed\t",  // a fifth, empty field
           "Vemrix_RUV_Pas_1\tDouble\t4\t120\t123",
           "Vemrix_RUV_Pas_1\tDouble\t4\t120\t123\t243\t1",
           "Vemrix_RUV_Pas_1\tDouble\t4\tFailed\t9999\t9998",
           "Vemrix_RUV_Pas_1\tDouble\t4\t120\t0123\t243",  // would not format back the same
           "Vemrix_RUV_Pas_1\tDouble\t4\t+120\t123\t243",
           "Vemrix_RUV_Pas_1\tDouble\t4\t120\t123\t2147483648",
           "Vemrix_RUV_Pas_1\tDouble\t4\t12.5\t123\t243",
       })
    EXPECT_EQ(TReportLine::Parse(Text), std::nullopt) << Text;
}

}  // namespace
