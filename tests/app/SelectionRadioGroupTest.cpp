/*
 * Checks that the precision and rounding groups and the x87 control word stay in step both ways: a
 * click changes the word, and a choice made by code moves the checked button as well.
 */
#include "app/SelectionRadioGroup.h"

#include "MainFormTestSupport.h"
#include "numeric/FloatingPointControl.h"

namespace {

TEST_F(MainFormTest, FloatingPointGroupsChangeTheControlWordAndShowChoicesMadeByCode)
{
  MakeForm();
  ClickItem("Set8087PrecisionRadioGroup", 0);  // Single
  ClickItem("SetRoundModeRadioGroup", 3);      // rmTruncate
  // Bits 10 and 11 hold the rounding and bits 8 and 9 the precision: 0xC00 is truncation, and
  // clear precision bits mean single.
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, 0x1C32);
  EXPECT_EQ(StandingControlWord & ~ReservedControlWordBit, 0x1C32);
  ClickItem("Set8087PrecisionRadioGroup", 1);  // Double
  ClickItem("SetRoundModeRadioGroup", 0);      // rmNearest
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, 0x1232);

  PrecisionSelection().Choose(2);
  RoundingSelection().Choose(1);
  EXPECT_EQ(Checked("Set8087PrecisionRadioGroup"), 2);
  EXPECT_EQ(Checked("SetRoundModeRadioGroup"), 1);
  EXPECT_EQ(X87GetControlWord() & ~ReservedControlWordBit, 0x1732);
  ExtendedFunctionSelection().Choose(13);
  EXPECT_EQ(Checked("ExtendedFunctionSelectionRadioGroup"), 13);
}

}  // namespace
