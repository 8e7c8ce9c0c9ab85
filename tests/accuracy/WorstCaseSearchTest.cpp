#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "accuracy/SearchReport.h"
#include "accuracy/WorstCaseSearch.h"
#include "output/OutputFormats.h"

namespace {

// Correct everywhere but near XP = 1, where the amplitude is off by up to 1000 values of
// double: a bad region a climb must walk into, far narrower than random inputs find.
void BadNearPhaseOne(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  Z = TReferenceSum<double>(X, Y, TReferenceMethod::Wide).Rounded;
  const auto Off = static_cast<std::int64_t>(1000 / (1 + 1000 * std::fabs(X.Phase - 1)));
  Z.Amplitude = SteppedByUlps(Z.Amplitude, Off);
}

const TAccuracySubject<double> BadSubject[] = {{"BadNearPhaseOne", BadNearPhaseOne, false}};
const TInputSet Circle[] = {TInputSet::Circle};

auto Key(const TSearchFinding& F)
{
  return std::tie(F.Name, F.Field, F.Found, F.Error, F.Input, F.InputBits, F.Climb, F.ClimbsDone);
}

TEST(WorstCaseSearchTest, ClimbsFindTheBadRegionThatRandomInputsMiss)
{
  const TSearchPlan Plan = SearchPlanOf(3, 4, 400, 0, 0);
  const auto Findings = SearchWorstInputs<double>(BadSubject, Circle, Plan, 1);
  ASSERT_EQ(Findings.size(), 2u);
  const TSearchFinding& Amplitude = Findings[0];
  ASSERT_TRUE(Amplitude.Found);
  EXPECT_EQ(Amplitude.Field, TSumField::Amplitude);
  EXPECT_EQ(Amplitude.ClimbsDone, 4u);
  EXPECT_GE(Amplitude.Error, 990);
  EXPECT_NEAR(std::stod(Amplitude.Input[1]), 1, 1e-5);
  // The random inputs the climbs start from stay far below.
  const auto Rows = RunAccuracy<double>(BadSubject, Circle, TAccuracyRange{3, 0, 4 * SearchStartInputs}, 1);
  EXPECT_LT(Rows[0].AmplitudeMax, 500);
  // The phase is right everywhere.
  EXPECT_LE(Findings[1].Error, 0.5);
}

TEST(WorstCaseSearchTest, ThePlanAloneDecidesTheFindingsAndAPastDeadlineDoesNoClimb)
{
  const TSearchPlan Plan = SearchPlanOf(5, 6, 50, 0, 0);
  const auto One = SearchWorstInputs<double>(BadSubject, Circle, Plan, 1);
  const auto Four = SearchWorstInputs<double>(BadSubject, Circle, Plan, 4);
  ASSERT_EQ(One.size(), Four.size());
  for (std::size_t I = 0; I < One.size(); ++I) EXPECT_EQ(Key(One[I]), Key(Four[I]));

  const auto Stopped = SearchWorstInputs<double>(BadSubject, Circle, Plan, 2,
                                                 std::chrono::steady_clock::now() - std::chrono::seconds(1));
  for (const TSearchFinding& Finding : Stopped) {
    EXPECT_FALSE(Finding.Found);
    EXPECT_EQ(Finding.ClimbsDone, 0u);
  }
}

// The result of a search with its plan, as the command makes it.
TSearchResult SearchedPart(std::size_t Shard, std::size_t Shards)
{
  TSearchResult Result;
  Result.Seed = 9;
  Result.Climbs = 5;
  Result.Steps = 40;
  Result.Sets = {TInputSet::Circle};
  Result.Shard = Shard;
  Result.Shards = Shards;
  Result.Findings = SearchWorstInputs<double>(BadSubject, Circle, SearchPlanOf(9, 5, 40, Shard, Shards), 1);
  return Result;
}

TEST(WorstCaseSearchTest, ShardsWrittenAndReadBackMergeIntoTheWholeSearch)
{
  const TSearchResult Whole = SearchedPart(0, 0);
  const std::vector<std::string> Names = {"one.csv", "two.json"};
  std::vector<TSearchResult> Shards;
  Shards.push_back(ParseSearchShard(RenderCsv(SearchDocument(SearchedPart(1, 2)))));
  Shards.push_back(ParseSearchShard(RenderJson(SearchDocument(SearchedPart(2, 2)), {})));
  const TSearchResult Merged = MergeSearchShards(Shards, Names);
  EXPECT_EQ(Merged.Shards, 0u);
  EXPECT_EQ(RenderCsv(SearchDocument(Merged)), RenderCsv(SearchDocument(Whole)));

  std::swap(Shards[0], Shards[1]);
  EXPECT_EQ(RenderCsv(SearchDocument(MergeSearchShards(Shards, Names))), RenderCsv(SearchDocument(Whole)));
}

TEST(WorstCaseSearchTest, WhatIsNoSearchShardIsRefused)
{
  const std::string Csv = RenderCsv(SearchDocument(SearchedPart(1, 2)));
  const std::string Json = RenderJson(SearchDocument(SearchedPart(2, 2)), {});
  auto Replaced = [](std::string Text, const std::string& From, const std::string& To) {
    const std::size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
  };
  const TSearchFinding Amplitude = SearchedPart(1, 2).Findings[0];
  const std::string Error = nlohmann::json(Amplitude.Error).dump();
  TAccuracyResult AccuracyShard;
  AccuracyShard.Shard = AccuracyShard.Shards = 1;
  const struct {
    std::string Text, Message;
  } Cases[] = {
      {"precision,name\n", "not a shard of vemrix-cli accuracy --search"},
      {FormatAccuracyCsv(AccuracyShard), "not a shard of vemrix-cli accuracy --search"},
      {Replaced(Csv, "," + Error + ",", ",-1,"), "line 2: error_ulp '-1' is not an error in ULPs"},
      {Replaced(Csv, Amplitude.InputBits[0], "0x0000000000000001"), "line 2: xa '"},
      // Beyond the precision's range: read under the program's own word, it would trap.
      {Replaced(Csv, "," + Amplitude.Input[0] + ",", ",1e99999,"), "line 2: xa '1e99999'"},
      {Replaced(Csv, "phase", "amplitude"), "line 3: gives Double BadNearPhaseOne amplitude a second time"},
      {Replaced(Csv, "vemrix-cli eval Double", "rm -rf / #"), "line 2: eval of Double BadNearPhaseOne amplitude"},
      {Replaced(Csv, ",5,40,", ",5,41,"), "line 3: a record of another search or shard than the first"},
      {Replaced(Json, "\"shard\": 2", "\"shard\": 3"), "result 1: shard 3/2 is no part of a search"},
      {Replaced(Json, "\"climbs_done\": 3", "\"climbs_done\": 4"), "result 1: climbs_done 4"},
  };
  for (const auto& Case : Cases) {
    try {
      ParseSearchShard(Case.Text);
      ADD_FAILURE() << "read: " << Case.Text;
    } catch (const std::runtime_error& Refusal) {
      EXPECT_NE(std::string(Refusal.what()).find(Case.Message), std::string::npos) << Refusal.what();
    }
  }
  const std::vector<TSearchResult> Same = {SearchedPart(1, 2), SearchedPart(1, 2)};
  const std::vector<std::string> Names = {"a", "b"};
  EXPECT_THROW(
      {
        try {
          MergeSearchShards(Same, Names);
        } catch (const std::runtime_error& Refusal) {
          EXPECT_STREQ(Refusal.what(), "'a' and 'b' are both shard 1/2");
          throw;
        }
      },
      std::runtime_error);
}

template <class P>
class SteppedByUlpsTest : public testing::Test {
};
using TPrecisionTypes = testing::Types<long double, double, float>;
TYPED_TEST_SUITE(SteppedByUlpsTest, TPrecisionTypes);

TYPED_TEST(SteppedByUlpsTest, StepsCountEveryValueAcrossBinadesZeroAndSubnormals)
{
  using P = TypeParam;
  using L = std::numeric_limits<P>;
  const P One = 1, Tiny = L::denorm_min(), Max = L::max();
  const struct {
    P From;
    std::int64_t Steps;
    P To;
  } Cases[] = {
      {One, 1, std::nextafter(One, P(2))},
      {One, -1, std::nextafter(One, P(0))},
      {One, -2, std::nextafter(std::nextafter(One, P(0)), P(0))},
      {P(0), 1, Tiny},
      {P(0), -1, -Tiny},
      {Tiny, -2, -Tiny},
      {-P(0), 1, Tiny},
      {L::min(), -1, std::nextafter(L::min(), P(0))},
      {Max, 1, Max},
      {-Max, -5, -Max},
      {std::nextafter(Max, P(0)), 3, Max},
      {P(2), -(std::int64_t{1} << (L::digits - 2)), P(1.5)},
  };
  for (const auto& Case : Cases) {
    const P Stepped = SteppedByUlps(Case.From, Case.Steps);
    EXPECT_EQ(Stepped, Case.To) << static_cast<long double>(Case.From) << " by " << Case.Steps;
    EXPECT_EQ(std::signbit(Stepped), std::signbit(Case.To));
  }
}

}  // namespace
