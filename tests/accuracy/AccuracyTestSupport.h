// What the accuracy tests share: the three precisions as test types, and π from its digits,
// independent of MPFR's own constant.
#pragma once

#include <gtest/gtest.h>

#include "accuracy/Mpfr.h"
#include "numeric/Precision.h"

using TPrecisionTypes = TEachPrecision<testing::Types>::TFields;

// π to 100 decimals, at the given precision.
inline TMpfr PiFromDigits(mpfr_prec_t Bits)
{
  TMpfr Pi(Bits);
  mpfr_set_str(Pi.get(),
               "3.14159265358979323846264338327950288419716939937510"
               "58209749445923078164062862089986280348253421170679",
               10, MPFR_RNDN);
  return Pi;
}
