// The part of the verdicts that does not depend on the processor: every extended candidate
// (holding a value in extended precision is keeping it in a register), and in double and
// single every candidate that keeps all its intermediates in the x87 registers, computes what
// the reference computes, so it agrees with it bit for bit (q = 0) at every combination of the
// sweep. One full sweep per candidate, about a second each.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ValidationTestSupport.h"
#include "candidates/RoutineTable.h"

namespace {

struct TAgreeingCandidate {
  TPrecision Precision;
  std::string Name;
};

void PrintTo(const TAgreeingCandidate& Candidate, std::ostream* Out)
{
  *Out << Candidate.Name << ' ' << PrecisionWord(Candidate.Precision);
}

std::vector<TAgreeingCandidate> CandidatesThatAgreeExactly()
{
  std::vector<TAgreeingCandidate> Agreeing;
  for (const auto& Candidate : Candidates<TPrecision::Extended>())
    if (std::string(Candidate.Name) != "Vemrix_RUV_Pas_1")  // the reference itself
      Agreeing.push_back({TPrecision::Extended, Candidate.Name});
  for (TPrecision Precision : {TPrecision::Double, TPrecision::Single})
    for (const std::string& Name : RoundOnlyTheResults)
      if (FindCandidate(Precision, Name) >= 0) Agreeing.push_back({Precision, Name});
  return Agreeing;
}

// The combinations of the sweep at which the candidate's result is not bit for bit the
// reference's, as the sweep forms it for the candidate's precision.
template <class TPolar, class TFunc>
uint64_t CombinationsThatDiffer(TFunc Candidate)
{
  const std::vector<TFieldOf<TPolar>> V = SweepValues<TPolar>();
  uint64_t Differing = 0;
  for (const auto YPhase : V)
    for (const auto YAmplitude : V)
      for (const auto XPhase : V)
        for (const auto XAmplitude : V) {
          const TPolar X = {XAmplitude, XPhase}, Y = {YAmplitude, YPhase};
          const TPolar Reference = SweepReference(X, Y);
          TPolar Z;
          Candidate(X, Y, Z);
          Differing +=
              !(BitsOf(Z.Amplitude) == BitsOf(Reference.Amplitude) && BitsOf(Z.Phase) == BitsOf(Reference.Phase));
        }
  return Differing;
}

class ValidationAgreementTest : public TStartStateTest, public testing::WithParamInterface<TAgreeingCandidate> {};

TEST_P(ValidationAgreementTest, AgreesWithTheReferenceBitForBitAtEverySweepCombination)
{
  const TAgreeingCandidate& Candidate = GetParam();
  const int Index = FindCandidate(Candidate.Precision, Candidate.Name);
  ASSERT_GE(Index, 0);
  uint64_t Differing = 0;
  RunGuarded([&] {
    VisitPrecision(Candidate.Precision, [&](auto P) {
      Differing = CombinationsThatDiffer<TPolarOf<decltype(P)>>(Candidates<P()>()[Index].Func);
    });
  });
  EXPECT_EQ(Differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Candidates, ValidationAgreementTest, testing::ValuesIn(CandidatesThatAgreeExactly()),
                         [](const testing::TestParamInfo<TAgreeingCandidate>& Info) {
                           return Info.param.Name + "_" + PrecisionWord(Info.param.Precision);
                         });

}  // namespace
