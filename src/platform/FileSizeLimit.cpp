/*
 * Ignoring SIGXFSZ holds for every thread and survives a later exec.
 */
#include "platform/FileSizeLimit.h"

#include <csignal>

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }
