#include "accuracy/AccuracySubjects.h"

#include "accuracy/SleefPeers.h"
#include "accuracy/StdComplexPeers.h"

template <class P>
std::vector<TAccuracySubject<P>> AccuracySubjects()
{
  std::vector<TAccuracySubject<P>> Subjects;
  for (const auto& Candidate : TPrecisionTraits<P>::Candidates())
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
  switch (Precision) {
    case TPrecision::Extended: return FindAccuracySubject<long double>(Name).has_value();
    case TPrecision::Double: return FindAccuracySubject<double>(Name).has_value();
    case TPrecision::Single: break;
  }
  return FindAccuracySubject<float>(Name).has_value();
}

template std::vector<TAccuracySubject<long double>> AccuracySubjects<long double>();
template std::vector<TAccuracySubject<double>> AccuracySubjects<double>();
template std::vector<TAccuracySubject<float>> AccuracySubjects<float>();
template std::optional<TAccuracySubject<long double>> FindAccuracySubject<long double>(std::string_view);
template std::optional<TAccuracySubject<double>> FindAccuracySubject<double>(std::string_view);
template std::optional<TAccuracySubject<float>> FindAccuracySubject<float>(std::string_view);
