/*
 * Turns measured accuracy rows into a text table, CSV, JSON and an output document, and ranks the
 * routines. RowFields gives a row as texts in column order; the CSV and the JSON are both built
 * from that list, so they leave the same fields blank. The document takes its records from the
 * JSON rows. The table gathers rows with GroupsOfEqualFigures, and both the table and the document
 * take their places from RankAccuracy; grouping and ranking rest on the same SameFigures
 * comparison. Nothing is kept between calls, but the groups point into the caller's rows.
 */
#include "accuracy/AccuracyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <tuple>

#include "accuracy/AccuracyColumns.h"
#include "output/OutputFormats.h"
#include "report/TextForms.h"

namespace {

// Formats in two passes: the first only measures the length, the second writes. Values go through
// C varargs, so a std::string has to be passed as its c_str().
std::string Printed(const char* Format, auto... Values)
{
  std::string Text(std::snprintf(nullptr, 0, Format, Values...), '\0');
  // The size includes the terminating null, which lands on the string's own terminator; with
  // Text.size() alone the last character would be cut off.
  std::snprintf(Text.data(), Text.size() + 1, Format, Values...);
  return Text;
}

// Infinity gets one fixed spelling whatever the format, because JsonValue recognises it by exactly
// this text.
std::string UlpText(double Ulps, const char* Format) { return std::isinf(Ulps) ? "inf" : Printed(Format, Ulps); }

// The separator goes in once Line has some text, so empty texts at the front leave no separator
// behind. An empty list gives an empty string, as for a row without a worst input.
std::string Joined(const std::vector<std::string>& Texts, const char* Separator)
{
  std::string Line;
  for (const std::string& Text : Texts) Line += (Line.empty() ? "" : Separator) + Text;
  return Line;
}

template <std::size_t N>
void AppendNames(std::vector<std::string>& Names, const TColumn (&Columns)[N])
{
  for (const TColumn& Column : Columns) Names.push_back(Column.Name);
}

// The order must be that of RunColumns: CsvOf and AccuracyJsonResults pair these fields with the
// columns by position alone.
std::vector<std::string> RunFields(const TAccuracyResult& Result)
{
  return {std::to_string(Result.Seed), std::to_string(Result.RunInputs), std::to_string(Result.Shard),
          std::to_string(Result.Shards)};
}

// Which run a result's rows are of: seed and inputs per set, and for a shard which part it is.
std::vector<std::string> RunFieldsOf(const TAccuracyResult& Result)
{
  std::vector<std::string> Fields = RunFields(Result);
  // Keeps the seed and the inputs and drops the two shard fields. Callers go by the shortened
  // length to leave out the matching columns.
  if (Result.Shards == 0) Fields.resize(2);
  return Fields;
}

// Header and lines are put together in the same order: row columns, shard columns if any, run
// columns. A change to one of them needs the same change to the other, since nothing here checks
// that the counts agree.
std::string CsvOf(const TAccuracyResult& Result, std::span<const TAccuracyRow> Rows, bool WithRun)
{
  const bool Shard = Result.Shards > 0;
  const std::vector<std::string> Run = WithRun ? RunFieldsOf(Result) : std::vector<std::string>();
  std::vector<std::string> Header;
  AppendNames(Header, RowColumns);
  if (Shard) AppendNames(Header, ShardRowColumns);
  for (std::size_t I = 0; I < Run.size(); ++I) Header.push_back(RunColumns[I].Name);
  std::string Csv = CsvLine(Header);
  for (const TAccuracyRow& Row : Rows) {
    // A shard's figures must survive being read back for merging, so they use the exact format; a
    // whole run's are for reading and get six digits.
    std::vector<std::string> Fields = RowFields(Row, Shard ? ExactFigureFormat : "%.6g", Shard);
    Fields.insert(Fields.end(), Run.begin(), Run.end());
    Csv += CsvLine(Fields);
  }
  return Csv;
}

nlohmann::ordered_json JsonValue(const std::string& Field, TColumnKind Kind)
{
  // Comes before the kind is looked at, so a blank count or figure becomes null and never reaches
  // the number parsing, where std::stoull would throw on it.
  if (Field.empty()) return nullptr;
  switch (Kind) {
    case TColumnKind::Text: return Field;
    case TColumnKind::Count: return std::stoull(Field);
    case TColumnKind::Figure:
      // JSON has no number for infinity, so it stays the text "inf".
      if (Field == "inf") return Field;
      return std::strtod(Field.c_str(), nullptr);
  }
  return nullptr;
}

// Next is the caller's position in Fields and moves on by N, so a second call with further columns
// continues where the first stopped. Fields must hold at least N more entries from there.
template <std::size_t N>
void AddMembers(nlohmann::ordered_json& Object, const TColumn (&Columns)[N], const std::vector<std::string>& Fields,
                std::size_t& Next)
{
  for (const TColumn& Column : Columns) Object[Column.Name] = JsonValue(Fields[Next++], Column.Kind);
}

// Everything a row shows but the routine's name.
bool SameFigures(const TAccuracyRow& A, const TAccuracyRow& B)
{
  // std::tie compares through references, without copying the texts. The exact sums and the worst
  // input's index are not compared, so rows differing only in those count as the same.
  auto Figures = [](const TAccuracyRow& R) {
    return std::tie(R.Precision, R.Peer, R.Set, R.Inputs, R.Measured, R.AmplitudeMax, R.AmplitudeMean, R.PhaseMax,
                    R.PhaseMean, R.Cancellations, R.CancellationMax, R.Faults, R.WorstInput, R.WorstField);
  };
  return Figures(A) == Figures(B);
}

}  // namespace

// The fields are matched to RowColumns, then ShardRowColumns, by position, so a field added or
// moved here needs the same change in those lists.
std::vector<std::string> RowFields(const TAccuracyRow& Row, const char* FigureFormat, bool Shard)
{
  // Without a measured input a maximum or mean of 0 would look like a perfect result, so the four
  // figures stay blank. The cancellation maximum goes by its own count instead, as a row can have
  // cancellations and nothing measured.
  const bool Measured = Row.Measured > 0;
  auto Figure = [&](double Ulps) { return Measured ? UlpText(Ulps, FigureFormat) : std::string(); };
  std::vector<std::string> Fields = {PrecisionWord(Row.Precision),
                                     KindWord(Row),
                                     Row.Name,
                                     InputSetName(Row.Set),
                                     std::to_string(Row.Inputs),
                                     std::to_string(Row.Measured),
                                     Figure(Row.AmplitudeMax),
                                     Figure(Row.AmplitudeMean),
                                     Figure(Row.PhaseMax),
                                     Figure(Row.PhaseMean),
                                     std::to_string(Row.Cancellations),
                                     Row.Cancellations > 0 ? UlpText(Row.CancellationMax, FigureFormat) : std::string(),
                                     std::to_string(Row.Faults),
                                     Row.WorstField};
  // Four fields are added even without a worst input, to keep the later columns in place. A worst
  // input that is not empty must have at least four entries.
  for (std::size_t I = 0; I < 4; ++I) Fields.push_back(Row.WorstInput.empty() ? "" : Row.WorstInput[I]);
  if (Shard) {
    Fields.push_back(Row.AmplitudeSum.Text());
    Fields.push_back(Row.PhaseSum.Text());
    Fields.push_back(std::to_string(Row.WorstIndex));
  }
  return Fields;
}

// Part Shard runs from one rounded-down boundary to the next. For 10 inputs in 3 parts the
// boundaries are 0, 3, 6 and 10, so the parts get 3, 3 and 4 inputs. Neighbours share a boundary,
// which rules out gaps and overlaps. Shard counts from 1, and Shards must not be 0, as it is the
// divisor.
TAccuracyRange ShardRange(std::uint64_t Seed, std::size_t RunInputs, std::size_t Shard, std::size_t Shards)
{
  auto Boundary = [&](std::size_t Part) {
    // The product is taken in 128 bits because RunInputs times Part could overflow 64 bits; the
    // quotient fits again, as Part is at most Shards.
    return static_cast<std::size_t>(static_cast<unsigned __int128>(RunInputs) * Part / Shards);
  };
  return {Seed, Boundary(Shard - 1), Boundary(Shard) - Boundary(Shard - 1)};
}

std::string FormatAccuracyTable(std::span<const TAccuracyRow> Rows)
{
  // Every column is text, numbers included, so that the header can use the same format and "-" can
  // stand in for a figure.
  const char* const LineFormat = "%-9s %-9s %-25s %-6s %7s %9s %9s %9s %9s %6s %10s %6s  %-9s  %s\n";
  std::string Table = Printed(LineFormat, "Precision", "Kind", "Name", "Set", "Inputs", "AmpMax", "AmpMean", "PhaseMax",
                              "PhaseMean", "Cancel", "CancelMax", "Faults", "Field", "Worst input (XA XP YA YP)");
  // The widths of the first two columns with the space after each, so further names start right
  // under the Name column. It must follow any change to LineFormat.
  const std::string NameIndent(9 + 1 + 9 + 1, ' ');
  for (const std::vector<const TAccuracyRow*>& Group : GroupsOfEqualFigures(Rows)) {
    const TAccuracyRow& Row = *Group.front();
    const bool Measured = Row.Measured > 0;
    auto Figure = [&](double Ulps) { return Measured ? UlpText(Ulps, "%.3g") : std::string("-"); };
    // The c_str() pointers are into temporaries that live until this whole statement ends, which
    // is long enough for Printed to copy the text.
    Table += Printed(
        LineFormat, PrecisionWord(Row.Precision), KindWord(Row), Row.Name.c_str(), InputSetName(Row.Set),
        std::to_string(Row.Inputs).c_str(), Figure(Row.AmplitudeMax).c_str(), Figure(Row.AmplitudeMean).c_str(),
        Figure(Row.PhaseMax).c_str(), Figure(Row.PhaseMean).c_str(), std::to_string(Row.Cancellations).c_str(),
        Row.Cancellations > 0 ? UlpText(Row.CancellationMax, "%.3g").c_str() : "-", std::to_string(Row.Faults).c_str(),
        Measured ? Row.WorstField.c_str() : "-", Joined(Row.WorstInput, " ").c_str());
    // The other routines of the same figures, one a line under the first one's name.
    for (std::size_t I = 1; I < Group.size(); ++I) Table += NameIndent + Group[I]->Name + '\n';
  }
  for (TPrecision Precision : AllPrecisions) {
    const std::vector<TAccuracyRank> Ranking = RankAccuracy(Rows, Precision);
    if (Ranking.empty()) continue;
    Table += Printed(
        "\nRanking in %s (lower is better): the geometric mean over the sets of each set's "
        "largest error of either field in ULPs, none counted below 0.5; of equal ones the "
        "lower largest mean first.\n",
        PrecisionWord(Precision));
    for (std::size_t Place = 0; Place < Ranking.size(); ++Place) {
      const TAccuracyRank& Rank = Ranking[Place];
      // Faults are added even where nothing was measured, giving for example "-, 12 faults".
      std::string Figures = Rank.Measured ? UlpText(Rank.Score, "%.3g") : std::string("-");
      if (Rank.Faults > 0) Figures += ", " + std::to_string(Rank.Faults) + " faults";
      Table += Printed("%4zu. %-12s %s\n", Place + 1, Figures.c_str(), Joined(Rank.Names, ", ").c_str());
    }
  }
  return Table;
}

// The groups hold pointers into Rows, so the rows must outlive them and stay where they are. Equal
// rows need not be adjacent.
std::vector<std::vector<const TAccuracyRow*>> GroupsOfEqualFigures(std::span<const TAccuracyRow> Rows)
{
  std::vector<std::vector<const TAccuracyRow*>> Groups;
  for (const TAccuracyRow& Row : Rows) {
    // Comparing with the first row of a group is enough, as all the others in it were found equal
    // to that one.
    const auto Same = std::ranges::find_if(Groups, [&](const auto& Group) { return SameFigures(*Group.front(), Row); });
    if (Same == Groups.end()) Groups.push_back({&Row});
    else Same->push_back(&Row);
  }
  return Groups;
}

// Works in three steps: gather the rows of each routine, join routines with the same rows into one
// rank while scoring it, then sort. Without rows of the precision the result is empty, which the
// table uses to skip its heading.
std::vector<TAccuracyRank> RankAccuracy(std::span<const TAccuracyRow> Rows, TPrecision Precision)
{
  // Each routine's rows, in the order the routines first appear.
  std::vector<std::vector<const TAccuracyRow*>> RowsOfRoutine;
  for (const TAccuracyRow& Row : Rows) {
    if (Row.Precision != Precision) continue;
    // Name and Peer together identify a routine, so a peer and a candidate of the same name are
    // ranked apart.
    const auto Known = std::ranges::find_if(
        RowsOfRoutine, [&](const auto& Of) { return Of.front()->Name == Row.Name && Of.front()->Peer == Row.Peer; });
    if (Known == RowsOfRoutine.end()) RowsOfRoutine.push_back({&Row});
    else Known->push_back(&Row);
  }
  // Rows are compared pairwise in order, and SameFigures includes the set. Two routines are joined
  // only if they have the same number of rows with their sets in the same order.
  auto SameOnEverySet = [](const std::vector<const TAccuracyRow*>& A, const std::vector<const TAccuracyRow*>& B) {
    return std::ranges::equal(A, B, [](const TAccuracyRow* X, const TAccuracyRow* Y) { return SameFigures(*X, *Y); });
  };
  std::vector<TAccuracyRank> Ranking;
  std::vector<const std::vector<const TAccuracyRow*>*> RankedRows;
  for (const auto& Of : RowsOfRoutine) {
    const auto Same = std::ranges::find_if(RankedRows, [&](const auto* Ranked) { return SameOnEverySet(*Ranked, Of); });
    if (Same != RankedRows.end()) {
      Ranking[Same - RankedRows.begin()].Names.push_back(Of.front()->Name);
      continue;
    }
    TAccuracyRank Rank;
    Rank.Names = {Of.front()->Name};
    double LogSum = 0;
    int MeasuredSets = 0;
    for (const TAccuracyRow* Row : Of) {
      // Counted before the check for measured inputs, so faults on a set where every call trapped
      // still show.
      Rank.Faults += Row->Faults;
      if (Row->Measured == 0) continue;
      ++MeasuredSets;
      // Summing logarithms gives the geometric mean: largest errors of 0.3 and 2 count as 0.5 and
      // 2, the logarithms add up to 0, and the score is 1. The floor of 0.5 also keeps log away
      // from 0. An infinite error makes the score infinite.
      LogSum += std::log(std::max({0.5, Row->AmplitudeMax, Row->PhaseMax}));
      Rank.LargestMean = std::max({Rank.LargestMean, Row->AmplitudeMean, Row->PhaseMean});
    }
    Rank.Measured = MeasuredSets > 0;
    if (Rank.Measured) Rank.Score = std::exp(LogSum / MeasuredSets);
    Ranking.push_back(std::move(Rank));
    // Of is a reference, so this is the address of the element in RowsOfRoutine, which no longer
    // changes and keeps the pointer valid.
    RankedRows.push_back(&Of);
  }
  // What measured nothing has no place among the rest: last.
  std::ranges::stable_sort(Ranking, [](const TAccuracyRank& A, const TAccuracyRank& B) {
    // The negation sorts measured ranks first, as false is less than true; otherwise the score of
    // 0 left in unmeasured ones would win. The stable sort keeps full ties in row order.
    return std::tuple(!A.Measured, A.Score, A.LargestMean) < std::tuple(!B.Measured, B.Score, B.LargestMean);
  });
  return Ranking;
}

std::string FormatAccuracyCsv(const TAccuracyResult& Result) { return CsvOf(Result, Result.Rows, true); }

// The default result has Shards 0, which selects the plain columns and six-digit figures.
std::string FormatAccuracyCsv(std::span<const TAccuracyRow> Rows) { return CsvOf({}, Rows, false); }

nlohmann::ordered_json AccuracyJsonResults(const TAccuracyResult& Result)
{
  const bool Shard = Result.Shards > 0;
  const std::vector<std::string> Run = RunFieldsOf(Result);
  nlohmann::ordered_json Results = nlohmann::ordered_json::array();
  for (const TAccuracyRow& Row : Result.Rows) {
    // Unlike the CSV, this uses the exact format for a whole run too.
    const std::vector<std::string> Fields = RowFields(Row, ExactFigureFormat, Shard);
    nlohmann::ordered_json& Object = Results.emplace_back(nlohmann::ordered_json::object());
    std::size_t Next = 0;
    AddMembers(Object, RowColumns, Fields, Next);
    if (Shard) AddMembers(Object, ShardRowColumns, Fields, Next);
    // Starts again at 0 because Run is a list of its own. For a whole run it has two entries, and
    // the remaining run columns get no member at all, not a null.
    Next = 0;
    for (const TColumn& Column : RunColumns)
      if (Next < Run.size()) Object[Column.Name] = JsonValue(Run[Next++], Column.Kind);
  }
  return Results;
}

TOutputDocument AccuracyDocument(const TAccuracyResult& Result)
{
  const auto Figure = [](const char* Key, const char* Caption) {
    return TField{.Key = Key, .Caption = Caption, .Unit = "ULP", .SignificantDigits = 3};
  };
  TTable Rows = {.Fields = {{"precision", "Precision"},
                            {"kind", "Kind"},
                            {"name", "Name"},
                            {"set", "Set"},
                            {"inputs", "Inputs"},
                            {"measured", ""},
                            Figure("amplitude_max_ulp", "AmpMax"),
                            Figure("amplitude_mean_ulp", "AmpMean"),
                            Figure("phase_max_ulp", "PhaseMax"),
                            Figure("phase_mean_ulp", "PhaseMean"),
                            {"cancellations", "Cancel"},
                            Figure("cancellation_max_ulp", "CancelMax"),
                            {"faults", "Faults"},
                            {"worst_field", "Field"},
                            {"worst_xa", "Worst XA"},
                            {"worst_xp", "XP"},
                            {"worst_ya", "YA"},
                            {"worst_yp", "YP"}}};
  // The records also carry the run's seed and inputs, which have no field in the list above.
  for (const nlohmann::ordered_json& Row : AccuracyJsonResults(Result)) Rows.Records.push_back(Row);
  TTable Ranking = {.Key = "ranking",
                    .Title =
                        "Ranking (lower is better): the geometric mean over the sets of each set's largest error "
                        "of either field in ULPs, none counted below 0.5; of equal ones the lower largest mean "
                        "first.",
                    .Fields = {{"precision", "Precision"},
                               {"place", "Place"},
                               Figure("score_ulp", "Score"),
                               {"faults", "Faults"},
                               {"names", "Names"}}};
  for (TPrecision Precision : AllPrecisions) {
    const std::vector<TAccuracyRank> Ranks = RankAccuracy(Result.Rows, Precision);
    // A rank that measured nothing gets an empty record for its score, since its stored 0 would
    // read as the best one.
    for (std::size_t Place = 0; Place < Ranks.size(); ++Place)
      Ranking.Records.push_back({{"precision", PrecisionWord(Precision)},
                                 {"place", Place + 1},
                                 {"score_ulp", Ranks[Place].Measured ? TRecord(Ranks[Place].Score) : TRecord()},
                                 {"faults", Ranks[Place].Faults},
                                 {"names", Ranks[Place].Names}});
  }
  return {.Title = "Accuracy of the candidates in ULPs",
          .Notes = {fmt::format("Errors in ULPs of each precision against the correctly rounded polar sum; {} inputs "
                                "per set, seed {}.",
                                Result.RunInputs, Result.Seed),
                    "Max and mean leave out cancellations (|X+Y| below 1e-3 of the larger amplitude), counted "
                    "apart, and faults (calls that trapped)."},
          .Tables = {std::move(Rows), std::move(Ranking)}};
}

std::string FormatAccuracyJson(const TAccuracyResult& Result)
{
  const nlohmann::ordered_json Document = {{"results", AccuracyJsonResults(Result)}};
  return Document.dump(2) + '\n';
}

namespace {

// Gives 0 for no inputs instead of dividing 0 by 0. The cast comes before the division, which
// would otherwise drop the fraction.
double Share(std::size_t Part, std::size_t Whole) { return Whole ? static_cast<double>(Part) / Whole : 0; }

}  // namespace

std::string FormatReferenceUse(std::span<const TReferenceUse> References)
{
  std::string Text = "Reference: inputs whose correctly rounded sum needed MPFR, for the rounding, at all, or whole\n";
  if (References.empty()) Text += "  not recorded in shard files\n";
  for (const TReferenceUse& Use : References) {
    char Line[200];
    // The shares are printed as percentages: 1 of 4 inputs shows as 25.000 %. The buffer's size
    // bounds the write, so a longer line would be cut short.
    std::snprintf(Line, sizeof Line, "  %-8s %-6s %10zu inputs  rounding %7.3f %%  at all %7.3f %%  whole %7.3f %%\n",
                  PrecisionWord(Use.Precision), InputSetName(Use.Set), Use.Stats.Inputs,
                  100 * Share(Use.Stats.RoundedByMpfr, Use.Stats.Inputs),
                  100 * Share(Use.Stats.UsedMpfr, Use.Stats.Inputs),
                  100 * Share(Use.Stats.UsedWholeMpfr, Use.Stats.Inputs));
    Text += Line;
  }
  return Text;
}

// Here mpfr_share is a fraction, 0.25 where FormatReferenceUse prints 25.000 %. Without references
// the result is an empty array.
nlohmann::ordered_json ReferenceUseJson(std::span<const TReferenceUse> References)
{
  nlohmann::ordered_json Records = nlohmann::ordered_json::array();
  for (const TReferenceUse& Use : References)
    Records.push_back({{"precision", PrecisionWord(Use.Precision)},
                       {"set", InputSetName(Use.Set)},
                       {"inputs", Use.Stats.Inputs},
                       {"rounded_by_mpfr", Use.Stats.RoundedByMpfr},
                       {"used_mpfr", Use.Stats.UsedMpfr},
                       {"used_whole_mpfr", Use.Stats.UsedWholeMpfr},
                       {"mpfr_share", Share(Use.Stats.UsedMpfr, Use.Stats.Inputs)}});
  return Records;
}
