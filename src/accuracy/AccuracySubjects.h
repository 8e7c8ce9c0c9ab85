// Every routine the accuracy of a precision is measured for: the candidates of its selection
// list, then its peers, by the names the accuracy rows show.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "accuracy/AccuracyRun.h"

// The list's candidates in list order, then std::complex's peer, then SLEEF's.
template <class P>
std::vector<TAccuracySubject<P>> AccuracySubjects();

// The candidate or peer of that name in P, if there is one.
template <class P>
std::optional<TAccuracySubject<P>> FindAccuracySubject(std::string_view Name);

// True when P has a candidate or peer of that name.
bool HasAccuracySubject(TPrecision Precision, std::string_view Name);
