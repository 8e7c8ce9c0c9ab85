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
  for (const TAccuracySubject<P>& Subject : AccuracySubjects<P>())
    if (Name == Subject.Name) return Subject;
  return std::nullopt;
}

bool HasAccuracySubject(TPrecision Precision, std::string_view Name)
{
  return VisitPrecision(Precision,
                        [Name](auto P) { return FindAccuracySubject<TFieldOf<decltype(P)>>(Name).has_value(); });
}

template std::vector<TAccuracySubject<long double>> AccuracySubjects<long double>();
template std::vector<TAccuracySubject<double>> AccuracySubjects<double>();
template std::vector<TAccuracySubject<float>> AccuracySubjects<float>();
template std::optional<TAccuracySubject<long double>> FindAccuracySubject<long double>(std::string_view);
template std::optional<TAccuracySubject<double>> FindAccuracySubject<double>(std::string_view);
template std::optional<TAccuracySubject<float>> FindAccuracySubject<float>(std::string_view);
