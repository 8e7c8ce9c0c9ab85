// Trying out in a copy of the process what could end or hang the process itself, as starting
// a library that aborts when it fails.
#pragma once

#include <chrono>
#include <functional>

// Runs Trial in a child process (a copy of this one, with its standard output and error
// silenced and no core dump) and reports whether it returned true within Patience. A child
// that ends otherwise, by a signal included, is a failure; one that still runs then is
// killed and is one too. Meant for a process that runs no other thread yet.
bool SucceedsInChild(const std::function<bool()>& Trial, std::chrono::milliseconds Patience);
