/*
 * Builds the list of measured routines afresh on each call and looks names up by a linear search
 * of that same list, so a name is found exactly when it is listed.
 */
#include "accuracy/AccuracySubjects.h"

#include "accuracy/SleefPeers.h"
#include "accuracy/StdComplexPeers.h"
#include "candidates/CandidateRegistry.h"

template <class P>
std::vector<TAccuracySubject<P>> AccuracySubjects()
{
  std::vector<TAccuracySubject<P>> Subjects;
  for (const auto& Candidate : Candidates<PrecisionOf<P>>())
    Subjects.push_back({Candidate.Name, Candidate.Func, false});
  Subjects.push_back(StdComplexPeer<P>());
  for (const TSleefPeer<P>& Peer : SleefPeers<P>()) Subjects.push_back(Peer.Subject);
  return Subjects;
}

template <class P>
std::optional<TAccuracySubject<P>> FindAccuracySubject(std::string_view Name)
{
  // The first match wins, so a candidate hides a peer of the same name. The list is a temporary
  // that ends with the loop, hence the return by value.
  for (const TAccuracySubject<P>& Subject : AccuracySubjects<P>())
    if (Name == Subject.Name) return Subject;
  return std::nullopt;
}

bool HasAccuracySubject(TPrecision Precision, std::string_view Name)
{
  // Only the type of the lambda's argument matters; its value is unused.
  return VisitPrecision(Precision,
                        [Name](auto P) { return FindAccuracySubject<TFieldOf<decltype(P)>>(Name).has_value(); });
}

// The template bodies are visible only here, so other sources link against these instantiations.
#define VEMRIX_INSTANTIATE(Name, P, Suffix)                        \
  template std::vector<TAccuracySubject<P>> AccuracySubjects<P>(); \
  template std::optional<TAccuracySubject<P>> FindAccuracySubject<P>(std::string_view);
VEMRIX_PRECISIONS(VEMRIX_INSTANTIATE)
#undef VEMRIX_INSTANTIATE
