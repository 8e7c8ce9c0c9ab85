// Measuring candidates against the correctly rounded polar sum: the cases of an input set with
// their references, and one row of statistics per routine and set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "accuracy/AccuracyInputs.h"
#include "accuracy/ExactSum.h"
#include "accuracy/ReferenceSum.h"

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
  TReferenceSum<P> Reference;
  bool Cancellation;
  std::uint64_t Index;  // the input's place in its set's list
};

// One input pair with its reference, marked when its sum has cancelled.
template <class P>
TAccuracyCase<P> MakeAccuracyCase(const TInputPair<P>& Input, std::uint64_t Index = 0,
                                  TReferenceMethod Method = TReferenceMethod::Wide);

// Inputs First to First + Count - 1 of the set with their references, computed once and
// measured against by every routine.
template <class P>
std::vector<TAccuracyCase<P>> PrepareAccuracyCases(TInputSet Set, std::size_t First, std::size_t Count,
                                                   std::uint64_t Seed,
                                                   TReferenceMethod Method = TReferenceMethod::Wide);
template <class P>
std::vector<TAccuracyCase<P>> PrepareAccuracyCases(TInputSet Set, std::size_t Count, std::uint64_t Seed)
{
  return PrepareAccuracyCases<P>(Set, 0, Count, Seed);
}

// How often the references of a run's inputs needed MPFR: for the rounding itself, or at all
// (the rounding, or the error of some routine's field that the double-word sum left undecided,
// decided from that field computed alone with MPFR or from the whole MPFR reference); and how
// often the whole reference, which costs several times a field alone.
struct TReferenceStats {
  std::size_t Inputs = 0;
  std::size_t RoundedByMpfr = 0;
  std::size_t UsedMpfr = 0;
  std::size_t UsedWholeMpfr = 0;

  void Add(const TReferenceStats& Other);
  template <class P>
  void Count(std::span<const TAccuracyCase<P>> Cases);
};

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
  // that read back to the same values; empty when nothing was measured. Of equal errors, the
  // input with the lowest index.
  std::vector<std::string> WorstInput;
  std::uint64_t WorstIndex = 0;
  // Which field's error made the worst input the worst: "amplitude" or "phase" (the
  // amplitude's of equal ones); empty with the worst input.
  std::string WorstField;
  // The exact sums behind the means, so that rows of parts of the inputs merge into the row
  // of the whole.
  TExactSum AmplitudeSum, PhaseSum;
};

// The row of a routine and set before any input.
TAccuracyRow EmptyAccuracyRow(std::string Name, bool Peer, TPrecision Precision, TInputSet Set);

// Adds Part, the row of other inputs of the same routine and set, to Into: counts and sums
// added, maxima and the worst input the larger, means taken again from the sums. Exact, so
// rows merged in any order give the row of all their inputs.
void MergeAccuracyRow(TAccuracyRow& Into, const TAccuracyRow& Part);

// Calls the routine once per case, each call in its own fault guard, under the x87 control
// word and MXCSR in force when it starts; a fault does not change them for the calls after it.
template <class P>
TAccuracyRow MeasureAccuracy(const TAccuracySubject<P>& Subject, TInputSet Set,
                             std::span<const TAccuracyCase<P>> Cases);

// Which inputs of each set a run measures: Count pairs from index First of the seed's lists.
struct TAccuracyRange {
  std::uint64_t Seed = DefaultAccuracySeed;
  std::size_t First = 0;
  std::size_t Count = 0;
};

// Told the number of input pairs (of one set, measured by every subject) just finished; called
// from any of the run's threads, one call at a time or several at once.
using TAccuracyProgress = std::function<void(std::size_t Finished)>;

// Every subject on every set, the range's pairs of each; the rows subject by subject, each with
// its sets in the order given. Jobs threads share the inputs, the calling thread one of them,
// each under the calling thread's x87 control word and MXCSR; the rows are the same for any
// number of jobs and either method. Rethrows the first error of any thread once all have
// stopped. StatsOfSets, when given, receives the references' use of MPFR, set by set.
template <class P>
std::vector<TAccuracyRow> RunAccuracy(std::span<const TAccuracySubject<P>> Subjects, std::span<const TInputSet> Sets,
                                      const TAccuracyRange& Range, unsigned Jobs,
                                      const TAccuracyProgress& Progress = {},
                                      TReferenceMethod Method = TReferenceMethod::Wide,
                                      std::vector<TReferenceStats>* StatsOfSets = nullptr);

// The first Inputs pairs of each set, on the calling thread.
template <class P>
std::vector<TAccuracyRow> RunAccuracy(std::span<const TAccuracySubject<P>> Subjects, std::span<const TInputSet> Sets,
                                      std::size_t Inputs, std::uint64_t Seed)
{
  return RunAccuracy<P>(Subjects, Sets, TAccuracyRange{Seed, 0, Inputs}, 1);
}

// Enough significant digits for the value to read back exactly: 21, 17 or 9.
template <class P>
std::string DecimalText(P V);
// The whole text as a value of P, correctly rounded from the decimal; none for empty text,
// leading blanks, trailing characters or a value beyond P's range. Read under the masked
// word: glibc signals an out-of-range long double by an x87 multiplication that overflows,
// which the program's own word turns into a trap.
template <class P>
std::optional<P> ReadDecimal(const std::string& Text);
// The bits of the value's encoding in hexadecimal: "0x" and 16 digits for a double, 8 for a
// single; an extended value as its sign-exponent word and significand, "0x3FFF:8000000000000000".
template <class P>
std::string BitsText(P V);
