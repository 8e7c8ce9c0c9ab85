// The accuracy rows as an aligned table for reading, as CSV or JSON for further processing,
// and as the shard files that parts of one run, computed apart, are merged from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accuracy/AccuracyRun.h"

// What a run measured, or one part of what it measures.
struct TAccuracyResult {
  std::uint64_t Seed = DefaultAccuracySeed;
  std::size_t RunInputs = 0;  // per set, of the whole run
  // This is part Shard of Shards (from 1) of the run's inputs; Shards 0: the whole run.
  std::size_t Shard = 0, Shards = 0;
  std::vector<TAccuracyRow> Rows;
};

// The inputs of each set that part Shard of Shards measures: a contiguous run of indexes, the
// parts of one run disjoint and together all of its inputs.
TAccuracyRange ShardRange(std::uint64_t Seed, std::size_t RunInputs, std::size_t Shard, std::size_t Shards);

// One header line, then one line per row; errors with three significant digits, "-" where
// nothing was measured.
std::string FormatAccuracyTable(std::span<const TAccuracyRow> Rows);

// A header line of column names, then one line per row; empty fields where nothing was
// measured. Figures with six significant digits for a whole run. A shard's figures read back
// exactly, and its lines carry what merging needs: the exact sums behind the means, the worst
// input's index, and which part of which run it is.
std::string FormatAccuracyCsv(const TAccuracyResult& Result);
std::string FormatAccuracyCsv(std::span<const TAccuracyRow> Rows);

// One object: the run's seed and inputs per set, for a shard which part it is, and the rows,
// each an object with the CSV's columns as members (null where the CSV has an empty field).
// Figures are numbers that read back exactly, "inf" for an infinite one.
std::string FormatAccuracyJson(const TAccuracyResult& Result);

// A shard written by FormatAccuracyCsv or FormatAccuracyJson, read back exactly. Raises
// std::runtime_error, saying what is wrong, for any other text.
TAccuracyResult ParseAccuracyShard(std::string_view Text);

// The whole run that the shards are the parts of, each given with the name it is known by
// for the messages. Raises std::runtime_error, naming the shards concerned, when they are of
// different runs (seed, inputs, part count, routines or sets) or not each part exactly once.
TAccuracyResult MergeAccuracyShards(std::span<const TAccuracyResult> Shards, std::span<const std::string> Names);
