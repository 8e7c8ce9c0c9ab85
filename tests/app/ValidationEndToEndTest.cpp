/*
 * Runs the program with -C and -V and no display, then checks its exit code, the report file and
 * the summary on standard output. The summary is compared with verdicts counted from the file
 * itself, so the test does not depend on which candidates pass on this machine.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EndToEndSupport.h"

namespace {

class ValidationEndToEndTest : public TEndToEndTest {};

TEST_F(ValidationEndToEndTest, ValidationSwitchWithoutDisplayWritesExactlyOneSection)
{
  ReplaceFile(InDirectory(Names.Validation), "[old] section of an earlier run\r\n\r\n");
  ReplaceFile(InDirectory(Names.Benchmark), "[old] section of an earlier run\r\n\r\n");
  const TProgramRun Program = Run({"-C", "-V"}, std::chrono::seconds(1440));
  ASSERT_TRUE(Program.Finished) << Program.Errors;
  EXPECT_EQ(Program.ExitCode, 0) << Program.Errors;
  const std::vector<std::string> Lines = SplitLines(ReadWholeFile(InDirectory(Names.Validation)).value_or(""));
  ExpectOneSection(Lines, "validation", 4);
  // -C removes both old files and -V writes only the validation one, so the benchmark file must be
  // gone.
  EXPECT_FALSE(fs::exists(InDirectory(Names.Benchmark)));
  EXPECT_EQ(ProgressLines(Program.Errors), 38) << Program.Errors;

  // The summary names the file and counts each precision's verdicts as the file has them.
  std::map<std::string, std::pair<int, int>> Verdicts;
  // Indexes 2 to 39 are the 38 candidate lines, as many as the progress lines counted above.
  for (size_t Line = 2; Line < 40; ++Line) {
    const std::vector<std::string> Fields = SplitAt(Lines[Line]);
    ++(Fields[3] == "Passed" ? Verdicts[Fields[1]].first : Verdicts[Fields[1]].second);
  }
  std::string Expected = "Validation report: " + fs::canonical(InDirectory(Names.Validation)).string() + "\n";
  // A precision without any verdict would be counted as 0 passed, 0 failed, since the map adds a
  // zero pair for a missing key.
  for (const char* Precision : {"Extended", "Double", "Single"})
    Expected += std::string(Precision) + ": " + std::to_string(Verdicts[Precision].first) + " passed, " +
                std::to_string(Verdicts[Precision].second) + " failed\n";
  EXPECT_EQ(Program.Output, Expected);
}

}  // namespace
