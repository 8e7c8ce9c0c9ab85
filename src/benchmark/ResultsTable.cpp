/*
 * Reads the report's tab-separated lines back as a table, sorts them, drops repeated results and
 * shows the largest spreads in the view. The report's text is the only lasting state: each
 * operation parses the lines anew into rows, and changes go back to the report as exchanges or
 * deletions by index. Unreadable numbers do not raise; they become empty totals or a spread value
 * of 0. The sort by total and the removal of duplicates both build on the sort by precision.
 */
#include "benchmark/ResultsTable.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "numeric/Precision.h"
#include "report/ReportFile.h"

// Positions count from 1, which leaves 0 free to mean that the character is absent.
int CharPos(char Character, const std::string& Text)
{
  const size_t Found = Text.find(Character);
  return Found == std::string::npos ? 0 : static_cast<int>(Found) + 1;
}

// Counts from 1 like CharPos, but answers -1 when there is no Nth match. The last character is not
// examined; writing the bound as Index + 1 keeps it valid for an empty text, where size() - 1
// would wrap.
int NthCharPos(const std::string& Text, char Character, int N)
{
  int Seen = 0;
  for (size_t Index = 0; Index + 1 < Text.size(); ++Index)
    if (Text[Index] == Character && ++Seen == N) return static_cast<int>(Index) + 1;
  return -1;
}

TReportLineFields ParseReportLine(const std::string& Line)
{
  constexpr char Tab = '\t';
  TReportLineFields Fields;
  const int FirstTab = CharPos(Tab, Line);
  Fields.Name = FirstTab == 0 ? Line : Line.substr(0, FirstTab - 1);
  const int Tab1 = NthCharPos(Line, Tab, 1);
  const int Tab2 = NthCharPos(Line, Tab, 2);
  // A tab's position counted from 1 is the index, counted from 0, of the character after it. In
  // "abc", tab, "Double", tab, "120" the tabs are at 4 and 11, so 6 characters from index 4 give
  // "Double".
  if (Tab1 > 0 && Tab2 > 0) Fields.Precision = Line.substr(Tab1, Tab2 - Tab1 - 1);
  const size_t LastTab = Line.rfind(Tab);
  // A line without tabs is its own last field as well as its own name.
  Fields.LastField = LastTab == std::string::npos ? Line : Line.substr(LastTab + 1);
  return Fields;
}

// Accepts a text only as a whole, blanks excluded, and rebuilds it in Plain with a point as
// separator, the form from_chars reads. With a comma as separator, "+1,5e+2" becomes "1.5e2" and
// yields 150.
std::optional<double> ParseDecimal(const std::string& Text, char DecimalSeparator)
{
  // Checked against the grammar first: from_chars alone would also take "inf", "nan" and
  // hexadecimal digits.
  std::string Plain;
  size_t Position = 0;
  auto Digits = [&] {
    const size_t First = Position;
    while (Position < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Position])))
      Plain += Text[Position++];
    return Position - First;
  };
  // A plus is consumed but not copied, since from_chars takes no leading plus.
  auto Sign = [&] {
    if (Position < Text.size() && (Text[Position] == '+' || Text[Position] == '-')) {
      if (Text[Position] == '-') Plain += '-';
      ++Position;
    }
  };
  Sign();
  size_t MantissaDigits = Digits();
  if (Position < Text.size() && Text[Position] == DecimalSeparator) {
    Plain += '.';
    ++Position;
    MantissaDigits += Digits();
  }
  // Digits on either side of the separator suffice: ".5" and "5." pass, a lone "." does not.
  if (MantissaDigits == 0) return std::nullopt;
  if (Position < Text.size() && (Text[Position] == 'e' || Text[Position] == 'E')) {
    Plain += 'e';
    ++Position;
    Sign();
    if (Digits() == 0) return std::nullopt;
  }
  if (Position != Text.size()) return std::nullopt;

  double Value;
  const auto [End, Error] = std::from_chars(Plain.data(), Plain.data() + Plain.size(), Value);
  // A number beyond the range of double, such as 1e999, is refused here although its grammar is
  // right.
  if (Error != std::errc() || End != Plain.data() + Plain.size()) return std::nullopt;
  return Value;
}

std::string FormatPercentage(double Value, char DecimalSeparator)
{
  // Nine significant digits first: a spread whose decimal value is a tie at the first decimal
  // (1.25 from the totals 159 and 161, 0.15 from 3997 and 4003) is one there, although its
  // binary value may lie a little below or above. Then one decimal, half away from zero, as a
  // reader of a rounded percentage expects.
  char Scientific[32];
  const auto Converted =
      std::to_chars(Scientific, Scientific + sizeof Scientific, Value, std::chars_format::scientific, 8);
  const std::string_view Text(Scientific, Converted.ptr - Scientific);
  // Infinity and NaN have no exponent to split at, so their text is returned before the search for
  // one.
  if (!std::isfinite(Value)) return std::string(Text);
  const bool Negative = Text.front() == '-';
  const size_t Exponent = Text.find('e');
  std::string Digits;  // the nine significant digits
  for (char Character : Text.substr(0, Exponent))
    if (std::isdigit(static_cast<unsigned char>(Character))) Digits += Character;
  // 1.25 is written 1.25000000e+00, giving one integer digit; two digits are kept, "12", and the 5
  // that follows makes them "13", shown as 1.3.
  const int IntegerDigits = std::stoi(std::string(Text.substr(Exponent + 1))) + 1;

  // The value in tenths: the digits down to the first decimal, the next one deciding.
  const int KeptDigits = IntegerDigits + 1;
  const int DigitCount = static_cast<int>(Digits.size());
  // Below 0.1 no digit is kept, but the first may still round up: 0.06 gives "1" and after padding
  // 0.1, while 0.04 gives 0.0.
  std::string Tenths = KeptDigits > 0 ? Digits.substr(0, KeptDigits) : "";
  // Large values run out of digits: 1e12 needs 14 and has nine, so five zeros are added.
  if (KeptDigits > DigitCount) Tenths.append(KeptDigits - DigitCount, '0');
  if (KeptDigits >= 0 && KeptDigits < DigitCount && Digits[KeptDigits] >= '5') {
    size_t Position = Tenths.size();
    while (Position > 0 && Tenths[Position - 1] == '9') Tenths[--Position] = '0';
    // Every kept digit was a 9 and the carry needs a new place: 99.96 keeps "999", which turns to
    // "000" and then "1000", shown as 100.0.
    if (Position == 0) Tenths = '1' + Tenths;
    else ++Tenths[Position - 1];
  }
  if (Tenths.size() < 2) Tenths = std::string(2 - Tenths.size(), '0') + Tenths;
  std::string Formatted = Negative ? "-" : "";
  Formatted.append(Tenths, 0, Tenths.size() - 1);
  Formatted += DecimalSeparator;
  Formatted += Tenths.back();
  return Formatted;
}

// The difference as a percentage of the mean: 99 and 101 differ by 2 around 100, a spread of 2.
// Two zeros have no spread, which also covers a pair of lines whose values could not be read.
std::optional<double> SpreadOf(double X, double Y)
{
  const double Difference = std::fabs(X - Y);
  const double Mean = (X + Y) / 2;
  if (Mean == 0) return std::nullopt;
  const double Spread = 100 * Difference / Mean;
  if (!std::isfinite(Spread)) return std::nullopt;
  return Spread;
}

TColour SpreadColour(double Spread)
{
  // The limits belong to the milder colour: exactly 2.0 is yellow and exactly 1.0 is green.
  if (Spread > 2.0) return Red;
  if (Spread > 1.0) return Yellow;
  return Green;
}

namespace {

// A line as the results table reads it, with its numbers converted once per operation.
struct TResultRow {
  TReportLineFields Fields;
  std::optional<double> Total;  // the whole last field
  double SpreadNumber;          // the spread value; 0 when it is not a number
};

std::vector<TResultRow> ReadRows(const TReportModel& Report)
{
  const char Separator = UserDecimalSeparator();
  std::vector<TResultRow> Rows;
  Rows.reserve(Report.Count());
  for (const std::string& Line : Report.AllLines()) {
    TReportLineFields Fields = ParseReportLine(Line);
    const std::optional<double> Total = ParseDecimal(Fields.LastField, Separator);
    const double SpreadNumber = ParseDecimal(Fields.SpreadValue(), Separator).value_or(0);
    Rows.push_back({std::move(Fields), Total, SpreadNumber});
  }
  return Rows;
}

// Passes of adjacent exchanges, repeated until a pass exchanges nothing; every exchange is
// made in the report as well.
template <class TOutOfOrder>
void SortByAdjacentExchanges(TReportModel& Report, TOutOfOrder OutOfOrder)
{
  // The rows mirror the report index for index, so each exchange must be made in both or later
  // exchanges would move the wrong lines.
  std::vector<TResultRow> Rows = ReadRows(Report);
  bool Exchanged;
  do {
    Exchanged = false;
    for (size_t Index = 0; Index + 1 < Rows.size(); ++Index) {
      // The order must be strict: if equal rows counted as out of order, they would be exchanged
      // for ever. It also keeps equal rows in their existing order.
      if (!OutOfOrder(Rows[Index], Rows[Index + 1])) continue;
      std::swap(Rows[Index], Rows[Index + 1]);
      Report.Exchange(static_cast<int>(Index), static_cast<int>(Index) + 1);
      Exchanged = true;
    }
  } while (Exchanged);
}

// 0 for "Extended", 1 for "Double", 2 for "Single", nothing for any other field.
std::optional<int> PrecisionRank(const std::string& Precision)
{
  for (size_t Rank = 0; Rank < AllPrecisions.size(); ++Rank)
    if (Precision == PrecisionWord(AllPrecisions[Rank])) return static_cast<int>(Rank);
  return std::nullopt;
}

// Every pair of rows (i, j), i < j, in the order i = 0, 1, ... and for each i, j = i+1, ...
template <class TVisit>
void ForEachPair(const std::vector<TResultRow>& Rows, TVisit Visit)
{
  for (size_t I = 0; I < Rows.size(); ++I)
    for (size_t J = I + 1; J < Rows.size(); ++J) Visit(Rows[I], Rows[J]);
}

bool IsAlignmentVariant(const std::string& Name) { return !Name.empty() && Name.back() >= 'a' && Name.back() <= 'd'; }

}  // namespace

void SortResultsByPrecision(TReportModel& Report)
{
  SortByAdjacentExchanges(Report, [](const TResultRow& Upper, const TResultRow& Lower) {
    const std::optional<int> P = PrecisionRank(Upper.Fields.Precision);
    const std::optional<int> Q = PrecisionRank(Lower.Fields.Precision);
    // A line whose precision is not recognised is never exchanged, so it stays where it is and
    // lines cannot pass it.
    return P && Q && *P > *Q;
  });
}

void SortResultsByTotal(TReportModel& Report)
{
  SortByAdjacentExchanges(Report, [](const TResultRow& Upper, const TResultRow& Lower) {
    if (Upper.Fields.Precision != Lower.Fields.Precision) return false;
    if (!Lower.Total) return false;
    // Lines without a readable total sink below those with one, within their precision: 300, none,
    // 250 ends as 250, 300, none.
    return !Upper.Total || *Lower.Total < *Upper.Total;
  });
}

void UpdateMaxSpread(const TReportModel& Report, TRunView& View)
{
  // With fewer than two lines there is no pair to compare, and the view keeps what it showed
  // before.
  if (Report.Count() < 2) return;
  for (TSummaryField Field : {TSummaryField::Bench1, TSummaryField::Bench2, TSummaryField::FunctionName,
                              TSummaryField::MaxSpreadBenchPercentage})
    View.SetSummaryText(Field, "");
  View.SetMaxSpreadColour(std::nullopt);

  const char Separator = UserDecimalSeparator();
  double Largest = 0;
  ForEachPair(ReadRows(Report), [&](const TResultRow& First, const TResultRow& Second) {
    if (First.Fields.Key() != Second.Fields.Key()) return;
    const std::optional<double> Spread = SpreadOf(First.SpreadNumber, Second.SpreadNumber);
    // Equal spreads replace the earlier pair, so the last of the largest is shown, and a spread of
    // 0 between two equal results is shown too.
    if (!Spread || *Spread < Largest) return;
    Largest = *Spread;
    View.SetSummaryText(TSummaryField::Bench1, First.Fields.SpreadValue());
    View.SetSummaryText(TSummaryField::Bench2, Second.Fields.SpreadValue());
    View.SetSummaryText(TSummaryField::MaxSpreadBenchPercentage, FormatPercentage(Largest, Separator));
    View.SetSummaryText(TSummaryField::FunctionName, First.Fields.Key());
    View.SetMaxSpreadColour(SpreadColour(Largest));
    View.RepaintNow();
  });
}

void UpdateAlignSpread(const TReportModel& Report, TRunView& View)
{
  if (Report.Count() < 2) return;
  for (TSummaryField Field :
       {TSummaryField::Bench1, TSummaryField::Bench2, TSummaryField::AlignMaxSpreadBenchPercentage,
        TSummaryField::AlignFunctionName1, TSummaryField::AlignFunctionName2})
    View.SetSummaryText(Field, "");

  const char Separator = UserDecimalSeparator();
  double Largest = 0;
  ForEachPair(ReadRows(Report), [&](const TResultRow& First, const TResultRow& Second) {
    // Only names ending in a lower-case a to d take part, and the pair must share the stem before
    // its spread counts.
    if (!IsAlignmentVariant(First.Fields.Name) || !IsAlignmentVariant(Second.Fields.Name)) return;
    if (First.Fields.VariantStem() != Second.Fields.VariantStem()) return;
    const std::optional<double> Spread = SpreadOf(First.SpreadNumber, Second.SpreadNumber);
    // Unlike in UpdateMaxSpread, the first of several equal spreads stays and a spread of 0 shows
    // nothing.
    if (!Spread || *Spread <= Largest) return;
    Largest = *Spread;
    View.SetSummaryText(TSummaryField::Bench1, First.Fields.SpreadValue());
    View.SetSummaryText(TSummaryField::Bench2, Second.Fields.SpreadValue());
    View.SetSummaryText(TSummaryField::AlignMaxSpreadBenchPercentage, FormatPercentage(Largest, Separator));
    View.SetSummaryText(TSummaryField::AlignFunctionName1, First.Fields.Name);
    View.SetSummaryText(TSummaryField::AlignFunctionName2, Second.Fields.Name);
    View.RepaintNow();
  });
}

void RemoveDuplicateResults(TReportModel& Report)
{
  // Sorted before the keys are read, since the topmost line of each key is the one that survives
  // and the keys must match the report's order.
  SortResultsByPrecision(Report);
  std::vector<std::string> Keys;
  for (const std::string& Line : Report.AllLines()) Keys.push_back(ParseReportLine(Line).Key());
  for (size_t I = 0; I < Keys.size(); ++I) {
    for (size_t J = I + 1; J < Keys.size();) {
      if (Keys[J] != Keys[I]) {
        ++J;
        continue;
      }
      // The line and its key go together, keeping the indices aligned. J stays put because the
      // next line has moved into its place.
      Report.Delete(static_cast<int>(J));
      Keys.erase(Keys.begin() + J);
    }
  }
}

void CleanResults(TReportModel& Report, TRunView& View)
{
  // Once the duplicates are gone no two lines share a key, so with two or more lines left
  // UpdateMaxSpread only clears its fields and colour. UpdateAlignSpread must come after it,
  // because both write Bench1 and Bench2.
  RemoveDuplicateResults(Report);
  UpdateMaxSpread(Report, View);
  UpdateAlignSpread(Report, View);
}
