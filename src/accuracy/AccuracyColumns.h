// The columns of the CSV and JSON forms of the accuracy rows, shared by their writers and
// the shard reader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "accuracy/AccuracyRun.h"

enum class TColumnKind {
  Text,    // a JSON string
  Count,   // a whole number
  Figure,  // an error in ULPs: a JSON number, or "inf"
};

struct TColumn {
  const char* Name;
  TColumnKind Kind;
};

// Every row's columns, in CSV order.
inline constexpr TColumn RowColumns[] = {
    {"precision", TColumnKind::Text},         {"kind", TColumnKind::Text},
    {"name", TColumnKind::Text},              {"set", TColumnKind::Text},
    {"inputs", TColumnKind::Count},           {"measured", TColumnKind::Count},
    {"amplitude_max_ulp", TColumnKind::Figure}, {"amplitude_mean_ulp", TColumnKind::Figure},
    {"phase_max_ulp", TColumnKind::Figure},   {"phase_mean_ulp", TColumnKind::Figure},
    {"cancellations", TColumnKind::Count},    {"cancellation_max_ulp", TColumnKind::Figure},
    {"faults", TColumnKind::Count},           {"worst_field", TColumnKind::Text},
    {"worst_xa", TColumnKind::Text},
    {"worst_xp", TColumnKind::Text},          {"worst_ya", TColumnKind::Text},
    {"worst_yp", TColumnKind::Text},
};

// What a shard's rows carry besides: the exact sums (TExactSum's text) and the worst index.
inline constexpr TColumn ShardRowColumns[] = {
    {"amplitude_sum_ulp", TColumnKind::Text},
    {"phase_sum_ulp", TColumnKind::Text},
    {"worst_index", TColumnKind::Count},
};

// Which run and part a result is: on every line of a shard's CSV, once in its JSON.
inline constexpr TColumn RunColumns[] = {
    {"seed", TColumnKind::Count},
    {"run_inputs", TColumnKind::Count},
    {"shard", TColumnKind::Count},
    {"shards", TColumnKind::Count},
};

// "candidate" or "peer".
inline const char* KindWord(const TAccuracyRow& Row) { return Row.Peer ? "peer" : "candidate"; }

// The row's fields in the order of RowColumns, then of ShardRowColumns when Shard; empty
// where nothing was measured. FigureFormat prints the finite figures.
std::vector<std::string> RowFields(const TAccuracyRow& Row, const char* FigureFormat, bool Shard);

// Enough digits that a figure reads back as the same double.
inline constexpr const char* ExactFigureFormat = "%.17g";
