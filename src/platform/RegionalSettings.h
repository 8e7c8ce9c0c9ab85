// The user's regional settings as the core reads them.
#pragma once

// The decimal separator of the user's locale (from the environment), '.' when the
// environment names a locale this system does not have.
char UserDecimalSeparator();
