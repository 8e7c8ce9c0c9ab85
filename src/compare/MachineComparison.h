// The report files (or bench results) of several machines side by side: per precision, each
// candidate's total on every machine, its ratio to a baseline machine and its verdict; with
// repeated runs on both machines, that ratio estimated from all of them with an interval and
// a test; per machine, its fastest candidate and the geometric mean of its ratios. Front ends
// only format this record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "report/ReportFileReader.h"
#include "stats/RankTests.h"

enum class TSectionChoice {
  Latest,    // the last section of each file
  Numbered,  // section N of each file, counted from 1 = the oldest
  All,       // every section, the totals of each and the spread between them
};

struct TCompareOptions {
  TSectionChoice Sections = TSectionChoice::Latest;
  size_t SectionNumber = 0;  // for Numbered
  std::string Baseline;      // a machine's label; empty for the machine of the first file
  // Labels chosen by the user, by the file's path as given; files without one are labelled by
  // their tag.
  std::vector<std::pair<std::string, std::string>> Labels;
};

// A candidate's benchmark outcome in one section, or in the section a cell shows.
struct TMeasurement {
  enum class TState { Absent, Failed, Measured };
  TState State = TState::Absent;
  int32_t Total = 0;  // when Measured
  bool operator==(const TMeasurement&) const = default;
};

// The geometric mean of a machine's ratios to the baseline, over the candidates with a
// positive total on both; nothing when they share none.
struct TGeomeanRatios {
  TPerPrecision<std::optional<double>> ByPrecision;
  std::optional<double> All;
};

struct TComparedMachine {
  std::string Label;
  std::vector<std::string> Files;  // as given; a benchmark and a validation file of one machine
  size_t Sections = 0;             // in the first file
  // From the header of the first file's latest section (a bench run's "machine" and "context"
  // blocks); empty where it lacks them. The date is as the file has it: a report file's in its
  // writer's regional form, a bench run's in ISO 8601.
  std::string Processor, OperatingSystem, LatestDate;
  bool HasTotals = false, HasVerdicts = false;
  TGeomeanRatios Geomean;
  // The candidate with the lowest total, per precision.
  TPerPrecision<std::optional<std::string>> Fastest;
  // With repeated runs here and on the baseline, for the machines other than the baseline: how
  // many times the baseline's whole runs these are. Each run counts as the geometric mean of its
  // totals over the candidates that every run of both machines measured (a bench run's k-th
  // repetition of each candidate is one round; with every section shown, each section is one run),
  // and these per-run means are compared as the cells' repetitions are (TRatioEstimate).
  std::optional<TRatioEstimate> RepeatedGeomean;
  bool RepeatedGeomeanSignificant = false;
};

// Below this p-value a ratio from repeated runs counts as a difference.
inline constexpr double SignificanceLevel = 0.05;
// The ratio of runs pairs every run with every run of the baseline: of more runs than this the
// latest count, so that its cost stays bounded (100 x 100 pairs) whatever a file holds.
inline constexpr size_t MaxRunsCompared = 100;

struct TComparedCell {
  TMeasurement Shown;  // of the chosen section; with All, of the latest
  // With All: one entry per benchmark section of the machine, oldest first.
  std::vector<TMeasurement> BySection;
  // 100 * (largest - smallest) / their mean, over the measured sections, when two or more.
  std::optional<double> SpreadPercent;
  std::optional<double> Ratio;  // Shown.Total / the baseline's, both measured and the baseline's above 0
  std::optional<bool> Passed;   // false when any line of the chosen sections failed
  // The totals of repeated runs: a bench run's repetitions (two or more; Shown is then their
  // median), or with All the measured sections' totals when there are three or more. Empty
  // otherwise.
  std::vector<double> Repetitions;
  // With repetitions here and on the baseline, for the machines other than the baseline: how
  // many times the baseline's totals these are, from all of them (TRatioEstimate), and whether
  // that differs from 1 (p below SignificanceLevel); where it does not, the machines cannot be told apart
  // on this candidate.
  std::optional<TRatioEstimate> RepeatedRatio;
  bool RatioSignificant = false;
};

struct TComparedRow {
  TPrecision Precision = TPrecision::Extended;
  std::string Name;
  std::vector<TComparedCell> Cells;  // one per machine, in machine order
  // Whether the machines that have a verdict for this candidate disagree.
  bool VerdictDiffers() const;
};

struct TComparison {
  std::vector<TComparedMachine> Machines;  // in the order of their first file
  size_t Baseline = 0;
  TSectionChoice Sections = TSectionChoice::Latest;
  // By precision; within one, fastest on the baseline first, then those it did not measure in
  // the order they first appear.
  std::vector<TComparedRow> Rows;
  std::vector<std::string> Problems;  // "file:line: reason", in file order
};

// The totals a comparison holds at most, counting one per candidate and machine, one per
// repetition of a bench run and, with every section shown, one per candidate and section: thousands of times what the
// tool's own files give, and bounded, so that files made to blow the table up are refused instead.
inline constexpr size_t MaxComparedTotals = 1'000'000;

// What keeps the comparison from being made: the options name what is not there (exit code 2
// of a command line), or the files lack what they ask for or hold more than MaxComparedTotals.
class TComparisonError : public std::runtime_error {
 public:
  TComparisonError(const std::string& Message, bool OptionsWrong)
      : std::runtime_error(Message), OptionsWrong(OptionsWrong)
  {
  }
  bool OptionsWrong;
};

// Machines are files labelled by their tag. A benchmark file and a validation file of one tag
// are one machine; where two files of one kind share a tag, each is labelled by its processor
// description instead, and by its path where that is shared too.
TComparison CompareReportFiles(const std::vector<TReportFile>& Files, const TCompareOptions& Options);
