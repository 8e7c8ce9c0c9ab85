// The fast reference against MPFR alone, input by input: the same rounded fields, and the same
// error, to the last bit, for the rounded fields, their neighbours and what every candidate and
// peer returns; and the rows of a whole run the same. Shared by the quick test and the long runs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "accuracy/AccuracyReport.h"
#include "accuracy/AccuracyRun.h"
#include "accuracy/AccuracySubjects.h"
#include "numeric/FloatingPointControl.h"

// Values whose errors both paths must give alike: the rounded fields and the values one and
// two steps either side, where the errors are smallest and their last bits most at risk.
template <class P>
std::vector<P> ValuesAround(P Rounded)
{
  std::vector<P> Values = {Rounded};
  P Up = Rounded, Down = Rounded;
  for (int Step = 0; Step < 2; ++Step) {
    Up = std::nextafter(Up, std::numeric_limits<P>::infinity());
    Down = std::nextafter(Down, -std::numeric_limits<P>::infinity());
    Values.push_back(Up);
    Values.push_back(Down);
  }
  return Values;
}

// Inputs First to First + Count - 1 of the set; the number of disagreements, the first few
// reported. Also the share of inputs whose rounding the fast path left to MPFR.
template <class P>
std::size_t Disagreements(TInputSet Set, std::size_t First, std::size_t Count, std::uint64_t Seed,
                          std::size_t& RoundedByMpfr)
{
  const auto Fast = PrepareAccuracyCases<P>(Set, First, Count, Seed, TReferenceMethod::Wide);
  const auto Slow = PrepareAccuracyCases<P>(Set, First, Count, Seed, TReferenceMethod::MpfrOnly);
  std::size_t Wrong = 0;
  const TWideArithmetic Mode;
  for (std::size_t I = 0; I < Count; ++I) {
    const TReferenceSum<P>& F = Fast[I].Reference;
    const TReferenceSum<P>& S = Slow[I].Reference;
    RoundedByMpfr += F.RoundedByMpfr();
    bool Same = F.Rounded.Amplitude == S.Rounded.Amplitude && F.Rounded.Phase == S.Rounded.Phase;
    for (TSumField Field : {TSumField::Amplitude, TSumField::Phase}) {
      const P Rounded = Field == TSumField::Amplitude ? S.Rounded.Amplitude : S.Rounded.Phase;
      for (P Value : ValuesAround(Rounded)) Same = Same && F.ErrorInUlps(Field, Value) == S.ErrorInUlps(Field, Value);
    }
    if (!Same && ++Wrong <= 5) {
      const TInputPair<P>& In = Fast[I].Input;
      ADD_FAILURE() << InputSetName(Set) << " input " << First + I << ": " << DecimalText(In.X.Amplitude) << " "
                    << DecimalText(In.X.Phase) << " " << DecimalText(In.Y.Amplitude) << " " << DecimalText(In.Y.Phase);
    }
  }
  return Wrong;
}

// The rows of every candidate and peer on every set, from either reference: the errors of all
// they return, summed exactly, must come out the same.
template <class P>
void ExpectSameRows(std::size_t Inputs, std::uint64_t Seed, unsigned Jobs)
{
  const std::vector<TAccuracySubject<P>> Subjects = AccuracySubjects<P>();
  const TAccuracyRange Range{Seed, 0, Inputs};
  const auto Fast = RunAccuracy<P>(Subjects, AllInputSets, Range, Jobs, {}, TReferenceMethod::Wide);
  const auto Slow = RunAccuracy<P>(Subjects, AllInputSets, Range, Jobs, {}, TReferenceMethod::MpfrOnly);
  ASSERT_EQ(Fast.size(), Slow.size());
  for (std::size_t R = 0; R < Fast.size(); ++R) {
    SCOPED_TRACE(Fast[R].Name + " " + InputSetName(Fast[R].Set));
    EXPECT_EQ(Fast[R].AmplitudeSum, Slow[R].AmplitudeSum);
    EXPECT_EQ(Fast[R].PhaseSum, Slow[R].PhaseSum);
    EXPECT_EQ(Fast[R].AmplitudeMax, Slow[R].AmplitudeMax);
    EXPECT_EQ(Fast[R].PhaseMax, Slow[R].PhaseMax);
    EXPECT_EQ(Fast[R].CancellationMax, Slow[R].CancellationMax);
    EXPECT_EQ(Fast[R].Cancellations, Slow[R].Cancellations);
    EXPECT_EQ(Fast[R].WorstIndex, Slow[R].WorstIndex);
  }
}
