// The readers of report files and bench results and the comparison on arbitrary bytes, as
// files from other machines may hold them: the first byte chooses the sections compared, the rest is the file. Nothing
// may fault or hang; a problem names a line of the file; every line read formats back to the
// text it came from; each format of the comparison stays well formed and free of control
// characters other than its line ends.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "FuzzSupport.h"
#include "compare/BenchResultsReader.h"
#include "compare/ComparisonFormats.h"
#include "output/OutputFormats.h"
#include "report/ReportFileReader.h"

static std::string FormatComparison(const TComparison& Comparison, TOutputFormat Format)
{
  return Render(Format, ComparisonDocument(Comparison), {});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  if (Size == 0) return 0;
  const std::string Content = TextOf(Data + 1, Size - 1);
  TReportFile File;
  try {
    File = IsBenchResultsJson(Content) ? ParseBenchResults("a.txt", Content) : ParseReportFile("a.txt", Content);
  } catch (const TReportFileError&) {
    return 0;
  }
  const size_t LineCount = static_cast<size_t>(std::count(Content.begin(), Content.end(), '\n')) + 1;
  FUZZ_CHECK(!File.Sections.empty());
  FUZZ_CHECK(File.Problems.size() <= MaxProblemsPerFile + 1);
  for (const TReportProblem& Problem : File.Problems) FUZZ_CHECK(Problem.Line <= LineCount);
  size_t Previous = 0;
  for (const TReportSection& Section : File.Sections) {
    FUZZ_CHECK(Section.FirstLine > Previous && Section.FirstLine <= LineCount);
    Previous = Section.FirstLine;
    for (const TReportLine& Line : Section.Lines) FUZZ_CHECK(TReportLine::Parse(Line.Format()) == Line);
    FUZZ_CHECK(Section.RepeatedTotals.empty() || Section.RepeatedTotals.size() == Section.Lines.size());
  }

  // The file against a copy of itself: two machines, whatever their labels become.
  TReportFile Copy = File;
  Copy.Path = "b.txt";
  TCompareOptions Options;
  Options.Sections = static_cast<TSectionChoice>(Data[0] % 3);
  Options.SectionNumber = Data[0] / 3 % 4;
  TComparison Comparison;
  try {
    Comparison = CompareReportFiles({File, Copy}, Options);
  } catch (const TComparisonError& Error) {
    FUZZ_CHECK(Options.Sections == TSectionChoice::Numbered && !Error.OptionsWrong);
    return 0;
  }
  FUZZ_CHECK(Comparison.Machines.size() == 2);
  for (const TComparedRow& Row : Comparison.Rows) {
    if (Row.Cells[1].Ratio) FUZZ_CHECK(*Row.Cells[1].Ratio == 1.0);
    if (Row.Cells[1].RepeatedRatio) FUZZ_CHECK(!Row.Cells[1].RatioSignificant);
  }

  FUZZ_CHECK(nlohmann::json::accept(FormatComparison(Comparison, TOutputFormat::Json)));
  for (TOutputFormat Format : {TOutputFormat::Table, TOutputFormat::Markdown, TOutputFormat::Csv}) {
    const std::string Text = FormatComparison(Comparison, Format);
    FUZZ_CHECK(std::none_of(Text.begin(), Text.end(), [](char C) {
      const auto Byte = static_cast<unsigned char>(C);
      return (Byte < 0x20 && Byte != '\n') || Byte == 0x7F;
    }));
  }
  return 0;
}
