// The user's regional settings, as the report's dates, times and numbers are written in.
#pragma once

#include <locale>

// The user's locale; the classic one when the environment names a locale this system lacks.
std::locale UserLocale();

// The decimal separator of the user's locale.
char UserDecimalSeparator();
