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
  std::optional<double> Total;  // nothing when the run failed
};

struct TChartData {
  std::string Title;
  std::string ValueAxisLabel;  // with the unit
  std::vector<TChartPoint> Points;
};

enum class TChartFileFormat { Svg, Png };

// A chart that cannot be drawn or encoded.
class TChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chart as the bytes of an SVG or PNG file.
std::string RenderBarChart(const TChartData& Data, TChartFileFormat Format);
