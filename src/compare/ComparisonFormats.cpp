/*
 * Lays a finished comparison out as one output document for several kinds of reader.
 * ComparisonDocument is the way in: it writes the headline notes, then the tables for people and
 * the page, then one flat CSV table, then the lists for JSON. Tables for people are first built as
 * rows of ready text and then converted, while CSV and JSON are filled straight from the
 * comparison. Cells meet their columns by position, so the code that builds a header and the code
 * that fills its rows must make the same choices in the same order. Ratios and significance are
 * taken as the comparison holds them.
 */
#include "compare/ComparisonFormats.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include "output/OutputFormats.h"
#include "report/TextForms.h"

namespace {

using TState = TMeasurement::TState;
using TJson = nlohmann::ordered_json;

std::string Fixed(double Value, int Digits) { return fmt::format("{:.{}f}", Value, Digits); }

std::string RatioText(const std::optional<double>& Ratio) { return Ratio ? Fixed(*Ratio, 3) : "-"; }

// A failed run reads "Failed" and a machine without the candidate "-", so the two stay apart in a
// cell. Absent leaves the switch for the return at the end.
std::string MeasurementText(const TMeasurement& Measurement)
{
  switch (Measurement.State) {
    case TState::Measured: return std::to_string(Measurement.Total);
    case TState::Failed: return "Failed";
    case TState::Absent: break;
  }
  return "-";
}

// With all sections the cell lists one text per section in order, so a total of 1200, a failure
// and an absence read "1200 Failed -". Without a section list it falls back to the single shown
// measurement.
std::string TotalsText(const TComparedCell& Cell, bool AllSections)
{
  if (!AllSections || Cell.BySection.empty()) return MeasurementText(Cell.Shown);
  std::string Text;
  for (const TMeasurement& Section : Cell.BySection) {
    if (!Text.empty()) Text += ' ';
    Text += MeasurementText(Section);
  }
  return Text;
}

// An empty optional is not the same as false: it means there is no verdict and reads "-", while
// false reads "Failed".
std::string VerdictText(const std::optional<bool>& Passed) { return !Passed ? "-" : *Passed ? "Passed" : "Failed"; }

// Decides whether a machine gets a column for ratios of runs: one row with such a ratio is enough,
// and rows without one then show "-". Cells is indexed by machine, so each row must hold a cell
// for every machine.
bool MachineHasRepeatedRatios(const TComparison& Comparison, size_t Machine)
{
  return std::any_of(Comparison.Rows.begin(), Comparison.Rows.end(),
                     [Machine](const TComparedRow& Row) { return Row.Cells[Machine].RepeatedRatio.has_value(); });
}

bool HasRepeatedRatios(const TComparison& Comparison)
{
  for (size_t Machine = 0; Machine < Comparison.Machines.size(); ++Machine)
    if (MachineHasRepeatedRatios(Comparison, Machine)) return true;
  return false;
}

// "1.104 [1.085, 1.121]", or "~ [0.985, 1.012]" where the runs cannot tell the machines apart,
// as benchstat marks a difference that is not significant.
std::string RepeatedRatioText(const std::optional<TRatioEstimate>& Estimate, bool Significant)
{
  if (!Estimate) return "-";
  std::string Text = Significant ? Fixed(Estimate->Ratio, 3) : "~";
  // An estimate can come without an interval, and the text is then the ratio or "~" alone.
  if (Estimate->Interval)
    Text += " [" + Fixed(Estimate->Interval->Low, 3) + ", " + Fixed(Estimate->Interval->High, 3) + "]";
  return Text;
}

bool HasRepeatedGeomeans(const TComparison& Comparison)
{
  return std::any_of(Comparison.Machines.begin(), Comparison.Machines.end(),
                     [](const TComparedMachine& Machine) { return Machine.RepeatedGeomean.has_value(); });
}

// A table for people as the comparison builds it: a title, a header, rows of the texts shown.
struct TTextTable {
  std::string Title;
  std::vector<std::string> Header;
  std::vector<bool> Numeric;  // right-aligned
  std::vector<std::vector<std::string>> Rows;
  std::string Note;  // a line after the rows
  TAudience Audience = TAudience::People;
  std::string Figure;  // the page's picture of the rows

  void AddColumn(std::string Name, bool IsNumeric)
  {
    // Column names are made printable here, so callers pass them raw; the texts of the rows must
    // be made printable by whoever fills them.
    Header.push_back(PrintableText(Name));
    Numeric.push_back(IsNumeric);
  }
};

// The table in the document's terms: one field per column, keyed by its place.
TTable DocumentTable(const TTextTable& Text)
{
  // Keys are column numbers because captions repeat: two machines can each have a column "ratio",
  // and a record keyed by caption would keep only the last of them.
  TTable Table = {.Title = Text.Title, .Note = Text.Note, .Audience = Text.Audience, .Figure = Text.Figure};
  for (size_t C = 0; C < Text.Header.size(); ++C)
    Table.Fields.push_back({.Key = std::to_string(C),
                            .Caption = Text.Header[C],
                            .Alignment = Text.Numeric[C] ? TAlignment::Right : TAlignment::Left});
  for (const std::vector<std::string>& Cells : Text.Rows) {
    TRecord& Row = Table.Records.emplace_back(TRecord::object());
    for (size_t C = 0; C < Cells.size(); ++C) Row[std::to_string(C)] = Cells[C];
  }
  return Table;
}

// One column of a precision's table: what it shows of one machine.
struct TColumn {
  enum class TRole { Totals, Ratio, RepeatedRatio, Spread, Verdict };
  TRole Role;
  size_t Machine;
};

// Columns are grouped by machine. Take machines 0 (the baseline) and 1, both with totals and
// verdicts, single runs and the latest section: the result is totals 0, verdict 0, totals 1, ratio
// 1, verdict 1. The choice depends on the whole comparison and not on a precision, so the tables
// of all precisions have the same columns.
std::vector<TColumn> PrecisionColumns(const TComparison& Comparison)
{
  using TRole = TColumn::TRole;
  std::vector<TColumn> Columns;
  for (size_t M = 0; M < Comparison.Machines.size(); ++M) {
    if (Comparison.Machines[M].HasTotals) {
      Columns.push_back({TRole::Totals, M});
      if (M != Comparison.Baseline) Columns.push_back({TRole::Ratio, M});
      if (MachineHasRepeatedRatios(Comparison, M)) Columns.push_back({TRole::RepeatedRatio, M});
      if (Comparison.Sections == TSectionChoice::All) Columns.push_back({TRole::Spread, M});
    }
    if (Comparison.Machines[M].HasVerdicts) Columns.push_back({TRole::Verdict, M});
  }
  return Columns;
}

std::string ColumnName(const TComparison& Comparison, const TColumn& Column)
{
  const TComparedMachine& Machine = Comparison.Machines[Column.Machine];
  switch (Column.Role) {
    case TColumn::TRole::Totals: return Machine.Label;
    case TColumn::TRole::Ratio: return "ratio";
    case TColumn::TRole::RepeatedRatio: return "ratio of runs";
    case TColumn::TRole::Spread: return "spread";
    case TColumn::TRole::Verdict: break;
  }
  // A machine's label stands over its first column. With totals that is the totals column, and
  // this one reads "verdict"; a machine with verdicts alone has its label here instead.
  return Machine.HasTotals ? "verdict" : Machine.Label;
}

// Gives the text below the heading that ColumnName chooses, so a new role needs a case in both;
// without one it would be shown as a verdict.
std::string CellText(const TComparison& Comparison, const TColumn& Column, const TComparedRow& Row)
{
  const TComparedCell& Cell = Row.Cells[Column.Machine];
  switch (Column.Role) {
    case TColumn::TRole::Totals: return TotalsText(Cell, Comparison.Sections == TSectionChoice::All);
    case TColumn::TRole::Ratio: return RatioText(Cell.Ratio);
    case TColumn::TRole::RepeatedRatio: return RepeatedRatioText(Cell.RepeatedRatio, Cell.RatioSignificant);
    case TColumn::TRole::Spread: return Cell.SpreadPercent ? Fixed(*Cell.SpreadPercent, 1) + "%" : "-";
    case TColumn::TRole::Verdict: break;
  }
  return VerdictText(Cell.Passed);
}

// Returns a table without rows when no candidate has this precision, which ComparisonTables takes
// as the sign to leave it out. The title explains ratios only when there are columns that show
// them.
TTextTable PrecisionTable(const TComparison& Comparison, TPrecision Precision)
{
  const std::vector<TColumn> Columns = PrecisionColumns(Comparison);
  const bool HasRatios =
      std::any_of(Columns.begin(), Columns.end(), [](const TColumn& C) { return C.Role == TColumn::TRole::Ratio; });
  TTextTable Table;
  Table.Title = std::string(PrecisionWord(Precision)) + ": totals (lower is faster)";
  if (HasRatios)
    Table.Title += "; ratio = total / " + PrintableText(Comparison.Machines[Comparison.Baseline].Label) + "'s total";
  if (HasRepeatedRatios(Comparison))
    Table.Title += "; ratio of runs = from all repetitions, [95 % interval], ~ = not told apart (p >= 0.05)";
  Table.AddColumn("Candidate", false);
  for (const TColumn& Column : Columns)
    Table.AddColumn(ColumnName(Comparison, Column), Column.Role != TColumn::TRole::Verdict);

  bool AnyTotals = false;
  for (const TComparedRow& Row : Comparison.Rows) {
    if (Row.Precision != Precision) continue;
    std::vector<std::string>& Cells = Table.Rows.emplace_back(1, PrintableText(Row.Name));
    for (const TColumn& Column : Columns) Cells.push_back(CellText(Comparison, Column, Row));
    AnyTotals = AnyTotals || std::any_of(Row.Cells.begin(), Row.Cells.end(),
                                         [](const TComparedCell& Cell) { return Cell.Shown.State != TState::Absent; });
  }
  // A table of verdicts alone ends here, without means or a note. A failed run is enough to go on,
  // since its state is not Absent.
  if (!AnyTotals) return Table;

  // The geometric mean under each machine's ratios; the fastest candidates below the table,
  // where their names do not widen the columns of totals.
  std::vector<std::string> Geomean = {"Geomean ratio"};
  for (const TColumn& Column : Columns) {
    const TComparedMachine& Machine = Comparison.Machines[Column.Machine];
    // The row needs a cell for each column, so columns other than the ratios get an empty text;
    // leaving them out would shift the means under the wrong headings.
    Geomean.push_back(Column.Role == TColumn::TRole::Ratio ? RatioText(Machine.Geomean.ByPrecision[Precision]) : "");
  }
  std::string Fastest;
  for (const TColumn& Column : Columns) {
    const TComparedMachine& Machine = Comparison.Machines[Column.Machine];
    // Going by the totals columns visits each machine with totals once; its other columns would
    // repeat the name. The note reads like "Fastest: X on A; Y on B".
    if (Column.Role != TColumn::TRole::Totals || !Machine.Fastest[Precision]) continue;
    Fastest += Fastest.empty() ? "Fastest: " : "; ";
    Fastest += PrintableText(*Machine.Fastest[Precision]) + " on " + PrintableText(Machine.Label);
  }
  if (!Fastest.empty()) Table.Note = Fastest;
  if (HasRatios) Table.Rows.push_back(std::move(Geomean));
  return Table;
}

TTextTable GeomeanTable(const TComparison& Comparison)
{
  TTextTable Table;
  Table.Title = "Geometric mean of the ratios to " + PrintableText(Comparison.Machines[Comparison.Baseline].Label) +
                ", over the candidates each machine shares with it";
  Table.AddColumn("Machine", false);
  for (TPrecision Precision : AllPrecisions) Table.AddColumn(PrecisionWord(Precision), true);
  Table.AddColumn("All", true);
  // Only with repetitions, so that the table of single runs stays as it was.
  const bool Repeated = HasRepeatedGeomeans(Comparison);
  if (Repeated) Table.AddColumn("ratio of runs", true);
  Table.AddColumn("Sections", true);
  Table.AddColumn("File", false);
  for (const TComparedMachine& Machine : Comparison.Machines) {
    if (!Machine.HasTotals) continue;
    std::vector<std::string>& Cells = Table.Rows.emplace_back(1, PrintableText(Machine.Label));
    // ByPrecision is walked in its own order while the headings follow AllPrecisions, so the two
    // must agree in order and length.
    for (const std::optional<double>& Ratio : Machine.Geomean.ByPrecision) Cells.push_back(RatioText(Ratio));
    Cells.push_back(RatioText(Machine.Geomean.All));
    if (Repeated) Cells.push_back(RepeatedRatioText(Machine.RepeatedGeomean, Machine.RepeatedGeomeanSignificant));
    Cells.push_back(std::to_string(Machine.Sections));
    // Shows the first file only and requires that the machine has one, since front() of an empty
    // list is undefined.
    Cells.push_back(PrintableText(Machine.Files.front()));
  }
  return Table;
}

// When no verdict differs, the result has a header and no rows, and ComparisonTables then gives it
// a title that says so.
TTextTable VerdictChangesTable(const TComparison& Comparison)
{
  TTextTable Table;
  Table.Title = "Verdicts that differ between machines";
  Table.AddColumn("Precision", false);
  Table.AddColumn("Candidate", false);
  for (const TComparedMachine& Machine : Comparison.Machines)
    if (Machine.HasVerdicts) Table.AddColumn(Machine.Label, false);
  for (const TComparedRow& Row : Comparison.Rows) {
    if (!Row.VerdictDiffers()) continue;
    std::vector<std::string>& Cells = Table.Rows.emplace_back();
    Cells.push_back(PrecisionWord(Row.Precision));
    Cells.push_back(PrintableText(Row.Name));
    for (size_t M = 0; M < Comparison.Machines.size(); ++M)
      if (Comparison.Machines[M].HasVerdicts) Cells.push_back(VerdictText(Row.Cells[M].Passed));
  }
  return Table;
}

// What each machine is, for the page, where a reader meets the machines first.
TTextTable MachinesTable(const TComparison& Comparison)
{
  TTextTable Table;
  Table.Title = "Machines";
  Table.Audience = TAudience::Page;
  for (const char* Caption : {"Machine", "Processor", "Operating system", "Files"}) Table.AddColumn(Caption, false);
  Table.AddColumn("Sections", true);
  Table.AddColumn("Latest section", false);
  const auto Shown = [](const std::string& Text) { return Text.empty() ? std::string("-") : PrintableText(Text); };
  for (const TComparedMachine& Machine : Comparison.Machines) {
    std::string Files;
    for (const std::string& File : Machine.Files) Files += (Files.empty() ? "" : "; ") + PrintableText(File);
    Table.Rows.push_back({PrintableText(Machine.Label), Shown(Machine.Processor), Shown(Machine.OperatingSystem), Files,
                          std::to_string(Machine.Sections), Shown(Machine.LatestDate)});
  }
  return Table;
}

// Sets the order a reader meets the tables in: machines, then each precision that has rows, then
// the overall means and the verdict changes, these two only when more than one machine has such
// figures.
std::vector<TTextTable> ComparisonTables(const TComparison& Comparison, const TPrecisionFigures& Figures)
{
  std::vector<TTextTable> Tables = {MachinesTable(Comparison)};
  for (TPrecision Precision : AllPrecisions)
    if (TTextTable Table = PrecisionTable(Comparison, Precision); !Table.Rows.empty()) {
      // Set before the table is moved away. Figures is indexed by precision, so a precision left
      // out does not shift the pictures of the others.
      Table.Figure = Figures[Precision];
      Tables.push_back(std::move(Table));
    }
  const auto Count = [&](bool TComparedMachine::*Has) {
    return std::count_if(Comparison.Machines.begin(), Comparison.Machines.end(),
                         [Has](const auto& M) { return M.*Has; });
  };
  if (Count(&TComparedMachine::HasTotals) > 1) Tables.push_back(GeomeanTable(Comparison));
  if (Count(&TComparedMachine::HasVerdicts) > 1) {
    TTextTable Changes = VerdictChangesTable(Comparison);
    // Unlike a precision's table, this one is kept without rows, because finding no difference
    // between the machines is itself a result.
    if (Changes.Rows.empty()) Changes.Title = "No candidate's verdict differs between machines.";
    Tables.push_back(std::move(Changes));
  }
  return Tables;
}

// One row per candidate and machine, its figures as the tables show them.
TTable CsvTable(const TComparison& Comparison)
{
  const bool AllSections = Comparison.Sections == TSectionChoice::All, Repeated = HasRepeatedRatios(Comparison);
  TTable Table = {.Audience = TAudience::Csv};
  for (const char* Key : {"precision", "name", "machine", "status", "total", "ratio", "verdict"})
    Table.Fields.push_back({Key, ""});
  // Optional columns come in a fixed order, sections before runs. The values below are appended in
  // that same order, since a value finds its key by index alone.
  if (AllSections) Table.Fields.insert(Table.Fields.end(), {{"section_totals", ""}, {"spread", ""}});
  if (Repeated)
    for (const char* Key : {"runs_ratio", "runs_ratio_low", "runs_ratio_high", "p_value", "significant"})
      Table.Fields.push_back({Key, ""});
  for (const TComparedRow& Row : Comparison.Rows) {
    for (size_t M = 0; M < Comparison.Machines.size(); ++M) {
      const TComparedCell& Cell = Row.Cells[M];
      // A machine that has nothing on a candidate gets no row. The section list counts too: with
      // all sections, a candidate absent from the shown section but measured in another keeps its
      // row, with an empty status and total.
      const bool Seen = Cell.Passed ||
                        std::any_of(Cell.BySection.begin(), Cell.BySection.end(),
                                    [](const TMeasurement& S) { return S.State != TState::Absent; }) ||
                        Cell.Shown.State != TState::Absent;
      if (!Seen) continue;
      // A row kept for its verdict alone has an empty status. The total is filled for a measured
      // run only, so a failure cannot be read as a total of 0.
      const std::string Status = Cell.Shown.State == TState::Measured ? "measured"
                                 : Cell.Shown.State == TState::Failed ? "failed"
                                                                      : "";
      // Ratios have six decimals here against three in the tables for people, and a missing ratio
      // or verdict is empty rather than "-".
      std::vector<std::string> Fields = {PrecisionWord(Row.Precision),
                                         PrintableText(Row.Name),
                                         PrintableText(Comparison.Machines[M].Label),
                                         Status,
                                         Cell.Shown.State == TState::Measured ? std::to_string(Cell.Shown.Total) : "",
                                         Cell.Ratio ? Fixed(*Cell.Ratio, 6) : "",
                                         Cell.Passed ? VerdictText(Cell.Passed) : ""};
      if (AllSections) {
        Fields.push_back(TotalsText(Cell, true));
        Fields.push_back(Cell.SpreadPercent ? Fixed(*Cell.SpreadPercent, 3) : "");
      }
      if (Repeated && Cell.RepeatedRatio) {
        const TRatioEstimate& Estimate = *Cell.RepeatedRatio;
        const bool Bounded = Estimate.Interval.has_value();
        Fields.push_back(Fixed(Estimate.Ratio, 6));
        Fields.push_back(Bounded ? Fixed(Estimate.Interval->Low, 6) : "");
        Fields.push_back(Bounded ? Fixed(Estimate.Interval->High, 6) : "");
        Fields.push_back(Fixed(Estimate.PValue, 6));
        Fields.push_back(Cell.RatioSignificant ? "true" : "false");
      } else if (Repeated) {
        // Five empty texts stand for the five runs columns, so a row without an estimate is as
        // long as the others; adding a runs key means raising this count.
        Fields.insert(Fields.end(), 5, "");
      }
      TRecord& Record = Table.Records.emplace_back(TRecord::object());
      for (size_t F = 0; F < Fields.size(); ++F) Record[Table.Fields[F].Key] = Fields[F];
    }
  }
  return Table;
}

TJson OptionalNumber(const std::optional<double>& Value) { return Value ? TJson(*Value) : TJson(nullptr); }

// The numbers go in unrounded, unlike the texts of the tables; "ci" is the pair of low and high,
// or null as a whole.
TJson EstimateJson(const TRatioEstimate& Estimate, bool Significant)
{
  const std::optional<TInterval>& Interval = Estimate.Interval;
  return {{"ratio", Estimate.Ratio},
          {"ci", Interval ? TJson::array({Interval->Low, Interval->High}) : TJson(nullptr)},
          {"p_value", Estimate.PValue},
          {"significant", Significant}};
}

// Failed and Absent both become null. In "totals" they stay apart because an absent machine gets
// no key there; in a list of sections they look the same.
TJson MeasurementJson(const TMeasurement& Measurement)
{
  return Measurement.State == TState::Measured ? TJson(Measurement.Total) : TJson(nullptr);
}

// The object a script reads: baseline, machines, results, verdict_changes and problems.
void AddJsonTables(TOutputDocument& Document, const TComparison& Comparison)
{
  const bool AllSections = Comparison.Sections == TSectionChoice::All, Repeated = HasRepeatedRatios(Comparison);
  // Root is a workspace at first: the lists grow in it and leave for tables of their own at the
  // end, so "baseline" is what this function leaves in JsonOnly.
  TJson& Root = Document.JsonOnly;
  Root["baseline"] = Comparison.Machines[Comparison.Baseline].Label;
  Root["machines"] = TJson::array();
  for (const TComparedMachine& Machine : Comparison.Machines) {
    TJson Geomean = TJson::object(), Fastest = TJson::object();
    for (TPrecision Precision : AllPrecisions) {
      Geomean[PrecisionWord(Precision)] = OptionalNumber(Machine.Geomean.ByPrecision[Precision]);
      // A precision without a fastest candidate has no key here, while a missing geometric mean is
      // kept as null.
      if (Machine.Fastest[Precision]) Fastest[PrecisionWord(Precision)] = *Machine.Fastest[Precision];
    }
    Geomean["all"] = OptionalNumber(Machine.Geomean.All);
    // Entry refers into the list and is used before the next machine is added, which could move
    // the elements.
    TJson& Entry = Root["machines"].emplace_back(TJson{{"label", Machine.Label},
                                                       {"file", Machine.Files.front()},
                                                       {"files", Machine.Files},
                                                       {"sections", Machine.Sections},
                                                       {"processor", Machine.Processor},
                                                       {"os", Machine.OperatingSystem},
                                                       {"latest_date", Machine.LatestDate},
                                                       {"geomean_ratio", Geomean},
                                                       {"fastest", Fastest}});
    if (Machine.RepeatedGeomean)
      Entry["geomean_runs_ratio"] = EstimateJson(*Machine.RepeatedGeomean, Machine.RepeatedGeomeanSignificant);
  }

  Root["results"] = TJson::array();
  Root["verdict_changes"] = TJson::array();
  for (const TComparedRow& Row : Comparison.Rows) {
    TJson Totals = TJson::object(), Ratios = TJson::object(), Verdicts = TJson::object(),
          SectionTotals = TJson::object(), Spreads = TJson::object(), Repetitions = TJson::object(),
          RunsRatios = TJson::object();
    for (size_t M = 0; M < Comparison.Machines.size(); ++M) {
      const TComparedCell& Cell = Row.Cells[M];
      const std::string& Label = Comparison.Machines[M].Label;
      // With A measured at 1200, B failed and C without the candidate, "totals" becomes {"A":
      // 1200, "B": null}. The labels are the keys, so they must be unique or one machine would
      // overwrite another.
      if (Cell.Shown.State != TState::Absent) Totals[Label] = MeasurementJson(Cell.Shown);
      if (Cell.Ratio) Ratios[Label] = *Cell.Ratio;
      if (Cell.Passed) Verdicts[Label] = VerdictText(Cell.Passed);
      if (AllSections && !Cell.BySection.empty()) {
        TJson& List = SectionTotals[Label] = TJson::array();
        for (const TMeasurement& Section : Cell.BySection) List.push_back(MeasurementJson(Section));
        Spreads[Label] = OptionalNumber(Cell.SpreadPercent);
      }
      if (!Cell.Repetitions.empty()) Repetitions[Label] = Cell.Repetitions;
      if (Cell.RepeatedRatio) RunsRatios[Label] = EstimateJson(*Cell.RepeatedRatio, Cell.RatioSignificant);
    }
    TJson Result = {
        {"precision", PrecisionWord(Row.Precision)}, {"name", Row.Name}, {"totals", Totals}, {"ratios", Ratios}};
    if (!Verdicts.empty()) Result["verdicts"] = Verdicts;
    if (AllSections) {
      Result["section_totals"] = SectionTotals;
      Result["spread_percent"] = Spreads;
    }
    // One ratio of runs anywhere gives every result both keys, even when their objects are empty.
    // Without such a ratio, repetitions that were collected above are left out.
    if (Repeated) {
      Result["repetitions"] = Repetitions;
      Result["runs_ratios"] = RunsRatios;
    }
    Root["results"].push_back(std::move(Result));
    // Result took a copy of Verdicts, so the object is still filled here after Result has been
    // moved into the list.
    if (Row.VerdictDiffers())
      Root["verdict_changes"].push_back(
          {{"precision", PrecisionWord(Row.Precision)}, {"name", Row.Name}, {"verdicts", Verdicts}});
  }
  Root["problems"] = Comparison.Problems;
  // The lists are tables of their own, "results" the first.
  for (const char* Key : {"results", "machines", "verdict_changes", "problems"}) {
    TTable& Table = Document.Tables.emplace_back(TTable{.Key = Key, .Audience = TAudience::Json});
    // The elements are copied, so the list must stay in Root until this loop is done; erasing it
    // then keeps the data from appearing twice.
    for (const TJson& Element : Root[Key]) Table.Records.push_back(Element);
    Root.erase(Key);
  }
}

// How sure the repeated runs make the overall ratio: " (whole runs: 0.512 x, 95 % interval
// [0.508, 0.517])", and where they cannot tell the machine from the baseline, that and its p.
std::string WholeRunsText(const TComparedMachine& Machine)
{
  // An empty text lets Headline append the result without a test. Otherwise the text brings its
  // own leading space and closing parenthesis.
  if (!Machine.RepeatedGeomean) return "";
  const TRatioEstimate& Estimate = *Machine.RepeatedGeomean;
  std::string Text = fmt::format(" (whole runs: {:.3f} x", Estimate.Ratio);
  if (Estimate.Interval)
    Text += fmt::format(", 95 % interval [{:.3f}, {:.3f}]", Estimate.Interval->Low, Estimate.Interval->High);
  if (!Machine.RepeatedGeomeanSignificant)
    Text += fmt::format(", not told apart from the baseline, p = {:.2g}", Estimate.PValue);
  return Text + ")";
}

// What a reader must see first: which machine is fastest and by how much, which candidates
// change verdict, and which sections the figures come from.
std::vector<std::string> Headline(const TComparison& Comparison)
{
  std::vector<std::string> Lines;
  // Holds pointers into Comparison.Machines because Place recognises the baseline by its address;
  // a copy of a machine would not match it.
  std::vector<const TComparedMachine*> Timed;
  for (const TComparedMachine& Machine : Comparison.Machines)
    if (Machine.HasTotals && Machine.Geomean.All) Timed.push_back(&Machine);
  if (Timed.size() > 1) {
    // A lower geometric mean is a faster machine, so the front is the fastest and the back the
    // slowest. The stable sort keeps machines with equal means in the comparison's order.
    std::stable_sort(Timed.begin(), Timed.end(),
                     [](const auto* A, const auto* B) { return *A->Geomean.All < *B->Geomean.All; });
    const std::string Baseline = PrintableText(Comparison.Machines[Comparison.Baseline].Label);
    const auto Place = [&](const TComparedMachine& Machine) {
      const std::string Label = PrintableText(Machine.Label);
      if (&Machine == &Comparison.Machines[Comparison.Baseline]) return Label + " (the baseline)";
      return fmt::format("{}, at {:.3f} x the baseline's totals{}", Label, *Machine.Geomean.All,
                         WholeRunsText(Machine));
    };
    std::vector<std::string> Fastest;
    // A tie means exactly equal means: 0.9801 and 0.9802 are not tied, although both are printed
    // as 0.980. Tied machines are joined by "and" in one sentence.
    for (const TComparedMachine* Machine : Timed)
      if (*Machine->Geomean.All == *Timed.front()->Geomean.All) Fastest.push_back(Place(*Machine));
    Lines.push_back(
        fmt::format("Fastest overall{}: {}; slowest: {}; geometric means of the ratios to {} over the "
                    "candidates each shares with it.",
                    Fastest.size() > 1 ? " (tied)" : "", fmt::join(Fastest, " and "), Place(*Timed.back()), Baseline));
  }
  const auto WithVerdicts = std::count_if(Comparison.Machines.begin(), Comparison.Machines.end(),
                                          [](const TComparedMachine& M) { return M.HasVerdicts; });
  if (WithVerdicts > 1) {
    std::string Changed;
    for (const TComparedRow& Row : Comparison.Rows)
      if (Row.VerdictDiffers())
        Changed +=
            (Changed.empty() ? "" : ", ") + std::string(PrecisionWord(Row.Precision)) + " " + PrintableText(Row.Name);
    Lines.push_back(Changed.empty() ? "No candidate changes verdict between machines."
                                    : "Verdict changes between machines: " + Changed + ".");
  }
  switch (Comparison.Sections) {
    case TSectionChoice::Latest: Lines.push_back("Figures of the latest section of each file."); break;
    case TSectionChoice::Numbered: Lines.push_back("Figures of the section asked for in each file."); break;
    case TSectionChoice::All:
      Lines.push_back("Totals of every section, with their spread; ratios of the latest.");
      break;
  }
  return Lines;
}

}  // namespace

TOutputDocument ComparisonDocument(const TComparison& Comparison, const TPrecisionFigures& Figures)
{
  TOutputDocument Document = {.Title = "Comparison of " + std::to_string(Comparison.Machines.size()) + " machines",
                              .Notes = Headline(Comparison),
                              .ResultsFromFiles = true};
  Document.Notes.push_back(std::string("Totals: ") + TotalUnit + ".");
  for (const TTextTable& Table : ComparisonTables(Comparison, Figures)) Document.Tables.push_back(DocumentTable(Table));
  // The CSV and JSON tables repeat figures of the tables above for other readers. They share one
  // list, and the Audience of each table tells them apart.
  Document.Tables.push_back(CsvTable(Comparison));
  AddJsonTables(Document, Comparison);
  return Document;
}
