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
  ExpectOneSection(SplitLines(ReadWholeFile(InDirectory(Names.Validation)).value_or("")), "validation", 4);
  EXPECT_FALSE(fs::exists(InDirectory(Names.Benchmark)));
  EXPECT_EQ(ProgressLines(Program.Errors), 38) << Program.Errors;
}

}  // namespace
