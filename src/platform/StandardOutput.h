// Output that cannot be written is a failure, not a success with the text lost: a full disk
// behind "> file" or a reader gone away must give a message and a failing exit code.
#pragma once

// From now on, at the process's exit (a return from main or std::exit), standard output is
// flushed and closed; when that or an earlier write to it failed, "Program: write error: ..."
// goes to standard error and the exit code becomes 1.
void CloseStandardOutputAtExit(const char* Program);

// Flushes standard output; false when a write to it has failed, so far.
bool FlushStandardOutput();
