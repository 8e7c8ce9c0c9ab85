// The progress of a long run, for standard error: nothing for its first two seconds, then the
// share done, the rate and the time left; on a terminal one line rewritten in place, in a log
// a plain line now and then.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class TProgressMeter {
 public:
  using TClock = std::chrono::steady_clock;
  using TWrite = std::function<void(const std::string& Text)>;

  // Total: the units of work of the whole run, each input of each set and precision.
  TProgressMeter(std::uint64_t Total, bool InPlace, TWrite Write,
                 std::function<TClock::time_point()> Now = TClock::now);

  // Finished more units; from any thread.
  void Advance(std::uint64_t Finished);
  // Once the work is done: a last line with the time taken, if progress was shown at all.
  void Finish();

 private:
  std::string Status(double Seconds) const;

  const std::uint64_t Total;
  const bool InPlace;
  const TWrite Write;
  const std::function<TClock::time_point()> Now;
  const TClock::time_point Start;
  std::mutex Lock;
  std::uint64_t Done = 0;
  bool Shown = false;
  TClock::time_point LastShown;
};
