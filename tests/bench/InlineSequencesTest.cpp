#include "InlineSequences.h"

#include <gtest/gtest.h>

#include "AccuracyTestSupport.h"
#include "benchmark/BenchData.h"

namespace {

template <class P>
class InlineSequencesTest : public testing::Test {
 protected:
  void SetUp() override { InitBenchData(); }
  void TearDown() override { ReleaseBenchData(); }
};
TYPED_TEST_SUITE(InlineSequencesTest, TPrecisionTypes);

// The floor is only the candidates' work if the inlined loop computes what the candidate
// computes, record for record, on both placements of the data.
TYPED_TEST(InlineSequencesTest, EachWritesWhatItsCandidateWritesOnBothDataSets)
{
  using P = TypeParam;
  ASSERT_FALSE(InlineSequences<P>().empty());
  for (const TInlineSequence& Sequence : InlineSequences<P>())
    for (int DataSet : {1, 2}) {
      const std::optional<int> Record = FirstDisagreement<P>(Sequence, DataSet);
      EXPECT_FALSE(Record.has_value()) << Sequence.Candidate << ", data set " << DataSet << ", record " << *Record;
    }
}

// A loop that leaves the last record unwritten, or a sequence that writes a field wrongly,
// must show as a disagreement, not pass for the candidate.
TYPED_TEST(InlineSequencesTest, APassThatStopsShortDisagreesAtTheFirstRecordItLeft)
{
  using P = TypeParam;
  const TInlineSequence& Real = InlineSequences<P>().front();
  static TRecordPass RealPass;
  RealPass = Real.Pass;
  const TInlineSequence Short = {Real.Candidate, [](const std::byte* X, const std::byte* Y, std::byte* Z, int Count) {
                                   RealPass(X, Y, Z, Count - 1);
                                 }};
  EXPECT_EQ(FirstDisagreement<P>(Short, 2), BenchElements - 1);
  const TInlineSequence Unknown = {"Vemrix_XYZ_IA32_9", Real.Pass};
  EXPECT_THROW(FirstDisagreement<P>(Unknown, 1), std::invalid_argument);
}

}  // namespace
