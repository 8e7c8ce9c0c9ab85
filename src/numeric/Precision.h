// What each of the three precisions is: its records, field type, routine type, word, the
// suffix of its routines' symbols and its constants, in one place; code for all of them is
// written once as a template over TPrecision (or over a field or record type, which name their
// precision), reached at run time through VisitPrecision, and where it must be spelt out per
// precision (an explicit instantiation) expanded from VEMRIX_PRECISIONS.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "numeric/ComplexDataTypesUnit.h"

// Each precision once, in the order of the candidate lists and the reports: X(Name, Field,
// Suffix) with its enumerator in TPrecision, its field type and the suffix of its records,
// routine type and routines. Expanding a macro X over it writes one line per precision, e.g.
// the explicit instantiations of a template:
//   #define VEMRIX_INSTANTIATE(Name, Field, Suffix) template Field Halved<Field>(Field);
//   VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#define VEMRIX_PRECISIONS(X)  \
  X(Extended, long double, E) \
  X(Double, double, D)        \
  X(Single, float, S)

#define VEMRIX_PRECISION_ENUMERATOR(Name, Field, Suffix) Name,
enum class TPrecision { VEMRIX_PRECISIONS(VEMRIX_PRECISION_ENUMERATOR) };
#undef VEMRIX_PRECISION_ENUMERATOR

#define VEMRIX_PRECISION_CONSTANT(Name, Field, Suffix) TPrecision::Name,
inline constexpr std::array AllPrecisions = {VEMRIX_PRECISIONS(VEMRIX_PRECISION_CONSTANT)};
#undef VEMRIX_PRECISION_CONSTANT

inline constexpr std::size_t PrecisionCount = AllPrecisions.size();

// The place of a precision in AllPrecisions, and so in any TPerPrecision.
constexpr std::size_t PrecisionIndex(TPrecision Precision) { return static_cast<std::size_t>(Precision); }

// One value for each precision, reached by the precision; in the order of AllPrecisions.
template <class T>
struct TPerPrecision {
  std::array<T, PrecisionCount> Values{};

  constexpr T& operator[](TPrecision Precision) { return Values[PrecisionIndex(Precision)]; }
  constexpr const T& operator[](TPrecision Precision) const { return Values[PrecisionIndex(Precision)]; }
  constexpr auto begin() { return Values.begin(); }
  constexpr auto end() { return Values.end(); }
  constexpr auto begin() const { return Values.begin(); }
  constexpr auto end() const { return Values.end(); }
  bool operator==(const TPerPrecision&) const = default;
};

// The constants of the validation suite for one precision, each the value of its type nearest
// to the decimal.
template <class P>
struct TValidationConstants {
  P Tolerance;          // T, a relative error
  P SweepStart;         // the first value of every sweep field
  P SweepLimit;         // L: a field runs while it is below L / F
  P SweepFactor;        // F: the step from one sweep value to the next
  P OverflowAmplitude;  // O: 2·O lies beyond the largest value of the type
};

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
  // The bytes of a field that hold its value: ten, the rest of its 16-byte slot is padding.
  static constexpr std::size_t ValueBytes = 10;
  static constexpr TValidationConstants<TField> Validation = {1e-18L, 1e-25L, 9e19L, 10, 1.1e4932L};
};

template <>
struct TPrecisionTraits<TPrecision::Double> {
  using TField = double;
  using TPolar = TPolarComplexD;
  using TRect = TRectComplexD;
  using TFunc = TVemrixFuncD;
  static constexpr const char* Word = "Double";
  static constexpr char Suffix = 'D';
  static constexpr std::size_t ValueBytes = sizeof(TField);
  static constexpr TValidationConstants<TField> Validation = {1e-13, 1e-25, 9e19, 10, 1.7e308};
};

template <>
struct TPrecisionTraits<TPrecision::Single> {
  using TField = float;
  using TPolar = TPolarComplexS;
  using TRect = TRectComplexS;
  using TFunc = TVemrixFuncS;
  static constexpr const char* Word = "Single";
  static constexpr char Suffix = 'S';
  static constexpr std::size_t ValueBytes = sizeof(TField);
  static constexpr TValidationConstants<TField> Validation = {1e-4f, 1e-19f, 9e19f, 10, 3.4e38f};
};

// A listed precision without its description, or with another field type or suffix, fails here.
#define VEMRIX_PRECISION_DESCRIBED(Name, Field, Letter)                                              \
  static_assert(std::is_same_v<TPrecisionTraits<TPrecision::Name>::TField, Field> &&                 \
                std::is_same_v<TPrecisionTraits<TPrecision::Name>::TPolar, TPolarComplex##Letter> && \
                std::is_same_v<TPrecisionTraits<TPrecision::Name>::TFunc, TVemrixFunc##Letter> &&    \
                TPrecisionTraits<TPrecision::Name>::Suffix == #Letter[0]);
VEMRIX_PRECISIONS(VEMRIX_PRECISION_DESCRIBED)
#undef VEMRIX_PRECISION_DESCRIBED

namespace PrecisionDetail {
template <class T, TPrecision P>
inline constexpr bool IsTypeOf =
    std::is_same_v<T, std::integral_constant<TPrecision, P>> ||
    std::is_same_v<T, typename TPrecisionTraits<P>::TField> ||
    std::is_same_v<T, typename TPrecisionTraits<P>::TPolar> || std::is_same_v<T, typename TPrecisionTraits<P>::TRect>;

// The index of the precision T belongs to, PrecisionCount for a type of none.
template <class T>
inline constexpr std::size_t IndexOfType = []<std::size_t... I>(std::index_sequence<I...>)
{
  std::size_t Index = PrecisionCount;
  ((IsTypeOf<T, AllPrecisions[I]> ? Index = I : 0), ...);
  return Index;
}
(std::make_index_sequence<PrecisionCount>());

template <std::size_t I, class TVisitor>
constexpr decltype(auto) VisitFrom(TPrecision Precision, TVisitor& Visitor)
{
  using TConstant = std::integral_constant<TPrecision, AllPrecisions[I]>;
  if constexpr (I + 1 < PrecisionCount)
    if (Precision != TConstant()) return VisitFrom<I + 1>(Precision, Visitor);
  return Visitor(TConstant());
}
}  // namespace PrecisionDetail

// The precision T belongs to, T being a precision's field type, one of its records, or the
// constant VisitPrecision passes for it.
template <class T>
requires(PrecisionDetail::IndexOfType<T> <
         PrecisionCount) inline constexpr TPrecision PrecisionOf = AllPrecisions[PrecisionDetail::IndexOfType<T>];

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
template <class T>
inline constexpr std::size_t ValueBytes = TTraitsOf<T>::ValueBytes;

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
  return PrecisionDetail::VisitFrom<0>(Precision, Visitor);
}

// TList<long double, double, float> and TList<TPolarComplexE, TPolarComplexD, TPolarComplexS>,
// in the order of AllPrecisions: the fields and records of every precision as one type list.
template <template <class...> class TList, class TIndices = std::make_index_sequence<PrecisionCount>>
struct TEachPrecision;
template <template <class...> class TList, std::size_t... I>
struct TEachPrecision<TList, std::index_sequence<I...>> {
  using TFields = TList<typename TPrecisionTraits<AllPrecisions[I]>::TField...>;
  using TPolars = TList<typename TPrecisionTraits<AllPrecisions[I]>::TPolar...>;
};

// Calls Visitor with the constant of each precision in turn, in the order of AllPrecisions.
template <class TVisitor>
constexpr void ForEachPrecision(TVisitor&& Visitor)
{
  [&]<std::size_t... I>(std::index_sequence<I...>)
  {
    (Visitor(std::integral_constant<TPrecision, AllPrecisions[I]>()), ...);
  }
  (std::make_index_sequence<PrecisionCount>());
}

// "Extended", "Double" or "Single".
constexpr const char* PrecisionWord(TPrecision Precision)
{
  return VisitPrecision(Precision, [](auto P) { return TPrecisionTraits<P()>::Word; });
}

// The words of all precisions as a sentence lists them: "Extended, Double or Single".
std::string PrecisionWordList();

// Whether a precision word may be written in any case (typed by a user) or only as the reports
// write it (read back from a file).
enum class TWordCase { Any, Exact };

// The precision a word names, "double", "Double" and "DOUBLE" alike unless Case is Exact; none
// for any other text.
std::optional<TPrecision> ParsePrecision(std::string_view Word, TWordCase Case = TWordCase::Any);
