// The kinds of option value the commands share, as CLI11 reads them: a whole number in
// decimal digits, and one of a list of names in any case.
#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A whole number in decimal digits, at most 2^64 - 1, handed on to CLI11's conversion without
// leading zeros; give it before a CLI::Range. CLI11's own reading of a number takes a sign ("-1"
// as 2^64 - 1), blanks, "010" as octal 8 and "0x10" as 16, and a number beyond 2^64 - 1 as
// 2^64 - 1: a seed typed as 0123 would silently be another seed.
CLI::Validator DecimalNumber();

// Option, made a count from Lowest to Highest in decimal digits, named N in the help; CLI11's
// range message says the limits, so the help need not.
CLI::Option* AsCount(CLI::Option* Option, std::size_t Lowest, std::size_t Highest);

// A finite number in a double's range, in any form CLI11's conversion reads. That conversion
// reads it as a long double, which glibc makes by an x87 multiplication that overflows for a
// number beyond the range ("1e5000"), and the program's control word traps on it. Give it
// before a CLI::Range, which lets "nan" through.
CLI::Validator RealNumber();

// A number above zero; give it after RealNumber. CLI11's PositiveNumber says so by a range up
// to the largest double, written out in over 300 digits.
CLI::Validator NumberAboveZero();

// Names and the value each stands for, in the order the help lists them.
template <class T>
using TNamedValues = std::vector<std::pair<std::string, T>>;

// An option that takes one of the names, in any case, and gives Take the value it stands for.
// The help text names the choices; CLI11's message for a word that is none lists them.
template <class T>
CLI::Option* AddNamedOption(CLI::App& Command, const std::string& Name, TNamedValues<T> Choices,
                            std::function<void(const T&)> Take, const std::string& Help)
{
  const auto Choose = [Choices, Take](const std::string& Word) {
    // IsMember has already made the word the name's own spelling.
    Take(
        std::find_if(Choices.begin(), Choices.end(), [&](const auto& Choice) { return Choice.first == Word; })->second);
  };
  return Command.add_option_function<std::string>(Name, Choose, Help)
      ->transform(CLI::IsMember(Choices, CLI::ignore_case).description(""));
}
