// "Benchmark All" with the real timing kernels: about three minutes.
#include "benchmark/BenchmarkAll.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <regex>

#include "BenchTestSupport.h"
#include "RecordingRunView.h"
#include "X87TestSupport.h"
#include "benchmark/ResultsTable.h"
#include "report/ReportFile.h"

namespace {

namespace fs = std::filesystem;

template <class TFunc>
void AddNames(std::set<std::pair<std::string, std::string>>& Names, TPrecision Precision,
              std::span<const TCandidate<TFunc>> Candidates)
{
  for (const TCandidate<TFunc>& Candidate : Candidates)
    Names.emplace(PrecisionWord(Precision), std::string(Candidate.Name) + "\t" +
                                                AlignmentDigit(reinterpret_cast<const void*>(Candidate.Func)));
}

using BenchmarkAllEndToEndTest = TStartStateTest;

TEST_F(BenchmarkAllEndToEndTest, AnEmptyReportAndNoFileGiveAFileOfFortyOneLines)
{
  InitBenchData();
  SelectFirstCandidates();
  const fs::path Directory = fs::temp_directory_path() / ("vemrix-benchall-real-" + std::to_string(::getpid()));
  fs::remove_all(Directory);
  fs::create_directories(Directory);
  TReportModel Report;
  TRecordingRunView View;
  std::vector<std::string> ReportFileLines;
  TRunContext Context{Report, View, ReportFileLines, "", (Directory / "Benchmark.txt").string(),
                      [](const std::string& Job) { return THeaderLines{"H1 " + Job, "H2"}; }};

  BenchmarkAll(Context, true);
  const std::vector<std::string> Lines = SplitLines(ReadWholeFile(Context.BenchmarkFileName).value_or(""));
  fs::remove_all(Directory);
  ReleaseBenchData();

  ASSERT_EQ(Lines.size(), 41u);
  EXPECT_EQ(Lines[0], "H1 benchmark");
  EXPECT_EQ(Lines[1], "H2");
  EXPECT_EQ(Lines[40], "");
  const std::regex ResultLine("([A-Za-z0-9_]+)\t(Extended|Double|Single)\t([0-9A-F])\t([1-9][0-9]*)\t([1-9][0-9]*)\t([1-9][0-9]*)");
  std::set<std::pair<std::string, std::string>> Measured, Expected;
  AddNames(Expected, TPrecision::Extended, ExtendedCandidates());
  AddNames(Expected, TPrecision::Double, DoubleCandidates());
  AddNames(Expected, TPrecision::Single, SingleCandidates());
  for (int Index = 2; Index < 40; ++Index) {
    std::smatch Fields;
    ASSERT_TRUE(std::regex_match(Lines[Index], Fields, ResultLine)) << Lines[Index];
    EXPECT_EQ(std::stoi(Fields[4]) + std::stoi(Fields[5]), std::stoi(Fields[6])) << Lines[Index];
    const char* InOrder = Index < 16 ? "Extended" : Index < 28 ? "Double" : "Single";
    EXPECT_EQ(Fields[2], InOrder) << Lines[Index];
    const TReportLineFields Previous = ParseReportLine(Lines[Index - 1]);
    if (Index > 2 && Fields[2] == Previous.Precision) {
      EXPECT_LE(std::stoi(Previous.LastField), std::stoi(Fields[6])) << "sorted by total";
    }
    Measured.emplace(Fields[2], Fields[1].str() + "\t" + Fields[3].str());
  }
  EXPECT_EQ(Measured, Expected);
}

}  // namespace
