// Every test program starts as the tool does: under the program's own x87 control word.
#include <gtest/gtest.h>

#include "platform/X87State.h"

int main(int argc, char** argv)
{
  LoadStartControlWord();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
