/*
 * Merges parsed report files into one table with a row per candidate and a column per machine,
 * then derives ratios, rankings and means from it. The builder's constructor labels the files,
 * joins those with the same label into one machine and finds the baseline. Build then reads the
 * chosen sections into maps keyed by machine and row number, bounds the size, fills the cells from
 * the maps, sorts the rows against the baseline and summarises the machines. Row numbers are given
 * out in order of first appearance and stop matching positions in the table once the rows are
 * sorted, so cells must be filled before that. Input that cannot be compared ends in a
 * TComparisonError, whose flag tells wrong options from unsuitable files.
 */
#include "compare/MachineComparison.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <tuple>

#include "stats/RankTests.h"
#include "stats/SampleSummary.h"

namespace {

using TState = TMeasurement::TState;

// A section whose header names this job supplies totals; a section of any other job is read for
// its verdicts.
constexpr std::string_view BenchmarkJob = "benchmark";

// The job a file is the record of: that of its latest section.
const std::string& FileJob(const TReportFile& File) { return File.Sections.back().Header.Job; }

// The pointers lead into File, so they hold only while the caller's files stay alive and
// unchanged. Sections keep the file's order, oldest first, which later code relies on when it
// takes back() as the latest.
std::vector<const TReportSection*> ChosenSections(const TReportFile& File, const TCompareOptions& Options)
{
  std::vector<const TReportSection*> Chosen;
  switch (Options.Sections) {
    case TSectionChoice::Latest: Chosen.push_back(&File.Sections.back()); break;
    case TSectionChoice::Numbered:
      // Numbers count from 1, so the default of 0 is refused here rather than wrapping round in
      // the subtraction below. With 3 sections, number 3 picks index 2 and number 4 throws.
      if (Options.SectionNumber < 1 || Options.SectionNumber > File.Sections.size())
        throw TComparisonError(File.Path + " has " + std::to_string(File.Sections.size()) + " sections, no section " +
                                   std::to_string(Options.SectionNumber),
                               false);
      Chosen.push_back(&File.Sections[Options.SectionNumber - 1]);
      break;
    case TSectionChoice::All:
      for (const TReportSection& Section : File.Sections) Chosen.push_back(&Section);
      break;
  }
  return Chosen;
}

// The label of each file, in file order; see CompareReportFiles.
std::vector<std::string> FileLabels(const std::vector<TReportFile>& Files, const TCompareOptions& Options)
{
  // When the options name one path twice, the later label replaces the earlier one.
  std::map<std::string, std::string> Chosen;
  // Not a structured binding: Clang 14 cannot capture one in a lambda.
  for (const std::pair<std::string, std::string>& Entry : Options.Labels) {
    const std::string &Path = Entry.first, &Label = Entry.second;
    // Paths are matched as exact strings against the files as given, so a mistyped path stops the
    // comparison instead of leaving its label unused.
    if (std::none_of(Files.begin(), Files.end(), [&](const TReportFile& File) { return File.Path == Path; }))
      throw TComparisonError("a label for " + Path + ", which is not among the files compared", true);
    if (Label.empty()) throw TComparisonError("an empty label for " + Path, true);
    Chosen[Path] = Label;
  }

  // The tag, or for a renamed file its name without the extension.
  const auto Key = [](const TReportFile& File) {
    return File.Tag.empty() ? std::filesystem::path(File.Path).stem().string() : File.Tag;
  };
  // Files with a chosen label are left out, so they do not make a tag count as shared. Two
  // benchmark files and one validation file of a tag give counts of 2 and 1; the 2 is enough to
  // make all three give up the tag as their label.
  std::map<std::pair<std::string, std::string>, size_t> FilesOfKeyAndJob;
  for (const TReportFile& File : Files)
    if (!Chosen.contains(File.Path)) ++FilesOfKeyAndJob[{Key(File), FileJob(File)}];

  std::vector<std::string> Labels;
  std::vector<bool> ByDescription;
  for (const TReportFile& File : Files) {
    const auto Found = Chosen.find(File.Path);
    // Every file of the tag, so that a validation file follows the benchmark file of its machine.
    const bool TagShared =
        Found == Chosen.end() && std::any_of(FilesOfKeyAndJob.begin(), FilesOfKeyAndJob.end(), [&](const auto& Entry) {
          return Entry.first.first == Key(File) && Entry.second > 1;
        });
    const std::string& Cpu = File.Sections.back().Header.CpuDescription;
    // In order of preference: the user's label, the tag while it is unshared, the processor
    // description, and the path where the description is empty.
    Labels.push_back(Found != Chosen.end() ? Found->second : !TagShared ? Key(File) : Cpu.empty() ? File.Path : Cpu);
    ByDescription.push_back(TagShared);
  }
  // Processor descriptions that are shared too (one machine's runs kept in two places).
  std::vector<bool> ByPath(Files.size(), false);
  // Clashes are marked first and the labels replaced in a second loop. Renaming at once would hide
  // the clash from the other file: of two files labelled by the same processor, the first would
  // become a path and the second would no longer find its equal.
  for (size_t I = 0; I < Files.size(); ++I)
    for (size_t J = 0; J < Files.size(); ++J)
      if (I != J && ByDescription[I] && ByDescription[J] && Labels[I] == Labels[J] &&
          FileJob(Files[I]) == FileJob(Files[J]))
        ByPath[I] = true;
  for (size_t I = 0; I < Files.size(); ++I)
    if (ByPath[I]) Labels[I] = Files[I].Path;
  return Labels;
}

// A candidate's outcome in one section: the fastest of its result lines, as "Clean Results"
// keeps it; failed only when no run of it in the section was measured.
void Record(TMeasurement& Measurement, const TReportLine& Line)
{
  // The caller has already dropped validation lines, so a line that is no result counts as a
  // failed run. A failure never overrides a measurement, whichever comes first: 412, a failure and
  // 405 give Measured with 405.
  if (Line.Kind == TReportLine::TKind::Result) {
    if (Measurement.State != TState::Measured || Line.Total < Measurement.Total)
      Measurement = {TState::Measured, Line.Total};
  } else if (Measurement.State == TState::Absent) {
    Measurement.State = TState::Failed;
  }
}

// Meant for a single use: Build can be called only on an rvalue and moves the result out. The
// builder keeps a reference to the options and pointers to the files, so both must outlive it.
class TComparisonBuilder {
 public:
  // Each file must hold at least one section, because labels, jobs and machine details are read
  // from the last one.
  TComparisonBuilder(const std::vector<TReportFile>& Files, const TCompareOptions& Options) : Options(Options)
  {
    Comparison.Sections = Options.Sections;
    const std::vector<std::string> Labels = FileLabels(Files, Options);
    std::map<std::string, size_t> MachineOfLabel;
    std::set<std::string> Paths;
    for (size_t I = 0; I < Files.size(); ++I) {
      const TReportFile& File = Files[I];
      if (!Paths.insert(File.Path).second) throw TComparisonError(File.Path + " is given twice", true);
      // The size is taken before the machine is appended, so it is the new machine's index.
      // Comparison.Machines and MachineFiles must grow together, as both are indexed by it.
      const auto [Found, New] = MachineOfLabel.try_emplace(Labels[I], Comparison.Machines.size());
      if (New) {
        const TReportSectionHeader& Latest = File.Sections.back().Header;
        TComparedMachine& Machine = Comparison.Machines.emplace_back();
        Machine.Label = Labels[I];
        Machine.Sections = File.Sections.size();
        Machine.Processor = Latest.CpuDescription;
        Machine.OperatingSystem = Latest.OsDescription;
        Machine.LatestDate = Latest.Timestamp;
        MachineFiles.emplace_back();
      }
      // A machine may hold one file per job. A benchmark file and a validation file with the same
      // label join here, while two of the same job would mix their totals or verdicts and are
      // refused. This also catches a user's label that equals another file's tag.
      for (const TReportFile* Other : MachineFiles[Found->second])
        if (FileJob(*Other) == FileJob(File))
          throw TComparisonError(
              "two " + FileJob(File) + " files are labelled " + Labels[I] + ": " + Other->Path + " and " + File.Path,
              true);
      Comparison.Machines[Found->second].Files.push_back(File.Path);
      MachineFiles[Found->second].push_back(&File);
      for (const TReportProblem& Problem : File.Problems) Comparison.Problems.push_back(Problem.Text());
    }
    // Comes last because the baseline is looked up among the finished labels.
    Comparison.Baseline = BaselineIndex();
  }

  TComparison Build() &&
  {
    // All machines are read before any cell is made, since a later machine can still add rows.
    for (size_t Machine = 0; Machine < MachineFiles.size(); ++Machine)
      for (const TReportFile* File : MachineFiles[Machine]) ReadSections(Machine, *File);
    // Must stand before the cells are allocated, so that an oversized table is refused rather than
    // built.
    RequireBoundedSize();
    for (size_t Row = 0; Row < Comparison.Rows.size(); ++Row) {
      Comparison.Rows[Row].Cells.resize(Comparison.Machines.size());
      for (size_t Machine = 0; Machine < Comparison.Machines.size(); ++Machine) FillCell(Row, Machine);
    }
    RankRows();
    // The rows are sorted and their ratios set by now; the summaries need both, the ratios for the
    // means and the order to settle ties for the fastest.
    for (size_t Machine = 0; Machine < Comparison.Machines.size(); ++Machine) {
      Summarise(Machine);
      if (Machine != Comparison.Baseline) CompareWholeRuns(Machine);
    }
    // A member is not moved implicitly on return, so without std::move the whole table would be
    // copied.
    return std::move(Comparison);
  }

 private:
  size_t BaselineIndex() const
  {
    if (Options.Baseline.empty()) return 0;
    std::string Known;
    for (size_t Machine = 0; Machine < Comparison.Machines.size(); ++Machine) {
      if (Comparison.Machines[Machine].Label == Options.Baseline) return Machine;
      Known += (Machine == 0 ? "" : ", ") + Comparison.Machines[Machine].Label;
    }
    // The message lists the labels in machine order, because a label may have turned into a
    // processor description or a path that the user did not expect.
    throw TComparisonError("no machine labelled " + Options.Baseline + " (the labels are: " + Known + ")", true);
  }

  // Counts what the cells will hold, as the sum of three parts. For 2000 candidates on 4 machines
  // with 10 benchmark sections each and every section shown, that is 8000 + 4 x 20000 = 88000,
  // plus any repetitions. A sum equal to the limit still passes.
  void RequireBoundedSize() const
  {
    size_t Totals = Comparison.Rows.size() * Comparison.Machines.size();
    // A cell gets an entry for each section even where the candidate is absent from it, hence the
    // full product.
    if (Options.Sections == TSectionChoice::All)
      for (const auto& [Machine, Sections] : BenchmarkSections) Totals += Comparison.Rows.size() * Sections.size();
    for (const auto& [Machine, Sections] : SectionRepetitions)
      for (const auto& Section : Sections)
        for (const auto& [Row, Repeated] : Section) Totals += Repeated.size();
    if (Totals > MaxComparedTotals)
      throw TComparisonError(std::to_string(Comparison.Rows.size()) + " candidates in " +
                                 std::to_string(Comparison.Machines.size()) +
                                 " machines' sections make more totals than one comparison holds (" +
                                 std::to_string(MaxComparedTotals) + ")",
                             false);
  }

  size_t RowOf(const TReportLine& Line)
  {
    // Precision and name together identify a candidate, so the same name in two precisions makes
    // two rows. The number given is the row's position until RankRows sorts the table.
    const auto [Found, New] = RowIndex.try_emplace({PrecisionIndex(Line.Precision), Line.Name}, Comparison.Rows.size());
    if (New) Comparison.Rows.push_back({Line.Precision, Line.Name, {}});
    return Found->second;
  }

  void ReadSections(size_t Machine, const TReportFile& File)
  {
    // A section is the record of its own job; lines of the other kind are leftovers that the
    // report held when it was written.
    for (const TReportSection* Section : ChosenSections(File, Options)) {
      if (Section->Header.Job == BenchmarkJob) {
        // Both maps are added for every benchmark section, even if they stay empty. That keeps the
        // two lists in step, so back() means the same section in both and an older section's
        // repetitions are not taken for the latest one's.
        std::map<size_t, TMeasurement>& Totals = BenchmarkSections[Machine].emplace_back();
        std::map<size_t, std::vector<double>>& Repeated = SectionRepetitions[Machine].emplace_back();
        // Goes by index because RepeatedTotals runs parallel to Lines, and may be shorter.
        for (size_t I = 0; I < Section->Lines.size(); ++I) {
          const TReportLine& Line = Section->Lines[I];
          if (Line.Kind == TReportLine::TKind::Validation) continue;
          const size_t Row = RowOf(Line);
          Record(Totals[Row], Line);
          if (I < Section->RepeatedTotals.size() && Section->RepeatedTotals[I].size() >= 2)
            Repeated[Row].assign(Section->RepeatedTotals[I].begin(), Section->RepeatedTotals[I].end());
        }
      } else {
        for (const TReportLine& Line : Section->Lines) {
          if (Line.Kind != TReportLine::TKind::Validation) continue;
          // Verdicts add up over all chosen sections of the machine: pass, fail, pass gives false.
          // A candidate that has only been validated gets a row here too.
          const auto [Verdict, New] = Verdicts[Machine].try_emplace(RowOf(Line), Line.Passed);
          if (!New) Verdict->second = Verdict->second && Line.Passed;
        }
      }
    }
  }

  void FillCell(size_t Index, size_t Machine)
  {
    TComparedCell& Cell = Comparison.Rows[Index].Cells[Machine];
    // A section without the row adds an Absent entry, so position N in BySection is the same
    // section for every row of the machine.
    for (const std::map<size_t, TMeasurement>& Section : BenchmarkSections[Machine]) {
      const auto Found = Section.find(Index);
      Cell.BySection.push_back(Found == Section.end() ? TMeasurement{} : Found->second);
    }
    // A bench run's headline is the median of its repetitions, never one of them.
    if (const std::vector<double>* Repeated = RepeatedRuns(Index, Machine)) {
      Cell.Repetitions = *Repeated;
      Cell.BySection.back().Total = static_cast<int32_t>(std::lround(Median(*Repeated)));
    }
    // Shown has to be copied before the next line empties BySection. With that list empty, the
    // spread stays unset and the repetitions found above are kept.
    if (!Cell.BySection.empty()) Cell.Shown = Cell.BySection.back();
    if (Options.Sections != TSectionChoice::All) Cell.BySection.clear();
    Cell.SpreadPercent = Spread(Cell.BySection);
    // Three or more measured sections take precedence over the repetitions within the latest one;
    // with fewer, those repetitions stay.
    if (const std::vector<double> Totals = MeasuredTotals(Cell.BySection); Totals.size() >= 3)
      Cell.Repetitions = Totals;
    if (const auto Found = Verdicts[Machine].find(Index); Found != Verdicts[Machine].end()) Cell.Passed = Found->second;
  }

  // The totals of the repeated runs of the row in the machine's latest chosen benchmark
  // section, when it holds them.
  const std::vector<double>* RepeatedRuns(size_t Index, size_t Machine) const
  {
    const auto Sections = SectionRepetitions.find(Machine);
    if (Sections == SectionRepetitions.end() || Sections->second.empty()) return nullptr;
    const auto Found = Sections->second.back().find(Index);
    return Found == Sections->second.back().end() ? nullptr : &Found->second;
  }

  static std::vector<double> MeasuredTotals(const std::vector<TMeasurement>& Sections)
  {
    std::vector<double> Totals;
    for (const TMeasurement& Measurement : Sections)
      if (Measurement.State == TState::Measured) Totals.push_back(Measurement.Total);
    return Totals;
  }

  // Totals of 400, 410 and 420 give 100 x 20 / 410, about 4.9 percent. A NaN becomes no value, so
  // readers need only test whether one is present.
  static std::optional<double> Spread(const std::vector<TMeasurement>& Sections)
  {
    const std::vector<double> Totals = MeasuredTotals(Sections);
    if (Totals.size() < 2) return std::nullopt;
    const double Percent = RangePercent(Totals);
    if (std::isnan(Percent)) return std::nullopt;
    return Percent;
  }

  // Runs are stored oldest first, so the tail holds the latest: of 250 runs, those from the 151st
  // on are used. The span refers to the caller's vector and must not outlive it.
  static std::span<const double> LatestRuns(const std::vector<double>& Repetitions)
  {
    return std::span(Repetitions).last(std::min(Repetitions.size(), MaxRunsCompared));
  }

  // Sets the ratios that Summarise averages, then sorts. The baseline gets a ratio of 1 to itself
  // where its total is positive, but no repeated ratio.
  void RankRows()
  {
    const size_t Baseline = Comparison.Baseline;
    for (TComparedRow& Row : Comparison.Rows) {
      const TMeasurement& Base = Row.Cells[Baseline].Shown;
      const std::vector<double>& BaseRepetitions = Row.Cells[Baseline].Repetitions;
      for (size_t Machine = 0; Machine < Row.Cells.size(); ++Machine) {
        TComparedCell& Cell = Row.Cells[Machine];
        // A zero baseline total is excluded as a divisor. The conversion to double keeps the
        // fraction: 450 against 400 is 1.125, not 1.
        if (Cell.Shown.State == TState::Measured && Base.State == TState::Measured && Base.Total > 0)
          Cell.Ratio = double(Cell.Shown.Total) / double(Base.Total);
        if (Machine != Baseline && !Cell.Repetitions.empty() && !BaseRepetitions.empty()) {
          Cell.RepeatedRatio = HodgesLehmannRatio(LatestRuns(Cell.Repetitions), LatestRuns(BaseRepetitions));
          Cell.RatioSignificant = Cell.RepeatedRatio->PValue < SignificanceLevel;
        }
      }
    }
    // The sort must be stable: rows the baseline did not measure all rank with total 0 and so keep
    // their order of first appearance. Within one precision, baseline totals of 400, none and 380
    // come out as 380, 400, none.
    std::stable_sort(Comparison.Rows.begin(), Comparison.Rows.end(),
                     [Baseline](const TComparedRow& A, const TComparedRow& B) {
                       const auto Rank = [Baseline](const TComparedRow& Row) {
                         const TMeasurement& Base = Row.Cells[Baseline].Shown;
                         const bool Measured = Base.State == TState::Measured;
                         return std::tuple(PrecisionIndex(Row.Precision), !Measured, Measured ? Base.Total : 0);
                       };
                       return Rank(A) < Rank(B);
                     });
  }

  void Summarise(size_t Machine)
  {
    TComparedMachine& Summary = Comparison.Machines[Machine];
    Summary.HasTotals = !BenchmarkSections[Machine].empty();
    Summary.HasVerdicts = !Verdicts[Machine].empty();
    TPerPrecision<double> LogSum;
    TPerPrecision<size_t> Count;
    TPerPrecision<int32_t> Fastest;
    for (const TComparedRow& Row : Comparison.Rows) {
      const TPrecision P = Row.Precision;
      const TComparedCell& Cell = Row.Cells[Machine];
      // The logarithm needs a ratio above zero, so a candidate whose total here is 0 is left out
      // of the mean. Ratios of 2 and 0.5 have logarithms that cancel, giving a mean of 1.
      if (Cell.Ratio && *Cell.Ratio > 0) {
        LogSum[P] += std::log(*Cell.Ratio);
        ++Count[P];
      }
      // The comparison is strict, so of equal totals the first row wins, which is the one ranked
      // better on the baseline.
      if (Cell.Shown.State == TState::Measured && (!Summary.Fastest[P] || Cell.Shown.Total < Fastest[P])) {
        Summary.Fastest[P] = Row.Name;
        Fastest[P] = Cell.Shown.Total;
      }
    }
    double AllSum = 0;
    size_t AllCount = 0;
    // The overall mean weighs candidates equally, not precisions. Three ratios of 2 in one
    // precision and a single 1 in another give 2 to the power 3/4, about 1.68, rather than the
    // 1.41 that averaging the two precisions would give.
    for (TPrecision P : AllPrecisions) {
      if (Count[P] > 0) Summary.Geomean.ByPrecision[P] = std::exp(LogSum[P] / double(Count[P]));
      AllSum += LogSum[P];
      AllCount += Count[P];
    }
    if (AllCount > 0) Summary.Geomean.All = std::exp(AllSum / double(AllCount));
  }

  // The machine's repeated runs as whole runs, the latest MaxRunsCompared of them: per run, each
  // row's total. As for the cells, with every section shown three or more sections are the runs,
  // else a bench run's repetitions are. Fewer than two runs are none.
  std::vector<std::map<size_t, double>> WholeRuns(size_t Machine) const
  {
    std::vector<std::map<size_t, double>> Runs;
    const auto Sections = BenchmarkSections.find(Machine);
    if (Sections == BenchmarkSections.end()) return Runs;
    if (Options.Sections == TSectionChoice::All && Sections->second.size() >= 3) {
      // A section that measured nothing still becomes a run, an empty one; if it is among the runs
      // kept, CompareWholeRuns finds no shared row.
      for (const std::map<size_t, TMeasurement>& Section : Sections->second) {
        std::map<size_t, double>& Run = Runs.emplace_back();
        for (const auto& [Row, Measurement] : Section)
          if (Measurement.State == TState::Measured) Run[Row] = Measurement.Total;
      }
    } else if (const auto Repeated = SectionRepetitions.find(Machine);
               Repeated != SectionRepetitions.end() && !Repeated->second.empty()) {
      // Turns totals per row into rows per run. If one row has 5 repetitions and another 3, there
      // are 5 runs and the last two lack the second row, which then drops out of the shared rows.
      for (const auto& [Row, Totals] : Repeated->second.back())
        for (size_t Run = 0; Run < Totals.size(); ++Run) {
          if (Runs.size() <= Run) Runs.resize(Run + 1);
          Runs[Run][Row] = Totals[Run];
        }
    }
    if (Runs.size() < 2) return {};
    // Drops the oldest runs beyond the limit: of 250 the first 150 go, and with 100 or fewer
    // nothing does.
    Runs.erase(Runs.begin(), Runs.end() - std::ptrdiff_t(std::min(Runs.size(), MaxRunsCompared)));
    return Runs;
  }

  void CompareWholeRuns(size_t Machine)
  {
    // The row numbers in these maps predate the sort. That does no harm here, because they are
    // only matched between the two machines and never used to index Comparison.Rows.
    const std::vector<std::map<size_t, double>> Runs = WholeRuns(Machine), BaseRuns = WholeRuns(Comparison.Baseline);
    if (Runs.empty() || BaseRuns.empty()) return;
    // The rows with a positive total in every run of both machines.
    std::vector<size_t> Shared;
    // The first run's rows are enough as candidates, since a shared row must occur in every run.
    for (const auto& [Row, Total] : Runs.front()) {
      const auto InEvery = [Row = Row](const std::vector<std::map<size_t, double>>& Of) {
        return std::all_of(Of.begin(), Of.end(), [Row](const std::map<size_t, double>& Run) {
          const auto Found = Run.find(Row);
          return Found != Run.end() && Found->second > 0;
        });
      };
      if (InEvery(Runs) && InEvery(BaseRuns)) Shared.push_back(Row);
    }
    if (Shared.empty()) return;
    // Each run is averaged over the same rows, so that a run missing a slow candidate does not
    // look faster. Totals of 200 and 800 give 400. The lookup with at() cannot fail, as Shared
    // holds only rows found in each run.
    const auto Means = [&Shared](const std::vector<std::map<size_t, double>>& Of) {
      std::vector<double> Geomeans;
      for (const std::map<size_t, double>& Run : Of) {
        double LogSum = 0;
        for (const size_t Row : Shared) LogSum += std::log(Run.at(Row));
        Geomeans.push_back(std::exp(LogSum / double(Shared.size())));
      }
      return Geomeans;
    };
    TComparedMachine& Summary = Comparison.Machines[Machine];
    // This machine's runs come first and the baseline's second, in the same order as for the cells
    // in RankRows.
    Summary.RepeatedGeomean = HodgesLehmannRatio(Means(Runs), Means(BaseRuns));
    Summary.RepeatedGeomeanSignificant = Summary.RepeatedGeomean->PValue < SignificanceLevel;
  }

  const TCompareOptions& Options;
  TComparison Comparison;
  // Parallel to Comparison.Machines: the files of each machine, in the order given.
  std::vector<std::vector<const TReportFile*>> MachineFiles;
  std::map<std::pair<size_t, std::string>, size_t> RowIndex;
  // Per machine: per chosen benchmark section, oldest first, each row's measurement.
  std::map<size_t, std::vector<std::map<size_t, TMeasurement>>> BenchmarkSections;
  // Per machine: per chosen benchmark section, each row's totals per repetition where it has
  // two or more.
  std::map<size_t, std::vector<std::map<size_t, std::vector<double>>>> SectionRepetitions;
  // Per machine: each row's verdict over the chosen validation sections.
  std::map<size_t, std::map<size_t, bool>> Verdicts;
};

}  // namespace

bool TComparedRow::VerdictDiffers() const
{
  // The set can hold at most true and false, so two entries mean disagreement. Machines without a
  // verdict are passed over, and a lone verdict never differs.
  std::set<bool> Seen;
  for (const TComparedCell& Cell : Cells)
    if (Cell.Passed) Seen.insert(*Cell.Passed);
  return Seen.size() > 1;
}

TComparison CompareReportFiles(const std::vector<TReportFile>& Files, const TCompareOptions& Options)
{
  // With no files there would be no machine for the baseline index 0 to refer to.
  if (Files.empty()) throw TComparisonError("no report file given", true);
  return TComparisonBuilder(Files, Options).Build();
}
