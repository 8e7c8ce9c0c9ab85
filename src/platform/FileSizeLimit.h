// A file-size limit (ulimit -f) that a run's report outgrows must not end the program without
// a word: the write fails instead and the run says which file it could not write.
#pragma once

// From now on a write past the limit fails with EFBIG instead of ending the process with
// SIGXFSZ.
void IgnoreFileSizeLimitSignal();
