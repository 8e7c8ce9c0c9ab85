/*
 * Checks that a shard of an accuracy run survives being written as text and read back, and that
 * altered text is refused. The shard is computed from one subject on one set, so its text holds a
 * single row. One test sends it through the CSV and JSON forms; the other edits those texts and
 * expects ParseAccuracyShard to throw with a given reason. Some edits search for literal figures
 * of this shard, so changing its seed, size or subject calls for new literals.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "X87TestSupport.h"
#include "accuracy/AccuracyReport.h"
#include "accuracy/StdComplexPeers.h"

namespace {

class AccuracyShardTest : public TStartStateTest {
 protected:
  // Part 2 of 3 of a small run of the double peer on the data set.
  static TAccuracyResult SmallShard()
  {
    const TAccuracySubject<double> Peer = StdComplexPeer<double>();
    const TInputSet Data[] = {TInputSet::Data};
    TAccuracyResult Shard;
    Shard.Seed = 5;
    Shard.RunInputs = 30;
    Shard.Shard = 2;
    Shard.Shards = 3;
    // The seed, input count and part must repeat the fields set above, which describe these rows
    // to the reader. Part 2 of 3 of 30 inputs is inputs 10 to 19.
    Shard.Rows = RunAccuracy<double>(std::span(&Peer, 1), Data, ShardRange(5, 30, 2, 3), 1);
    return Shard;
  }
};

std::string Replaced(std::string Text, const std::string& From, const std::string& To)
{
  // Only the first occurrence is replaced. If there is none, the test is marked failed but goes on
  // with the text unchanged.
  const std::size_t At = Text.find(From);
  EXPECT_NE(At, std::string::npos) << From;
  return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
}

TEST_F(AccuracyShardTest, BothFormsReadBackExactly)
{
  const TAccuracyResult Shard = SmallShard();
  for (const std::string& Text : {FormatAccuracyCsv(Shard), FormatAccuracyJson(Shard)}) {
    const TAccuracyResult Read = ParseAccuracyShard(Text);
    EXPECT_EQ(FormatAccuracyJson(Read), FormatAccuracyJson(Shard));
    EXPECT_EQ(Read.Rows.at(0).AmplitudeSum, Shard.Rows.at(0).AmplitudeSum);
  }
}

// Damaged or foreign texts are refused with the reason, never read as figures.
TEST_F(AccuracyShardTest, WhatIsNoShardIsRefused)
{
  const TAccuracyResult Shard = SmallShard();
  const std::string Csv = FormatAccuracyCsv(Shard), Json = FormatAccuracyJson(Shard);
  const std::string Name = "std::complex<double>", Counts = ",10,10,";
  const std::string Row = Csv.substr(Csv.find('\n') + 1);
  std::string CrLf;
  for (const char C : Csv) CrLf += C == '\n' ? std::string("\r\n") : std::string(1, C);
  struct TCase {
    std::string Text;
    const char* Reason;
  };
  // In the altered sum the added leading 1 is worth 2^60 × 2^-58 = 4, which lifts the mean over
  // ten inputs from 0.31216 to 0.71216. The maximum 0.2 lies below the unaltered mean, and
  // amplitude cannot be the worst field while its maximum, 0.478, is under the phase's 1.097.
  const TCase Cases[] = {
      {FormatAccuracyCsv(Shard.Rows), "not a shard"},
      {"", "not a shard"},
      {"{\"results\": []", "not a shard"},
      {"{\"rows\": []}", "not a shard"},
      {Csv.substr(0, Csv.find('\n') + 1), "no rows"},
      {Replaced(Csv, Name, "std::complex\xd2<double>"), "names no precision, kind, routine and set"},
      {Replaced(Csv, "Double,peer", "Double,friend"), "names no precision, kind, routine and set"},
      {Replaced(Csv, Counts, ",10,9,"), "do not add up"},
      {Replaced(Csv, Counts, ",11,11,"), "do not add up"},
      {Replaced(Csv, ",5,30,2,3", ",5,30,4,3"), "shard 4/3 is no part of a run"},
      {Replaced(Csv, "p-", "q-"), "is not an exact sum"},
      {Replaced(Csv, Counts, Counts.substr(0, 4)), "fields, not 25"},
      {Replaced(Json, "\"worst_field\": \"", "\"worst_field\": \"x"), "names no field"},
      {Replaced(Json, "\"worst_xa\": \"", "\"worst_xa\": \"x"), "is not four numbers"},
      // Beyond the range of every precision: read under the program's own word, it would trap.
      {Replaced(Json, "\"worst_xa\": \"", "\"worst_xa\": \"1e99999"), "is not four numbers"},
      {Replaced(Json, "\"measured\": 10", "\"measured\": -10"), "measured '-10' is not a count"},
      {Replaced(Json, "\"faults\": 0", "\"faults\": [0]"), "neither a string, a number nor null"},
      {CrLf, "its lines end in CR LF"},
      // Counts and figures in valid form that no run writes, each named with its place.
      {Replaced(Csv, ",5,30,2,3", ",5,9223372036854775808,2,3"),
       "line 2: run_inputs 9223372036854775808 is more than the 10000000000 of the largest run"},
      {Replaced(Json, "\"shards\": 3", "\"shards\": 18446744073709551615"), "result 1: shards 18446744073709551615"},
      {Csv + Row, "line 3: gives the row of Double std::complex<double> on data a second time"},
      {Replaced(Csv, "0xc7c8d2a8bf10868p-58", "0x1c7c8d2a8bf10868p-58"),
       "amplitude_sum_ulp of std::complex<double> on data gives the mean 0.71216"},
      {Replaced(Csv, ",0.47790768038462589,", ",0.2,"),
       "amplitude_max_ulp of std::complex<double> on data 0.2 is below"},
      {Replaced(Csv, ",1.0966899147720586,", ",1e300,"),
       "phase_max_ulp of std::complex<double> on data 1e+300 is more"},
      {Replaced(Csv, ",18,5,30,", ",20,5,30,"),
       "worst_index of std::complex<double> on data 20 is no input of the shard (10 to 19)"},
      {Replaced(Csv, ",phase,513,", ",amplitude,513,"), "worst_field of std::complex<double> on data 'amplitude'"},
  };
  for (const TCase& Case : Cases) {
    try {
      ParseAccuracyShard(Case.Text);
      // Reached only if the text was accepted; the failure is not fatal, so the later cases still
      // run.
      ADD_FAILURE() << "read: " << Case.Text;
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos) << Error.what();
    }
  }
}

}  // namespace
