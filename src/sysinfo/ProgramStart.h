// The state every program of this tool starts from.
#pragma once

// Loads the program's own x87 control word as the standing word and identifies the processor
// into ProcessorInfo and BenchTarget. The first thing each main does, before anything runs a
// candidate or reads the two.
void StartProgram();

// StartProgram, then what a program run from a shell needs of its output: a reader that goes
// away, a full disk or a file-size limit make a write fail, with a message and exit code 1,
// instead of ending the process or passing for success. Program names it in those messages.
void StartUserProgram(const char* Program);
