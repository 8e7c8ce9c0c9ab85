// Grouped bar charts of benchmark totals, per precision: one group per candidate, one bar per
// machine. The data is plain C++, so that the command line and the window fill it alike; the
// drawing needs no display.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct TChartPoint {
  std::string Precision;        // one panel each, in the order they first appear
  std::string Candidate;        // one group each within its panel, in the order they first appear
  std::string Machine;          // one colour each, across all panels
  std::optional<double> Total;  // nothing when the run failed or is missing
  // The machine has no run of the candidate at all, where others have: labelled "missing"
  // rather than "failed".
  bool Missing = false;
};

struct TChartData {
  std::string Title;           // may be empty: a chart under a heading of its own
  std::string ValueAxisLabel;  // with the unit
  std::vector<TChartPoint> Points;
  // When given, only this precision's panel is drawn, laid out as among all the panels: the
  // charts of each precision drawn apart keep one width, one names column and one axis scale.
  std::optional<std::string> OnlyPanel = {};
};

enum class TChartFileFormat { Svg, Png };

// A chart that cannot be drawn or encoded.
class TChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chart as the bytes of an SVG or PNG file.
std::string RenderBarChart(const TChartData& Data, TChartFileFormat Format);
