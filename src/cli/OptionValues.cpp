/*
 * Validators that check an option's text before CLI11 converts it. By CLI11's convention each
 * returns an empty string to accept and a message to refuse; DecimalNumber also rewrites the text
 * it accepts.
 */
#include "cli/OptionValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "accuracy/WideFloat.h"

CLI::Validator DecimalNumber()
{
  return CLI::Validator(
      [](std::string& Text) {
        std::uint64_t Value = 0;
        const char* const End = Text.data() + Text.size();
        const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
        if (Error == std::errc::result_out_of_range) return "'" + Text + "' is above 2^64 - 1";
        // from_chars takes no plus sign, blanks or prefix, and Stop short of End reveals trailing
        // characters such as the x in "12x".
        if (Error != std::errc() || Stop != End) return "'" + Text + "' is not a whole number in decimal digits";
        // "0123" becomes "123", so the later conversion cannot take it as octal.
        Text = std::to_string(Value);
        return std::string();
      },
      "");
}

CLI::Option* AsCount(CLI::Option* Option, std::size_t Lowest, std::size_t Highest)
{
  return Option->transform(DecimalNumber())->check(CLI::Range(Lowest, Highest).description(""))->type_name("N");
}

CLI::Validator RealNumber()
{
  return CLI::Validator(
      [](const std::string& Text) {
        const TWideArithmetic Masked;
        char* End = nullptr;
        const double Value = std::strtod(Text.c_str(), &End);
        // For an empty text End equals the expected end as well, hence the separate test.
        if (Text.empty() || End != Text.c_str() + Text.size()) return "'" + Text + "' is not a number";
        // Overflow makes strtod return infinity, so "1e400" is refused here along with "inf" and
        // "nan".
        if (!std::isfinite(Value)) return "'" + Text + "' is not a finite number in a double's range";
        return std::string();
      },
      "");
}

CLI::Validator NumberAboveZero()
{
  return CLI::Validator(
      [](const std::string& Text) {
        return std::strtod(Text.c_str(), nullptr) > 0 ? std::string() : "'" + Text + "' is not above 0";
      },
      "");
}
