// vemrix-cli eval: runs one candidate once on inputs given as decimal text and prints both
// fields of Z as a decimal that reads back to the same value and as its bit pattern.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/CliCommands.h"
#include "candidates/CandidateRegistry.h"
#include "numeric/FloatingPointControl.h"
#include "platform/FaultGuard.h"

namespace {

struct TEvalOptions {
  int PrecisionIndex = -1;  // items of PrecisionSelection(); -1 keeps the start setting
  int RoundingIndex = -1;   // items of RoundingSelection()
  TPrecision Precision = TPrecision::Extended;
  int Index = -1;                   // of the candidate in its precision's list
  long double Inputs[4] = {};       // XA XP YA YP, each a value of the precision's type
};

const char* const PositionalNames[] = {"PRECISION", "NAME", "XA", "XP", "YA", "YP"};
constexpr size_t PositionalCount = std::size(PositionalNames);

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
  if constexpr (std::is_same_v<T, long double>)
    Value = std::strtold(Text.c_str(), &End);
  else if constexpr (std::is_same_v<T, double>)
    Value = std::strtod(Text.c_str(), &End);
  else
    Value = std::strtof(Text.c_str(), &End);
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
  const TFunc Func = Candidates[Options.Index].Func;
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
TArgumentsError ParseInputs(const std::vector<std::string>& Positional, TEvalOptions& Options)
{
  for (size_t I = 0; I < 4; ++I) {
    const std::string& Text = Positional[2 + I];
    const std::optional<T> Value = ParseNumber<T>(Text);
    if (!Value)
      return std::string(PositionalNames[2 + I]) + " '" + Text + "' is not a number in " +
             PrecisionWord(Options.Precision) + " range";
    Options.Inputs[I] = *Value;
  }
  return std::nullopt;
}

TArgumentsError ParseEvalArguments(const TCliArguments& Arguments, TEvalOptions& Options)
{
  std::vector<std::string> Positional;
  for (size_t I = 0; I < Arguments.size(); ++I) {
    const std::string& Argument = Arguments[I];
    const bool IsPrecision = Argument == "--precision-control";
    if (IsPrecision || Argument == "--rounding") {
      if (I + 1 == Arguments.size()) return Argument + " needs a value";
      const std::string& Value = Arguments[++I];
      int& Index = IsPrecision ? Options.PrecisionIndex : Options.RoundingIndex;
      Index = ItemIndex(IsPrecision ? PrecisionSelection() : RoundingSelection(), Value);
      if (Index < 0) return "unknown " + Argument + " value '" + Value + "'";
    } else if (Argument.starts_with("--")) {
      return "unknown option '" + Argument + "'";
    } else {
      Positional.push_back(Argument);
    }
  }
  if (Positional.size() < PositionalCount) return std::string("missing argument ") + PositionalNames[Positional.size()];
  if (Positional.size() > PositionalCount) return "unexpected argument '" + Positional[PositionalCount] + "'";

  const std::string& Word = Positional[0];
  int Precision = 0;
  while (Precision < 3 && Word != PrecisionWord(static_cast<TPrecision>(Precision))) ++Precision;
  if (Precision == 3) return "unknown precision '" + Word + "' (Extended, Double or Single)";
  Options.Precision = static_cast<TPrecision>(Precision);
  const std::string& Name = Positional[1];
  Options.Index = FindCandidate(Options.Precision, Name);
  if (Options.Index < 0) return "no candidate '" + Name + "' in " + PrecisionWord(Options.Precision);
  switch (Options.Precision) {
    case TPrecision::Extended: return ParseInputs<long double>(Positional, Options);
    case TPrecision::Double: return ParseInputs<double>(Positional, Options);
    case TPrecision::Single: break;
  }
  return ParseInputs<float>(Positional, Options);
}

int RunEval(const TCliArguments& Arguments)
{
  TEvalOptions Options;
  if (const TArgumentsError Error = ParseEvalArguments(Arguments, Options)) return CliUsageError(EvalCommand, *Error);
  switch (Options.Precision) {
    case TPrecision::Extended: return EvalCandidate<TPolarComplexE>(ExtendedCandidates(), Options);
    case TPrecision::Double: return EvalCandidate<TPolarComplexD>(DoubleCandidates(), Options);
    case TPrecision::Single: break;
  }
  return EvalCandidate<TPolarComplexS>(SingleCandidates(), Options);
}

}  // namespace

const TCliCommand EvalCommand = {
    "eval",
    "vemrix-cli eval PRECISION NAME XA XP YA YP [--precision-control Single|Double|Extended] "
    "[--rounding rmNearest|rmDown|rmUp|rmTruncate]",
    RunEval, CheckArgumentsWith<TEvalOptions, ParseEvalArguments>};
