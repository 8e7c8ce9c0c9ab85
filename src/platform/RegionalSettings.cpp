/*
 * Looks up the decimal separator in a locale built anew from the environment at each call.
 */
#include "platform/RegionalSettings.h"

#include <locale>
#include <stdexcept>

char UserDecimalSeparator()
{
  try {
    return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
  } catch (const std::runtime_error&) {
    return '.';
  }
}
