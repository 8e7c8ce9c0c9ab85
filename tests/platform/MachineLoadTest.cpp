// The kernel's files read as laid out for a made-up machine in a scratch directory.
#include "platform/MachineLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ProcessorAffinity.h"

namespace {

// Gives the readers a proc and a sys directory below a scratch Root in place of the kernel's own.
// Each test writes just the files its case needs, and a file not written stands for a machine that
// does not say.
class MachineLoadTest : public testing::Test {
 protected:
  void SetUp() override
  {
    // The process id keeps test processes that run at the same time apart; what an earlier process
    // with the same id left behind is removed first.
    Root = std::filesystem::temp_directory_path() / ("machine-load-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Root);
    Files = {(Root / "proc").string(), (Root / "sys").string()};
  }
  void TearDown() override { std::filesystem::remove_all(Root); }
  void Write(const std::string& Path, const std::string& Content)
  {
    const std::filesystem::path Full = Root / Path;
    std::filesystem::create_directories(Full.parent_path());
    std::ofstream(Full) << Content;
  }

  std::filesystem::path Root;
  TSystemFiles Files;
};

// Not even the directories exist here, so missing files must give an empty result and not an
// exception.
TEST_F(MachineLoadTest, NothingIsReadWhereTheMachineDoesNotSay)
{
  EXPECT_EQ(ReadLoadAverage(Files), std::nullopt);
  EXPECT_EQ(ReadScalingGovernor(0, Files), std::nullopt);
  EXPECT_EQ(ReadBoostEnabled(Files), std::nullopt);
  EXPECT_TRUE(ReadThreadSiblings(0, Files).empty());
  EXPECT_TRUE(ReadProcessorTimes(Files).empty());
}

TEST_F(MachineLoadTest, ReadsLoadGovernorBoostSiblingsAndTimes)
{
  Write("proc/loadavg", "18.57 12.42 12.86 20/449 11771\n");
  Write("sys/devices/system/cpu/cpu1/cpufreq/scaling_governor", "powersave\n");
  Write("sys/devices/system/cpu/cpu1/topology/thread_siblings_list", "1,9\n");
  Write("sys/devices/system/cpu/intel_pstate/no_turbo", "0\n");
  Write("proc/stat",
        "cpu  50 0 50 100 0 0 0 0 0 0\n"
        "cpu0 10 1 2 100 7 1 1 1 5 0\n"
        "cpu9 40 0 10 30 20 0 0 0 0 0\n"
        "intr 12345\n");
  EXPECT_EQ(ReadLoadAverage(Files), 18.57);
  EXPECT_EQ(ReadScalingGovernor(1, Files), "powersave");
  EXPECT_EQ(ReadBoostEnabled(Files), true) << "intel_pstate: no_turbo 0";
  // Written while no_turbo still says that boost is on, so the change to false shows which of the
  // two files wins.
  Write("sys/devices/system/cpu/cpufreq/boost", "0\n");
  EXPECT_EQ(ReadBoostEnabled(Files), false) << "cpufreq's own switch first";
  EXPECT_EQ(ReadThreadSiblings(1, Files), (std::vector<int>{1, 9}));

  const std::map<int, TProcessorTimes> Times = ReadProcessorTimes(Files);
  ASSERT_EQ(Times.size(), 2u) << "per processor only; the sum line is not one";
  // Idle and iowait are the only time not busy; guest time (the ninth column on) is already in user.
  EXPECT_EQ(Times.at(0).Busy, 10u + 1 + 2 + 1 + 1 + 1);
  // 16 busy, 100 idle and 7 iowait make 123; adding the guest column's 5 again would give 128.
  EXPECT_EQ(Times.at(0).Total, 123u);
  // User 40 and system 10 are busy; idle 30 and iowait 20 only count towards the total of 100.
  EXPECT_EQ(Times.at(9).Busy, 50u);
  EXPECT_EQ(Times.at(9).Total, 100u);
}

TEST(ProcessorListTest, RangesAndSinglesAndNothingForMalformedLists)
{
  EXPECT_EQ(ParseProcessorList("0-3,8,10-11"), (std::vector<int>{0, 1, 2, 3, 8, 10, 11}));
  EXPECT_EQ(ParseProcessorList("5"), (std::vector<int>{5}));
  // One bad item spoils the whole list: no part of it is returned.
  for (const char* Wrong : {"", "a", "3-1", "1,,2", "-1", "1-"})
    EXPECT_EQ(ParseProcessorList(Wrong), std::nullopt) << Wrong;
}

TEST(ThreadPinTest, HoldsTheThreadOnOneProcessorAndGivesBackItsSet)
{
  const std::vector<int> Before = AllowedProcessors();
  {
    TThreadPin Pin(Before.back());
    EXPECT_EQ(AllowedProcessors(), std::vector<int>{Before.back()});
    EXPECT_EQ(CurrentProcessor(), Before.back());
  }
  EXPECT_EQ(AllowedProcessors(), Before);
  // The constructor throws, so no destructor runs to give a set back; the check after it shows
  // that the failed pin changed nothing.
  EXPECT_THROW(TThreadPin(-1), std::system_error);
  EXPECT_EQ(AllowedProcessors(), Before);
}

TEST(ProcessorRotationTest, TakesTheProcessorsInTurnAndGivesBackTheThreadsSet)
{
  const std::vector<int> Before = AllowedProcessors();
  // Last before first, so that the rotation must follow the order of the list and not that of the
  // processor numbers.
  const std::vector<int> Two = {Before.back(), Before.front()};
  {
    TProcessorRotation Rotation(Two);
    // The third step wraps round to the start of the list.
    for (const int Expected : {Two[0], Two[1], Two[0]}) {
      Rotation.Next();
      EXPECT_EQ(AllowedProcessors(), std::vector<int>{Expected});
      EXPECT_EQ(CurrentProcessor(), Expected);
    }
  }
  EXPECT_EQ(AllowedProcessors(), Before);
  TProcessorRotation None({});
  None.Next();
  EXPECT_EQ(AllowedProcessors(), Before) << "no processors: the thread stays where the scheduler puts it";
}

}  // namespace
