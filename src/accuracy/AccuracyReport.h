// The accuracy rows as an aligned table for reading, as CSV or JSON for further processing,
// and as the shard files that parts of one run, computed apart, are merged from.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accuracy/AccuracyRun.h"
#include "output/OutputDocument.h"

// Inputs per set beyond this would take a cluster weeks: a typing error more likely than a
// wish, and in a shard a sign that it was edited. A billion, sharded, is a day of one machine.
inline constexpr std::size_t MostAccuracyInputs = 10'000'000'000;

// A shard of every routine and set takes some hundred kilobytes: a larger file is none, and
// reading it whole must not exhaust the memory.
inline constexpr std::size_t MaxShardFileBytes = std::size_t{16} << 20;

// How a run's references of one precision and set were computed.
struct TReferenceUse {
  TPrecision Precision = TPrecision::Extended;
  TInputSet Set = TInputSet::Data;
  TReferenceStats Stats;
};

// What a run measured, or one part of what it measures.
struct TAccuracyResult {
  std::uint64_t Seed = DefaultAccuracySeed;
  std::size_t RunInputs = 0;  // per set, of the whole run
  // This is part Shard of Shards (from 1) of the run's inputs; Shards 0: the whole run.
  std::size_t Shard = 0, Shards = 0;
  std::vector<TAccuracyRow> Rows;
  // Of a run that measured, not of merged shards, whose files do not record it.
  std::vector<TReferenceUse> References;
};

// The inputs of each set that part Shard of Shards measures: a contiguous run of indexes, the
// parts of one run disjoint and together all of its inputs.
TAccuracyRange ShardRange(std::uint64_t Seed, std::size_t RunInputs, std::size_t Shard, std::size_t Shards);

// The rows in their order, those whose figures are all the same (every column but the
// routine's name) gathered at the first of them.
std::vector<std::vector<const TAccuracyRow*>> GroupsOfEqualFigures(std::span<const TAccuracyRow> Rows);

// A place in the ranking of one precision: the routines whose rows agree on every set.
struct TAccuracyRank {
  std::vector<std::string> Names;
  bool Measured = false;  // on some set
  // The geometric mean over the measured sets of each set's largest error of either field,
  // none counted below the 0.5 ULP of a correctly rounded result: every set weighs alike,
  // whatever the size of its errors, and sets where all are right decide nothing.
  double Score = 0;
  double LargestMean = 0;  // the largest mean error of either field, over the sets
  std::size_t Faults = 0;  // over the sets
};

// The routines of the precision in the rows, best first: by the score, then by the largest
// mean; of equal ones in the rows' order; those that measured nothing last.
std::vector<TAccuracyRank> RankAccuracy(std::span<const TAccuracyRow> Rows, TPrecision Precision);

// One header line, then one line per group of rows with the same figures, the further names
// of a group each on a line of its own; errors with three significant digits, "-" where
// nothing was measured. Then the ranking of each precision in the rows.
std::string FormatAccuracyTable(std::span<const TAccuracyRow> Rows);

// A header line of column names, then one line per row; empty fields where nothing was
// measured; each line ends with the run's seed and inputs per set. Figures with six
// significant digits for a whole run. A shard's figures read back exactly, and its lines carry
// what merging needs: the exact sums behind the means, the worst input's index, and which part
// of the run it is.
std::string FormatAccuracyCsv(const TAccuracyResult& Result);
// The rows alone, without a run.
std::string FormatAccuracyCsv(std::span<const TAccuracyRow> Rows);

// The rows as JSON objects with the CSV's columns as members (null where the CSV has an empty
// field), each with the run's seed and inputs per set and, for a shard, which part it is, as
// every line of a shard's CSV has them. Figures are numbers that read back exactly, "inf" for
// an infinite one. vemrix-cli puts them as "results" into its JSON document.
nlohmann::ordered_json AccuracyJsonResults(const TAccuracyResult& Result);
// The rows (as AccuracyJsonResults has them) and the ranking of each precision, for every
// form of the output; figures for people with three significant digits.
TOutputDocument AccuracyDocument(const TAccuracyResult& Result);
// The least document the shard reader takes: one object whose "results" are those rows.
std::string FormatAccuracyJson(const TAccuracyResult& Result);

// One line per precision and set: the inputs, and the share of them whose reference needed
// MPFR, for the rounding, at all (the rounding, or some routine's error that the double-word
// sum could not decide), or whole (the rounding, or an error not decided by the field alone).
std::string FormatReferenceUse(std::span<const TReferenceUse> References);
// The same as JSON objects: precision, set, inputs, rounded_by_mpfr, used_mpfr,
// used_whole_mpfr, mpfr_share.
nlohmann::ordered_json ReferenceUseJson(std::span<const TReferenceUse> References);

// A shard written by FormatAccuracyCsv or FormatAccuracyJson, read back exactly. Raises
// std::runtime_error, saying what is wrong and naming the line or result and the field, for
// any other text: one whose figures do not agree with each other (a mean that is not its sum's,
// a maximum below the mean or beyond the sum, a worst input outside the shard or of the other
// field), a run of more than MostAccuracyInputs, a routine and set given twice.
TAccuracyResult ParseAccuracyShard(std::string_view Text);

// The whole run that the shards are the parts of, each given with the name it is known by
// for the messages. Raises std::runtime_error, naming the shards concerned, when they are of
// different runs (seed, inputs, part count, routines or sets) or not each part exactly once.
TAccuracyResult MergeAccuracyShards(std::span<const TAccuracyResult> Shards, std::span<const std::string> Names);

// MergeAccuracyShards of the shard files at Paths, each read with a bound of
// MaxShardFileBytes; a file that is missing, no regular file, too large or no shard raises
// std::runtime_error naming it.
TAccuracyResult MergeAccuracyShardFiles(std::span<const std::string> Paths);
