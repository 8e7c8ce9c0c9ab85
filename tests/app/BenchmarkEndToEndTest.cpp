#include <set>
#include <utility>

#include "EndToEndSupport.h"
#include "numeric/CandidateRegistry.h"

namespace {

class BenchmarkEndToEndTest : public TEndToEndTest {
 protected:
  // The 38 report lines of a Benchmark All section (after its two header lines) are result
  // lines with real scores, not failure lines: each candidate of its precision once, two
  // positive scores and their total, sorted by total, and the alignment digit of an entry at
  // a multiple of 4.
  static void ExpectAResultLineForEveryCandidate(const std::vector<std::string>& Lines)
  {
    const auto NamesOf = [](auto Candidates) {
      std::multiset<std::string> Names;
      for (const auto& Candidate : Candidates) Names.insert(Candidate.Name);
      return Names;
    };
    const std::multiset<std::string> Expected[] = {NamesOf(ExtendedCandidates()), NamesOf(DoubleCandidates()),
                                                   NamesOf(SingleCandidates())};
    const auto IsScore = [](const std::string& Text) {
      return !Text.empty() && Text[0] != '0' && Text.find_first_not_of("0123456789") == std::string::npos;
    };
    size_t Line = 2;
    for (const std::multiset<std::string>& Names : Expected) {
      std::multiset<std::string> Measured;
      long PreviousTotal = 0;
      for (size_t I = 0; I < Names.size() && Line < Lines.size(); ++I, ++Line) {
        SCOPED_TRACE(Lines[Line]);
        const std::vector<std::string> Fields = SplitAt(Lines[Line]);
        ASSERT_EQ(Fields.size(), 6u);
        Measured.insert(Fields[0]);
        EXPECT_TRUE(Fields[2] == "0" || Fields[2] == "4" || Fields[2] == "8" || Fields[2] == "C");
        ASSERT_TRUE(IsScore(Fields[3]) && IsScore(Fields[4]) && IsScore(Fields[5]));
        const long Total = std::stol(Fields[5]);
        EXPECT_EQ(std::stol(Fields[3]) + std::stol(Fields[4]), Total);
        EXPECT_LE(PreviousTotal, Total) << "sorted by total";
        PreviousTotal = Total;
      }
      EXPECT_EQ(Measured, Names);
    }
  }
};

constexpr std::chrono::seconds BenchmarkDeadline(840);

TEST_F(BenchmarkEndToEndTest, BenchmarkSwitchWithoutDisplayWritesAFreshReportAndEndsWithZero)
{
  ReplaceFile(InDirectory(Names.Benchmark), "[old] section of an earlier run\r\n\r\n");
  const TProgramRun Program = Run({"-C", "-B"}, BenchmarkDeadline);
  ASSERT_TRUE(Program.Finished) << Program.Errors;
  EXPECT_EQ(Program.ExitCode, 0) << Program.Errors;
  EXPECT_EQ(Names.Benchmark, "Vemrix_2.0.0_Benchmark_" + GetCpuFileTag() + ".txt");
  const std::vector<std::string> Lines = SplitLines(ReadWholeFile(InDirectory(Names.Benchmark)).value_or(""));
  ExpectOneSection(Lines, "benchmark", 6);
  ExpectAResultLineForEveryCandidate(Lines);
  EXPECT_FALSE(fs::exists(InDirectory(Names.Validation)));
  EXPECT_EQ(ProgressLines(Program.Errors), 38) << Program.Errors;

  // The summary names the file and, per precision, the first line of its sorted block.
  const std::vector<std::string> Summary = SplitLines(Program.Output);
  ASSERT_EQ(Summary.size(), 4u) << Program.Output;
  EXPECT_EQ(Summary[0], "Benchmark report: " + fs::canonical(InDirectory(Names.Benchmark)).string());
  const std::pair<const char*, size_t> Fastest[] = {{"Extended", 2}, {"Double", 16}, {"Single", 28}};
  for (size_t P = 0; P < 3; ++P) {
    const std::vector<std::string> Fields = SplitAt(Lines[Fastest[P].second]);
    EXPECT_TRUE(Summary[P + 1].starts_with(std::string(Fastest[P].first) + ": fastest " + Fields[0] +
                                           ", total " + Fields[5] + " (lower is faster), "))
        << Summary[P + 1];
    EXPECT_TRUE(Summary[P + 1].ends_with(" ns per call")) << Summary[P + 1];
  }
}

TEST_F(BenchmarkEndToEndTest, ReportFileThatCannotBeWrittenEndsTheHeadlessRunWithAnError)
{
  // A directory in the file's place cannot be replaced by a file.
  fs::create_directories(fs::path(InDirectory(Names.Benchmark)) / "occupied");
  const TProgramRun Program = Run({"-B"}, BenchmarkDeadline);
  ASSERT_TRUE(Program.Finished) << "the program was still running: " << Program.Errors;
  EXPECT_NE(Program.ExitCode, 0);
  EXPECT_NE(Program.Errors.find("vemrix: "), std::string::npos) << Program.Errors;
  EXPECT_NE(Program.Errors.find(Names.Benchmark), std::string::npos) << Program.Errors;
  EXPECT_TRUE(fs::is_directory(InDirectory(Names.Benchmark)));
}

}  // namespace
