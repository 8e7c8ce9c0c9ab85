/*
 * Checks how command-line parameters become a batch plan: a flag set by C and one run at most,
 * chosen by B or V. Parameters that match no switch are ignored.
 */
#include "session/BatchPlan.h"

#include <gtest/gtest.h>

namespace {

struct TSwitchCase {
  TParameters Parameters;
  TBatchPlan Expected;
};

TEST(BatchPlanTest, SwitchesAreWholeCaseInsensitiveRemaindersAfterMinusOrSlash)
{
  constexpr TBatchPlan Nothing{};
  constexpr TBatchPlan Benchmark{false, TBatchRun::BenchmarkAll};
  constexpr TBatchPlan Validate{false, TBatchRun::ValidateAll};
  // Benchmark wins over validate in either order, as /V /B and -B -V show, while C combines with a
  // run wherever it stands.
  const TSwitchCase Cases[] = {
      {{}, Nothing},
      {{"-b"}, Benchmark},
      {{"/B"}, Benchmark},
      {{"-B"}, Benchmark},
      {{"B"}, Nothing},
      {{"-bench"}, Nothing},
      {{"-"}, Nothing},
      {{"--B"}, Nothing},
      {{"-B "}, Nothing},
      {{"/v"}, Validate},
      {{"/V", "/B"}, Benchmark},
      {{"-B", "-V"}, Benchmark},
      {{"-C", "-V"}, {true, TBatchRun::ValidateAll}},
      {{"-v", "x", "/c"}, {true, TBatchRun::ValidateAll}},
      {{"-C"}, {true, TBatchRun::None}},
      {{"-x"}, Nothing},
  };
  for (const TSwitchCase& Case : Cases)
    EXPECT_EQ(PlanBatch(Case.Parameters), Case.Expected) << testing::PrintToString(Case.Parameters);
}

TEST(BatchPlanTest, ComparisonIgnoresCaseBeyondAscii)
{
  EXPECT_TRUE(IsSwitch("-\u00e9t\u00c9", "\u00c9T\u00e9"));
  EXPECT_FALSE(IsSwitch("-\u00e9", "E"));
  // A lone 0xC3 starts a two-byte sequence that never ends, so even identical bytes do not match.
  EXPECT_FALSE(IsSwitch("-\xc3", "\xc3")) << "bytes that are no UTF-8 match nothing";
}

}  // namespace
