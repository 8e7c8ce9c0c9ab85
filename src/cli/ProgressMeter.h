// The progress of a long run, for standard error: nothing for its first two seconds, then what
// the command counts (its own units: inputs, candidate runs, rounds), on a terminal one line
// rewritten in place, in a log a plain line now and then.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The words of one progress line, from the units done of Total and the seconds so far; Finished
// for the last line, once the work is done.
using TProgressText =
    std::function<std::string(std::uint64_t Done, std::uint64_t Total, double Seconds, bool Finished)>;

// "accuracy: 40 % (400 of 1000 inputs), 100 inputs/s, 6 s left", and at the end
// "accuracy: 1000 inputs in 3 min 20 s, 5 inputs/s".
TProgressText CountedProgress(std::string Label, std::string Unit);

// "42 s", "3 min 07 s", "2 h 05 min".
std::string DurationText(double Seconds);

class TProgressMeter {
 public:
  using TClock = std::chrono::steady_clock;
  using TWrite = std::function<void(const std::string& Text)>;

  // Total: the units of work of the whole run, or a bound on them.
  TProgressMeter(std::uint64_t Total, TProgressText Text, bool InPlace, TWrite Write,
                 std::function<TClock::time_point()> Now = TClock::now);

  // Finished more units; from any thread.
  void Advance(std::uint64_t Finished);
  // Once the work is done: a last line with the time taken, if progress was shown at all.
  void Finish();

 private:
  const std::uint64_t Total;
  const TProgressText Text;
  const bool InPlace;
  const TWrite Write;
  const std::function<TClock::time_point()> Now;
  const TClock::time_point Start;
  std::mutex Lock;
  std::uint64_t Done = 0;
  bool Shown = false;
  TClock::time_point LastShown;
};

// A meter that writes to standard error, in place when that is a terminal.
TProgressMeter ProgressOnStandardError(std::uint64_t Total, TProgressText Text);
