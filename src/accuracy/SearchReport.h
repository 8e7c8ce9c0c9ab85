// The worst inputs a search found, as an output document (table, CSV, JSON, ...), and read back
// from a shard's CSV or JSON to be merged with the other parts of its search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accuracy/WorstCaseSearch.h"
#include "output/OutputDocument.h"

// Climbs and steps beyond these would take a machine years: a typing error, or an edited shard.
inline constexpr std::size_t MostSearchClimbs = 1'000'000'000;
inline constexpr std::size_t MostSearchSteps = 1'000'000'000;

// What a search found, or one part of it.
struct TSearchResult {
  std::uint64_t Seed = DefaultAccuracySeed;
  std::size_t Climbs = 0, Steps = 0;  // of the whole search, per routine and field
  std::vector<TInputSet> Sets;        // the climbs' starts, in turn
  // The climbs from recorded inputs before the random ones: the most any routine has.
  std::size_t FromClimbs = 0;
  // This is part Shard of Shards (from 1), the climbs of ShardRange; Shards 0: the whole search.
  std::size_t Shard = 0, Shards = 0;
  std::vector<TSearchFinding> Findings;
};

// The climbs part Shard of Shards does of the FromClimbs + Climbs: a contiguous run, the parts
// disjoint and together all.
TSearchPlan SearchPlanOf(std::uint64_t Seed, std::size_t Climbs, std::size_t Steps, std::size_t Shard,
                         std::size_t Shards, std::size_t FromClimbs = 0);

// The command that reproduces the finding with its error: vemrix-cli eval with the precision,
// the routine (quoted for a POSIX shell) and the four inputs.
std::string EvalCommandLine(const TSearchFinding& Finding);

// One record per routine and field: precision, kind, name, field, error_ulp (a number, "inf",
// or null where nothing was measured), xa xp ya yp and their _bits, climb, eval, then the
// search's seed, climbs, steps, sets, climbs_done, for a search from recorded inputs
// from_climbs, from_inputs and from_digest (the routine's recorded inputs: how many, and their
// digest) and, for a shard, shard and shards.
TOutputDocument SearchDocument(const TSearchResult& Result);

// A shard as SearchDocument's CSV or JSON form wrote it, read back exactly. Raises
// std::runtime_error naming the line or result and the field for any other text: records of
// different searches or parts, a routine and field given twice, an error that is no error in
// ULPs, an input whose decimal and bits are not the same value of its precision, a climb that
// is not one of the part's, an eval command that is not the finding's, recorded inputs that
// are not the plan's.
TSearchResult ParseSearchShard(std::string_view Text);

// The search the shards are the parts of: each finding the worst of the shards' (of equal
// errors the lower climb's), their climbs done added up. Raises std::runtime_error, naming the
// shards concerned, when they are of different searches (their recorded inputs included) or
// not each part exactly once.
TSearchResult MergeSearchShards(std::span<const TSearchResult> Shards, std::span<const std::string> Names);

// MergeSearchShards of the files at Paths, each read with a bound of MaxShardFileBytes.
TSearchResult MergeSearchShardFiles(std::span<const std::string> Paths);
