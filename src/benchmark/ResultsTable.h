// The report as a table of results: ordering by precision and total, the largest spread
// between repeated measurements of a routine and between alignment variants of a routine, and
// the removal of repeated results.
//
// A report line is read afresh by every operation. Its name is the text before the first tab,
// its precision field the text between the first and the second tab, its last field the text
// after the last tab; its spread value is the first five characters of the last field. The
// tool writes lines with at least three tabs; a line with fewer is still read without fault:
// a line without a tab is its own name and last field, and a line with fewer than two tabs
// (not counting one in the last position) has an empty precision field.
#pragma once

#include "platform/UserLocale.h"

#include <optional>
#include <string>

#include "report/ReportModel.h"
#include "report/RunView.h"

// The position (from 1) of the first occurrence of Character in Text; 0 when there is none.
int CharPos(char Character, const std::string& Text);

// The position (from 1) of the N-th occurrence of Character, searched in positions 1 to
// length - 1 only; -1 when it is not found there.
int NthCharPos(const std::string& Text, char Character, int N);

struct TReportLineFields {
  std::string Name;
  std::string Precision;
  std::string LastField;

  std::string SpreadValue() const { return LastField.substr(0, 5); }
  // Name and precision field with no separator, for example "Vemrix_RUV_Pas_1Double".
  std::string Key() const { return Name + Precision; }
  // The name without its last two characters.
  std::string VariantStem() const { return Name.substr(0, Name.size() < 2 ? 0 : Name.size() - 2); }
};

TReportLineFields ParseReportLine(const std::string& Line);

// The whole text as a decimal number written with the given decimal separator (optional sign,
// digits with at most one separator, optional exponent); nothing for any other text and for
// values beyond the range of a double.
std::optional<double> ParseDecimal(const std::string& Text, char DecimalSeparator);

// Fixed-point with one digit after the decimal separator, for example "1.5" or "12.0": the
// value taken at nine significant digits, then rounded half away from zero ("1.3" for 1.25).
std::string FormatPercentage(double Value, char DecimalSeparator);

// 100 × |x − y| ÷ ((x + y) ÷ 2), each step rounded to double. Nothing when the mean is 0,
// where there is no spread (two zeros, or values of opposite sign that cancel).
std::optional<double> SpreadOf(double X, double Y);

// Green up to 1.0, yellow above 1.0, red above 2.0.
TColour SpreadColour(double Spread);

// "Extended" lines before "Double" before "Single", each group in its order. A line whose
// precision field is none of these is never moved, and no line moves past it.
void SortResultsByPrecision(TReportModel& Report);

// Within each run of lines of one precision, ascending totals; equal totals keep their order.
// A line whose last field is not a number (a validation line) goes after every measured line
// of its precision, and such lines keep their order among themselves.
void SortResultsByTotal(TReportModel& Report);

// Shows the pair of lines with the same key whose spread is the largest (of equal spreads the
// last pair), with its colour, repainting the window at each new largest. A report of fewer
// than two lines leaves the fields as they are.
void UpdateMaxSpread(const TReportModel& Report, TRunView& View);

// Shows the pair of alignment variants (names that end in a, b, c or d with the same variant
// stem) whose spread is the largest (of equal spreads the first pair; a spread of 0 never).
void UpdateAlignSpread(const TReportModel& Report, TRunView& View);

// Sorts by precision, then keeps only the first line of every key.
void RemoveDuplicateResults(TReportModel& Report);

// The "Clean Results" button: RemoveDuplicateResults, UpdateMaxSpread, UpdateAlignSpread.
void CleanResults(TReportModel& Report, TRunView& View);
