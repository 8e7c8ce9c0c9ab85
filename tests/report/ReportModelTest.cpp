/*
 * Drives one report through appends, an exchange, a delete and a clear while two observers listen:
 * one gets the entry just appended, the other only learns that something changed. Entries made
 * from records keep the record and its reason beside the text, while entries made from text have
 * none.
 */
#include "report/ReportModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReportModelTest, KeepsTheRunsRecordsWithTheirReasonsAndShowsEveryLineAsItsText)
{
  TReportModel Report;
  std::vector<std::string> Appended;  // "record: <text>" or "text: <text>"
  int Changes = 0;
  Report.AddAppendObserver(
      [&](const TReportEntry& Entry) { Appended.push_back((Entry.Record() ? "record: " : "text: ") + Entry.Text()); });
  Report.AddObserver([&] { ++Changes; });

  TReportLine Failed = TReportLine::Validation("Vemrix_MUN_IA32_3", TPrecision::Single, "C", false);
  Failed.Reason = TFailureReason{"overflow", "the candidate returned normally"};
  const TReportLine Result = TReportLine::Result("Vemrix_RUV_Pas_1", TPrecision::Double, "4", 120, 123, 243);
  Report.Append(Failed);
  Report.Append(Result);
  // Text of a record's form stays text: nothing reads a record into what the program did not write.
  Report.AppendText("Vemrix_RUV_Pas_2\tDouble\t4\tPassed");
  // The order goes from failed, result, text to text, result, failed; deleting index 1 then
  // removes the result and leaves text, failed.
  Report.Exchange(0, 2);
  Report.Delete(1);

  EXPECT_EQ(Report.AllLines(),
            (std::vector<std::string>{"Vemrix_RUV_Pas_2\tDouble\t4\tPassed", "Vemrix_MUN_IA32_3\tSingle\tC\tFailed"}));
  EXPECT_EQ(Report.Entry(0).Record(), nullptr);
  // Stops the test on null, because the next check dereferences the pointer.
  ASSERT_NE(Report.Entry(1).Record(), nullptr);
  EXPECT_EQ(*Report.Entry(1).Record(), Failed) << "the reason moves with its line";
  const std::vector<TReportEntry> Snapshot = Report.Snapshot();
  ASSERT_EQ(Snapshot.size(), 2u);
  EXPECT_EQ(Snapshot[1].Record()->Reason, Failed.Reason);

  EXPECT_EQ(Appended, (std::vector<std::string>{"record: Vemrix_MUN_IA32_3\tSingle\tC\tFailed",
                                                "record: Vemrix_RUV_Pas_1\tDouble\t4\t120\t123\t243",
                                                "text: Vemrix_RUV_Pas_2\tDouble\t4\tPassed"}))
      << "an exchange or a delete appends nothing";
  // Three appends, one exchange and one delete notify once each, 3 + 1 + 1 = 5; Clear adds the
  // sixth.
  EXPECT_EQ(Changes, 5);
  Report.Clear();
  EXPECT_EQ(Report.Count(), 0);
  EXPECT_EQ(Changes, 6);
  EXPECT_EQ(Appended.size(), 3u);
}

}  // namespace
