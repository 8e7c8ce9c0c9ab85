#include "accuracy/AccuracyRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "accuracy/UlpError.h"
#include "platform/FaultGuard.h"

template <class P>
std::string DecimalText(P V)
{
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.*Lg", std::numeric_limits<P>::max_digits10,
                static_cast<long double>(V));
  return Text;
}

template <class P>
TAccuracyCase<P> MakeAccuracyCase(const TInputPair<P>& Input)
{
  TPolarSumReference<P> Reference = PolarSumReference<P>(Input.X, Input.Y);
  const long double Larger = std::max(std::fabs(static_cast<long double>(Input.X.Amplitude)),
                                      std::fabs(static_cast<long double>(Input.Y.Amplitude)));
  const bool Cancellation = Reference.Rounded.Amplitude < CancellationRatio * Larger;
  return {Input, std::move(Reference), Cancellation};
}

template <class P>
std::vector<TAccuracyCase<P>> PrepareAccuracyCases(TInputSet Set, std::size_t Count, std::uint64_t Seed)
{
  std::vector<TAccuracyCase<P>> Cases;
  Cases.reserve(Count);
  for (const TInputPair<P>& Input : GenerateInputs<P>(Set, Count, Seed)) Cases.push_back(MakeAccuracyCase(Input));
  return Cases;
}

template <class P>
TAccuracyRow MeasureAccuracy(const TAccuracySubject<P>& Subject, TInputSet Set,
                             std::span<const TAccuracyCase<P>> Cases)
{
  TAccuracyRow Row;
  Row.Name = Subject.Name;
  Row.Peer = Subject.Peer;
  Row.Precision = PrecisionOf<P>;
  Row.Set = Set;
  Row.Inputs = Cases.size();
  double AmplitudeSum = 0, PhaseSum = 0, WorstError = -1;
  const TInputPair<P>* Worst = nullptr;
  for (const TAccuracyCase<P>& Case : Cases) {
    TPolarOf<P> Z{};
    try {
      RunGuarded([&] { Subject.Func(Case.Input.X, Case.Input.Y, Z); });
    } catch (const TProcessorFault&) {
      ++Row.Faults;
      continue;
    }
    const double AmplitudeError = ErrorInUlps<P>(Z.Amplitude, Case.Reference.Amplitude.get());
    const double PhaseError = ErrorInUlps<P>(Z.Phase, Case.Reference.Phase.get());
    const double Larger = std::max(AmplitudeError, PhaseError);
    if (Case.Cancellation) {
      ++Row.Cancellations;
      Row.CancellationMax = std::max(Row.CancellationMax, Larger);
      continue;
    }
    ++Row.Measured;
    AmplitudeSum += AmplitudeError;
    PhaseSum += PhaseError;
    Row.AmplitudeMax = std::max(Row.AmplitudeMax, AmplitudeError);
    Row.PhaseMax = std::max(Row.PhaseMax, PhaseError);
    if (Larger > WorstError) {
      WorstError = Larger;
      Worst = &Case.Input;
    }
  }
  if (Row.Measured > 0) {
    Row.AmplitudeMean = AmplitudeSum / Row.Measured;
    Row.PhaseMean = PhaseSum / Row.Measured;
  }
  if (Worst)
    Row.WorstInput = {DecimalText(Worst->X.Amplitude), DecimalText(Worst->X.Phase),
                      DecimalText(Worst->Y.Amplitude), DecimalText(Worst->Y.Phase)};
  return Row;
}

template <class P>
std::vector<TAccuracyRow> RunAccuracy(std::span<const TAccuracySubject<P>> Subjects,
                                      std::span<const TInputSet> Sets, std::size_t Inputs,
                                      std::uint64_t Seed)
{
  std::vector<std::vector<TAccuracyCase<P>>> CasesOfSet;
  for (TInputSet Set : Sets) CasesOfSet.push_back(PrepareAccuracyCases<P>(Set, Inputs, Seed));
  std::vector<TAccuracyRow> Rows;
  for (const TAccuracySubject<P>& Subject : Subjects)
    for (std::size_t I = 0; I < Sets.size(); ++I)
      Rows.push_back(MeasureAccuracy<P>(Subject, Sets[I], CasesOfSet[I]));
  return Rows;
}

#define VEMRIX_ACCURACY_INSTANTIATE(P)                                                          \
  template std::string DecimalText<P>(P);                                                        \
  template TAccuracyCase<P> MakeAccuracyCase<P>(const TInputPair<P>&);                           \
  template std::vector<TAccuracyCase<P>> PrepareAccuracyCases<P>(TInputSet, std::size_t,         \
                                                                 std::uint64_t);                 \
  template TAccuracyRow MeasureAccuracy<P>(const TAccuracySubject<P>&, TInputSet,               \
                                           std::span<const TAccuracyCase<P>>);                   \
  template std::vector<TAccuracyRow> RunAccuracy<P>(std::span<const TAccuracySubject<P>>,        \
                                                    std::span<const TInputSet>, std::size_t,     \
                                                    std::uint64_t);
VEMRIX_ACCURACY_INSTANTIATE(long double)
VEMRIX_ACCURACY_INSTANTIATE(double)
VEMRIX_ACCURACY_INSTANTIATE(float)
