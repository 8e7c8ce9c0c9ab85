#include "accuracy/ExactSum.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "accuracy/Mpfr.h"

namespace {

// An owning handle for a GMP integer, for the conversions.
class TMpz {
 public:
  TMpz() { mpz_init(Value); }
  TMpz(const TMpz&) = delete;
  TMpz& operator=(const TMpz&) = delete;
  ~TMpz() { mpz_clear(Value); }
  mpz_ptr get() { return Value; }

 private:
  mpz_t Value;
};

}  // namespace

void TExactSum::Add(double V)
{
  if (Infinite) return;
  if (std::isinf(V)) {
    *this = Infinity();
    return;
  }
  const std::uint64_t Bits = std::bit_cast<std::uint64_t>(V);
  const unsigned BiasedExponent = static_cast<unsigned>(Bits >> 52) & 0x7FF;
  std::uint64_t Significand = Bits & ((std::uint64_t(1) << 52) - 1);
  // A normal value is Significand·2^(BiasedExponent - 1075) with its leading one; a subnormal
  // is Significand·2^-1074.
  unsigned Shift = 0;
  if (BiasedExponent != 0) {
    Significand |= std::uint64_t(1) << 52;
    Shift = BiasedExponent - 1;
  }
  if (Significand == 0) return;
  // The 53 bits in their place span two words at most, the second below 2^53, so it takes
  // the first's carry without overflowing; the largest double's reach the word 32 of 34. A
  // carry out of the second runs on while it turns words of ones to zero.
  const unsigned Offset = Shift % 64;
  std::size_t Word = Shift / 64;
  const std::uint64_t Low = Significand << Offset;
  const std::uint64_t High = Offset == 0 ? 0 : Significand >> (64 - Offset);
  const bool LowCarry = __builtin_add_overflow(Units[Word], Low, &Units[Word]);
  ++Word;
  bool Carry = __builtin_add_overflow(Units[Word], High + LowCarry, &Units[Word]);
  while (Carry && ++Word < Words) Carry = ++Units[Word] == 0;
}

void TExactSum::Add(const TExactSum& Other)
{
  if (Other.Infinite) *this = Infinity();
  if (Infinite) return;
  unsigned __int128 Carry = 0;
  for (std::size_t Word = 0; Word < Words; ++Word) {
    Carry += static_cast<unsigned __int128>(Units[Word]) + Other.Units[Word];
    Units[Word] = static_cast<std::uint64_t>(Carry);
    Carry >>= 64;
  }
}

double TExactSum::Mean(std::size_t Count) const
{
  if (Infinite) return std::numeric_limits<double>::infinity();
  TMpz Integer;
  mpz_import(Integer.get(), Words, -1, sizeof(std::uint64_t), 0, 0, Units.data());
  // The sum exactly, and the quotient so much finer than a double that rounding it once more
  // gives the correctly rounded mean: Sum / Count, for Count below 2^64, is never within
  // 2^-2300 of a point halfway between doubles without being one.
  constexpr mpfr_prec_t QuotientBits = Words * 64 + 128;
  TMpfr Sum(Words * 64), Quotient(QuotientBits);
  mpfr_set_z_2exp(Sum.get(), Integer.get(), UnitExponent, MPFR_RNDN);
  mpfr_div_ui(Quotient.get(), Sum.get(), Count, MPFR_RNDN);
  return mpfr_get_d(Quotient.get(), MPFR_RNDN);
}

std::string TExactSum::Text() const
{
  if (Infinite) return "inf";
  TMpz Integer;
  mpz_import(Integer.get(), Words, -1, sizeof(std::uint64_t), 0, 0, Units.data());
  if (mpz_sgn(Integer.get()) == 0) return "0";
  // Whole hexadecimal digits only, so the text has no trailing zero digit.
  const mp_bitcnt_t TrailingZeros = mpz_scan1(Integer.get(), 0) / 4 * 4;
  mpz_tdiv_q_2exp(Integer.get(), Integer.get(), TrailingZeros);
  std::string Digits(mpz_sizeinbase(Integer.get(), 16) + 2, '\0');
  mpz_get_str(Digits.data(), 16, Integer.get());
  Digits.resize(std::char_traits<char>::length(Digits.c_str()));
  return "0x" + Digits + "p" + std::to_string(static_cast<long>(TrailingZeros) + UnitExponent);
}

TExactSum TExactSum::Infinity()
{
  TExactSum Sum;
  Sum.Infinite = true;
  return Sum;
}

std::optional<TExactSum> TExactSum::Parse(std::string_view Text)
{
  if (Text == "inf") return Infinity();
  TExactSum Sum;
  if (Text == "0") return Sum;
  const std::size_t P = Text.find('p');
  if (!Text.starts_with("0x") || P == std::string_view::npos || P == 2) return std::nullopt;
  const std::string Digits(Text.substr(2, P - 2));
  if (Digits.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
  long Exponent = 0;
  const char* const ExponentEnd = Text.data() + Text.size();
  const auto [End, Error] = std::from_chars(Text.data() + P + 1, ExponentEnd, Exponent);
  if (Error != std::errc() || End != ExponentEnd || Exponent < UnitExponent ||
      Exponent - UnitExponent > static_cast<long>(Words * 64))
    return std::nullopt;
  TMpz Integer;
  mpz_set_str(Integer.get(), Digits.c_str(), 16);
  mpz_mul_2exp(Integer.get(), Integer.get(), static_cast<mp_bitcnt_t>(Exponent - UnitExponent));
  if (mpz_sizeinbase(Integer.get(), 2) > Words * 64) return std::nullopt;
  std::size_t Written = 0;
  mpz_export(Sum.Units.data(), &Written, -1, sizeof(std::uint64_t), 0, 0, Integer.get());
  return Sum;
}
