// A reader that goes away early (vemrix -B 2>&1 | head -2) must not end a run that still has
// its report file to write.
#pragma once

// From now on a write to a pipe nobody reads fails with EPIPE instead of ending the process
// with SIGPIPE.
void IgnoreBrokenPipe();
