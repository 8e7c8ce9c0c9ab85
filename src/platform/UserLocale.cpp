/*
 * Builds the user's locale from the environment at each call; the separator comes through the same
 * fallback, so it is '.' under the classic locale.
 */
#include "platform/UserLocale.h"

#include <stdexcept>

std::locale UserLocale()
{
  try {
    return std::locale("");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

char UserDecimalSeparator() { return std::use_facet<std::numpunct<char>>(UserLocale()).decimal_point(); }

std::tm LocalTimeNow()
{
  const std::time_t Now = std::time(nullptr);
  std::tm Local;
  localtime_r(&Now, &Local);
  return Local;
}
