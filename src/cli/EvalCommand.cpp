// vemrix-cli eval: runs one candidate once on inputs given as decimal text and prints both
// fields of Z as a decimal that reads back to the same value and as its bit pattern.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "cli/CliCommands.h"
#include "numeric/FloatingPointControl.h"
#include "platform/FaultGuard.h"

namespace {

const char* const InputNames[] = {"XA", "XP", "YA", "YP"};

struct TEvalOptions {
  // As given.
  TCandidateArguments Candidate;
  std::string InputTexts[4];
  std::optional<std::string> PrecisionControl, Rounding;
  // As read.
  int PrecisionIndex = -1;     // items of PrecisionSelection(); -1 keeps the start setting
  int RoundingIndex = -1;      // items of RoundingSelection()
  long double Inputs[4] = {};  // XA XP YA YP, each a value of the candidate's precision
};

int ItemIndex(const TSelectionModel& Selection, const std::string& Text)
{
  const auto& Items = Selection.Items();
  const auto Found = std::find(Items.begin(), Items.end(), Text);
  return Found == Items.end() ? -1 : static_cast<int>(Found - Items.begin());
}

// The whole text as a value of type T, correctly rounded from the decimal (an extended value
// with all 64 significand bits). Empty text, leading blanks, trailing characters and values
// beyond T's range are refused. glibc signals an out-of-range long double by an x87
// multiplication that overflows, which would trap under the program's control word, so the
// conversion runs with every x87 exception masked and leaves no flag behind.
template <class T>
std::optional<T> ParseNumber(const std::string& Text)
{
  if (Text.empty() || std::isspace(static_cast<unsigned char>(Text[0]))) return std::nullopt;
  const uint16_t ControlWord = X87GetControlWord();
  X87LoadControlWord(ControlWord | 0x3F);
  errno = 0;
  char* End = nullptr;
  T Value;
  if constexpr (std::is_same_v<T, long double>) Value = std::strtold(Text.c_str(), &End);
  else if constexpr (std::is_same_v<T, double>) Value = std::strtod(Text.c_str(), &End);
  else Value = std::strtof(Text.c_str(), &End);
  const bool Overflowed = errno == ERANGE && std::isinf(Value);
  X87ClearExceptions();
  X87LoadControlWord(ControlWord);
  if (End != Text.c_str() + Text.size() || Overflowed) return std::nullopt;
  return Value;
}

// Decimal with enough digits to read back to the same value, a tab, the bit pattern: an
// extended value as sign-exponent word and significand.
std::string Describe(long double Value)
{
  uint64_t Significand;
  uint16_t SignExponent;
  std::memcpy(&Significand, &Value, 8);
  std::memcpy(&SignExponent, reinterpret_cast<const char*>(&Value) + 8, 2);
  char Text[96];
  std::snprintf(Text, sizeof Text, "%.21Lg\t0x%04X:%016llX", Value, SignExponent,
                static_cast<unsigned long long>(Significand));
  return Text;
}

std::string Describe(double Value)
{
  uint64_t Bits;
  std::memcpy(&Bits, &Value, 8);
  char Text[64];
  std::snprintf(Text, sizeof Text, "%.17g\t0x%016llX", Value, static_cast<unsigned long long>(Bits));
  return Text;
}

std::string Describe(float Value)
{
  uint32_t Bits;
  std::memcpy(&Bits, &Value, 4);
  char Text[48];
  std::snprintf(Text, sizeof Text, "%.9g\t0x%08X", static_cast<double>(Value), Bits);
  return Text;
}

template <class TPolar, class TFunc>
int EvalCandidate(std::span<const TCandidate<TFunc>> Candidates, const TEvalOptions& Options)
{
  using T = decltype(TPolar::Amplitude);
  if (Options.PrecisionIndex >= 0) PrecisionSelection().Choose(Options.PrecisionIndex);
  if (Options.RoundingIndex >= 0) RoundingSelection().Choose(Options.RoundingIndex);
  const TFunc Func = Candidates[Options.Candidate.Index].Func;
  // Each input is a value of T, so these conversions are exact.
  const TPolar X = {T(Options.Inputs[0]), T(Options.Inputs[1])}, Y = {T(Options.Inputs[2]), T(Options.Inputs[3])};
  TPolar Z = {};
  try {
    RunGuarded([&] { Func(X, Y, Z); });
  } catch (const TProcessorFault& Fault) {
    std::fprintf(stderr, "vemrix-cli eval: %s\n", Fault.what());
    return 1;
  }
  std::printf("Amplitude\t%s\nPhase\t%s\n", Describe(Z.Amplitude).c_str(), Describe(Z.Phase).c_str());
  return 0;
}

// The four inputs as values of the precision's type T, widened exactly.
template <class T>
TArgumentsError ReadInputs(TEvalOptions& Options)
{
  for (size_t I = 0; I < 4; ++I) {
    const std::string& Text = Options.InputTexts[I];
    const std::optional<T> Value = ParseNumber<T>(Text);
    if (!Value)
      return std::string(InputNames[I]) + " '" + Text + "' is not a number in " +
             PrecisionWord(Options.Candidate.Precision) + " range";
    Options.Inputs[I] = *Value;
  }
  return std::nullopt;
}

TArgumentsError CheckEvalOptions(TEvalOptions& Options)
{
  if (Options.PrecisionControl) {
    const std::optional<TPrecision> Precision = ParsePrecision(*Options.PrecisionControl);
    Options.PrecisionIndex = Precision ? ItemIndex(PrecisionSelection(), PrecisionWord(*Precision)) : -1;
    if (Options.PrecisionIndex < 0) return "unknown --precision-control value '" + *Options.PrecisionControl + "'";
  }
  if (Options.Rounding) {
    Options.RoundingIndex = ItemIndex(RoundingSelection(), *Options.Rounding);
    if (Options.RoundingIndex < 0) return "unknown --rounding value '" + *Options.Rounding + "'";
  }
  if (TArgumentsError Error = Options.Candidate.Check()) return Error;
  return VisitPrecision(Options.Candidate.Precision,
                        [&](auto P) { return ReadInputs<TFieldOf<decltype(P)>>(Options); });
}

int RunEval(const TEvalOptions& Options)
{
  return VisitPrecision(Options.Candidate.Precision,
                        [&](auto P) { return EvalCandidate<TPolarOf<decltype(P)>>(Candidates<P()>(), Options); });
}

TCommandActions DefineEval(CLI::App& Command)
{
  auto Options = std::make_shared<TEvalOptions>();
  Options->Candidate.Define(Command);
  const char* const InputHelp[] = {"Amplitude of X", "Phase of X, in radians", "Amplitude of Y",
                                   "Phase of Y, in radians"};
  for (size_t I = 0; I < 4; ++I)
    Command
        .add_option(InputNames[I], Options->InputTexts[I],
                    std::string(InputHelp[I]) + ", a decimal read as the nearest value of the precision")
        ->required();
  Command.add_option("--precision-control", Options->PrecisionControl,
                     "x87 precision control during the call: Single, Double or Extended (the start setting)");
  Command.add_option("--rounding", Options->Rounding,
                     "x87 rounding during the call: rmNearest (the start setting), rmDown, rmUp or rmTruncate");
  SetCommandFooter(Command,
                   "Runs the candidate once on X = (XA, XP) and Y = (YA, YP) in polar form. A negative "
                   "number that does not start with a digit, such as -inf, goes after '--'.\n"
                   "Output: two lines, 'Amplitude' and 'Phase' of Z, each with the value as a decimal that "
                   "reads back to the same value and its bit pattern in hexadecimal (an extended value as "
                   "sign-exponent word:significand), separated by tabs.",
                   "the candidate raised a processor fault (its message goes to standard error)");
  return {[Options] { return CheckEvalOptions(*Options); }, [Options] { return RunEval(*Options); }};
}

}  // namespace

const TCliCommand EvalCommand = {"eval", "Run one candidate once on given inputs and print Z exactly", DefineEval};
