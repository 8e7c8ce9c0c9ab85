// The state every program of this tool starts from.
#pragma once

// Loads the program's own x87 control word as the standing word and identifies the processor
// into ProcessorInfo and BenchTarget. The first thing each main does, before anything runs a
// candidate or reads the two.
void StartProgram();
