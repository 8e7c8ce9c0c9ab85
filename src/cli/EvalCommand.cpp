// vemrix-cli eval: runs one candidate or peer once on inputs given as decimal text and prints
// both fields of Z as a decimal that reads back to the same value and as its bit pattern, then
// the correctly rounded sum and each field's error in ULPs, as the accuracy runs measure them.
#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "accuracy/AccuracySubjects.h"
#include "accuracy/ReferenceSum.h"
#include "cli/CliCommands.h"
#include "cli/CommandOutput.h"
#include "cli/OptionValues.h"
#include "numeric/FloatingPointControl.h"
#include "platform/FaultGuard.h"

namespace {

const char* const InputNames[] = {"XA", "XP", "YA", "YP"};

struct TEvalOptions {
  // As given.
  std::string PrecisionText, Name;
  std::string InputTexts[4];
  // As read.
  TPrecision Precision = TPrecision::Extended;
  int PrecisionIndex = -1;     // items of PrecisionSelection(); -1 keeps the start setting
  int RoundingIndex = -1;      // items of RoundingSelection()
  long double Inputs[4] = {};  // XA XP YA YP, each a value of the candidate's precision
  TOutputOptions Output;
};

std::string LowerCase(std::string Text)
{
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// Each item of the selection by its name; with Plain, also by its name without the "rm" the
// window's names of the rounding modes start with (rmNearest, nearest).
TNamedValues<int> ItemsByName(const TSelectionModel& Selection, bool Plain)
{
  TNamedValues<int> Names;
  const std::vector<std::string>& Items = Selection.Items();
  if (Plain)
    for (std::size_t I = 0; I < Items.size(); ++I)
      Names.emplace_back(LowerCase(Items[I].substr(2)), static_cast<int>(I));
  for (std::size_t I = 0; I < Items.size(); ++I) Names.emplace_back(Items[I], static_cast<int>(I));
  return Names;
}

// A value as a decimal with enough digits to read back to the same value, and its bit pattern:
// an extended value as sign-exponent word and significand.
struct TShownValue {
  std::string Decimal, Bits;
};

template <class P>
TShownValue Shown(P Value)
{
  return {DecimalText(Value), BitsText(Value)};
}

// What eval found, as lines for people and one record for programs.
struct TEvalOutcome {
  TTable Lines = {.Fields = {{"quantity", "Quantity"}, {"value", "Value"}, {"bits", "Bits"}},
                  .Audience = TAudience::People};
  TTable Record = {.Audience = TAudience::Programs};

  void AddValue(const std::string& Key, const std::string& Caption, const TShownValue& Value)
  {
    Lines.Records.push_back({{"quantity", Caption}, {"value", Value.Decimal}, {"bits", Value.Bits}});
    AddField(Key, Value.Decimal);
    AddField(Key + "_bits", Value.Bits);
  }
  void AddError(const std::string& Key, const std::string& Caption, double Ulps)
  {
    Lines.Records.push_back({{"quantity", Caption}, {"value", fmt::format("{:.6g} ULP", Ulps)}});
    AddField(Key, Ulps);
  }
  void AddField(const std::string& Key, const TRecord& Value)
  {
    Record.Fields.push_back({Key, ""});
    if (Record.Records.empty()) Record.Records.emplace_back(TRecord::object());
    Record.Records.front()[Key] = Value;
  }
  // The tab-separated lines of the table form: quantity, value and, where there is one, bits.
  std::string TabSeparated() const
  {
    std::string Text;
    for (const TRecord& Line : Lines.Records) {
      Text += Line["quantity"].get<std::string>() + "\t" + Line["value"].get<std::string>();
      if (Line.contains("bits")) Text += "\t" + Line["bits"].get<std::string>();
      Text += "\n";
    }
    return Text;
  }
};

// The correctly rounded sum and the result's errors, or why there are none.
template <class P>
void AddReference(const TPolarOf<P>& X, const TPolarOf<P>& Y, const TPolarOf<P>& Z, TEvalOutcome& Outcome)
{
  if (!std::isfinite(X.Amplitude) || !std::isfinite(X.Phase) || !std::isfinite(Y.Amplitude) ||
      !std::isfinite(Y.Phase)) {
    Outcome.Lines.Records.push_back({{"quantity", "Correctly rounded"}, {"value", "none: an input is not finite"}});
    for (const char* Key : {"rounded_amplitude", "rounded_phase", "amplitude_error_ulp", "phase_error_ulp"})
      Outcome.AddField(Key, nullptr);
    return;
  }
  const TReferenceSum<P> Reference(X, Y, TReferenceMethod::Wide);
  Outcome.AddValue("rounded_amplitude", "Correctly rounded amplitude", Shown(Reference.Rounded.Amplitude));
  Outcome.AddValue("rounded_phase", "Correctly rounded phase", Shown(Reference.Rounded.Phase));
  Outcome.AddError("amplitude_error_ulp", "Amplitude error", Reference.ErrorInUlps(TSumField::Amplitude, Z.Amplitude));
  Outcome.AddError("phase_error_ulp", "Phase error", Reference.ErrorInUlps(TSumField::Phase, Z.Phase));
}

int WriteOutcome(const TOutputOptions& Output, const TEvalOutcome& Outcome)
{
  const TOutputDocument Document = {.Title = "Vemrix of one input beside its correctly rounded sum",
                                    .Tables = {Outcome.Lines, Outcome.Record}};
  std::optional<TProgramHeader> Header;
  const bool Written = WriteRendered(EvalCommand, Output, [&](TOutputFormat Format) {
    if (Format == TOutputFormat::Table) return Outcome.TabSeparated();
    if (FormatShowsHeader(Format) && !Header) Header = ProgramHeader(DescribeThisMachine());
    return Render(Format, Document, Header.value_or(TProgramHeader{}));
  });
  return Written ? 0 : 1;
}

template <class P>
int EvalSubject(const TEvalOptions& Options)
{
  if (!CheckOutputPlaces(EvalCommand, Options.Output)) return 1;
  const TVemrixFuncOf<P> Func = FindAccuracySubject<P>(Options.Name)->Func;
  // Each input is a value of P, so these conversions are exact.
  const TPolarOf<P> X = {P(Options.Inputs[0]), P(Options.Inputs[1])}, Y = {P(Options.Inputs[2]), P(Options.Inputs[3])};
  // The settings chosen for the call hold for the call alone.
  const uint16_t StartWord = X87GetControlWord();
  if (Options.PrecisionIndex >= 0) PrecisionSelection().Choose(Options.PrecisionIndex);
  if (Options.RoundingIndex >= 0) RoundingSelection().Choose(Options.RoundingIndex);
  TPolarOf<P> Z = {};
  try {
    RunGuarded([&] { Func(X, Y, Z); });
  } catch (const TProcessorFault& Fault) {
    std::fprintf(stderr, "vemrix-cli eval: %s\n", Fault.what());
    return 1;
  }
  X87LoadControlWord(StartWord);
  // What follows is library work in x87 arithmetic (fmt writing a long double, MPFR reading
  // one) that overflows on the way for values near the largest and would trap under the start
  // setting; the reference is computed as the accuracy runs compute it.
  const TWideArithmetic Masked;
  TEvalOutcome Outcome;
  Outcome.AddField("precision", PrecisionWord(Options.Precision));
  Outcome.AddField("name", Options.Name);
  for (size_t I = 0; I < 4; ++I) Outcome.AddField(LowerCase(InputNames[I]), Shown(P(Options.Inputs[I])).Decimal);
  Outcome.AddValue("amplitude", "Amplitude", Shown(Z.Amplitude));
  Outcome.AddValue("phase", "Phase", Shown(Z.Phase));
  try {
    AddReference<P>(X, Y, Z, Outcome);
  } catch (const std::runtime_error& Error) {
    // What the routine returned is still worth seeing.
    WriteOutcome(Options.Output, Outcome);
    std::fprintf(stderr, "vemrix-cli eval: %s\n", Error.what());
    return 1;
  }
  return WriteOutcome(Options.Output, Outcome);
}

// The four inputs as values of the precision's type T, widened exactly.
template <class T>
TArgumentsError ReadInputs(TEvalOptions& Options)
{
  for (size_t I = 0; I < 4; ++I) {
    const std::string& Text = Options.InputTexts[I];
    const std::optional<T> Value = ReadDecimal<T>(Text);
    if (!Value)
      return std::string(InputNames[I]) + " '" + Text + "' is not a number in " + PrecisionWord(Options.Precision) +
             " range";
    Options.Inputs[I] = *Value;
  }
  return std::nullopt;
}

TArgumentsError CheckEvalOptions(TEvalOptions& Options)
{
  if (TArgumentsError Error = ReadPrecision(Options.PrecisionText, Options.Precision)) return Error;
  if (!HasAccuracySubject(Options.Precision, Options.Name))
    return "no candidate or peer '" + Options.Name + "' in " + PrecisionWord(Options.Precision);
  return VisitPrecision(Options.Precision, [&](auto P) { return ReadInputs<TFieldOf<decltype(P)>>(Options); });
}

int RunEval(const TEvalOptions& Options)
{
  return VisitPrecision(Options.Precision, [&](auto P) { return EvalSubject<TFieldOf<decltype(P)>>(Options); });
}

TCommandActions DefineEval(CLI::App& Command)
{
  auto Options = std::make_shared<TEvalOptions>();
  Command.add_option("PRECISION", Options->PrecisionText, PrecisionWordList() + ", in any case")->required();
  Command
      .add_option("NAME", Options->Name,
                  "The candidate, as 'vemrix-cli list' names it, or a peer as 'vemrix-cli accuracy' "
                  "names it (std::complex<double>, SLEEF_u10, ...)")
      ->required();
  const char* const InputHelp[] = {"Amplitude of X", "Phase of X, in radians", "Amplitude of Y",
                                   "Phase of Y, in radians"};
  for (size_t I = 0; I < 4; ++I)
    Command
        .add_option(InputNames[I], Options->InputTexts[I],
                    std::string(InputHelp[I]) + ", a decimal read as the nearest value of the precision")
        ->required();
  AddNamedOption<int>(
      Command, "--precision-control", ItemsByName(PrecisionSelection(), false),
      [Options](int Index) { Options->PrecisionIndex = Index; },
      "x87 precision control during the call: Single, Double or Extended (the start setting), in any case")
      ->option_text("PRECISION");
  AddNamedOption<int>(
      Command, "--rounding", ItemsByName(RoundingSelection(), true),
      [Options](int Index) { Options->RoundingIndex = Index; },
      "x87 rounding during the call: nearest (the start setting), down, up or truncate, or as the window names "
      "them, rmNearest, rmDown, rmUp, rmTruncate; in any case")
      ->option_text("MODE");
  Options->Output.Define(Command);
  SetCommandFooter(
      Command,
      "Runs the candidate or peer once on X = (XA, XP) and Y = (YA, YP) in polar form. A "
      "negative number that does not start with a digit, such as -inf, goes after '--'.\n"
      "Output, tab-separated: 'Amplitude' and 'Phase' of Z, each with the value as a decimal "
      "that reads back to the same value and its bit pattern in hexadecimal (an extended value "
      "as sign-exponent word:significand); 'Correctly rounded amplitude' and 'Correctly rounded "
      "phase', the exact polar sum (phase in [-pi, pi]) rounded to nearest in the precision, "
      "in the same two forms; 'Amplitude error' and 'Phase error', the distance of each field "
      "from the exact sum in ULPs of the precision at the exact value, as 'vemrix-cli "
      "accuracy' measures it (a correctly rounded field is off by at most 0.5). For inputs "
      "that are not all finite the last four lines are one: 'Correctly rounded' and 'none: an input is not finite'.",
      "the routine raised a processor fault, or the exact sum could not be rounded (the message "
      "goes to standard error)");
  return {[Options] { return CheckEvalOptions(*Options); }, [Options] { return RunEval(*Options); }};
}

}  // namespace

const TCliCommand EvalCommand = {
    "eval", "Run one candidate or peer once on given inputs; print Z exactly and its errors", DefineEval};
