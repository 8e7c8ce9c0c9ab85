/*
 * Collects the worst inputs from earlier accuracy output and hands them to a search as starting
 * values. ReadRecordedInputs checks each row against the known routines, gathers the inputs as
 * text in one map over all files, and sorts each routine's by error. RecordedInputsOf later picks
 * out those of one precision and turns the text back into numbers. Between the two an input is
 * always in the form DecimalText gives it, which makes duplicates recognizable and lets the second
 * step read without checking again.
 */
#include "accuracy/SearchStarts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "accuracy/AccuracyReport.h"
#include "accuracy/AccuracySubjects.h"
#include "accuracy/ShardRecords.h"

namespace {

const char* const NotAnAccuracyOutput =
    "not the CSV or JSON output of vemrix-cli accuracy (the rows with their worst inputs)";
// In the order amplitude, phase, amplitude, phase: CanonicalInput takes an even index for an
// amplitude, and RecordedInputsOf builds the pair from the same positions.
const char* const WorstColumns[] = {"worst_xa", "worst_xp", "worst_ya", "worst_yp"};

using TRoutine = std::tuple<TPrecision, bool, std::string>;

// The four fields as values of P, written back as DecimalText writes them.
template <class P>
TInputText CanonicalInput(const TShardField& Field)
{
  TInputText Input;
  for (std::size_t I = 0; I < 4; ++I) {
    const std::string Text = Field(WorstColumns[I]);
    const std::optional<P> Value = ReadDecimal<P>(Text);
    if (!Value || !std::isfinite(*Value))
      RefuseShard(std::string(WorstColumns[I]) + " '" + Text + "' is no finite number of " +
                  PrecisionWord(PrecisionOf<P>));
    // An amplitude is the length of a polar form; the search keeps it at 0 or above.
    if (I % 2 == 0 && *Value < 0) RefuseShard(std::string(WorstColumns[I]) + " '" + Text + "' is no amplitude");
    // Writing the value anew gives different spellings of one number the same text, so that they
    // meet as one key in the map of ReadRecordedInputs.
    Input[I] = DecimalText(*Value);
  }
  return Input;
}

}  // namespace

std::vector<TRecordedInputs> ReadRecordedInputs(std::span<const std::string> Paths, std::optional<TPrecision> Precision,
                                                const std::string& Name)
{
  // Each routine's inputs with the largest error recorded with each.
  std::map<TRoutine, std::map<TInputText, double>> ErrorsOf;
  const char* const Marks[] = {"worst_field", "worst_xa"};
  ReadShardFiles(Paths, MaxShardFileBytes, [&](std::string_view Text) {
    // Counted per file, so each file has to contribute at least one input; one that adds nothing
    // is refused even when others supply plenty.
    std::size_t Taken = 0;
    ReadShardRecords(Text, Marks, NotAnAccuracyOutput, [&](const TShardField& Field) {
      const std::optional<TPrecision> RowPrecision = ParsePrecision(Field("precision"), TWordCase::Exact);
      const std::string Kind = Field("kind"), RowName = Field("name"), WorstField = Field("worst_field");
      if (!RowPrecision || (Kind != "candidate" && Kind != "peer"))
        RefuseShard("a row names no precision and kind of routine");
      bool Peer = false;
      // Looks the routine up in the table of the row's own precision and notes whether it is a
      // peer there, to be compared with the kind the row claims.
      VisitPrecision(*RowPrecision, [&](auto P) {
        const auto Subject = FindAccuracySubject<TFieldOf<decltype(P)>>(RowName);
        if (!Subject) RefuseShard("no candidate or peer '" + RowName + "' in " + PrecisionWord(*RowPrecision));
        Peer = Subject->Peer;
      });
      if (Peer != (Kind == "peer"))
        RefuseShard("'" + RowName + "' is a " + (Peer ? "peer" : "candidate") + " of " + PrecisionWord(*RowPrecision) +
                    ", not a " + Kind);
      // Filtering comes after the checks above, so a row with an unknown routine or a wrong kind
      // is refused even if its precision or name was not asked for.
      if ((Precision && *RowPrecision != *Precision) || (!Name.empty() && RowName != Name)) return;
      // A row that measured nothing has no worst input.
      if (WorstField.empty() && std::ranges::all_of(WorstColumns, [&](const char* C) { return Field(C).empty(); }))
        return;
      if (WorstField != "amplitude" && WorstField != "phase")
        RefuseShard("worst_field '" + WorstField + "' of " + RowName + " is no field");
      const double Error = UlpField(Field, WorstField == "phase" ? "phase_max_ulp" : "amplitude_max_ulp", true);
      TInputText Input;
      VisitPrecision(*RowPrecision, [&](auto P) { Input = CanonicalInput<TFieldOf<decltype(P)>>(Field); });
      // try_emplace inserts a new input with its error and leaves a known one alone; the maximum
      // then settles it. Errors 3, 5 and 2 for one input leave 5, in whatever order the rows come.
      double& Largest = ErrorsOf[{*RowPrecision, Peer, RowName}].try_emplace(Input, Error).first->second;
      Largest = std::max(Largest, Error);
      ++Taken;
    });
    if (Taken == 0)
      RefuseShard(std::string("records no worst input of the routines searched") +
                  (Precision ? std::string(" (") + PrecisionWord(*Precision) + (Name.empty() ? "" : " " + Name) + ")"
                             : std::string()));
  });
  std::vector<TRecordedInputs> Recorded;
  // The map yields the routines by precision, then candidates before peers, then by name, so the
  // result does not depend on the order of the files.
  for (const auto& [Routine, Errors] : ErrorsOf) {
    std::vector<std::pair<double, TInputText>> ByError;
    for (const auto& [Input, Error] : Errors) ByError.emplace_back(Error, Input);
    // The largest error first; of equal ones, the map's order of the decimals stays.
    std::ranges::stable_sort(ByError, [](const auto& A, const auto& B) { return A.first > B.first; });
    // The reference is valid only until the next emplace_back, which may move the elements; it is
    // used within this pass alone.
    TRecordedInputs& Of = Recorded.emplace_back();
    std::tie(Of.Precision, Of.Peer, Of.Name) = Routine;
    for (const auto& [Error, Input] : ByError) Of.Inputs.push_back(Input);
  }
  return Recorded;
}

template <class P>
std::vector<std::vector<TInputPair<P>>> RecordedInputsOf(std::span<const TAccuracySubject<P>> Subjects,
                                                         std::span<const TRecordedInputs> Recorded)
{
  // One list per subject at the same index. A subject without recorded inputs keeps its empty
  // list, so the indices still match.
  std::vector<std::vector<TInputPair<P>>> Inputs(Subjects.size());
  for (std::size_t S = 0; S < Subjects.size(); ++S) {
    // The name alone is not enough, as Recorded may hold several precisions and both kinds of
    // routine.
    const auto Of = std::ranges::find_if(Recorded, [&](const TRecordedInputs& R) {
      return R.Precision == PrecisionOf<P> && R.Peer == Subjects[S].Peer && R.Name == Subjects[S].Name;
    });
    if (Of == Recorded.end()) continue;
    for (const TInputText& Text : Of->Inputs) {
      // Read back exactly: ReadRecordedInputs wrote each as DecimalText of a finite value.
      auto Value = [&](std::size_t I) { return *ReadDecimal<P>(Text[I]); };
      Inputs[S].push_back({{Value(0), Value(1)}, {Value(2), Value(3)}});
    }
  }
  return Inputs;
}

// The template is defined in this source file, so each precision must be instantiated here for
// callers elsewhere to link.
#define VEMRIX_INSTANTIATE(Name, P, Suffix)                                                                  \
  template std::vector<std::vector<TInputPair<P>>> RecordedInputsOf<P>(std::span<const TAccuracySubject<P>>, \
                                                                       std::span<const TRecordedInputs>);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
