// A comparison of machines as text: aligned tables for a terminal, the same tables in
// Markdown, one CSV row per candidate and machine, or one JSON object.
#pragma once

#include <optional>
#include <string>

#include "compare/MachineComparison.h"

enum class TComparisonFormat { Table, Markdown, Csv, Json };

// "table", "markdown", "csv" or "json".
std::optional<TComparisonFormat> ComparisonFormatNamed(const std::string& Name);

std::string FormatComparison(const TComparison& Comparison, TComparisonFormat Format);

// What a total counts, for the headings and the plot's axis.
inline constexpr const char* TotalUnit =
    "total = score 1 + score 2; a score is 300 x the best run's seconds (4001 x 1000 calls), "
    "so 1 = 3.3 ms, about 0.83 ns per call; lower is faster";
