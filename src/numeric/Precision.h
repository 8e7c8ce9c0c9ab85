// What each of the three precisions is: its records, field type, routine type, word and the
// suffix of its routines' symbols, in one place; code for all three is written once as a
// template over TPrecision (or over a field or record type, which name their precision) and
// reached at run time through VisitPrecision.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "numeric/ComplexDataTypesUnit.h"

enum class TPrecision { Extended, Double, Single };

// In the order of the candidate lists and the reports.
inline constexpr std::array<TPrecision, 3> AllPrecisions = {TPrecision::Extended, TPrecision::Double,
                                                            TPrecision::Single};

template <TPrecision P>
struct TPrecisionTraits;

template <>
struct TPrecisionTraits<TPrecision::Extended> {
  using TField = long double;
  using TPolar = TPolarComplexE;
  using TRect = TRectComplexE;
  using TFunc = TVemrixFuncE;
  static constexpr const char* Word = "Extended";
  static constexpr char Suffix = 'E';
};

template <>
struct TPrecisionTraits<TPrecision::Double> {
  using TField = double;
  using TPolar = TPolarComplexD;
  using TRect = TRectComplexD;
  using TFunc = TVemrixFuncD;
  static constexpr const char* Word = "Double";
  static constexpr char Suffix = 'D';
};

template <>
struct TPrecisionTraits<TPrecision::Single> {
  using TField = float;
  using TPolar = TPolarComplexS;
  using TRect = TRectComplexS;
  using TFunc = TVemrixFuncS;
  static constexpr const char* Word = "Single";
  static constexpr char Suffix = 'S';
};

namespace PrecisionDetail {
template <class T, TPrecision P>
inline constexpr bool IsTypeOf =
    std::is_same_v<T, std::integral_constant<TPrecision, P>> ||
    std::is_same_v<T, typename TPrecisionTraits<P>::TField> ||
    std::is_same_v<T, typename TPrecisionTraits<P>::TPolar> || std::is_same_v<T, typename TPrecisionTraits<P>::TRect>;
}  // namespace PrecisionDetail

// The precision T belongs to, T being a precision's field type, one of its records, or the
// constant VisitPrecision passes for it.
template <class T>
requires(PrecisionDetail::IsTypeOf<T, TPrecision::Extended> || PrecisionDetail::IsTypeOf<T, TPrecision::Double> ||
         PrecisionDetail::IsTypeOf<T, TPrecision::Single>) inline constexpr TPrecision PrecisionOf =
    PrecisionDetail::IsTypeOf<T, TPrecision::Extended> ? TPrecision::Extended
    : PrecisionDetail::IsTypeOf<T, TPrecision::Double> ? TPrecision::Double
                                                       : TPrecision::Single;

template <class T>
using TTraitsOf = TPrecisionTraits<PrecisionOf<T>>;

template <class T>
using TFieldOf = typename TTraitsOf<T>::TField;
template <class T>
using TPolarOf = typename TTraitsOf<T>::TPolar;
template <class T>
using TRectOf = typename TTraitsOf<T>::TRect;
template <class T>
using TVemrixFuncOf = typename TTraitsOf<T>::TFunc;

// Significand bits including the leading one: 64, 53, 24.
template <class P>
inline constexpr int SignificandBits = std::numeric_limits<P>::digits;
// The exponent of the smallest normal number in MPFR's convention (0.5 × 2^e): the ULP below
// it stays that of the subnormals, 2^(MinNormalExponent - SignificandBits).
template <class P>
inline constexpr int MinNormalExponent = std::numeric_limits<P>::min_exponent;

// Calls Visitor with std::integral_constant<TPrecision, Precision>, so that one template body
// serves a precision chosen at run time.
template <class TVisitor>
constexpr decltype(auto) VisitPrecision(TPrecision Precision, TVisitor&& Visitor)
{
  using TExtended = std::integral_constant<TPrecision, TPrecision::Extended>;
  using TDouble = std::integral_constant<TPrecision, TPrecision::Double>;
  using TSingle = std::integral_constant<TPrecision, TPrecision::Single>;
  if (Precision == TPrecision::Extended) return Visitor(TExtended{});
  if (Precision == TPrecision::Double) return Visitor(TDouble{});
  return Visitor(TSingle{});
}

// "Extended", "Double" or "Single".
constexpr const char* PrecisionWord(TPrecision Precision)
{
  return VisitPrecision(Precision, [](auto P) { return TPrecisionTraits<P()>::Word; });
}

// Whether a precision word may be written in any case (typed by a user) or only as the reports
// write it (read back from a file).
enum class TWordCase { Any, Exact };

// The precision a word names, "double", "Double" and "DOUBLE" alike unless Case is Exact; none
// for any other text.
std::optional<TPrecision> ParsePrecision(std::string_view Word, TWordCase Case = TWordCase::Any);
