// "Benchmark All" and "Bench Test": every candidate of every precision benchmarked in the order
// of the selection lists, and the section of the benchmark report file that records a run.
#pragma once

#include <cstdint>

#include "report/RunContext.h"

// "Bench Test" runs "Benchmark All" with a counter from 0 to BenchTestRepeats inclusive.
inline constexpr int32_t BenchTestRepeats = 4;

// Selects every item of the extended, double and single lists in turn and runs the benchmark
// of that precision after each, repainting between candidates; the lists stay on their last
// items. With WriteFile (the button's own click) it then appends a section to the benchmark
// report file; a failure to read or write the file raises TFileError and leaves it as it was.
// A file that could not be written already now raises that error before anything runs. A
// stop request ends the walk at the next candidate and leaves the file alone.
void BenchmarkAll(TRunContext& Context, bool WriteFile);

// Five "Benchmark All" runs that write no file; a stop request ends them all.
void BenchTest(TRunContext& Context);
