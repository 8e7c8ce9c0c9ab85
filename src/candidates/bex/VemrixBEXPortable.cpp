/*
 * Gives the portable both-FSINCOS-first scheme three C-linkage entry points, one per precision,
 * with the record type selecting the precision of the held intermediates.
 */
#include "candidates/PortableScheme.h"
#include "candidates/bex/VemrixBEXUnit.h"

extern "C" {

void Vemrix_BEX_PAS_1E(const TPolarComplexE& X, const TPolarComplexE& Y, TPolarComplexE& Z)
{
  PortableBothSinCosFirst(X, Y, Z);
}
void Vemrix_BEX_PAS_1D(const TPolarComplexD& X, const TPolarComplexD& Y, TPolarComplexD& Z)
{
  PortableBothSinCosFirst(X, Y, Z);
}
void Vemrix_BEX_PAS_1S(const TPolarComplexS& X, const TPolarComplexS& Y, TPolarComplexS& Z)
{
  PortableBothSinCosFirst(X, Y, Z);
}
}
