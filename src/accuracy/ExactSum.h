// The exact sum of non-negative doubles. Addition is exact, so the sum, and the mean taken
// from it, are the same whichever threads or machines add which parts in which order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TExactSum {
 public:
  // V ≥ 0; +infinity makes the sum infinite.
  void Add(double V);
  void Add(const TExactSum& Other);

  // Sum / Count, rounded to nearest; Count > 0.
  double Mean(std::size_t Count) const;

  // "0", "inf", or "0x<hex digits>p<exponent>": the hexadecimal integer times 2^exponent,
  // written without trailing zero digits. Reads back exactly with Parse.
  std::string Text() const;
  static std::optional<TExactSum> Parse(std::string_view Text);

  bool operator==(const TExactSum&) const = default;

 private:
  static TExactSum Infinity();

  // The sum in units of 2^-1074, the spacing of the smallest doubles, least significant word
  // first: the largest double is below 2^2098 units, and 2^64 of them fit in 34 words.
  static constexpr int UnitExponent = -1074;
  static constexpr std::size_t Words = 34;
  std::array<std::uint64_t, Words> Units{};
  bool Infinite = false;  // and then Units all zero, so that equal sums compare equal
};
