// "Benchmark All" with the real timing kernels: about three minutes.
#include "benchmark/BenchmarkAll.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "BenchTestSupport.h"
#include "RecordingRunView.h"
#include "X87TestSupport.h"
#include "report/ReportFile.h"
#include "session/Session.h"

namespace {

namespace fs = std::filesystem;

// The tab-separated fields of a line.
std::vector<std::string> FieldsOf(const std::string& Line)
{
  std::vector<std::string> Fields;
  std::istringstream Stream(Line);
  for (std::string Field; std::getline(Stream, Field, '\t');) Fields.push_back(Field);
  return Fields;
}

// A score as the result line writes it: decimal, no sign, no leading zero, not 0.
bool IsScore(const std::string& Text)
{
  return !Text.empty() && Text[0] != '0' && Text.find_first_not_of("0123456789") == std::string::npos;
}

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
  const fs::path Directory = fs::temp_directory_path() / ("vemrix-benchall-real-" + std::to_string(::getpid()));
  fs::remove_all(Directory);
  fs::create_directories(Directory);
  TRecordingRunView View;
  TSessionSetup Setup;
  Setup.HeaderLines = [](const std::string& Job) { return THeaderLines{"H1 " + Job, "H2"}; };
  TSession Session(View, Setup);
  Session.Start();
  TRunContext& Context = Session.Context();
  Context.BenchmarkFileName = (Directory / "Benchmark.txt").string();

  BenchmarkAll(Context, true);
  const std::vector<std::string> Lines = SplitLines(ReadWholeFile(Context.BenchmarkFileName).value_or(""));
  fs::remove_all(Directory);
  ReleaseBenchData();

  ASSERT_EQ(Lines.size(), 41u);
  EXPECT_EQ(Lines[0], "H1 benchmark");
  EXPECT_EQ(Lines[1], "H2");
  EXPECT_EQ(Lines[40], "");
  std::set<std::pair<std::string, std::string>> Measured, Expected;
  AddNames(Expected, TPrecision::Extended, ExtendedCandidates());
  AddNames(Expected, TPrecision::Double, DoubleCandidates());
  AddNames(Expected, TPrecision::Single, SingleCandidates());
  for (int Index = 2; Index < 40; ++Index) {
    SCOPED_TRACE(Lines[Index]);
    const std::vector<std::string> Fields = FieldsOf(Lines[Index]);
    ASSERT_EQ(Fields.size(), 6u);
    const char* InOrder = Index < 16 ? "Extended" : Index < 28 ? "Double" : "Single";
    EXPECT_EQ(Fields[1], InOrder);
    EXPECT_TRUE(Fields[2].size() == 1 && std::string("0123456789ABCDEF").find(Fields[2]) != std::string::npos);
    ASSERT_TRUE(IsScore(Fields[3]) && IsScore(Fields[4]) && IsScore(Fields[5]));
    EXPECT_EQ(std::stoi(Fields[3]) + std::stoi(Fields[4]), std::stoi(Fields[5]));
    if (Index > 2 && FieldsOf(Lines[Index - 1])[1] == Fields[1]) {
      EXPECT_LE(std::stoi(FieldsOf(Lines[Index - 1])[5]), std::stoi(Fields[5])) << "sorted by total";
    }
    Measured.emplace(Fields[1], Fields[0] + "\t" + Fields[2]);
  }
  EXPECT_EQ(Measured, Expected);
}

}  // namespace
