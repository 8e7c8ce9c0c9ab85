// The option values of vemrix-cli as its users type them: each kind of value, what it takes and
// what it refuses with which message, read by the program itself.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace {

// Starts the program with typed arguments and judges option parsing from outside. Refused values
// go through ExpectRefused, which checks the exit code, the message and the usage text. Accepted
// values are mostly read back from the CSV record of a small accuracy run, where the program
// prints the settings it used, so a value that is accepted but misread is found too.
TProcessResult Cli(const std::vector<std::string>& Arguments) { return RunProgram(VEMRIX_CLI_PATH, Arguments); }

// One command line and the start of its message. Arguments must begin with the command's name,
// because the expected texts are built from Arguments[0].
struct TRefusal {
  std::vector<std::string> Arguments;
  std::string Message;
};

// Each command line is a usage error: exit code 2, the message and the command's usage on
// standard error, nothing on standard output.
void ExpectRefused(const std::vector<TRefusal>& Refusals)
{
  for (const TRefusal& Refusal : Refusals) {
    const TProcessResult Result = Cli(Refusal.Arguments);
    SCOPED_TRACE(Refusal.Message);
    EXPECT_EQ(Result.ExitCode, 2);
    // The expected text may stop early, as in "not in range 1 to", where the upper limit is left
    // open.
    EXPECT_NE(Result.Err.find("vemrix-cli " + Refusal.Arguments[0] + ": " + Refusal.Message), std::string::npos)
        << Result.Err;
    EXPECT_NE(Result.Err.find("Usage: vemrix-cli " + Refusal.Arguments[0]), std::string::npos) << Result.Err;
    // A usage error must not mix with results that a caller reads from standard output.
    EXPECT_EQ(Result.Out, "");
  }
}

// The first record of a small accuracy run in CSV, by column name, with More added to the run.
std::map<std::string, std::string> FirstAccuracyRecord(const std::vector<std::string>& More)
{
  std::vector<std::string> Arguments = {"accuracy", "Single", "Vemrix_RUV_Pas_1", "--inputs", "3", "--csv"};
  // More comes last so that it can override what is set above: with "--inputs 010" added, the run
  // uses 10 inputs and not 3.
  Arguments.insert(Arguments.end(), More.begin(), More.end());
  const TProcessResult Result = Cli(Arguments);
  // Only an EXPECT is possible here, since an ASSERT returns without a value and this function has
  // to return a map. After a failed run the map may be empty.
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  std::istringstream Lines(Result.Out);
  std::string Header, Row;
  std::getline(Lines, Header);
  std::getline(Lines, Row);
  std::istringstream Names(Header), Cells(Row);
  std::map<std::string, std::string> Record;
  // Pairs names and cells by position and ends with the shorter of the two lines. The split is at
  // each comma, with no regard to quotes, so a quoted cell holding a comma would shift the columns
  // after it.
  for (std::string Name, Cell; std::getline(Names, Name, ',') && std::getline(Cells, Cell, ',');) Record[Name] = Cell;
  return Record;
}

// Three kinds of refusal are told apart: text that is not purely digits, which covers signs,
// blanks and hex; digits outside the option's range; and digits too large for 64 bits.
// 18446744073709551616 is 2^64, one more than the largest seed.
TEST(OptionValuesTest, WholeNumbersAreDecimalDigitsWithinTheirRange)
{
  ExpectRefused({
      {{"accuracy", "--inputs", "0"}, "--inputs: Value 0 not in range 1 to 10000000000"},
      {{"accuracy", "--inputs", "10000000001"}, "--inputs: Value 10000000001 not in range 1 to 10000000000"},
      {{"accuracy", "--inputs", "ten"}, "--inputs: 'ten' is not a whole number in decimal digits"},
      {{"accuracy", "--inputs", "-5"}, "--inputs: '-5' is not a whole number in decimal digits"},
      {{"accuracy", "--inputs", "+5"}, "--inputs: '+5' is not a whole number in decimal digits"},
      {{"accuracy", "--inputs", " 5"}, "--inputs: ' 5' is not a whole number in decimal digits"},
      {{"accuracy", "--inputs", "0x10"}, "--inputs: '0x10' is not a whole number in decimal digits"},
      {{"accuracy", "--inputs="}, "--inputs: 1 required N missing"},
      {{"accuracy", "--seed", "1.5"}, "--seed: '1.5' is not a whole number in decimal digits"},
      {{"accuracy", "--seed", "-1"}, "--seed: '-1' is not a whole number in decimal digits"},
      {{"accuracy", "--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is above 2^64 - 1"},
      {{"accuracy", "--jobs", "0"}, "--jobs: Value 0 not in range 1 to 1024"},
      {{"accuracy", "--jobs", "1025"}, "--jobs: Value 1025 not in range 1 to 1024"},
      {{"compare", "a.txt", "--section", "0"}, "--section: Value 0 not in range 1 to"},
      {{"compare", "a.txt", "--section", "1st"}, "--section: '1st' is not a whole number in decimal digits"},
      {{"bench", "--repetitions", "0x2"}, "--repetitions: '0x2' is not a whole number in decimal digits"},
      {{"bench", "--cpu", "-1"}, "--cpu: '-1' is not a whole number in decimal digits"},
  });
  // Leading zeros are decimal, not octal: a seed typed as 0123 is seed 123.
  std::map<std::string, std::string> Record =
      FirstAccuracyRecord({"--inputs", "010", "--seed", "0123", "--jobs", "02"});
  // Read as octal, 010 would give 8 and 0123 would give 83.
  EXPECT_EQ(Record["run_inputs"], "10");
  EXPECT_EQ(Record["seed"], "123");
  Record = FirstAccuracyRecord({"--seed", "18446744073709551615"});
  // 2^64 - 1 is the largest seed accepted. Comparing it as text shows that no digit is lost, as
  // would happen on the way through a double.
  EXPECT_EQ(Record["seed"], "18446744073709551615");
}

// The two options differ at zero: the time limit's range begins there, while the target must be
// above it. The value -1e5000 gets the message about finite numbers, so that test comes before the
// one for the sign. A trailing unit, as in 30s, makes the text no number at all.
TEST(OptionValuesTest, RealNumbersAreFiniteAndReadWithoutATrap)
{
  // glibc reads 1e5000 by an x87 multiplication that overflows, which the program's control
  // word traps on; nan passes any range check.
  ExpectRefused({
      {{"bench", "--time-limit", "1e5000"}, "--time-limit: '1e5000' is not a finite number in a double's range"},
      {{"bench", "--time-limit", "nan"}, "--time-limit: 'nan' is not a finite number in a double's range"},
      {{"bench", "--time-limit", "-1"}, "--time-limit: Value -1 not in range 0"},
      {{"bench", "--time-limit", "30s"}, "--time-limit: '30s' is not a number"},
      {{"bench", "--target-ci", "0"}, "--target-ci: '0' is not above 0"},
      {{"bench", "--target-ci", "-0.5"}, "--target-ci: '-0.5' is not above 0"},
      {{"bench", "--target-ci", "inf"}, "--target-ci: 'inf' is not a finite number in a double's range"},
      {{"bench", "--target-ci", "-1e5000"}, "--target-ci: '-1e5000' is not a finite number in a double's range"},
  });
}

// The value is split at the slash into two whole numbers, each checked by itself before K is
// compared with N. Unlike --format, a second --shard does not replace the first: its parts are
// added, which makes 4 values where 2 are allowed. "1/" counts as one value and so lacks the
// other.
TEST(OptionValuesTest, ShardIsOnePartKOfN)
{
  ExpectRefused({
      {{"accuracy", "--shard", "0/3"}, "--shard: Value 0 not in range 1 to 10000000000"},
      {{"accuracy", "--shard", "1/10000000001"}, "--shard: Value 10000000001 not in range 1 to 10000000000"},
      {{"accuracy", "--shard", "4/3"}, "--shard 4/3 is no part: K is above N"},
      {{"accuracy", "--shard", "a/3"}, "--shard: 'a' is not a whole number in decimal digits"},
      {{"accuracy", "--shard", "3"}, "--shard: 2 required K/N missing"},
      {{"accuracy", "--shard", "1/"}, "--shard: 2 required K/N missing"},
      {{"accuracy", "--shard", "1/2/3"}, "--shard: At Most 2 required but received 3"},
      {{"accuracy", "--shard", "1/3", "--shard", "2/3"}, "--shard: At Most 2 required but received 4"},
  });
  // K may have a leading zero like other whole numbers and is reported as 2.
  std::map<std::string, std::string> Record = FirstAccuracyRecord({"--shard", "02/3"});
  EXPECT_EQ(Record["shard"], "2");
  EXPECT_EQ(Record["shards"], "3");
}

TEST(OptionValuesTest, NamesAreTakenInAnyCaseAndAWrongOneListsThem)
{
  // A complete and valid evaluation, so that the option added by EvalWith is the only thing to
  // refuse.
  const std::vector<std::string> Eval = {"eval", "Extended", "Vemrix_TOV_IA32_1", "1", "0", "1", "0"};
  // Works on a copy of Eval, so the cases stay independent of each other.
  const auto EvalWith = [&](const std::string& Option, const std::string& Value) {
    std::vector<std::string> Arguments = Eval;
    Arguments.insert(Arguments.end(), {Option, Value});
    return Arguments;
  };
  ExpectRefused({
      {{"accuracy", "--set", "square"}, "--set: square not in {data,sweep,circle,hard,all}"},
      {{"list", "--format", "yaml"}, "--format: yaml not in {table,markdown,csv,json,html}"},
      {EvalWith("--rounding", "rmSideways"),
       "--rounding: rmSideways not in {nearest,down,up,truncate,rmNearest,rmDown,rmUp,rmTruncate}"},
      {EvalWith("--rounding", "rm"), "--rounding: rm not in"},
      {EvalWith("--precision-control", "Half"), "--precision-control: Half not in {Single,Double,Extended}"},
  });
  // The record shows the listed spelling and not the typed one, so readers of the output meet one
  // form only.
  EXPECT_EQ(FirstAccuracyRecord({"--set", "DATA"})["set"], "data");
  EXPECT_EQ(FirstAccuracyRecord({"--set", "Circle"})["set"], "circle");
  const TProcessResult Json = Cli({"list", "--format", "JSON"});
  EXPECT_EQ(Json.ExitCode, 0) << Json.Err;
  EXPECT_TRUE(Json.Out.starts_with("{")) << Json.Out.substr(0, 100);
}

// --csv and --json are --format csv and --format json: as for --format given twice, the last
// one counts.
TEST(OptionValuesTest, FormatShorthandsAreTheFormatOptionAndTheLastOneCounts)
{
  struct TCase {
    std::vector<std::string> Options;
    // The format expected to win, in the words that Shown uses below.
    const char* Format;
  };
  // The pairs are tried in both orders, and a shorthand both before and after --format, so that
  // neither spelling can have a fixed priority.
  const TCase Cases[] = {
      {{"--csv"}, "csv"},
      {{"--json"}, "json"},
      {{"--csv", "--json"}, "json"},
      {{"--json", "--format", "csv"}, "csv"},
      {{"--format", "json", "--csv"}, "csv"},
      {{"--csv", "--format=table"}, "table"},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = {"accuracy", "Single", "Vemrix_RUV_Pas_1", "--inputs", "3", "--set", "data"};
    Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
    const TProcessResult Result = Cli(Arguments);
    // Ends the test early, since the output of a failed run says nothing about the format.
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    // Tells the format by how the output begins: a brace for JSON, the first column's name for
    // CSV, the title for the table. Anything else is kept as its first 80 characters, so that the
    // failure message shows what was printed.
    const std::string Shown = Result.Out.starts_with("{")                ? "json"
                              : Result.Out.starts_with("precision,")     ? "csv"
                              : Result.Out.starts_with("Errors in ULPs") ? "table"
                                                                         : Result.Out.substr(0, 80);
    // Shown is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(Shown, Case.Format) << testing::PrintToString(Case.Options);
  }
}

}  // namespace
