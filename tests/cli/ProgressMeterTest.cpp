/*
 * Checks the text a progress meter writes by feeding it made-up times and counts. TMeterUnderTest
 * hands the meter two callbacks, one that collects its output and one that returns a time the test
 * sets, so no test has to wait. At moves the clock first and then reports finished inputs; Finish
 * comes last, and the collected texts are compared with the expected ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ProgressMeter.h"

namespace {

using namespace std::chrono_literals;

// A meter on a clock the test moves, keeping every text it writes.
struct TMeterUnderTest {
  explicit TMeterUnderTest(bool InPlace, std::uint64_t Total = 1000,
                           TProgressText Text = CountedProgress("accuracy", "inputs"))
      : Meter(
            Total, std::move(Text), InPlace, [this](const std::string& Text) { Written.push_back(Text); },
            [this] { return Time; })
  {
  }
  void At(std::chrono::milliseconds Elapsed, std::uint64_t Finished)
  {
    Time = Start + Elapsed;
    Meter.Advance(Finished);
  }

  // Meter stands last because members are built in the order of their declaration and its
  // callbacks use Time and Written. They hold this object's address, so a copy would still use the
  // first object's clock and list.
  TProgressMeter::TClock::time_point Start{}, Time{};
  std::vector<std::string> Written;
  TProgressMeter Meter;
};

TEST(ProgressMeterTest, OnATerminalOneLineIsRewrittenWithTheRateAndTimeLeft)
{
  TMeterUnderTest Run(true);
  Run.At(1900ms, 100);
  EXPECT_TRUE(Run.Written.empty()) << "a run shorter than two seconds shows nothing";
  Run.At(4000ms, 300);
  Run.At(4100ms, 10);  // too soon after the last update
  // Advance takes what was finished since the last call, and the 10 of the skipped update still
  // count: 100 + 300 + 10 + 40 = 450. Over 4.4 s that is 102 per second, and the 550 left need 5
  // s.
  Run.At(4400ms, 40);
  Run.At(200s, 550);
  Run.Meter.Finish();
  const std::vector<std::string> Expected = {
      "\raccuracy: 40 % (400 of 1000 inputs), 100 inputs/s, 6 s left\033[K",
      "\raccuracy: 45 % (450 of 1000 inputs), 102 inputs/s, 5 s left\033[K",
      "\raccuracy: 1000 inputs in 3 min 20 s, 5 inputs/s\033[K\n",
  };
  EXPECT_EQ(Run.Written, Expected);
}

TEST(ProgressMeterTest, ElsewhereAPlainLineEveryTenSecondsAndNothingForAShortRun)
{
  TMeterUnderTest Run(false);
  Run.At(3000ms, 100);
  // The last line is only 6 s old here, so nothing is written; these 100 show up in the 300 at
  // 13.5 s.
  Run.At(9000ms, 100);
  Run.At(13500ms, 100);
  Run.At(2h, 700);
  Run.Meter.Finish();
  const std::vector<std::string> Expected = {
      "accuracy: 10 % (100 of 1000 inputs), 33 inputs/s, 27 s left\n",
      "accuracy: 30 % (300 of 1000 inputs), 22 inputs/s, 32 s left\n",
      "accuracy: 1000 inputs in 2 h 00 min, 0.1 inputs/s\n",
  };
  EXPECT_EQ(Run.Written, Expected);

  TMeterUnderTest Short(false);
  Short.At(1000ms, 1000);
  Short.Meter.Finish();
  EXPECT_TRUE(Short.Written.empty());
}

TEST(ProgressMeterTest, EachCommandNamesWhatItCountsAndASlowRateKeepsADecimal)
{
  TMeterUnderTest Run(false, 12, CountedProgress("validate", "candidates"));
  Run.At(10s, 3);
  Run.At(40s, 9);
  Run.Meter.Finish();
  const std::vector<std::string> Expected = {
      "validate: 25 % (3 of 12 candidates), 0.3 candidates/s, 30 s left\n",
      "validate: 12 candidates in 40 s, 0.3 candidates/s\n",
  };
  EXPECT_EQ(Run.Written, Expected);
}

}  // namespace
