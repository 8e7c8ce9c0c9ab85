/*
 * Forwards the family's one candidate without assembly to a single shared scheme; the argument
 * types alone pick extended, double or single precision.
 */
#include "candidates/PortableScheme.h"
#include "candidates/mun/VemrixMUNUnit.h"

extern "C" {

void Vemrix_MUN_PAS_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  PortableAccumulateAt80Bits(X, Y, Z);
}
void Vemrix_MUN_PAS_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  PortableAccumulateAt80Bits(X, Y, Z);
}
void Vemrix_MUN_PAS_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  PortableAccumulateAt80Bits(X, Y, Z);
}
}
