// What the benchmark programs share: registering the routines timed on the benchmark data
// sets, running them under the library's own flags and reporters, and the summary that puts
// every time beside the floor of its precision and data set.
#pragma once

#include <string>

#include "InlineSequences.h"

enum class TBenchKind {
  EmptyRoutine,  // the kernel's loop around a routine that does nothing: the loop's own cost
  Candidate,     // a candidate through the timing kernel's loop
  Inline,        // a candidate's own sequence inline (InlineSequences)
  Peer,          // a peer: std::complex or SLEEF
};

// Registered as "<Name>/<Precision>/set<N>", "inline/<Candidate>/..." or "empty/...", where Name
// is the candidate's or the peer's; for an inlined sequence its candidate's.
// Through the kernel's loop (TimedPasses):
template <class P>
void RegisterThroughKernel(TBenchKind Kind, int DataSet, const std::string& Name, TVemrixFuncOf<P> Func);
// Through a loop of its own over the records (an inlined sequence, a vectorised peer):
template <class P>
void RegisterPass(TBenchKind Kind, int DataSet, const std::string& Name, TRecordPass Pass);
// Every candidate through the kernel's loop and every inlined sequence, after checking that
// each sequence writes what its candidate does; false, with a message, when one does not.
template <class P>
bool RegisterCandidatesAndFloors(int DataSet);

// Runs the registered benchmarks the way the library's own main does, with its flags and the
// reporter they choose. Unless the command line says otherwise, 3 repetitions of at least
// 0.2 s each, interleaved in random order, so that a burst of load on the machine spreads
// over all routines instead of falling on one. Then the summary: on standard output under
// the console format, on standard error under the others, so that their output stays valid.
// Returns the program's exit status.
int RunBenchProgram(int argc, char** argv, bool (*Register)());
