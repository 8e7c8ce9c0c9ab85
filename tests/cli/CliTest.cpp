// vemrix-cli as a user runs it: the built program, its output and its exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ProcessRunner.h"
#include "X87TestSupport.h"
#include "candidates/CandidateRegistry.h"
#include "platform/FaultGuard.h"

namespace {

// Runs the built program in a child process through Cli and checks its exit code and both output
// streams. Split cuts the output into lines and fields, PrintedFields picks the two result lines
// of eval, and the JSON forms are parsed. The expected values are literals, a second run of the
// program, or what the candidate registry and the candidates themselves give in this process. That
// last way changes the shared precision and rounding selections, so the order of calls matters
// there: choose, read the inputs, call, choose again, and only then compare. Exit code 1 stands
// for a run that failed, 2 for a command line that was refused.
TProcessResult Cli(const std::vector<std::string>& Arguments) { return RunProgram(VEMRIX_CLI_PATH, Arguments); }

// Empty parts between two separators are kept, but a separator at the very end adds no part:
// "a\nb\n" gives two lines, "a\n\nb" gives three. Empty text gives no parts at all, so callers
// check the size before they index.
std::vector<std::string> Split(const std::string& Text, char Separator)
{
  std::vector<std::string> Parts;
  std::stringstream Stream(Text);
  for (std::string Part; std::getline(Stream, Part, Separator);) Parts.push_back(Part);
  return Parts;
}

// The expected rows are built from the registry itself, so a new candidate needs no change in the
// loop. The digit is left out of them and checked only for its form. The two rows named by a fixed
// index further down do depend on the registry's order and on the number of Extended candidates.
TEST(CliListTest, PrintsEveryCandidateInRegistryOrderWithItsAlignmentDigit)
{
  const TProcessResult Result = Cli({"list", "--format", "csv"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Result.Err, "");
  std::vector<std::string> Expected = {"precision,index,name,alignment_digit"};
  // The lambda is generic because each precision has its own candidate type. Inside it Candidates
  // is the parameter; in the three calls below it is the registry's template.
  const auto Add = [&](TPrecision Precision, const auto& Candidates) {
    for (size_t Index = 0; Index < Candidates.size(); ++Index)
      Expected.push_back(std::string(PrecisionWord(Precision)) + "," + std::to_string(Index) + "," +
                         Candidates[Index].Name);
  };
  // The order of these calls is the order of the rows: all of Extended, then Double, then Single,
  // with the index starting at 0 again in each.
  Add(TPrecision::Extended, Candidates<TPrecision::Extended>());
  Add(TPrecision::Double, Candidates<TPrecision::Double>());
  Add(TPrecision::Single, Candidates<TPrecision::Single>());
  const std::vector<std::string> Lines = Split(Result.Out, '\n');
  // Stops the test here on a different count, because the loop below uses one index for both
  // lists.
  ASSERT_EQ(Lines.size(), Expected.size());
  EXPECT_EQ(Lines[0], Expected[0]);
  for (size_t I = 1; I < Lines.size(); ++I) {
    // Keeps size() - 2 in the next lines from wrapping below zero on a very short line.
    ASSERT_GT(Lines[I].size(), 2u);
    // The last two characters are the comma and the digit: "Extended,5,Vemrix_RUV_IA32_3,0" would
    // be compared as "Extended,5,Vemrix_RUV_IA32_3".
    EXPECT_EQ(Lines[I].substr(0, Lines[I].size() - 2), Expected[I]);
    EXPECT_EQ(Lines[I][Lines[I].size() - 2], ',');
    // The digit must be one of these four characters; which one it is stays open, so the row
    // passes with any of them.
    EXPECT_NE(std::string("048C").find(Lines[I].back()), std::string::npos) << Lines[I];
  }
  EXPECT_TRUE(Lines[1 + 5].starts_with("Extended,5,Vemrix_RUV_IA32_3,")) << Lines[1 + 5];
  EXPECT_TRUE(Lines[1 + 14 + 5].starts_with("Double,5,Vemrix_TOV_IA32_1,")) << Lines[1 + 14 + 5];

  // The table holds the same rows under a header that names the columns.
  const std::vector<std::string> Table = Split(Cli({"list"}).Out, '\n');
  ASSERT_EQ(Table.size(), Expected.size());
  EXPECT_EQ(Table[0], "Precision  Index  Name               Digit");
  // The first 37 characters end just before the digit: 11 for the precision column, 7 for the
  // index column, then the 17 characters of the name and two spaces. The digit itself is left out
  // of the comparison.
  EXPECT_EQ(Table[1 + 14 + 5].substr(0, 37), "Double         5  Vemrix_TOV_IA32_1  ");
}

// JSON of every form has the same frame, and its machine is the one the lines describe.
TEST(CliOutputTest, JsonParsesWithTheFrameAndTheRecordsKeys)
{
  struct TCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Keys;
  };
  // The format is given in three spellings on purpose: with an equals sign, in capitals, and as a
  // separate word. The validation stands last because the checks after the loop read its document.
  const TCase Cases[] = {
      {{"list", "--format=json"}, {"precision", "index", "name", "alignment_digit"}},
      {{"sysinfo", "--format", "JSON"}, {"label", "value"}},
      {{"validate", "single", "Vemrix_BEX_IA32_1", "--no-wait", "--format", "json"},
       {"precision", "name", "alignment_digit", "verdict", "reason"}},
  };
  // Declared outside the loop so that the last case's document is still there after it.
  nlohmann::json Document;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(::testing::PrintToString(Case.Arguments));
    const TProcessResult Result = Cli(Case.Arguments);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    // Output that is not JSON makes parse throw, which the test framework reports as a failure of
    // this test.
    Document = nlohmann::json::parse(Result.Out);
    EXPECT_EQ(Document["program"], "vemrix-cli");
    EXPECT_EQ(Document["version"], std::to_string(VEMRIX_VERSION_MAJOR) + "." + std::to_string(VEMRIX_VERSION_MINOR) +
                                       "." + std::to_string(VEMRIX_VERSION_PATCH));
    const nlohmann::json& Context = Document["context"];
    EXPECT_TRUE(std::regex_match(Context["date"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << Context["date"];
    EXPECT_FALSE(Context["host_name"].get<std::string>().empty());
    // The list starts with the plain program name, not the path it was started by, and then holds
    // the arguments exactly as given: "JSON" stays in capitals.
    nlohmann::json CommandLine = nlohmann::json::array({"vemrix-cli"});
    for (const std::string& Argument : Case.Arguments) CommandLine.push_back(Argument);
    EXPECT_EQ(Context["command_line"], CommandLine);
    for (const char* Key : {"build_type", "compiler"}) EXPECT_TRUE(Context[Key].is_string()) << Key;
    EXPECT_GT(Context["mhz_per_cpu"].get<double>(), 0);
    // The load average may be null, but no other type than a number or null is accepted.
    EXPECT_TRUE(Context["load_average"].is_number() || Context["load_average"].is_null());
    EXPECT_FALSE(Context["allowed_processors"].empty());
    for (const char* Key : {"file_tag", "processor", "os"}) EXPECT_TRUE(Document["machine"][Key].is_string()) << Key;
    EXPECT_TRUE(Document["warnings"].is_array());
    // Must hold before results[0] is read, in the next line and after the loop.
    ASSERT_FALSE(Document["results"].empty());
    // contains tells a key whose value is null from one that is absent. The null check on "reason"
    // after the loop relies on this, since operator[] on a non-const document would add an absent
    // key as null.
    for (const std::string& Key : Case.Keys) EXPECT_TRUE(Document["results"][0].contains(Key)) << Key;
  }
  // The last case's: the validation.
  EXPECT_EQ(Document["results"][0]["verdict"], "Passed");
  EXPECT_TRUE(Document["results"][0]["reason"].is_null());

  // With a dump the tag is the same on whatever machine the test runs. The dump's name holds the
  // signature 406E3: family 6, extended model 4 and model E, so the model is 4 × 16 + 14 = 78, the
  // M78 of the tag.
  const nlohmann::json Dumped = nlohmann::json::parse(
      Cli({"sysinfo", "--format", "json", "--cpuid-dump", VEMRIX_DUMP_DIR "/intel-406e3-skylake.txt"}).Out);
  EXPECT_EQ(Dumped["machine"]["file_tag"], "Blended_SSE2_Intel_F6_M78");
}

// Reads the bytes as they are, white space included. A file that can't be opened gives an empty
// string, so the caller's comparison fails, or its JSON parse throws.
std::string FileContent(const std::string& Path)
{
  std::ifstream File(Path);
  return std::string((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
}

// Each written file is compared with what the same format prints on standard output, so the test
// needs no copy of the expected text.
TEST(CliOutputTest, EachOutGetsTheFormatOfItsExtensionAndTheTableStaysOnStandardOutput)
{
  // The process number keeps test processes that run at the same time from writing to each other's
  // files.
  const std::string Stem = ::testing::TempDir() + "vemrix-cli-out-" + std::to_string(::getpid());
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Out;                                         // the format standard output shows
    std::vector<std::pair<std::string, std::string>> Files;  // each file and the format it holds
  };
  // The first case also shows that one run may write several files and that an extension counts in
  // any case. In the last one '-' stands for standard output, which then shows csv in place of the
  // table, while the other file still follows its own extension.
  const TCase Cases[] = {
      {{"--out", Stem + ".csv", "--out", Stem + ".JSON"}, "table", {{Stem + ".csv", "csv"}, {Stem + ".JSON", "json"}}},
      // --format is the form of a name without a known extension, and of '-'.
      {{"--format", "markdown", "--out", Stem + ".txt"}, "table", {{Stem + ".txt", "markdown"}}},
      {{"--format", "csv", "--out", "-", "--out", Stem + ".html"}, "csv", {{Stem + ".html", "html"}}},
  };
  // One run per format, taken before the cases, serves as the reference for all of them.
  std::map<std::string, std::string> Forms;
  for (const char* Format : {"table", "markdown", "csv", "json", "html"})
    Forms[Format] = Cli({"list", "--format", Format}).Out;
  for (const TCase& Case : Cases) {
    std::vector<std::string> Arguments = {"list"};
    Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
    SCOPED_TRACE(::testing::PrintToString(Arguments));
    const TProcessResult Written = Cli(Arguments);
    EXPECT_EQ(Written.ExitCode, 0) << Written.Err;
    // Standard output must match byte for byte. The cases expect only table or csv there, which
    // carry no date.
    EXPECT_EQ(Written.Out, Forms[Case.Out]);
    for (const auto& [Path, Format] : Case.Files) {
      const std::string Content = FileContent(Path);
      // The JSON and HTML forms carry the date of the run, which may have moved on.
      if (Format == "json")
        EXPECT_EQ(nlohmann::json::parse(Content).at("results"), nlohmann::json::parse(Forms["json"]).at("results"));
      else if (Format == "html")
        EXPECT_TRUE(Content.starts_with("<!DOCTYPE html>") &&
                    Content.find("<title>Vemrix candidates in registry order</title>") != std::string::npos &&
                    Content.find("<td>Vemrix_RUV_IA32_1</td>") != std::string::npos);
      else EXPECT_EQ(Content, Forms[Format]) << Path;
      // The checks above are EXPECT, which go on after a failure, so the file is removed even when
      // its content is wrong.
      std::remove(Path.c_str());
    }
  }

  // Nobody can create a file under /proc in a directory that does not exist, not even root, so
  // writing fails on every machine that runs this. The command line itself is right, hence exit
  // code 1 and not 2.
  const TProcessResult Refused = Cli({"list", "--out", "/proc/vemrix-no-such-dir/list.txt"});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("vemrix-cli list: "), std::string::npos) << Refused.Err;
}

TEST(CliEvalTest, PrintsBothFieldsAndTheCorrectlyRoundedSumAsDecimalAndBitPatternWithTheErrors)
{
  // Sums whose exact value is known: errors are 0 but for the phase π, where the double
  // nearest to π is off by π - fl(π) = 1.2246467991473532e-16, 0.275766 of its ULP 2^-51.
  const std::string ExactInExtended = "Amplitude error\t0 ULP\nPhase error\t0 ULP\n";
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Out;
  };
  // An Extended pattern is the word of sign and exponent, a colon, and the 64-bit significand with
  // its explicit leading 1. So 2 is 0x4000:8000000000000000: the exponent 0x4000 less the bias
  // 0x3FFF is 1. Fields are separated by tabs, and the whole output is compared, so a changed
  // label or an added line fails here too.
  const TCase Cases[] = {
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "1", "0", "1", "0"},
       "Amplitude\t2\t0x4000:8000000000000000\nPhase\t0\t0x0000:0000000000000000\n"
       "Correctly rounded amplitude\t2\t0x4000:8000000000000000\nCorrectly rounded "
       "phase\t0\t0x0000:0000000000000000\n" +
           ExactInExtended},
      {{"eval", "Double", "Vemrix_MUN_IA32_3", "-1", "0", "0", "0"},
       "Amplitude\t1\t0x3FF0000000000000\nPhase\t3.1415926535897931\t0x400921FB54442D18\n"
       "Correctly rounded amplitude\t1\t0x3FF0000000000000\nCorrectly rounded "
       "phase\t3.1415926535897931\t0x400921FB54442D18\n"
       "Amplitude error\t0 ULP\nPhase error\t0.275766 ULP\n"},
      {{"eval", "Single", "Vemrix_BEX_IA32_1", "1", "0", "1", "0"},
       "Amplitude\t2\t0x40000000\nPhase\t0\t0x00000000\n"
       "Correctly rounded amplitude\t2\t0x40000000\nCorrectly rounded phase\t0\t0x00000000\n"
       "Amplitude error\t0 ULP\nPhase error\t0 ULP\n"},
      {{"eval", "Extended", "Vemrix_RUV_Pas_1", "0", "0", "0", "0"},
       "Amplitude\t0\t0x0000:0000000000000000\nPhase\t0\t0x0000:0000000000000000\n"
       "Correctly rounded amplitude\t0\t0x0000:0000000000000000\nCorrectly rounded "
       "phase\t0\t0x0000:0000000000000000\n" +
           ExactInExtended},
      // The largest amplitude, whose phase comes out subnormal: writing such values out and
      // reading them into MPFR overflows in the x87 unit on the way, which must not trap.
      {{"eval", "Extended", "std::complex<long double>", "1.18973149535723176502e4932", "0", "1", "1"},
       "Amplitude\t1.18973149535723176502e+4932\t0x7FFE:FFFFFFFFFFFFFFFF\n"
       "Phase\t7.072780607150643823e-4933\t0x0000:1AED548F090CEE04\n"
       "Correctly rounded amplitude\t1.18973149535723176502e+4932\t0x7FFE:FFFFFFFFFFFFFFFF\n"
       "Correctly rounded phase\t7.072780607150643823e-4933\t0x0000:1AED548F090CEE04\n"
       "Amplitude error\t0 ULP\nPhase error\t0.20231 ULP\n"},
      // A peer, as accuracy names it; an input that is not finite has no exact sum.
      {{"eval", "Double", "SLEEF_u10", "inf", "0", "1", "0"},
       "Amplitude\tinf\t0x7FF0000000000000\nPhase\tnan\t0x7FF8000000000000\n"
       "Correctly rounded\tnone: an input is not finite\n"},
  };
  for (const TCase& Case : Cases) {
    const TProcessResult Result = Cli(Case.Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Case.Arguments[2] << ": " << Result.Err;
    EXPECT_EQ(Result.Out, Case.Out);
    // A successful run must leave standard error empty, even where a result is infinite or not a
    // number.
    EXPECT_EQ(Result.Err, "");
  }
}

// Reads the "Amplitude" and "Phase" lines of eval: "Field<TAB>decimal<TAB>bits".
struct TPrintedField {
  // Both stay text: Bits is compared character by character with BitText, while Decimal goes
  // through ReadBack first.
  std::string Decimal, Bits;
};

// Gives the fields in the order of the output, so index 0 is the amplitude and index 1 the phase.
// Output without these lines, such as that of a failed run, gives an empty list.
std::vector<TPrintedField> PrintedFields(const std::string& Out)
{
  std::vector<TPrintedField> Fields;
  for (const std::string& Line : Split(Out, '\n')) {
    const std::vector<std::string> Parts = Split(Line, '\t');
    // The exact names keep out the "Correctly rounded" lines, which also have three parts; the
    // error lines have only two.
    if (Parts.size() == 3 && (Parts[0] == "Amplitude" || Parts[0] == "Phase")) Fields.push_back({Parts[1], Parts[2]});
  }
  return Fields;
}

// The three overloads write a value's bits in the notation eval prints, so that the texts can be
// compared directly. Comparing bits and not values tells 0 from -0 and lets a NaN equal itself.
// The long double form takes its notation from the stream operator of what BitsOf returns.
std::string BitText(long double V)
{
  std::ostringstream Out;
  Out << BitsOf(V);
  return Out.str();
}
std::string BitText(double V)
{
  char T[24];
  // Sixteen digits with leading zeros, as eval prints them; the cast makes the argument match %llX
  // whichever 64-bit type BitsOf returns.
  std::snprintf(T, sizeof T, "0x%016llX", static_cast<unsigned long long>(BitsOf(V)));
  return T;
}
std::string BitText(float V)
{
  char T[16];
  // A float has eight hex digits; with the 0x and the closing zero byte that takes 11 of the 16
  // characters.
  std::snprintf(T, sizeof T, "0x%08X", BitsOf(V));
  return T;
}

template <class T>
T ReadBack(const std::string& Text)
{
  // Each type is read by its own function. Reading a float through strtod would round twice, first
  // to double and then to float, and could end on a neighbouring value.
  if constexpr (std::is_same_v<T, long double>) return std::strtold(Text.c_str(), nullptr);
  else if constexpr (std::is_same_v<T, double>) return std::strtod(Text.c_str(), nullptr);
  else return std::strtof(Text.c_str(), nullptr);
}

using CliEvalInProcessTest = TStartStateTest;

// Gives the position of the item whose text is exactly this, case included. For a text that is not
// in the list it gives the number of items, one past the last valid index, so callers must pass
// the items' own spelling.
int ItemIndex(const TSelectionModel& Selection, const std::string& Text)
{
  const auto& Items = Selection.Items();
  return static_cast<int>(std::find(Items.begin(), Items.end(), Text) - Items.begin());
}

// The program's result is the candidate's own under the chosen settings, and each printed
// decimal reads back to the printed bits.
template <class TPolar, class TFunc>
void CheckAgainstInProcessRun(TPrecision Precision, std::span<const TCandidate<TFunc>> Candidates, const char* Name,
                              const char* PrecisionControl, const char* Rounding)
{
  using T = decltype(TPolar::Amplitude);
  SCOPED_TRACE(std::string(PrecisionWord(Precision)) + " " + Name + " " + PrecisionControl + " " + Rounding);
  // All four are exact in binary with a few bits (1.25 is 5/4, 1.75 is 7/4), so they read as the
  // same values in every precision and under every rounding. This matters because they are read
  // below while the chosen settings are in force.
  const char* const Inputs[] = {"1.25", "0.5", "3.5", "1.75"};
  const TProcessResult Result = Cli({"eval", PrecisionWord(Precision), Name, Inputs[0], Inputs[1], Inputs[2], Inputs[3],
                                     "--precision-control", PrecisionControl, "--rounding", Rounding});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const std::vector<TPrintedField> Fields = PrintedFields(Result.Out);
  // This check and the one on the exit code stand before the selections are touched, so leaving
  // the function here does not carry changed settings into the next call.
  ASSERT_EQ(Fields.size(), 2u) << Result.Out;

  // From here until the selections are set again, this process computes under the settings the
  // child process was given. Only the inputs' conversion and the candidate's call belong in
  // between.
  PrecisionSelection().Choose(ItemIndex(PrecisionSelection(), PrecisionControl));
  RoundingSelection().Choose(ItemIndex(RoundingSelection(), Rounding));
  const TPolar X = {ReadBack<T>(Inputs[0]), ReadBack<T>(Inputs[1])},
               Y = {ReadBack<T>(Inputs[2]), ReadBack<T>(Inputs[3])};
  TPolar Z;
  // FindCandidate gives the index within the given precision, so Precision and Candidates must
  // belong together, as must TPolar.
  Candidates[FindCandidate(Precision, Name)].Func(X, Y, Z);
  // Has to come before the comparisons: ReadBack converts the printed decimals below, and under a
  // rounding such as rmUp a decimal could read back as the next value up.
  PrecisionSelection().Choose(2);
  RoundingSelection().Choose(0);

  EXPECT_EQ(Fields[0].Bits, BitText(Z.Amplitude));
  EXPECT_EQ(Fields[1].Bits, BitText(Z.Phase));
  // Shows that enough digits are printed: the decimal alone leads back to the same bits.
  EXPECT_EQ(BitText(ReadBack<T>(Fields[0].Decimal)), Fields[0].Bits);
  EXPECT_EQ(BitText(ReadBack<T>(Fields[1].Decimal)), Fields[1].Bits);
}

// Covers all three precisions with settings that differ from case to case. The names must be
// spelled as in the registry and the settings as in the selections, because they are looked up in
// this process too.
TEST_F(CliEvalInProcessTest, RunsTheNamedCandidateUnderTheChosenSettingsAndPrintsWhatReadsBack)
{
  CheckAgainstInProcessRun<TPolarComplexE>(TPrecision::Extended, Candidates<TPrecision::Extended>(),
                                           "Vemrix_RUV_IA32_3", "Extended", "rmNearest");
  CheckAgainstInProcessRun<TPolarComplexE>(TPrecision::Extended, Candidates<TPrecision::Extended>(),
                                           "Vemrix_MUN_IA32_1", "Single", "rmUp");
  CheckAgainstInProcessRun<TPolarComplexD>(TPrecision::Double, Candidates<TPrecision::Double>(), "Vemrix_RUV_IA32_2",
                                           "Extended", "rmDown");
  CheckAgainstInProcessRun<TPolarComplexD>(TPrecision::Double, Candidates<TPrecision::Double>(), "Vemrix_MUN_PAS_1",
                                           "Double", "rmTruncate");
  CheckAgainstInProcessRun<TPolarComplexS>(TPrecision::Single, Candidates<TPrecision::Single>(), "Vemrix_RUV_IA32_1",
                                           "Extended", "rmUp");
}

TEST(CliEvalTest, TheOptionsChangeTheResult)
{
  // The inputs are exact, but their sum has an irrational amplitude in general, so the settings
  // show in the last bits of the result.
  const std::vector<std::string> Call = {"eval", "Extended", "Vemrix_TOV_IA32_1", "1.25", "0.5", "3.5", "1.75"};
  std::vector<std::string> WithOptions = Call;
  WithOptions.insert(WithOptions.end(), {"--rounding", "rmUp", "--precision-control", "Single"});
  const TProcessResult Plain = Cli(Call), Changed = Cli(WithOptions);
  ASSERT_EQ(Plain.ExitCode, 0);
  ASSERT_EQ(Changed.ExitCode, 0);
  EXPECT_NE(Plain.Out, Changed.Out);
  // Under precision control Single the significand keeps 24 bits: 6 hex digits, then zeros.
  EXPECT_EQ(PrintedFields(Changed.Out)[0].Bits.substr(13), "0000000000");
}

// Compares runs of the program with each other, so no figures are written down here.
TEST(CliEvalTest, RoundingTakesThePlainWordsAndEveryFormatHoldsTheSameFigures)
{
  const std::vector<std::string> Call = {"eval", "Extended", "Vemrix_TOV_IA32_1", "1.25", "0.5", "3.5", "1.75"};
  // Takes its argument by value because it puts the call in front of it: the options always follow
  // the four numbers.
  const auto With = [&](std::vector<std::string> More) {
    More.insert(More.begin(), Call.begin(), Call.end());
    return Cli(More);
  };
  // Each window item is paired with its plain word, and the words come in different cases to show
  // that case does not count.
  for (const auto& [Window, Plain] : {std::pair{"rmDown", "down"}, {"rmUp", "UP"}, {"rmTruncate", "Truncate"}})
    EXPECT_EQ(With({"--rounding", Plain}).Out, With({"--rounding", Window}).Out) << Plain;

  const TProcessResult Table = With({}), Json = With({"--format", "json"});
  ASSERT_EQ(Json.ExitCode, 0) << Json.Err;
  // at() throws on an absent key, so a renamed field fails the test and does not read as null.
  const nlohmann::json Result = nlohmann::json::parse(Json.Out).at("results").at(0);
  const std::vector<TPrintedField> Fields = PrintedFields(Table.Out);
  ASSERT_EQ(Fields.size(), 2u);
  // The JSON holds the decimal as a string, the same text as in the table. Were it a JSON number
  // this comparison would fail, and an Extended value would lose digits in a reader that keeps
  // doubles.
  EXPECT_EQ(Result.at("amplitude"), Fields[0].Decimal);
  EXPECT_EQ(Result.at("amplitude_bits"), Fields[0].Bits);
  EXPECT_EQ(Result.at("phase_bits"), Fields[1].Bits);
  EXPECT_EQ(Result.at("name"), "Vemrix_TOV_IA32_1");
  EXPECT_TRUE(Result.at("amplitude_error_ulp").is_number());
  // The error is a JSON number with more digits than the table shows, so it is brought to six
  // significant digits before it is looked for in the table's line.
  EXPECT_NE(Table.Out.find(fmt::format("Amplitude error\t{:.6g} ULP", Result.at("amplitude_error_ulp").get<double>())),
            std::string::npos)
      << Table.Out;
}

// Every input fits its precision and only the sum does not: 1.7e308 twice is 3.4e308, above the
// largest double of about 1.8e308. So the command line is accepted and the candidate's run fails,
// which makes the exit code 1.
TEST(CliEvalTest, AFaultPrintsItsMessageAndExits1)
{
  const std::vector<std::string> Cases[] = {
      {"eval", "Double", "Vemrix_TOV_IA32_1", "1.7e308", "0", "1.7e308", "0"},
      {"eval", "Extended", "Vemrix_MUN_IA32_1", "1.1e4932", "0", "1.1e4932", "0"},
      {"eval", "Single", "Vemrix_RUV_IA32_2", "3.4e38", "0", "3.4e38", "0"},
  };
  for (const auto& Arguments : Cases) {
    const TProcessResult Result = Cli(Arguments);
    EXPECT_EQ(Result.ExitCode, 1) << Arguments[2];
    EXPECT_NE(Result.Err.find("Floating point overflow"), std::string::npos) << Result.Err;
    // Nothing may be printed before the fault is known, so that a reader of standard output never
    // gets half a result.
    EXPECT_EQ(Result.Out, "");
  }
}

// 1e-320 is below the normal range of double, where strtod may report a range error just as it
// does for 1e400. Such an input is still taken and rounded to a subnormal: 1e-320 / 2^-1074 is
// about 2024.02, so the bits are 2024, or 0x7E8.
TEST(CliEvalTest, TinyInputsAreTakenAsTheNearestValue)
{
  const TProcessResult Result = Cli({"eval", "Double", "Vemrix_TOV_IA32_1", "1e-320", "0", "0", "0"});
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(PrintedFields(Result.Out)[0].Bits, "0x00000000000007E8");  // 2024 × 2^-1074
}

TEST(CliArgumentsTest, EveryWrongCommandLinePrintsItsReasonAndTheUsageAndExits2)
{
  const std::string Eval = "Usage: vemrix-cli eval [OPTIONS] PRECISION NAME XA XP YA YP";
  const std::string Bench = "Usage: vemrix-cli bench [OPTIONS] [CANDIDATES...]";
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Reason;
    std::string Usage;
  };
  // Reason and Usage are looked for as parts of the message, so most rows give only the part that
  // matters. The number rows cover what strtod alone would let through: trailing letters, an empty
  // text and a leading blank. "-1e39" also shows that a negative number is read as a value, not as
  // an option. Vemrix_RUV_IA32_3 exists in Extended, so refusing it for Double shows that the
  // search stays within the precision.
  const TCase Cases[] = {
      {{}, "vemrix-cli: no command given", "Usage: vemrix-cli [OPTIONS] [SUBCOMMAND]"},
      {{"frobnicate"}, "vemrix-cli: unknown command 'frobnicate'", "Usage: vemrix-cli [OPTIONS] [SUBCOMMAND]"},
      {{"--fast"}, "argument was not expected: --fast", "Usage: vemrix-cli [OPTIONS] [SUBCOMMAND]"},
      {{"eval"}, "vemrix-cli eval: PRECISION is required", Eval},
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "1", "0", "1"}, "YP is required", Eval},
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "1", "0", "1", "0", "9"}, "argument was not expected: 9", Eval},
      {{"eval", "Quad", "Vemrix_TOV_IA32_1", "1", "0", "1", "0"}, "unknown precision 'Quad'", Eval},
      {{"eval", "Extended", "Vemrix_XYZ_1", "1", "0", "1", "0"},
       "no candidate or peer 'Vemrix_XYZ_1' in Extended",
       Eval},
      {{"eval", "Double", "Vemrix_RUV_IA32_3", "1", "0", "1", "0"},
       "no candidate or peer 'Vemrix_RUV_IA32_3' in Double",
       Eval},
      {{"eval", "single", "Vemrix_MUN_IA32_1", "1", "0", "1", "0"},
       "no candidate or peer 'Vemrix_MUN_IA32_1' in Single",
       Eval},
      {{"eval", "Double", "std::complex<float>", "1", "0", "1", "0"},
       "no candidate or peer 'std::complex<float>' in Double",
       Eval},
      {{"eval", "Extended", "SLEEF_u10", "1", "0", "1", "0"}, "no candidate or peer 'SLEEF_u10' in Extended", Eval},
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "abc", "0", "1", "0"}, "XA 'abc' is not a number", Eval},
      {{"eval", "Double", "Vemrix_TOV_IA32_1", "1", "1.5x", "1", "0"}, "XP '1.5x' is not a number", Eval},
      {{"eval", "Single", "Vemrix_TOV_IA32_1", "1", "0", "", "0"}, "YA '' is not a number", Eval},
      {{"eval", "Single", "Vemrix_TOV_IA32_1", "1", "0", "1", " 1"}, "YP ' 1' is not a number", Eval},
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "1e5000", "0", "1", "0"},
       "XA '1e5000' is not a number in Extended range",
       Eval},
      {{"eval", "Double", "Vemrix_TOV_IA32_1", "1e400", "0", "1", "0"},
       "XA '1e400' is not a number in Double range",
       Eval},
      {{"eval", "Single", "Vemrix_TOV_IA32_1", "1", "0", "-1e39", "0"},
       "YA '-1e39' is not a number in Single range",
       Eval},
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "1", "0", "1", "0", "--precision-control"},
       "--precision-control: 1 required",
       Eval},
      {{"eval", "Extended", "Vemrix_TOV_IA32_1", "1", "0", "1", "0", "--fast"},
       "argument was not expected: --fast",
       Eval},
      {{"list", "Extended"},
       "vemrix-cli list: The following argument was not expected: Extended",
       "Usage: vemrix-cli list"},
      {{"bench", "Double", "Vemrix_RUV_IA32_3"}, "vemrix-cli bench: no candidate 'Vemrix_RUV_IA32_3' in Double", Bench},
      {{"bench", "Vemrix_XYZ_1"}, "vemrix-cli bench: no candidate 'Vemrix_XYZ_1'", Bench},
      {{"bench", "--filter", "("}, "--filter '(' is not a regular expression", Bench},
      {{"bench", "Single", "--filter=^Vemrix_RUV_IA32_3$"},
       "no candidate matches --filter '^Vemrix_RUV_IA32_3$'",
       Bench},
      {{"bench", "--repetitions", "0"}, "--repetitions: Value 0 not in range 1 to 1000", Bench},
      {{"bench", "--repetitions=many"}, "--repetitions", Bench},
      {{"bench", "--cpu", "100000"}, "--cpu 100000 is not a processor this process may use", Bench},
      {{"bench", "--format", "xml"}, "--format: xml not in {table,markdown,csv,json,html}", Bench},
      {{"sysinfo", "--out"}, "--out: 1 required", "Usage: vemrix-cli sysinfo"},
      {{"validate", "Double", "Vemrix_TOV_IA32_1", "--wait"},
       "argument was not expected: --wait",
       "Usage: vemrix-cli validate"},
      {{"validate", "Extended", "Vemrix_RUV_Pas_9"},
       "no candidate 'Vemrix_RUV_Pas_9' in Extended",
       "Usage: vemrix-cli validate"},
  };
  for (const TCase& Case : Cases) {
    const TProcessResult Result = Cli(Case.Arguments);
    SCOPED_TRACE(Case.Reason);
    // The same code for each case, so a script can tell a wrong call from a run that failed.
    EXPECT_EQ(Result.ExitCode, 2);
    EXPECT_NE(Result.Err.find(Case.Reason), std::string::npos) << Result.Err;
    EXPECT_NE(Result.Err.find(Case.Usage), std::string::npos) << Result.Err;
    // The reason and the usage both go to standard error; standard output stays empty for a
    // program that reads it.
    EXPECT_EQ(Result.Out, "");
  }
}

// Help and version go to standard output with exit code 0, before anything is checked or run:
// a help request next to a command that would run for minutes runs nothing.
TEST(CliArgumentsTest, HelpAndVersionPrintToStandardOutputAndExit0)
{
  struct TCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> Texts;
  };
  // Only the common beginning, since the rest of the sentence differs between commands.
  const std::string ExitCodes = "Exit codes: 0 done";
  const TCase Cases[] = {
      {{"--help"},
       {"Usage: vemrix-cli [OPTIONS] [SUBCOMMAND]", "list", "eval", "accuracy", "validate", "sysinfo", "bench",
        ExitCodes}},
      {{"-h"}, {"Usage: vemrix-cli [OPTIONS] [SUBCOMMAND]"}},
      {{"bench", "--help"},
       {"Usage: vemrix-cli bench [OPTIONS] [CANDIDATES...]", "score 1, score 2", "lower is faster",
        "nanoseconds per call", "time-stamp counter", "--filter", "--repetitions", "--cpu", "--format", "--out",
        "spread_percent", "1 a candidate failed", "2 the command line is wrong"}},
      {{"bench", "Extended", "Vemrix_RUV_Pas_1", "-h"}, {"Usage: vemrix-cli bench"}},
      {{"validate", "Extended", "Vemrix_RUV_Pas_1", "--help"},
       {"--no-wait", "--filter", "--format", "Passed or Failed", "the quotient q and the tolerance T",
        "'N passed, M failed'", "reason.subtest", ExitCodes}},
      {{"eval", "--help"}, {"--precision-control", "--rounding", "in radians", "bit pattern", ExitCodes}},
      {{"accuracy", "--help"}, {"--inputs", "--seed", "--set", "--csv", "in ULPs", ExitCodes}},
      {{"sysinfo", "--help"}, {"--cpuid-dump", "in MHz", "--format", "label and value", ExitCodes}},
      {{"list", "--help"},
       {"alignment digit", "--format", "--out", "Exit codes: 0 done; 1 --out could not be written"}},
      {{"--help-all"},
       {"Command list:", "Command eval:", "Command accuracy:", "Command validate:", "Command sysinfo:",
        "Command bench:", "--no-wait", "--cpuid-dump"}},
  };
  for (const TCase& Case : Cases) {
    const TProcessResult Result = Cli(Case.Arguments);
    SCOPED_TRACE(::testing::PrintToString(Case.Arguments));
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Err, "");
    // The help is wrapped for a terminal; the texts are looked for across its line breaks.
    std::string Flat = Result.Out;
    // One blank replaces each line break, so "lower is\nfaster" is found as "lower is faster".
    // Only the copy is changed.
    std::replace(Flat.begin(), Flat.end(), '\n', ' ');
    for (const std::string& Text : Case.Texts) EXPECT_NE(Flat.find(Text), std::string::npos) << Text;
    // Looks in the unchanged output for the tabs around a precision word, which the help texts do
    // not contain.
    EXPECT_EQ(Result.Out.find("\tExtended\t"), std::string::npos) << "a report line: the command ran";
  }
  const TProcessResult Version = Cli({"--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  // The whole output is this one line, built from the same version macros that the JSON test uses.
  EXPECT_EQ(Version.Out, "vemrix-cli " + std::to_string(VEMRIX_VERSION_MAJOR) + "." +
                             std::to_string(VEMRIX_VERSION_MINOR) + "." + std::to_string(VEMRIX_VERSION_PATCH) + "\n");
}

TEST(CliArgumentsTest, PrecisionWordsInAnyCaseAndOptionsWithEqualsSign)
{
  // The reference run uses the plain spelling; the others must give the same output to the last
  // character. The settings are ones that change the result of this sum, so an option that was
  // dropped without a message would show.
  const TProcessResult Plain = Cli({"eval", "Extended", "Vemrix_TOV_IA32_1", "1.25", "0.5", "3.5", "1.75", "--rounding",
                                    "rmUp", "--precision-control", "Single"});
  ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err;
  // The first spelling changes case and uses equals signs; the second also puts an option before
  // the precision, so options may stand on either side of the positional arguments.
  const std::vector<std::string> Spellings[] = {
      {"eval", "extended", "Vemrix_TOV_IA32_1", "1.25", "0.5", "3.5", "1.75", "--rounding=rmUp",
       "--precision-control=single"},
      {"eval", "--precision-control=SINGLE", "EXTENDED", "Vemrix_TOV_IA32_1", "1.25", "0.5", "3.5", "1.75",
       "--rounding", "rmUp"},
  };
  for (const auto& Arguments : Spellings) {
    const TProcessResult Result = Cli(Arguments);
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_EQ(Result.Out, Plain.Out);
  }
}

}  // namespace
