// Measuring candidates against the correctly rounded polar sum: the cases of an input set with
// their references, and one row of statistics per routine and set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "accuracy/AccuracyInputs.h"
#include "accuracy/PolarSumReference.h"

// A routine under measurement: a candidate of the registry, or a peer (the standard library's
// way of computing the same sum), which is measured alike but shown apart.
template <class P>
struct TAccuracySubject {
  const char* Name;
  TVemrixFuncOf<P> Func;
  bool Peer;
};

// The command line's defaults: enough inputs per set to show each class of candidate's
// maxima, in seconds for all 38 candidates and the peers; a fixed seed, so runs compare.
inline constexpr std::size_t DefaultAccuracyInputs = 20000;
inline constexpr std::uint64_t DefaultAccuracySeed = 1;

// A sum below this fraction of the larger operand's amplitude has cancelled most of its
// operands' digits; its errors say more about the cancellation than about the routine.
inline constexpr long double CancellationRatio = 1e-3L;

template <class P>
struct TAccuracyCase {
  TInputPair<P> Input;
  TPolarSumReference<P> Reference;
  bool Cancellation;
};

// One input pair with its reference, marked when its sum has cancelled.
template <class P>
TAccuracyCase<P> MakeAccuracyCase(const TInputPair<P>& Input);

// The set's inputs with their references, computed once and measured against by every routine.
template <class P>
std::vector<TAccuracyCase<P>> PrepareAccuracyCases(TInputSet Set, std::size_t Count, std::uint64_t Seed);

// Errors are in ULPs of the precision. The headline figures cover the inputs that are neither
// cancellations nor faults; a cancellation's error counts only in CancellationMax.
struct TAccuracyRow {
  std::string Name;
  bool Peer = false;
  TPrecision Precision = TPrecision::Extended;
  TInputSet Set = TInputSet::Data;
  std::size_t Inputs = 0;
  std::size_t Measured = 0;
  double AmplitudeMax = 0, AmplitudeMean = 0;
  double PhaseMax = 0, PhaseMean = 0;
  std::size_t Cancellations = 0;
  double CancellationMax = 0;  // over both fields
  std::size_t Faults = 0;      // calls that ended in a processor fault
  // The measured input with the largest error of either field, as XA, XP, YA, YP in decimals
  // that read back to the same values; empty when nothing was measured.
  std::vector<std::string> WorstInput;
};

// Calls the routine once per case, each call in its own fault guard.
template <class P>
TAccuracyRow MeasureAccuracy(const TAccuracySubject<P>& Subject, TInputSet Set,
                             std::span<const TAccuracyCase<P>> Cases);

// Every subject on every set, Inputs pairs per set; the rows subject by subject, each with its
// sets in the order given.
template <class P>
std::vector<TAccuracyRow> RunAccuracy(std::span<const TAccuracySubject<P>> Subjects,
                                      std::span<const TInputSet> Sets, std::size_t Inputs,
                                      std::uint64_t Seed);

// Enough significant digits for the value to read back exactly: 21, 17 or 9.
template <class P>
std::string DecimalText(P V);
