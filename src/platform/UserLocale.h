// The user's regional settings, as the environment names them: numbers, dates and times in
// the reports follow them.
#pragma once

#include <ctime>
#include <locale>

// The classic locale when the environment names one that this system lacks.
std::locale UserLocale();

// The current time in the user's time zone.
std::tm LocalTimeNow();

// The decimal separator of the user's locale.
char UserDecimalSeparator();
