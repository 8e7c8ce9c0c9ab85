/*
 * Drives the worst-input search against a routine with a planted amplitude error, so that the
 * place and size of what a climb should find are known beforehand. The searches run whole, on one
 * or several threads, past their deadline, or in shards that are rendered to CSV or JSON, parsed
 * back and merged. The merge and refusal tests get their material from SearchedPart and rely on
 * one plan giving the same findings at each run. The typed tests at the end check SteppedByUlps,
 * the stepping with which the planted error is made.
 */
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
  // The cast drops the fraction, so the error fades to nothing: 1000 steps at XP = 1, 990 at a
  // distance of 1e-5 (1000 / 1.01), 500 at 0.001, and 0 once the distance passes 0.999.
  const auto Off = static_cast<std::int64_t>(1000 / (1 + 1000 * std::fabs(X.Phase - 1)));
  // Only the amplitude is moved. The phase stays the rounded reference, which is why the tests can
  // hold its error to half an ULP.
  Z.Amplitude = SteppedByUlps(Z.Amplitude, Off);
}

const TAccuracySubject<double> BadSubject[] = {{"BadNearPhaseOne", BadNearPhaseOne, false}};
const TInputSet Circle[] = {TInputSet::Circle};

// Inputs recorded as worst: one in the middle of BadNearPhaseOne's bad region, one outside it.
const TInputPair<double> InTheBadRegion = {{0.75, 1}, {1.25, -2}}, Elsewhere = {{1.5, 0.25}, {0.5, 3}};
// The outer vector runs parallel to the subjects searched, one list of inputs for each; a subject
// past its end has no recorded inputs.
const std::vector<std::vector<TInputPair<double>>> RecordedBad = {{InTheBadRegion, Elsewhere}};

// What two runs of one plan must agree on. The tuple holds references into the finding, so the
// finding has to outlive the comparison.
auto Key(const TSearchFinding& F)
{
  return std::tie(F.Name, F.Field, F.Found, F.Error, F.Input, F.InputBits, F.Climb, F.ClimbsDone);
}

TEST(WorstCaseSearchTest, ClimbsFindTheBadRegionThatRandomInputsMiss)
{
  // The arguments are seed, random climbs, steps per climb, shard and shards; shard 0 of 0 stands
  // for the whole search.
  const TSearchPlan Plan = SearchPlanOf(3, 4, 400, 0, 0);
  const auto Findings = SearchWorstInputs<double>(BadSubject, Circle, Plan, 1);
  // One subject on one input set gives two findings, the amplitude's first and the phase's second.
  ASSERT_EQ(Findings.size(), 2u);
  const TSearchFinding& Amplitude = Findings[0];
  ASSERT_TRUE(Amplitude.Found);
  EXPECT_EQ(Amplitude.Field, TSumField::Amplitude);
  EXPECT_EQ(Amplitude.ClimbsDone, 4u);
  // This bound and the next belong together: 990 steps are reached only within about 1e-5 of XP =
  // 1, and Input[1] is the text of XP.
  EXPECT_GE(Amplitude.Error, 990);
  EXPECT_NEAR(std::stod(Amplitude.Input[1]), 1, 1e-5);
  // The random inputs the climbs start from stay far below.
  const auto Rows = RunAccuracy<double>(BadSubject, Circle, TAccuracyRange{3, 0, 4 * SearchStartInputs}, 1);
  // As many random inputs as the four climbs draw for their starts, from the same seed. Staying
  // under 500 means that none came within about 0.001 of XP = 1, so the climb's steps made the
  // difference.
  EXPECT_LT(Rows[0].AmplitudeMax, 500);
  // The phase is right everywhere.
  EXPECT_LE(Findings[1].Error, 0.5);
}

// A recorded input climbs first, so that the findings are at least as bad as it, and the random
// climbs after it are those of the search without it, numbered after the recorded ones; a
// routine without recorded inputs finds what it would without them.
TEST(WorstCaseSearchTest, RecordedInputsClimbFirstAndLeaveTheRandomClimbsAsTheyWere)
{
  // Both subjects run the same function, but RecordedBad has a list for the first alone, so the
  // second shows what a routine without recorded inputs gets.
  const TAccuracySubject<double> Subjects[] = {BadSubject[0], {"Unrecorded", BadNearPhaseOne, false}};
  // No steps: the findings are the starts themselves.
  const auto Plain = SearchWorstInputs<double>(Subjects, Circle, SearchPlanOf(3, 3, 0, 0, 0), 1);
  // The sixth plan argument sets aside two climbs for recorded inputs, ahead of the three random
  // ones. Two threads here against one above must not matter to the findings.
  const auto From =
      SearchWorstInputs<double>(Subjects, Circle, SearchPlanOf(3, 3, 0, 0, 0, 2), 2, std::nullopt, {}, RecordedBad);
  // Findings 0 and 1 are the amplitude and phase of the first subject, 2 and 3 those of the
  // unrecorded one.
  ASSERT_EQ(From.size(), 4u);
  ASSERT_TRUE(From[0].Found);
  EXPECT_GE(From[0].Error, 990);
  EXPECT_LT(Plain[0].Error, 500);  // the random starts are far from the bad region
  // InTheBadRegion is the first recorded input and has XP = 1 exactly, so climb 0 already starts
  // at the full 1000 steps.
  EXPECT_EQ(From[0].Climb, 0u);
  EXPECT_EQ(From[0].Input, InputText(InTheBadRegion));
  const std::vector<TInputText> Texts = {InputText(InTheBadRegion), InputText(Elsewhere)};
  for (std::size_t F = 0; F < From.size(); ++F) {
    // 2 + 3 climbs, for the unrecorded subject too: the places kept for recorded inputs count as
    // done even where there is no input to fill them.
    EXPECT_EQ(From[F].ClimbsDone, 5u);
    EXPECT_EQ(std::tie(From[F].FromInputs, From[F].FromDigest),
              F < 2 ? std::tuple(2u, RecordedDigest(Texts)) : std::tuple(0u, std::string()));
    EXPECT_GE(From[F].Error, Plain[F].Error);
  }
  for (std::size_t F = 2; F < 4; ++F) {
    EXPECT_EQ(std::tie(From[F].Error, From[F].Input), std::tie(Plain[F].Error, Plain[F].Input));
    // Random climbs are numbered after the places for recorded ones, so the same climb moves up by
    // two although this subject had no inputs.
    EXPECT_EQ(From[F].Climb, Plain[F].Climb + 2);
  }
  // With steps, a climb from the recorded input keeps the worst it walks to.
  const auto Walked =
      SearchWorstInputs<double>(BadSubject, Circle, SearchPlanOf(3, 1, 200, 0, 0, 2), 1, std::nullopt, {}, RecordedBad);
  EXPECT_GE(Walked[0].Error, From[0].Error);
}

TEST(WorstCaseSearchTest, ThePlanAloneDecidesTheFindingsAndAPastDeadlineDoesNoClimb)
{
  // Run without and with recorded inputs, each time on one thread and on four: the division of
  // climbs among threads must not show in any field that Key compares.
  for (const std::size_t FromClimbs : {0, 2}) {
    const TSearchPlan Plan = SearchPlanOf(5, 6, 50, 0, 0, FromClimbs);
    const auto Recorded = FromClimbs ? std::span(RecordedBad) : std::span<const std::vector<TInputPair<double>>>();
    const auto One = SearchWorstInputs<double>(BadSubject, Circle, Plan, 1, std::nullopt, {}, Recorded);
    const auto Four = SearchWorstInputs<double>(BadSubject, Circle, Plan, 4, std::nullopt, {}, Recorded);
    ASSERT_EQ(One.size(), Four.size());
    for (std::size_t I = 0; I < One.size(); ++I) EXPECT_EQ(Key(One[I]), Key(Four[I])) << FromClimbs;
  }
  const TSearchPlan Plan = SearchPlanOf(5, 6, 50, 0, 0);

  // The deadline has passed before the search starts. The findings still come back, one per field,
  // but marked as not found and with no climb counted.
  const auto Stopped = SearchWorstInputs<double>(BadSubject, Circle, Plan, 2,
                                                 std::chrono::steady_clock::now() - std::chrono::seconds(1));
  for (const TSearchFinding& Finding : Stopped) {
    EXPECT_FALSE(Finding.Found);
    EXPECT_EQ(Finding.ClimbsDone, 0u);
  }
}

// The result of a search with its plan, as the command makes it, from the recorded inputs given.
TSearchResult SearchedPart(std::size_t Shard, std::size_t Shards,
                           std::span<const std::vector<TInputPair<double>>> Recorded = {})
{
  // Seed, climbs and steps are stated here and again in the plan below, and the two must be kept
  // equal: the document is written from these fields, while the findings come from the plan.
  TSearchResult Result;
  Result.Seed = 9;
  Result.Climbs = 5;
  Result.Steps = 40;
  Result.Sets = {TInputSet::Circle};
  // Set before the search because the plan reads it; it is the length of the first subject's list,
  // 2 for RecordedBad.
  Result.FromClimbs = Recorded.empty() ? 0 : Recorded[0].size();
  Result.Shard = Shard;
  Result.Shards = Shards;
  Result.Findings = SearchWorstInputs<double>(
      BadSubject, Circle, SearchPlanOf(9, 5, 40, Shard, Shards, Result.FromClimbs), 1, std::nullopt, {}, Recorded);
  return Result;
}

TEST(WorstCaseSearchTest, ShardsWrittenAndReadBackMergeIntoTheWholeSearch)
{
  // The shards of three: the first does both climbs from recorded inputs and one random climb.
  for (const auto Recorded : {std::span<const std::vector<TInputPair<double>>>(), std::span(RecordedBad)}) {
    const std::size_t Shards = Recorded.empty() ? 2 : 3;
    const TSearchResult Whole = SearchedPart(0, 0, Recorded);
    std::vector<std::string> Names;
    std::vector<TSearchResult> Parts;
    for (std::size_t Shard = 1; Shard <= Shards; ++Shard) {
      const TOutputDocument Document = SearchDocument(SearchedPart(Shard, Shards, Recorded));
      // Odd shards travel as CSV and even ones as JSON, so the merge gets parts from both formats
      // and neither may lose a digit of an error or an input.
      Parts.push_back(ParseSearchShard(Shard % 2 ? RenderCsv(Document) : RenderJson(Document, {})));
      Names.push_back(std::to_string(Shard));
    }
    const TSearchResult Merged = MergeSearchShards(Parts, Names);
    EXPECT_EQ(Merged.Shards, 0u);
    // Comparing the rendered text covers each column written, not just the errors.
    EXPECT_EQ(RenderCsv(SearchDocument(Merged)), RenderCsv(SearchDocument(Whole)));

    // The order in which shards are given must not matter. The names stay unreversed, as they
    // serve only to name a shard in a refusal.
    std::ranges::reverse(Parts);
    EXPECT_EQ(RenderCsv(SearchDocument(MergeSearchShards(Parts, Names))), RenderCsv(SearchDocument(Whole)));
  }
  // A climb from the recorded input found the worst amplitude, and the whole says where it started.
  const std::string Whole = RenderCsv(SearchDocument(SearchedPart(0, 0, RecordedBad)));
  const std::vector<TInputText> Texts = {InputText(InTheBadRegion), InputText(Elsewhere)};
  // The row ends with climbs done (5 random + 2 recorded), climbs set aside for recorded inputs,
  // inputs recorded, and their digest.
  EXPECT_NE(Whole.find(",7,2,2," + RecordedDigest(Texts) + "\n"), std::string::npos) << Whole;
}

// Shards of searches from different recorded inputs, or one from none, are of different searches.
TEST(WorstCaseSearchTest, ShardsFromOtherRecordedInputsRefuseToMerge)
{
  // Other holds the same two inputs in reverse, so only the digest can tell it from RecordedBad:
  // the order of the inputs is part of a search's identity. Fewer differs in the count as well.
  const std::vector<std::vector<TInputPair<double>>> Other = {{Elsewhere, InTheBadRegion}}, Fewer = {{Elsewhere}};
  const TSearchResult First = SearchedPart(1, 2, RecordedBad);
  const struct {
    TSearchResult Second;
    const char* Message;
  } Cases[] = {
      {SearchedPart(2, 2, Other), "'b' and 'a' start from different recorded inputs (--from)"},
      {SearchedPart(2, 2, Fewer), "'b' and 'a' start from different recorded inputs (--from)"},
      {SearchedPart(2, 2), "'b' and 'a' start from different recorded inputs (--from)"},
  };
  const std::vector<std::string> Names = {"a", "b"};
  for (const auto& Case : Cases) {
    const std::vector<TSearchResult> Shards = {First, Case.Second};
    try {
      MergeSearchShards(Shards, Names);
      ADD_FAILURE() << "merged: " << Case.Message;
    } catch (const std::runtime_error& Refusal) {
      EXPECT_NE(std::string(Refusal.what()).find(Case.Message), std::string::npos) << Refusal.what();
    }
  }
}

TEST(WorstCaseSearchTest, WhatIsNoSearchShardIsRefused)
{
  const std::string Csv = RenderCsv(SearchDocument(SearchedPart(1, 2)));
  const std::string Json = RenderJson(SearchDocument(SearchedPart(2, 2)), {});
  // Replaces the first occurrence only, so nested calls with the same text change the amplitude's
  // row and then the phase's. Text that is not found fails the test, since an unchanged shard
  // would be read without complaint.
  auto Replaced = [](std::string Text, const std::string& From, const std::string& To) {
    const std::size_t At = Text.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
  };
  // A repeat of the search behind Csv, so its error and inputs can be looked up in that text.
  const TSearchFinding Amplitude = SearchedPart(1, 2).Findings[0];
  const std::string FromCsv = RenderCsv(SearchDocument(SearchedPart(1, 2, RecordedBad)));
  const std::string Digest = RecordedDigest(std::vector{InputText(InTheBadRegion), InputText(Elsewhere)});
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
      {Replaced(FromCsv, "," + Digest + ",", ",0123,"),
       "line 2: from_digest '0123' of Double BadNearPhaseOne amplitude is not the digest of 2 inputs"},
      {Replaced(FromCsv, ",2,2," + Digest, ",2,0," + Digest), "line 2: from_digest '" + Digest + "' of"},
      {Replaced(Replaced(FromCsv, ",2,2," + Digest, ",,2," + Digest), ",2,2," + Digest, ",,2," + Digest),
       "line 2: recorded inputs of Double BadNearPhaseOne amplitude in a search from none"},
      {Replaced(FromCsv, ",2,2," + Digest, ",2,3," + Digest),
       "line 2: from_inputs 3 of Double BadNearPhaseOne amplitude is more than from_climbs 2"},
      {Replaced(Replaced(FromCsv, ",2,2," + Digest, ",3,2," + Digest), ",2,2," + Digest, ",3,2," + Digest),
       "line 3: climb 2 of Double BadNearPhaseOne phase is no climb the shard did"},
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
  // The inner handler checks the message and rethrows, so a merge that refuses nothing fails the
  // test too.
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
  // The cases fix the edges: the two zeros count as one value, so two steps down from Tiny give
  // -Tiny, and steps past Max stop there instead of reaching infinity. The last one crosses half a
  // binade: [1, 2) holds 2^(digits-1) values, so 2^(digits-2) steps down from 2 land on 1.5, which
  // is 2^51 steps for double.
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
