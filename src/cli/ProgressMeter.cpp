/*
 * Formats and paces the progress lines of long runs. Worker threads report finished units to
 * Advance, which decides under a lock whether a line is due, has the TProgressText callback word
 * it and passes it to the Write callback. Finish adds the closing line after the work. Clock and
 * output are passed in as functions, so the pacing does not depend on a real clock or terminal.
 */
#include "cli/ProgressMeter.h"

#include <cmath>
#include <cstdio>

#include "platform/OperatingSystem.h"

namespace {

// Short runs stay silent; a terminal's line moves smoothly, a log grows slowly.
constexpr std::chrono::seconds QuietStart{2};
constexpr std::chrono::milliseconds InPlaceInterval{250};
constexpr std::chrono::seconds LineInterval{10};

double SecondsBetween(TProgressMeter::TClock::time_point From, TProgressMeter::TClock::time_point To)
{
  return std::chrono::duration<double>(To - From).count();
}

}  // namespace

std::string DurationText(double Seconds)
{
  // Rounding comes before the choice of form, so 59.6 gives "1 min 00 s" and not "60 s". From an
  // hour on the seconds are dropped: 7530 gives "2 h 05 min".
  const long Whole = static_cast<long>(Seconds + 0.5);
  char Text[48];
  if (Whole < 60) std::snprintf(Text, sizeof Text, "%ld s", Whole);
  else if (Whole < 3600) std::snprintf(Text, sizeof Text, "%ld min %02ld s", Whole / 60, Whole % 60);
  else std::snprintf(Text, sizeof Text, "%ld h %02ld min", Whole / 3600, Whole / 60 % 60);
  return Text;
}

TProgressText CountedProgress(std::string Label, std::string Unit)
{
  // The unfinished form divides by Total and Rate and subtracts Done from Total, so it needs 0 <
  // Done < Total, which Advance ensures. With 400 of 1000 done in 4 s, the rate is 100 and 600 /
  // 100 leaves 6 s.
  return [Label, Unit](std::uint64_t Done, std::uint64_t Total, double Seconds, bool Finished) {
    const auto Count = [](std::uint64_t N) { return static_cast<unsigned long long>(N); };
    char Text[256];
    // A slow rate, a few candidates a second, keeps a decimal.
    const double Rate = Seconds > 0 ? Done / Seconds : 0.0;  // Seconds ≥ 2 and Done > 0 while running
    // 2.5 keeps its decimal, while 3 and 12.4 print as "3" and "12".
    const int Decimals = Rate < 10 && Rate != std::floor(Rate) ? 1 : 0;
    if (Finished)
      std::snprintf(Text, sizeof Text, "%s: %llu %s in %s, %.*f %s/s", Label.c_str(), Count(Done), Unit.c_str(),
                    DurationText(Seconds).c_str(), Decimals, Rate, Unit.c_str());
    else
      std::snprintf(Text, sizeof Text, "%s: %.0f %% (%llu of %llu %s), %.*f %s/s, %s left", Label.c_str(),
                    100.0 * Done / Total, Count(Done), Count(Total), Unit.c_str(), Decimals, Rate, Unit.c_str(),
                    DurationText((Total - Done) / Rate).c_str());
    return std::string(Text);
  };
}

// Start reads this->Now, since the parameter of that name has already been moved from. This relies
// on Now being declared before Start in the class.
TProgressMeter::TProgressMeter(std::uint64_t Total, TProgressText Text, bool InPlace, TWrite Write,
                               std::function<TClock::time_point()> Now)
    : Total(Total),
      Text(std::move(Text)),
      InPlace(InPlace),
      Write(std::move(Write)),
      Now(std::move(Now)),
      Start(this->Now())
{
}

void TProgressMeter::Advance(std::uint64_t Finished)
{
  // Held through the Write call as well, so lines from different threads cannot mix. The callbacks
  // must not call back into this meter, or they would deadlock.
  const std::lock_guard Hold(Lock);
  Done += Finished;
  const TClock::time_point Time = Now();
  // The last unit draws nothing, because Finish writes the closing line.
  if (Done == 0 || Done >= Total || Time - Start < QuietStart) return;
  // The first line is not held back by the interval; LastShown has no meaningful value until Shown
  // is set.
  if (Shown && Time - LastShown < (InPlace ? TClock::duration(InPlaceInterval) : TClock::duration(LineInterval)))
    return;
  Shown = true;
  LastShown = Time;
  const std::string Line = Text(Done, Total, SecondsBetween(Start, Time), false);
  // The carriage return goes back to the line's start, and the escape sequence erases what a
  // longer previous line left behind.
  Write(InPlace ? "\r" + Line + "\033[K" : Line + "\n");
}

void TProgressMeter::Finish()
{
  const std::lock_guard Hold(Lock);
  // A run that never showed progress ends silently too.
  if (!Shown) return;
  const std::string Line = Text(Done, Total, SecondsBetween(Start, Now()), true);
  Write(InPlace ? "\r" + Line + "\033[K\n" : Line + "\n");
}

TProgressMeter ProgressOnStandardError(std::uint64_t Total, TProgressText Text)
{
  // The meter holds a mutex and cannot be moved, so it has to be returned directly as a temporary,
  // which is built in the caller's object.
  return TProgressMeter(Total, std::move(Text), StandardErrorIsTerminal(), [](const std::string& Text) {
    std::fputs(Text.c_str(), stderr);
    std::fflush(stderr);
  });
}
