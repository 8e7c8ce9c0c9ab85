/*
 * Checks how run buttons map to captions and precisions. Buttons made from a precision must lead
 * back to it, and the three that belong to no single precision must give nullopt.
 */
#include "report/RunView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(RunViewTest, EachPrecisionHasItsOwnValidateAndBenchmarkButton)
{
  std::set<std::string> Captions;
  for (TRunButton Button : AllRunButtons) Captions.insert(IdleCaption(Button));
  // The set drops duplicates, so two buttons sharing a caption would make it smaller than two per
  // precision plus three.
  EXPECT_EQ(Captions.size(), 2 * PrecisionCount + 3) << "every button has a caption of its own";

  for (TPrecision Precision : AllPrecisions) {
    EXPECT_EQ(IdleCaption(ValidateButton(Precision)), "Validate " + std::string(PrecisionWord(Precision)));
    EXPECT_EQ(IdleCaption(BenchmarkButton(Precision)), "Benchmark " + std::string(PrecisionWord(Precision)));
    EXPECT_EQ(ButtonPrecision(ValidateButton(Precision)), Precision);
    EXPECT_EQ(ButtonPrecision(BenchmarkButton(Precision)), Precision);
  }
  for (TRunButton Every : {TRunButton::ValidateAll, TRunButton::BenchmarkAll, TRunButton::BenchTest})
    EXPECT_EQ(ButtonPrecision(Every), std::nullopt) << IdleCaption(Every);
}

}  // namespace
