// Report files read back: what the runs write comes back as sections with their header fields
// and typed lines, whatever else the file holds and however its lines end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HandMadeReports.h"
#include "report/ReportFileReader.h"

namespace {

// The second section differs on purpose: another timestamp format and a processor description that
// holds the separator " / ".
const std::vector<THandMadeSection> TwoSections = {
    {"benchmark",
     "Pentium M, 1729.0 MHz",
     {ResultLine("Vemrix_RUV_Pas_1", TPrecision::Extended, 243), FailureLine("Vemrix_MUN_IA32_3", TPrecision::Double)}},
    {"benchmark",
     "Pentium M / Dothan, 1730.1 MHz",
     {VerdictLine("Vemrix_BEX_IA32_1", TPrecision::Single, true)},
     "24.12.2026 10:05:00 PM"},
};

// Shared by the tests that parse text and that read a file, so both ways must give the same
// records. SecondSectionLine counts from 1 and includes whatever stands before the first section.
void ExpectTwoSections(const TReportFile& File, size_t SecondSectionLine)
{
  ASSERT_EQ(File.Sections.size(), 2u);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(File.Problems.empty()) << File.Problems.front().Text();
  const TReportSection& First = File.Sections[0];
  EXPECT_EQ(First.Header.Timestamp, "12/24/26 10:00:00");
  EXPECT_EQ(First.Header.Executable, "vemrix");
  EXPECT_EQ(First.Header.Job, "benchmark");
  EXPECT_EQ(First.Header.ProgramVersion, "2.0.0");
  EXPECT_EQ(First.Header.CompilerSettings, "R- Q- O+");
  EXPECT_EQ(First.Header.OsDescription, "Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP");
  EXPECT_EQ(First.Header.CpuDescription, "Pentium M, 1729.0 MHz");
  EXPECT_EQ(First.Header.VendorFeatureText, "Intel MMX SSE SSE2");
  // The total 243 given to ResultLine comes back as the scores 121 and 122, which must add up to
  // it.
  EXPECT_EQ(First.Lines,
            (std::vector<TReportLine>{TReportLine::Result("Vemrix_RUV_Pas_1", TPrecision::Extended, "4", 121, 122, 243),
                                      TReportLine::Failure("Vemrix_MUN_IA32_3", TPrecision::Double, "8")}));
  const TReportSection& Second = File.Sections[1];
  EXPECT_EQ(Second.FirstLine, SecondSectionLine);
  EXPECT_EQ(Second.Header.Timestamp, "24.12.2026 10:05:00 PM");
  // The processor description may hold " / " itself; the vendor text after the last does not.
  EXPECT_EQ(Second.Header.CpuDescription, "Pentium M / Dothan, 1730.1 MHz");
  EXPECT_EQ(Second.Header.VendorFeatureText, "Intel MMX SSE SSE2");
  EXPECT_EQ(Second.Lines,
            (std::vector<TReportLine>{TReportLine::Validation("Vemrix_BEX_IA32_1", TPrecision::Single, "C", true)}));
}

TEST(ReportFileReaderTest, ReadsEverySectionWithItsHeaderFieldsAndTypedLines)
{
  const std::string Report = HandMadeReport(TwoSections);
  struct TCase {
    const char* What;
    std::string Content;
    size_t SecondSectionLine;
  };
  const TCase Cases[] = {
      {"as written, CR LF", Report, 6},
      {"LF only", HandMadeReport(TwoSections, "\n"), 6},
      {"old lines before the first section", "saved report\r\nVemrix_X\tDouble\t4\t1\t2\t3\r\n\r\n" + Report, 9},
      {"foreign bytes before the first header on its line", "\xEF\xBB\xBF" + Report, 6},
      {"the last line end cut after its CR", Report.substr(0, Report.size() - 1), 6},
      {"the last line end missing", Report.substr(0, Report.size() - 2), 6},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    ExpectTwoSections(ParseReportFile("a.txt", Case.Content), Case.SecondSectionLine);
  }
}

TEST(ReportFileReaderTest, NamesEachLineItCannotReadByFileAndLineAndKeepsTheRest)
{
  THandMadeSection Section;
  Section.Lines = {ResultLine("Vemrix_RUV_Pas_1", TPrecision::Extended, 243),
                   "Vemrix_RUV_Pas_2\tQuad\t4\t1\t2\t3",
                   "Vemrix_RUV_Pas_3\tExtended\t4\t100\t120\t230",
                   "Vemrix_RUV_Pas_3\tExtended\t4\t-10\t20\t10",
                   "\x1B]0;evil\x07\tDouble",
                   std::string(200, 'x'),
                   ResultLine("Vemrix_MUN_IA32_1", TPrecision::Double, 300)};
  const std::string Content = HandMadeReport({Section}) + "stray text after the section\r\n";
  const TReportFile File = ParseReportFile("dir/Vemrix_2.0.0_Benchmark_Dothan.txt", Content);

  std::vector<std::string> Problems;
  for (const TReportProblem& Problem : File.Problems) Problems.push_back(Problem.Text());
  const std::string Name = "dir/Vemrix_2.0.0_Benchmark_Dothan.txt";
  EXPECT_EQ(Problems,
            (std::vector<std::string>{
                Name + ":4: not a validation, result or failure line: \"Vemrix_RUV_Pas_2\\tQuad\\t4\\t1\\t2\\t3\"",
                Name + ":5: the total 230 is not score 1 + score 2 (100 + 120)",
                Name + ":6: a score below zero",
                // Control characters are shown escaped, never sent to a terminal as they are.
                Name + ":7: not a validation, result or failure line: \"\\x1B]0;evil\\x07\\tDouble\"",
                Name + ":8: not a validation, result or failure line: \"" + std::string(48, 'x') + "...\"",
                Name + ":11: a line outside any section: \"stray text after the section\"",
            }));
  ASSERT_EQ(File.Sections.size(), 1u);
  // The second line kept stands after all the bad ones, so a bad line does not end its section.
  ASSERT_EQ(File.Sections[0].Lines.size(), 2u);
  EXPECT_EQ(File.Sections[0].Lines[1].Name, "Vemrix_MUN_IA32_1");
}

// The result line stands where the second header line belongs. It must be reported as a missing
// header and still be read as a line of the section, with the fields of that header left empty.
TEST(ReportFileReaderTest, ASectionWithoutItsSecondHeaderLineKeepsItsLines)
{
  const std::string Content = HandMadeHeader(THandMadeSection{}).Line1() + "\r\n" +
                              ResultLine("Vemrix_RUV_Pas_1", TPrecision::Double, 99) + "\r\n";
  const TReportFile File = ParseReportFile("b.txt", Content);
  ASSERT_EQ(File.Problems.size(), 1u);
  EXPECT_EQ(File.Problems[0].Text(), "b.txt:2: the second header line (OS: \"...\". CPU :\"... / ...\".) is missing");
  ASSERT_EQ(File.Sections.size(), 1u);
  EXPECT_EQ(File.Sections[0].Header.CpuDescription, "");
  ASSERT_EQ(File.Sections[0].Lines.size(), 1u);
  EXPECT_EQ(File.Sections[0].Lines[0].Total, 99);
}

TEST(ReportFileReaderTest, ListsAtMostSoManyProblemsAndCountsTheRest)
{
  THandMadeSection Section;
  // The list holds the maximum number of problems and then one closing entry that counts the other
  // 150. That entry names the file but no line.
  Section.Lines.assign(MaxProblemsPerFile + 150, "junk");
  const TReportFile File = ParseReportFile("c.txt", HandMadeReport({Section}));
  ASSERT_EQ(File.Problems.size(), MaxProblemsPerFile + 1);
  EXPECT_EQ(File.Problems.back().Text(), "c.txt: 150 more lines that could not be read");
}

TEST(ReportFileReaderTest, RefusesWhatIsNoReportFile)
{
  // Without one section header the whole file is refused by an exception, unlike single bad lines,
  // which are only listed. The last case passes its length, 10, because the bytes hold zeros at
  // which a plain string would end; its literal is split so that the E of ELF is not read as a
  // digit of the escape before it.
  const std::string Cases[] = {
      "",
      "Vemrix_RUV_Pas_1\tExtended\t4\t121\t122\t243\r\n",  // a saved report: lines without headers
      "[12/24/26 10:00:00] Running \"vemrix\" accuracy version 2.0.0 with compiler settings: \"R- Q- O+\".\r\n",
      std::string("\x7F"
                  "ELF\x02\x01\x01\0\0\0",
                  10),
  };
  for (const std::string& Content : Cases) {
    try {
      ParseReportFile("notes.txt", Content);
      ADD_FAILURE() << "accepted: " << Content;
    } catch (const TReportFileError& Error) {
      EXPECT_EQ(std::string(Error.what()),
                "notes.txt: not a report file of vemrix (no section header \"[date time] Running ...\")");
    }
  }
}

TEST(ReportFileReaderTest, FindsTheMachineTagInTheFileName)
{
  // The tag is all that follows the kind of report, underscores included, up to ".txt";
  // directories before the name do not count. An empty tag, a kind that is not known or another
  // extension gives no tag.
  const std::pair<const char*, std::optional<std::string>> Cases[] = {
      {"Vemrix_2.0.0_Benchmark_Dothan.txt", "Dothan"},
      {"/home/me/runs/Vemrix_2.0.0_Validation_Blended_SSE2_AMD_F25_M1.txt", "Blended_SSE2_AMD_F25_M1"},
      {"Vemrix_1.9.3_Results_Yonah.txt", "Yonah"},
      {"Vemrix_2.0.0_Benchmark_.txt", std::nullopt},
      {"Vemrix_2.0.0_Speed_Dothan.txt", std::nullopt},
      {"dothan-benchmark.txt", std::nullopt},
      {"Vemrix_2.0.0_Benchmark_Dothan.csv", std::nullopt},
  };
  for (const auto& [Path, Tag] : Cases) EXPECT_EQ(ReportFileTag(Path), Tag) << Path;
}

TEST(ReportFileReaderTest, ReadsAFileAndRefusesWhatCannotBeOne)
{
  const std::filesystem::path Directory =
      std::filesystem::temp_directory_path() / ("vemrix-reader-" + std::to_string(getpid()));
  std::filesystem::create_directories(Directory);
  const std::string Report = (Directory / "Vemrix_2.0.0_Benchmark_Dothan.txt").string();
  std::ofstream(Report, std::ios::binary) << HandMadeReport(TwoSections);
  const std::string Large = (Directory / "large.txt").string();
  // The braces make a temporary stream that creates an empty file; with parentheses the line would
  // declare a variable named Large.
  std::ofstream{Large};
  std::filesystem::resize_file(Large, MaxReportFileBytes + 1);  // sparse: nothing is written

  const TReportFile File = ReadReportFile(Report);
  EXPECT_EQ(File.Tag, "Dothan");
  ExpectTwoSections(File, 6);
  // A missing file, one a byte over the limit and a directory must all end in the same type of
  // error, with the path in its text.
  for (const std::string& Path : {(Directory / "missing.txt").string(), Large, Directory.string()}) {
    try {
      ReadReportFile(Path);
      ADD_FAILURE() << "read " << Path;
    } catch (const TReportFileError& Error) {
      EXPECT_NE(std::string(Error.what()).find(Path), std::string::npos) << Error.what();
    }
  }
  std::filesystem::remove_all(Directory);
}

}  // namespace
