// --help and --version of vemrix: which parameters ask for them, and the real program
// answering without a display.
#include "app/ProgramOptions.h"

#include "EndToEndSupport.h"

namespace {

// Pins the matching rules: an option counts only as a whole word, help wins over version when both
// are given, other switches beside them do not matter, and nothing after a bare "--" is
// considered.
TEST(ProgramOptionsTest, HelpAndVersionAreAskedOnlyByTheirOwnOptions)
{
  using enum TInformationRequest;
  const std::pair<TParameters, TInformationRequest> Cases[] = {
      {{}, None},
      {{"--help"}, Help},
      {{"-h"}, Help},
      {{"-help"}, Help},
      {{"--version"}, Version},
      {{"-x", "--version"}, Version},
      {{"--version", "--help"}, Help},
      {{"-B", "--help"}, Help},
      {{"/b", "-C", "--version"}, Version},
      {{"-v"}, None},  // the validation switch
      {{"-V"}, None},
      {{"-bench"}, None},  // not the letters b, e, n, c and h
      {{"-hx"}, None},
      {{"/h"}, None},
      {{"help"}, None},
      {{"--", "--help"}, None},
  };
  // The parameter list is printed on failure, since the cases have no names.
  for (const auto& [Parameters, Expected] : Cases)
    EXPECT_EQ(InformationRequested(Parameters), Expected) << testing::PrintToString(Parameters);
}

class ProgramOptionsEndToEndTest : public TEndToEndTest {};

TEST_F(ProgramOptionsEndToEndTest, HelpAndVersionPrintWithoutADisplayAndStartNoRun)
{
  // Built from the version macros, so a version change needs no edit here; 2, 0 and 0 give "vemrix
  // 2.0.0" and a newline.
  const std::string Version = "vemrix " + std::to_string(VEMRIX_VERSION_MAJOR) + "." +
                              std::to_string(VEMRIX_VERSION_MINOR) + "." + std::to_string(VEMRIX_VERSION_PATCH) + "\n";
  const std::vector<std::string> AskForHelp[] = {{"--help"}, {"-h"}, {"-C", "-B", "--help"}};
  for (const auto& Arguments : AskForHelp) {
    SCOPED_TRACE(::testing::PrintToString(Arguments));
    // Written anew for each case, so that a -C that took effect would show as a missing file.
    ReplaceFile(InDirectory(Names.Benchmark), "[old] section of an earlier run\r\n\r\n");
    const TProgramRun Program = Run(Arguments, std::chrono::seconds(60));
    // The exit code and output mean something only if the program ended within its minute.
    ASSERT_TRUE(Program.Finished);
    EXPECT_EQ(Program.ExitCode, 0) << Program.Errors;
    EXPECT_EQ(Program.Errors, "");
    EXPECT_TRUE(Program.Output.starts_with("Usage: vemrix [options]\n")) << Program.Output;
    // The newline and two spaces match a switch only where its own usage line begins, not a
    // mention inside other text.
    for (const char* Switch : {"\n  -B ", "\n  -V ", "\n  -C ", "--version", "Exit codes:"})
      EXPECT_NE(Program.Output.find(Switch), std::string::npos) << Switch;
    // -C beside it deleted nothing, and -B ran nothing.
    EXPECT_TRUE(fs::exists(InDirectory(Names.Benchmark)));
    EXPECT_EQ(ProgressLines(Program.Errors), 0);
  }
  const TProgramRun Program = Run({"/b", "--version"}, std::chrono::seconds(60));
  ASSERT_TRUE(Program.Finished);
  EXPECT_EQ(Program.ExitCode, 0) << Program.Errors;
  EXPECT_EQ(Program.Output, Version);
  EXPECT_EQ(Program.Errors, "");
}

}  // namespace
