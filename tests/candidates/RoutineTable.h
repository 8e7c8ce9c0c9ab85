// Every candidate of the registry and every x87 subroutine, with what the tests need to call
// them without knowing their types: the three kinds of record share one memory layout per
// precision, and all routines take their records by address.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "candidates/CandidateRegistry.h"
#include "candidates/ruv/VemrixRUVUnit.h"

enum class TRoutineKind {
  Candidate,   // X at RDI, Y at RSI, Z at RDX
  Subroutine,  // input record at RDI, output record at RSI
};

struct TRoutine {
  std::string Symbol;  // the routine's name in the binary, with its precision suffix
  std::string Name;    // the candidate's name in the registry, or the subroutine's symbol
  TPrecision Precision;
  TRoutineKind Kind;
  const void* Entry;
};

// A record of any of the six types: two fields of one precision.
union TRecord {
  TPolarComplexE E;
  TPolarComplexD D;
  TPolarComplexS S;
};

// The record of the precision within R.
template <TPrecision P>
auto& RecordOf(TRecord& R)
{
  if constexpr (P == TPrecision::Extended) return R.E;
  else if constexpr (P == TPrecision::Double) return R.D;
  else return R.S;
}

template <TPrecision P>
const auto& RecordOf(const TRecord& R)
{
  return RecordOf<P>(const_cast<TRecord&>(R));
}

inline TRecord MakeRecord(TPrecision Precision, long double First, long double Second)
{
  TRecord Record = {};
  VisitPrecision(Precision, [&](auto P) {
    using TField = TFieldOf<decltype(P)>;
    RecordOf<P()>(Record) = {TField(First), TField(Second)};
  });
  return Record;
}

inline long double FirstField(const TRecord& R, TPrecision Precision)
{
  return VisitPrecision(Precision, [&](auto P) -> long double { return RecordOf<P()>(R).Amplitude; });
}

inline long double SecondField(const TRecord& R, TPrecision Precision)
{
  return VisitPrecision(Precision, [&](auto P) -> long double { return RecordOf<P()>(R).Phase; });
}

inline char PrecisionSuffix(TPrecision Precision)
{
  return VisitPrecision(Precision, [](auto P) { return TPrecisionTraits<P()>::Suffix; });
}

template <class TFunc>
void AddCandidates(std::vector<TRoutine>& Routines, TPrecision Precision, std::span<const TCandidate<TFunc>> Candidates)
{
  for (const TCandidate<TFunc>& C : Candidates)
    Routines.push_back({C.Name + std::string(1, PrecisionSuffix(Precision)), C.Name, Precision, TRoutineKind::Candidate,
                        reinterpret_cast<const void*>(C.Func)});
}

inline std::vector<TRoutine> AllRoutines()
{
  std::vector<TRoutine> Routines;
  for (TPrecision Precision : AllPrecisions)
    VisitPrecision(Precision, [&](auto P) { AddCandidates(Routines, P(), Candidates<P()>()); });
  const auto Subroutine = [&](const char* Symbol, TPrecision Precision, const void* Entry) {
    Routines.push_back({Symbol, Symbol, Precision, TRoutineKind::Subroutine, Entry});
  };
  Subroutine("PolarToRectX87E", TPrecision::Extended, reinterpret_cast<const void*>(PolarToRectX87E));
  Subroutine("PolarToRectX87D", TPrecision::Double, reinterpret_cast<const void*>(PolarToRectX87D));
  Subroutine("PolarToRectX87S", TPrecision::Single, reinterpret_cast<const void*>(PolarToRectX87S));
  Subroutine("RectToPolarX87E", TPrecision::Extended, reinterpret_cast<const void*>(RectToPolarX87E));
  Subroutine("RectToPolarX87D", TPrecision::Double, reinterpret_cast<const void*>(RectToPolarX87D));
  Subroutine("RectToPolarX87S", TPrecision::Single, reinterpret_cast<const void*>(RectToPolarX87S));
  return Routines;
}

// The candidates by how they round, which decides the ones that must agree bit for bit.
// Every intermediate in the x87 registers, so in double and single only the two stores into Z
// round; sine and cosine by FSINCOS. In double and single all of them write the Phase first.
inline const std::vector<std::string> RoundOnlyTheResults = {
    "Vemrix_RUV_IA32_3", "Vemrix_TOV_IA32_1", "Vemrix_MUN_IA32_1", "Vemrix_MUN_IA32_2",
    "Vemrix_MUN_IA32_3", "Vemrix_MUN_IA32_4", "Vemrix_MUN_PAS_1",  "Vemrix_BEX_IA32_1"};
// The rectangular parts of X and Y and their sums held in the candidate's precision; sine and
// cosine by FSINCOS.
inline const std::vector<std::string> HoldInPrecisionWithSinCos = {"Vemrix_RUV_Pas_3", "Vemrix_RUV_IA32_1",
                                                                   "Vemrix_RUV_IA32_2", "Vemrix_BEX_PAS_1"};
// Held in the candidate's precision like the previous ones, but sine and cosine by FSIN and FCOS.
inline const std::vector<std::string> HoldInPrecisionWithSinAndCos = {"Vemrix_RUV_Pas_1", "Vemrix_RUV_Pas_2"};

inline bool Contains(const std::vector<std::string>& Names, const std::string& Name)
{
  return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

// Calls a routine on records: a candidate with X = A, Y = B, Z = C; a subroutine from A into C.
inline void CallRoutine(const TRoutine& Routine, const TRecord& A, const TRecord& B, TRecord& C)
{
  using TByAddress = void (*)(const void*, const void*, void*);
  const auto Entry = reinterpret_cast<TByAddress>(Routine.Entry);
  if (Routine.Kind == TRoutineKind::Candidate) Entry(&A, &B, &C);
  else Entry(&A, &C, nullptr);
}
