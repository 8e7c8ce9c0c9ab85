#include "cli/ProgressMeter.h"

#include <cstdio>

#include "platform/OperatingSystem.h"

namespace {

// Short runs stay silent; a terminal's line moves smoothly, a log grows slowly.
constexpr std::chrono::seconds QuietStart{2};
constexpr std::chrono::milliseconds InPlaceInterval{250};
constexpr std::chrono::seconds LineInterval{10};

// "42 s", "3 min 07 s", "2 h 05 min".
std::string DurationText(double Seconds)
{
  const long Whole = static_cast<long>(Seconds + 0.5);
  char Text[48];
  if (Whole < 60) std::snprintf(Text, sizeof Text, "%ld s", Whole);
  else if (Whole < 3600) std::snprintf(Text, sizeof Text, "%ld min %02ld s", Whole / 60, Whole % 60);
  else std::snprintf(Text, sizeof Text, "%ld h %02ld min", Whole / 3600, Whole / 60 % 60);
  return Text;
}

double SecondsBetween(TProgressMeter::TClock::time_point From, TProgressMeter::TClock::time_point To)
{
  return std::chrono::duration<double>(To - From).count();
}

}  // namespace

TProgressMeter::TProgressMeter(std::uint64_t Total, bool InPlace, TWrite Write, std::function<TClock::time_point()> Now)
    : Total(Total), InPlace(InPlace), Write(std::move(Write)), Now(std::move(Now)), Start(this->Now())
{
}

std::string TProgressMeter::Status(double Seconds) const
{
  const double Rate = Done / Seconds;  // Seconds ≥ 2 and Done > 0 here
  char Text[160];
  std::snprintf(Text, sizeof Text, "accuracy: %.0f %% (%llu of %llu inputs), %.0f inputs/s, %s left",
                100.0 * Done / Total, static_cast<unsigned long long>(Done), static_cast<unsigned long long>(Total),
                Rate, DurationText((Total - Done) / Rate).c_str());
  return Text;
}

void TProgressMeter::Advance(std::uint64_t Finished)
{
  const std::lock_guard Hold(Lock);
  Done += Finished;
  const TClock::time_point Time = Now();
  if (Done == 0 || Done >= Total || Time - Start < QuietStart) return;
  if (Shown && Time - LastShown < (InPlace ? TClock::duration(InPlaceInterval) : TClock::duration(LineInterval)))
    return;
  Shown = true;
  LastShown = Time;
  const std::string Text = Status(SecondsBetween(Start, Time));
  Write(InPlace ? "\r" + Text + "\033[K" : Text + "\n");
}

void TProgressMeter::Finish()
{
  const std::lock_guard Hold(Lock);
  if (!Shown) return;
  const double Seconds = SecondsBetween(Start, Now());
  char Text[128];
  std::snprintf(Text, sizeof Text, "accuracy: %llu inputs in %s, %.0f inputs/s", static_cast<unsigned long long>(Done),
                DurationText(Seconds).c_str(), Seconds > 0 ? Done / Seconds : 0.0);
  Write(InPlace ? std::string("\r") + Text + "\033[K\n" : std::string(Text) + "\n");
}

TProgressMeter ProgressOnStandardError(std::uint64_t Total)
{
  return TProgressMeter(Total, StandardErrorIsTerminal(), [](const std::string& Text) {
    std::fputs(Text.c_str(), stderr);
    std::fflush(stderr);
  });
}
