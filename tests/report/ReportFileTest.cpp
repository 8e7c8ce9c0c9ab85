/*
 * Checks how report sections are appended to a file that may be shared, damaged, linked elsewhere
 * or impossible to write. AppendReportSection writes a replacement that holds the old bytes and
 * the new section, so after a failure a reader finds the old content or the whole section, and no
 * temporary file beside it. The tests bring failures about by injected system calls, by
 * permissions, by a small file system and by a file size limit. Work that needs other user rights,
 * and writers that compete, run in forked children, so that the test process keeps its own rights.
 */
#include "report/ReportFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "FaultyFileCalls.h"
#include "NoRegularFilePlaces.h"
#include "TemporaryDirectory.h"
#include "report/ReportHeader.h"

namespace {

namespace fs = std::filesystem;

class ReportFileTest : public testing::Test {
 protected:
  void SetUp() override { FileName = (Directory / "Vemrix_2.0.0_Benchmark_Test.txt").string(); }

  // The marker for a missing file differs from an empty string, so a test can tell a file that is
  // gone from one without content.
  std::string Content() const { return ReadWholeFile(FileName).value_or("<no file>"); }

  const TTemporaryDirectory Directory{"report"};
  std::string FileName;
};

// A line end closes a line and does not open another, so text that ends in one gives no extra
// empty entry, while an empty line of its own is kept. A CR without an LF after it is part of the
// line. Joining puts CR LF after the last line too.
TEST(ReportLinesTest, SplitAndJoinRoundTripCrLfLines)
{
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines("a\r\nb\r\n\r\n"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(SplitLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\rb\n"), (std::vector<std::string>{"a\rb"}));
  EXPECT_EQ(JoinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// The writer's two lines, and the reader's record of them the same as the one written: with a
// processor description that holds " / " itself, and with empty fields.
TEST(ReportHeaderTest, LinesHaveTheirFixedFormatsAndReadBackIntoTheRecordWritten)
{
  const TReportSectionHeader Benchmark = {
      "12/22/26 13:05:01",    "vemrix",     "benchmark", "2.0.0", "R- Q- O+", "Debian (Linux.6.1) #1",
      "AMD EPYC, 2450.0 MHz", "AMD MMX SSE"};
  EXPECT_EQ(Benchmark.Line1(),
            "[12/22/26 13:05:01] Running \"vemrix\" benchmark version 2.0.0 with compiler settings: \"R- Q- O+\".");
  EXPECT_EQ(Benchmark.Line2(), "OS: \"Debian (Linux.6.1) #1\". CPU :\"AMD EPYC, 2450.0 MHz / AMD MMX SSE\".");

  const TReportSectionHeader Cases[] = {
      Benchmark,
      {"24.12.2026 10:00:00", "vemrix-cli", "validation", "2.0.1", "", "OS", "Vendor / Model, 1.0 GHz", "Intel MMX"},
      {"", "", "validation", "", "", "", "", ""},
  };
  for (const TReportSectionHeader& Written : Cases) {
    // The first line makes the record and the second fills in its remaining fields, so the two
    // must be parsed in this order.
    std::optional<TReportSectionHeader> Read = TReportSectionHeader::ParseLine1(Written.Line1());
    ASSERT_TRUE(Read) << Written.Line1();
    EXPECT_TRUE(Read->ParseLine2(Written.Line2())) << Written.Line2();
    EXPECT_EQ(*Read, Written) << Written.Line1();
  }
}

TEST_F(ReportFileTest, SectionsAreAppendedAndReportFileLinesHoldsTheWholeFile)
{
  TReportModel Report;
  Report.AppendText("A\tDouble\t4\t1\t2\t3");
  // The old entry must be gone afterwards: the append replaces this list with the lines of the
  // whole file and does not add to it.
  std::vector<std::string> ReportFileLines = {"stale"};
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  EXPECT_EQ(Content(), "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n");
  EXPECT_EQ(ReportFileLines, (std::vector<std::string>{"H1", "H2", "A\tDouble\t4\t1\t2\t3", ""}));

  // The model still holds line A, so the second section repeats it: 4 lines and then 5 make the 9
  // checked below.
  Report.AppendText("B\tSingle\t8\tPassed");
  AppendReportSection(FileName, "H3", "H4", Report, ReportFileLines);
  EXPECT_EQ(Content(),
            "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n"
            "H3\r\nH4\r\nA\tDouble\t4\t1\t2\t3\r\nB\tSingle\t8\tPassed\r\n\r\n");
  EXPECT_EQ(ReportFileLines.size(), 9u);
  EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{});
}

TEST_F(ReportFileTest, ForeignOldBytesAreKeptExactly)
{
  ReplaceFile(FileName, "old\nlast line without end");
  TReportModel Report;
  std::vector<std::string> ReportFileLines;
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  // The old bytes are not converted to CR LF. Only the missing end of the last line is added, as
  // the header would otherwise run on from it. A report without lines still gives a section of two
  // header lines and an empty line.
  EXPECT_EQ(Content(), "old\nlast line without end\r\nH1\r\nH2\r\n\r\n");
}

// Every system call of a section's append, in turn, fails: on a new file, on a file of
// several reads' length, and on one whose last line has no line end; with an unnamed and with
// a named temporary file.
TEST_F(ReportFileTest, AFailureOfAnyCallLeavesTheOldBytesOrTheWholeSectionAndNoTemporary)
{
  TReportModel Report;
  Report.AppendText("A\tDouble\t4\t1\t2\t3");
  Report.AppendText("B\tSingle\t8\tFailed\t9999\t9999");
  std::string Sections;
  for (int Section = 0; Section < 5; ++Section)
    Sections += "H0\r\nH0\r\nold line " + std::to_string(Section) + "\r\n\r\n";
  for (const bool UnnamedFiles : {true, false}) {
    for (const std::string& Old : {std::string(), Sections, std::string("foreign\nlast line without end")}) {
      SCOPED_TRACE(testing::Message() << Old.size() << " old bytes, " << (UnnamedFiles ? "unnamed" : "named")
                                      << " temporary file");
      std::vector<std::string> ReportFileLines;
      // The helper gets the append as a function that takes the system calls to use, and the bytes
      // a successful append must add, so that it can repeat the append with a different call
      // failing each time.
      ExpectEveryFailedCallLeavesOldBytesOrTheWholeSection(
          FileName, Old,
          [&](TFileSystemCalls& Calls) { AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines, Calls); },
          [&] {
            // A new file, or one that ends in a line end, needs nothing before the header.
            const std::string LineEnd = Old.empty() || Old.ends_with('\n') ? "" : "\r\n";
            return LineEnd + "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\nB\tSingle\t8\tFailed\t9999\t9999\r\n\r\n";
          },
          UnnamedFiles);
    }
  }
}

TEST_F(ReportFileTest, InterruptedReadsWritesAndLockWaitsAreRepeated)
{
  ReplaceFile(FileName, "H0\r\nold line\r\n\r\n");
  TReportModel Report;
  Report.AppendText("A\tDouble\t4\t1\t2\t3");
  for (const TFileCall Call : {TFileCall::Read, TFileCall::Write, TFileCall::Lock}) {
    SCOPED_TRACE(FileCallName(Call));
    // Read again in each round, because each round's append makes the file one section longer.
    const std::string Old = Content();
    // An interrupted call has done nothing wrong and only needs repeating, so the append must
    // succeed here without an exception.
    TFaultyFileCalls Calls(FileName, Call, 1, EINTR);
    std::vector<std::string> ReportFileLines;
    AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines, Calls);
    EXPECT_EQ(Content(), Old + "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n");
  }
}

// Processes that append at the same moment, as two "vemrix -B" started in one directory do:
// each section of each is there afterwards, whole, and each writer's in the order it wrote.
TEST_F(ReportFileTest, WritersAtTheSameTimeKeepEverySectionInTheOrderTheyWroteThem)
{
  constexpr int Writers = 2;
  constexpr int SectionsEach = 200;
  // Holds the children back until all of them exist, so that their appends really overlap: each
  // blocks in read until the last write end of this pipe is closed.
  int StartSignal[2];
  ASSERT_EQ(::pipe(StartSignal), 0);
  std::vector<pid_t> Children;
  for (int Writer = 0; Writer < Writers; ++Writer) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    // The child closes its own copy of the write end first, as its read would otherwise never see
    // the end of the pipe. It leaves with _exit, so that it does not carry on with the parent's
    // remaining tests.
    if (Child == 0) {
      ::close(StartSignal[1]);
      char Ignored;
      // Returns when the parent closes its end.
      [[maybe_unused]] const ssize_t Started = ::read(StartSignal[0], &Ignored, 1);
      int ExitCode = 0;
      // An exception must not leave this block, or the child would unwind into its copy of the
      // test framework; the exit code tells the parent instead.
      try {
        TReportModel Report;
        Report.AppendText("line of writer " + std::to_string(Writer));
        std::vector<std::string> ReportFileLines;
        for (int Section = 0; Section < SectionsEach; ++Section)
          AppendReportSection(FileName, "writer " + std::to_string(Writer) + " section " + std::to_string(Section),
                              "H2", Report, ReportFileLines);
      } catch (const std::exception& Error) {
        std::fprintf(stderr, "writer %d: %s\n", Writer, Error.what());
        ExitCode = 1;
      }
      ::_exit(ExitCode);
    }
    Children.push_back(Child);
  }
  ::close(StartSignal[0]);
  ::close(StartSignal[1]);
  for (const pid_t Child : Children) {
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "a writer failed";
  }

  const std::vector<std::string> Lines = SplitLines(Content());
  // Each section takes four lines (two header lines, one report line, one empty line), so 2
  // writers with 200 sections each give 1600. A lost or torn section changes this number.
  ASSERT_EQ(Lines.size(), 4u * Writers * SectionsEach);
  std::vector<int> NextSection(Writers, 0);
  for (size_t Start = 0; Start < Lines.size(); Start += 4) {
    int Writer = -1, Section = -1;
    ASSERT_EQ(std::sscanf(Lines[Start].c_str(), "writer %d section %d", &Writer, &Section), 2) << Lines[Start];
    ASSERT_TRUE(Writer >= 0 && Writer < Writers) << Lines[Start];
    // Sections of the two writers may alternate in any way, but the numbers of one writer must
    // rise by one each time.
    EXPECT_EQ(Section, NextSection[Writer]++) << "writer " << Writer;
    EXPECT_EQ(std::vector<std::string>(Lines.begin() + Start + 1, Lines.begin() + Start + 4),
              (std::vector<std::string>{"H2", "line of writer " + std::to_string(Writer), ""}));
  }
  // Each writer's next number must have reached 200, which shows that none of its last sections is
  // missing.
  EXPECT_EQ(NextSection, std::vector<int>(Writers, SectionsEach));
  EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{});
}

// What Work returns, run in a child process that has given up root's right to write anything
// when WithoutRootsRights (and the tests run as root).
std::string InChild(bool WithoutRootsRights, const std::function<std::string()>& Work)
{
  int Output[2];
  if (::pipe(Output) != 0) return "<no pipe>";
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Output[0]);
    constexpr uid_t Nobody = 65534;
    // Groups and group id go before the user id, because after setuid the process no longer has
    // the right to change them. If a step fails the child ends with code 2, so that Work never
    // runs with more rights than the test asks for.
    if (WithoutRootsRights && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
      ::_exit(2);
    const std::string Messages = Work();
    const bool Sent = ::write(Output[1], Messages.data(), Messages.size()) == static_cast<ssize_t>(Messages.size());
    ::_exit(Sent ? 0 : 3);
  }
  ::close(Output[1]);
  std::string Messages;
  char Buffer[4096];
  // The parent has closed its write end, so read returns 0 once the child is gone. Reading to the
  // end before waitpid matters: a child with more text than the pipe holds would otherwise block
  // in write while the parent waits for it.
  for (ssize_t Count; (Count = ::read(Output[0], Buffer, sizeof Buffer)) > 0;) Messages.append(Buffer, Count);
  ::close(Output[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  // A child that fails in whatever way gives a marker that no test expects, so it cannot pass for
  // an empty message.
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return "<child failed>";
  return Messages;
}

// The early check and the append of one section in such a child: the message each raised, or
// an empty one, one per line.
std::string CheckAndAppendInChild(const std::string& FileName, bool WithoutRootsRights)
{
  return InChild(WithoutRootsRights, [&] {
    const auto MessageOf = [](const std::function<void()>& Step) -> std::string {
      try {
        Step();
        return "";
      } catch (const TFileError& Error) {
        return Error.what();
      }
    };
    TReportModel Report;
    Report.AppendText("A\tDouble\t4\t1\t2\t3");
    std::vector<std::string> ReportFileLines;
    // Each message ends its own line even when empty, so two steps that pass give two line ends
    // and the caller can tell which step failed.
    return MessageOf([&] { CheckFileCanBeReplaced(FileName); }) + "\n" +
           MessageOf([&] { AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines); }) + "\n";
  });
}

// Looks at the name itself and does not follow a link; 0 stands for nothing there.
mode_t ModeOf(const fs::path& Path)
{
  struct stat Status;
  return ::lstat(Path.c_str(), &Status) == 0 ? Status.st_mode : 0;
}

// Every kind of place a report name can stand for: what the early check and the append say,
// and what is there afterwards.
TEST_F(ReportFileTest, EveryKindOfPlaceGetsTheSectionOrAClearErrorWithItsOldBytesKept)
{
  const std::string Old = "H0\r\n\r\n";
  const std::string Section = "H1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n";
  const fs::path Elsewhere = Directory / "elsewhere";
  const fs::path Target = Elsewhere / "target.txt";
  const auto Error = [&](const std::string& Reason) { return "Cannot write file \"" + FileName + "\": " + Reason; };
  const auto WriteOld = [&](const fs::path& Path) { ReplaceFile(Path.string(), Old); };
  const std::string Lock = FileName + ".lock";
  const auto LockError = [&](const std::string& Reason) { return Error("lock file \"" + Lock + "\": " + Reason); };
  // The append reads the old file to copy it, so the size limit shows as a read error and not as a
  // write error.
  const std::string TooLarge = "Cannot read file \"" + FileName + "\": Larger than 256 MiB";
  const bool Root = ::geteuid() == 0;
  constexpr uid_t SomeUser = 4242;
  constexpr gid_t SomeGroup = 4243;

  // One kind of place: Prepare sets it up in an emptied directory, the check and the append run in
  // a child, and ExpectAfter then looks at the result from the parent, with the parent's rights.
  struct TPlaceCase {
    const char* Place;
    std::function<void()> Prepare;
    // Needed where the outcome depends on permission bits, since root may write in spite of them.
    bool WithoutRootsRights;
    std::string CheckError;   // empty: the check passes
    std::string AppendError;  // empty: the section goes in
    std::function<void()> ExpectAfter;
  };
  const TPlaceCase Cases[] = {
      {"a symbolic link to a file in another directory",
       [&] {
         fs::create_directory(Elsewhere);
         WriteOld(Target);
         fs::create_symlink(Target, FileName);
       },
       false, "", "",
       [&] {
         // The section must land in the file the link points to. Replacing the link itself would
         // leave the target old and cut the connection.
         EXPECT_EQ(ReadWholeFile(Target), Old + Section);
         EXPECT_TRUE(fs::is_symlink(FileName));
         EXPECT_EQ(StrayEntriesBeside(Target.string()), std::vector<std::string>{});
       }},
      {"a relative link to a link to nothing yet",
       [&] {
         fs::create_directory(Elsewhere);
         // A relative link counts from the directory that holds it, so this one means
         // elsewhere/target.txt and not a file beside the report. Nothing is there yet, and the
         // append has to create it at the end of both links.
         fs::create_symlink("target.txt", Elsewhere / "link");
         fs::create_symlink("elsewhere/../elsewhere/link", FileName);
       },
       false, "", "",
       [&] {
         EXPECT_EQ(ReadWholeFile(Target), Section);
         EXPECT_TRUE(fs::is_symlink(FileName) && fs::is_symlink(Elsewhere / "link"));
       }},
      {"a private file of another owner (root's run keeps the owner)",
       [&] {
         WriteOld(FileName);
         ::chmod(FileName.c_str(), 0640);
         if (Root) {
           ASSERT_EQ(::chown(FileName.c_str(), SomeUser, SomeGroup), 0);
         }
       },
       false, "", "",
       [&] {
         EXPECT_EQ(Content(), Old + Section);
         struct stat Status;
         ASSERT_EQ(::stat(FileName.c_str(), &Status), 0);
         // The replacement is a new file made by the running user, so mode and owner stay the same
         // only if they are carried over from the old one. The mask drops the file type and keeps
         // the permission bits.
         EXPECT_EQ(Status.st_mode & 07777, 0640u);
         EXPECT_EQ(Status.st_uid, Root ? SomeUser : ::geteuid());
         EXPECT_EQ(Status.st_gid, Root ? SomeGroup : ::getegid());
       }},
      {"a read-only file in a directory anyone may write",
       [&] {
         // The directory would allow the file to be replaced by a new one in spite of its mode;
         // the append must respect the read-only mark and refuse.
         WriteOld(FileName);
         ::chmod(FileName.c_str(), 0444);
         ::chmod(Directory.c_str(), 0777);
       },
       true, Error("Permission denied"), Error("Permission denied"),
       [&] {
         EXPECT_EQ(Content(), Old);
         EXPECT_EQ(ModeOf(FileName) & 07777, 0444u);
       }},
      {"a writable file in a directory nobody may write",
       [&] {
         // The opposite case: the file itself may be written, but no replacement can be made
         // beside it.
         WriteOld(FileName);
         ::chmod(FileName.c_str(), 0666);
         ::chmod(Directory.c_str(), 0555);
       },
       true, Error("Permission denied"), Error("Permission denied"), [&] { EXPECT_EQ(Content(), Old); }},
      {"no file yet, in a directory nobody may write", [&] { ::chmod(Directory.c_str(), 0555); }, true,
       Error("Permission denied"), Error("Permission denied"), [&] { EXPECT_FALSE(fs::exists(FileName)); }},
      // Without root's rights, so that nothing can be made among the devices: a lock made
      // before the place is judged would fail there, and show as "Permission denied".
      {"a symbolic link to a device that never ends", [&] { fs::create_symlink("/dev/zero", FileName); }, true,
       Error("Not a regular file"), Error("Not a regular file"), [&] { EXPECT_TRUE(fs::is_symlink(FileName)); }},
      {"a file larger than any report (sparse, so it takes no room)",
       [&] {
         WriteOld(FileName);
         fs::resize_file(FileName, MaxFileBytes + 1);
       },
       false, TooLarge, TooLarge, [&] { EXPECT_EQ(fs::file_size(FileName), MaxFileBytes + 1); }},
      {"a lock that is a symbolic link",
       [&] {
         WriteOld(FileName);
         // The target does not exist, so an open that followed the link would create it. The check
         // afterwards shows that the lock was refused before that could happen.
         fs::create_symlink(Elsewhere / "planted", Lock);
       },
       false, LockError("Not a regular file"), LockError("Not a regular file"),
       [&] {
         EXPECT_EQ(Content(), Old);
         EXPECT_TRUE(fs::is_symlink(Lock));
         EXPECT_FALSE(fs::exists(Elsewhere / "planted"));
       }},
      {"a lock that is a directory",
       [&] {
         WriteOld(FileName);
         fs::create_directory(Lock);
       },
       false, LockError("Is a directory"), LockError("Is a directory"), [&] { EXPECT_EQ(Content(), Old); }},
      {"another user's lock that nobody may open",
       [&] {
         // File and directory are open to all, so the lock alone stands in the way and the error
         // must name it.
         WriteOld(FileName);
         ::chmod(FileName.c_str(), 0666);
         ::chmod(Directory.c_str(), 0777);
         ReplaceFile(Lock, "");
         ::chmod(Lock.c_str(), 0);
         if (Root) {
           ASSERT_EQ(::chown(Lock.c_str(), SomeUser, SomeGroup), 0);
         }
       },
       true, LockError("Permission denied"), LockError("Permission denied"), [&] { EXPECT_EQ(Content(), Old); }},
      // Anyone may write the file, but in a sticky directory only its owner may replace it.
      {"another user's file anyone may write, in a sticky directory",
       [&] {
         WriteOld(FileName);
         ::chmod(FileName.c_str(), 0666);
         ::chmod(Directory.c_str(), 01777);
         // Only root can hand the file to someone else. In another user's run it stays that user's
         // own file, which the sticky bit lets its owner replace, so success is expected then.
         if (Root) {
           ASSERT_EQ(::chown(FileName.c_str(), SomeUser, SomeGroup), 0);
         }
       },
       true, Root ? Error("Operation not permitted") : "", Root ? Error("Operation not permitted") : "",
       [&] { EXPECT_EQ(Content(), Root ? Old : Old + Section); }},
  };
  std::vector<TPlaceCase> Places(std::begin(Cases), std::end(Cases));
  // The last lambda and the first run after this loop has ended, so they capture their own copy of
  // Place and not a reference to the loop variable.
  for (const TNoRegularFilePlace& Place : NoRegularFilePlaces())
    Places.push_back({Place.Place, [&, Place] { Place.Make(FileName); }, false, Error(Place.Reason),
                      Error(Place.Reason), [&, Place] { Place.ExpectUntouched(FileName); }});
  for (const TPlaceCase& Case : Places) {
    SCOPED_TRACE(Case.Place);
    ::chmod(Directory.c_str(), 0755);
    // The write permission has just been given back, because a user other than root could not
    // empty a directory that a case had left at mode 0555.
    fs::remove_all(Directory);
    fs::create_directories(Directory);
    Case.Prepare();
    EXPECT_EQ(CheckAndAppendInChild(FileName, Case.WithoutRootsRights),
              Case.CheckError + "\n" + Case.AppendError + "\n");
    Case.ExpectAfter();
    ::chmod(Directory.c_str(), 0755);
  }
}

// "C" deletes a report file or a link of its name, never what else has the name, and says
// when something stays. Run without root's rights, so that a wrong deletion through the link
// to a device could not touch it.
TEST_F(ReportFileTest, DeletionTakesOnlyFilesAndLinksAndSaysWhatStays)
{
  const fs::path Target = Directory / "target.txt";
  const auto Error = [&](const std::string& Reason) { return "Cannot delete file \"" + FileName + "\": " + Reason; };
  struct TDeleteCase {
    const char* Place;
    std::function<void()> Prepare;
    // Set after Prepare. When the tests run as root the child is another user than the directory's
    // owner, so 0777 lets it delete and 0755 does not.
    mode_t DirectoryMode;
    std::string Message;
    bool NameStays;
    // True for the one case that makes a target file: deleting the link must leave that file where
    // it is.
    bool LinksToTarget = false;
  };
  const TDeleteCase Cases[] = {
      {"no file", [] {}, 0777, "", false},
      {"a report file", [&] { ReplaceFile(FileName, "H0\r\n"); }, 0777, "", false},
      {"a link to a file, which stays",
       [&] {
         ReplaceFile(Target.string(), "H0\r\n");
         fs::create_symlink(Target, FileName);
       },
       0777, "", false, true},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", FileName); }, 0777, "", false},
      {"an empty directory", [&] { fs::create_directory(FileName); }, 0777, Error("Is a directory"), true},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(FileName.c_str(), 0666), 0); }, 0777, Error("Not a regular file"), true},
      {"a file in a directory nobody may write", [&] { ReplaceFile(FileName, "H0\r\n"); }, 0755,
       Error("Permission denied"), true},
  };
  for (const TDeleteCase& Case : Cases) {
    SCOPED_TRACE(Case.Place);
    fs::remove_all(Directory);
    fs::create_directories(Directory);
    Case.Prepare();
    ::chmod(Directory.c_str(), Case.DirectoryMode);
    // No value means that nothing stays in the way, whether the file was deleted or was never
    // there; otherwise the text says what remains.
    EXPECT_EQ(InChild(true, [&] { return DeleteFileIfExists(FileName).value_or(""); }), Case.Message);
    // Asks about the name itself. A plain exists would follow a link and report a dangling one as
    // gone.
    EXPECT_EQ(fs::exists(fs::symlink_status(FileName)), Case.NameStays);
    EXPECT_EQ(fs::is_regular_file(Target), Case.LinksToTarget);
    ::chmod(Directory.c_str(), 0755);
  }
}

// Someone who may write the directory plants a symbolic link at the name the temporary file
// is about to get; the file it points to must stay as it is, and the planted link too.
class TPlantingCalls final : public TFileSystemCalls {
 public:
  TPlantingCalls(std::string Victim, bool UnnamedFiles) : Victim(std::move(Victim)), UnnamedFiles(UnnamedFiles) {}

  int Open(const char* Path, int Flags, mode_t Mode) override
  {
    // O_TMPFILE is made of several bits, one of which it shares with O_DIRECTORY, so the whole
    // mask is compared; a test for any bit would also catch the opening of a plain directory. The
    // error is the one a file system without unnamed files gives, which sends the append to a
    // named temporary file.
    if ((Flags & O_TMPFILE) == O_TMPFILE && !UnnamedFiles) {
      errno = EOPNOTSUPP;
      return -1;
    }
    // Plants just before the real open, the latest moment at which the name can be taken by
    // someone else.
    if (std::string(Path).ends_with(".tmp")) Plant(Path);
    return TFileSystemCalls::Open(Path, Flags, Mode);
  }
  int Link(const char* From, const char* To) override
  {
    // An unnamed file gets its name only here, so this is where the link must already stand when
    // the real call runs and finds the name in use.
    Plant(To);
    return TFileSystemCalls::Link(From, To);
  }

  // The name that was taken, empty until then. The test uses it to make sure that a link was
  // really planted.
  std::string Planted;

 private:
  void Plant(const char* Path)
  {
    // Only the first name is taken, so that a second try under another name can succeed.
    if (Planted.empty() && ::symlink(Victim.c_str(), Path) == 0) Planted = Path;
  }

  std::string Victim;
  bool UnnamedFiles;
};

TEST_F(ReportFileTest, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough)
{
  const fs::path Elsewhere = Directory / "elsewhere";
  fs::create_directory(Elsewhere);
  const std::string Victim = (Elsewhere / "victim").string();
  TReportModel Report;
  Report.AppendText("A\tDouble\t4\t1\t2\t3");
  for (const bool UnnamedFiles : {true, false}) {
    SCOPED_TRACE(UnnamedFiles ? "unnamed temporary file" : "file system without unnamed files");
    ReplaceFile(Victim, "victim's bytes");
    ReplaceFile(FileName, "H0\r\n\r\n");
    TPlantingCalls Calls(Victim, UnnamedFiles);
    std::vector<std::string> ReportFileLines;
    AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines, Calls);
    ASSERT_FALSE(Calls.Planted.empty()) << "no temporary name was tried";
    EXPECT_EQ(Content(), "H0\r\n\r\nH1\r\nH2\r\nA\tDouble\t4\t1\t2\t3\r\n\r\n");
    EXPECT_EQ(ReadWholeFile(Victim), "victim's bytes");
    // The planted link must neither be replaced nor removed, as it is not the append's own file.
    EXPECT_EQ(fs::read_symlink(Calls.Planted), Victim);
    // Removed so that the check for stray entries finds the test's own directory and nothing else.
    fs::remove(Calls.Planted);
    EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{Elsewhere.string()});
  }
}

// A real file system that fills up: a tmpfs of 64 KiB, which only root may mount.
class FullFileSystemTest : public ReportFileTest {
 protected:
  void SetUp() override
  {
    ReportFileTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; not run";
    // FileName was set before the mount, but its path now leads into the new file system, so the
    // tests need no name of their own. A skip leaves Mounted false, and TearDown then has nothing
    // to unmount.
    if (::mount("vemrix-test", Directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno) << "; not run";
    Mounted = true;
  }
  void TearDown() override
  {
    // Comes before the base class ends, so that the scratch directory is free to be removed;
    // MNT_DETACH takes the mount away even if something still uses it.
    if (Mounted) ::umount2(Directory.c_str(), MNT_DETACH);
    ReportFileTest::TearDown();
  }
  bool Mounted = false;
};

TEST_F(FullFileSystemTest, ASectionThatDoesNotFitLeavesTheOldBytesAndNoTemporary)
{
  // The replacement is a whole copy beside the old file: 40 KiB of old lines leave no room.
  TReportModel Report;
  // At most 35 bytes a line make a section of 34,900 bytes. The old file and a replacement with a
  // second such section would together need 104,700 bytes, where the file system has 65,536.
  for (int Line = 0; Line < 1000; ++Line)
    Report.AppendText("Vemrix_RUV_Pas_" + std::to_string(Line) + "\tDouble\t4\t1\t2\t3");
  std::vector<std::string> ReportFileLines;
  AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
  const std::string Old = Content();
  // Makes sure of the premise: with a smaller old file the next append might fit, and the test
  // would show nothing.
  ASSERT_GT(Old.size(), 32u * 1024);

  try {
    AppendReportSection(FileName, "H3", "H4", Report, ReportFileLines);
    ADD_FAILURE() << "no error raised";
  } catch (const TFileError& Error) {
    EXPECT_NE(std::string(Error.what()).find("No space left on device"), std::string::npos) << Error.what();
    EXPECT_NE(std::string(Error.what()).find(FileName), std::string::npos) << Error.what();
  }
  EXPECT_EQ(Content(), Old);
  EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{});

  // Once there is room again, the next section goes in whole.
  Report.Clear();
  Report.AppendText("small\tDouble\t4\t1\t2\t3");
  // Putting a few bytes in place of the large file is what frees the room; the model was emptied
  // so that the new section is small as well.
  ReplaceFile(FileName, "H0\r\n\r\n");
  AppendReportSection(FileName, "H5", "H6", Report, ReportFileLines);
  EXPECT_EQ(Content(), "H0\r\n\r\nH5\r\nH6\r\nsmall\tDouble\t4\t1\t2\t3\r\n\r\n");
}

// A file that cannot be written whole, for any user, root included: the file size limit of
// the process stops the write of the replacement part-way, as a full disk would.
class FileSizeLimitTest : public ReportFileTest {
 protected:
  void SetUp() override
  {
    ReportFileTest::SetUp();
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &SavedLimit), 0);
    // Past the limit the kernel sends SIGXFSZ, whose default ends the process; ignored, the
    // write fails with EFBIG instead.
    SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
  }
  // Limit and signal handling hold for the whole process, so both are put back before other tests
  // write files.
  void TearDown() override
  {
    ::setrlimit(RLIMIT_FSIZE, &SavedLimit);
    std::signal(SIGXFSZ, SavedHandler);
    ReportFileTest::TearDown();
  }
  void LimitFileSize(rlim_t Bytes)
  {
    rlimit Limit = SavedLimit;
    // Lowers the soft limit only. The hard limit stays as it was, so a process without root's
    // rights can raise the soft one again in TearDown.
    Limit.rlim_cur = Bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Limit), 0) << std::strerror(errno);
  }
  rlimit SavedLimit{};
  void (*SavedHandler)(int) = SIG_DFL;
};

TEST_F(FileSizeLimitTest, ASectionThatCannotBeWrittenWholeLeavesTheOldBytesAndNoTemporary)
{
  ReplaceFile(FileName, "H0\r\nold line\r\n\r\n");
  const std::string Old = Content();
  TReportModel Report;
  for (int Line = 0; Line < 20; ++Line)
    Report.AppendText("Vemrix_RUV_Pas_" + std::to_string(Line) + "\tDouble\t4\t1\t2\t3");
  std::vector<std::string> ReportFileLines;
  // The old file has 16 bytes, so the limit is 116, while old bytes and the section of 680 need
  // 696. The write therefore starts well and stops part-way.
  LimitFileSize(Old.size() + 100);  // room for the old bytes and a part of the section

  try {
    AppendReportSection(FileName, "H1", "H2", Report, ReportFileLines);
    ADD_FAILURE() << "no error raised";
  } catch (const TFileError& Error) {
    // The reason given by the system must reach the user together with the file name, so both are
    // looked for in the message.
    EXPECT_NE(std::string(Error.what()).find(std::strerror(EFBIG)), std::string::npos) << Error.what();
    EXPECT_NE(std::string(Error.what()).find(FileName), std::string::npos) << Error.what();
  }
  EXPECT_EQ(Content(), Old);
  EXPECT_EQ(StrayEntriesBeside(FileName), std::vector<std::string>{});
}

}  // namespace
