// The search for each routine's worst input: climbs that start from inputs recorded as a
// routine's worst, or from the worst of a few random inputs, and walk to neighbours, in ULPs of
// the four fields, while the error grows.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "accuracy/AccuracyRun.h"

// The command line's defaults: some seconds per precision for all its routines on five
// processors, and enough climbs and steps to leave the worst of a million random inputs per set
// behind for every routine and field measured (bench/SearchAgainstRandom.cpp).
inline constexpr std::size_t DefaultSearchClimbs = 48;
inline constexpr std::size_t DefaultSearchSteps = 2000;
// The random inputs a climb starts from the worst of: one block of a random run.
inline constexpr std::size_t SearchStartInputs = 256;

// What a search does: FromClimbs + Climbs climbs per routine and field, each of Steps
// evaluations (an input with its reference, and one call of the routine) after its start.
// Climb J below FromClimbs starts from the routine's J-th recorded input, and does nothing for
// a routine with fewer; climb FromClimbs + C starts from the worst of inputs
// (C / S)·SearchStartInputs on of the C mod S-th of the S sets, as climb C of a search without
// recorded inputs does. The recorded inputs climb first, so that a time limit cuts random
// climbs before them. A run does the climbs First to First + Count - 1, all of them or a
// shard's part.
struct TSearchPlan {
  std::uint64_t Seed = DefaultAccuracySeed;
  std::size_t Climbs = DefaultSearchClimbs;
  std::size_t Steps = DefaultSearchSteps;
  std::size_t First = 0;
  std::size_t Count = DefaultSearchClimbs;
  std::size_t FromClimbs = 0;
};

// XA, XP, YA, YP as DecimalText writes them.
using TInputText = std::array<std::string, 4>;

// The worst input a search found for one routine and field.
struct TSearchFinding {
  std::string Name;
  bool Peer = false;
  TPrecision Precision = TPrecision::Extended;
  TSumField Field = TSumField::Amplitude;
  // Whether any climb measured an input: none does where every start input faulted or
  // cancelled.
  bool Found = false;
  double Error = 0;  // in ULPs of the precision
  // XA, XP, YA, YP as decimals that read back to the same values (DecimalText), and as the
  // bits of their encodings (BitsText).
  std::array<std::string, 4> Input, InputBits;
  std::uint64_t Climb = 0;  // the climb that found it: of equal errors, the lowest
  // The climbs its search did: all of the plan's unless a deadline stopped it (which stops a
  // run's precisions after different numbers of climbs).
  std::size_t ClimbsDone = 0;
  // The recorded inputs the routine's climbs 0 to FromInputs - 1 started from: how many, and
  // their digest (RecordedDigest), which tells searches from other inputs apart.
  std::size_t FromInputs = 0;
  std::string FromDigest;
};

// Keeps in Into the worse of the two findings of the same routine and field (the climbs done
// aside); of equal errors the one of the lower climb, so that findings merged in any order give
// the same.
void MergeSearchFinding(TSearchFinding& Into, const TSearchFinding& Part);

// Every subject's search on the plan's climbs, starting from Recorded[S], the recorded inputs of
// Subjects[S] (none where Recorded is shorter), and from the sets' inputs in the order given;
// the findings subject by subject, the amplitude's then the phase's. Jobs threads share the
// climbs, each under the calling thread's x87 control word and MXCSR; the findings are the
// same for any number of jobs. A climb still running at the deadline is left out, and so is
// every climb after it, so that the climbs done are always the first ones of the plan and the
// findings those of a plan of that many. Progress is told of each climb finished.
template <class P>
std::vector<TSearchFinding> SearchWorstInputs(
    std::span<const TAccuracySubject<P>> Subjects, std::span<const TInputSet> Sets, const TSearchPlan& Plan,
    unsigned Jobs, std::optional<std::chrono::steady_clock::time_point> Deadline = std::nullopt,
    const TAccuracyProgress& Progress = {}, std::span<const std::vector<TInputPair<P>>> Recorded = {});

// The input's four fields as DecimalText writes them.
template <class P>
TInputText InputText(const TInputPair<P>& Input);

// The 64-bit FNV-1a hash of the inputs' decimals, in their order, as 16 hexadecimal digits;
// empty for no inputs.
std::string RecordedDigest(std::span<const TInputText> Inputs);

// V moved Steps values of P up (Steps > 0) or down, counting -0 and +0 as one, and stopping at
// the largest finite values.
template <class P>
P SteppedByUlps(P V, std::int64_t Steps);
