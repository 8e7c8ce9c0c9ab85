// A comparison of machines as one output document: per precision the totals, ratios and
// verdicts of each machine, the geometric means, the verdicts that differ; one CSV row per
// candidate and machine; for JSON the machines, results, verdict changes and problems.
#pragma once

#include <string>

#include "compare/MachineComparison.h"
#include "output/OutputDocument.h"

// The page's picture of each precision's totals (SVG); empty for none.
using TPrecisionFigures = TPerPrecision<std::string>;

// Begins with what a reader must see first: the fastest machine and by how much, the
// candidates that change verdict, and the sections the figures come from. The page adds the
// machines' table and shows each precision's figure above its table.
TOutputDocument ComparisonDocument(const TComparison& Comparison, const TPrecisionFigures& Figures = {});

// What a total counts, for the headings and the plot's axis.
inline constexpr const char* TotalUnit =
    "total = score 1 + score 2; a score is 300 x the best run's seconds (4001 x 1000 calls), "
    "so 1 = 3.3 ms, about 0.83 ns per call; lower is faster";
