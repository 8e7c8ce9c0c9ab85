// Every test program starts under the program's own x87 control word. Not the whole of
// StartProgram: identifying the processor installs the fault guard, and the guard's tests place
// a handler of their own before it; the tests that read the processor identify it themselves.
#include <gtest/gtest.h>

#include "platform/X87State.h"

int main(int argc, char** argv)
{
  LoadStartControlWord();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
