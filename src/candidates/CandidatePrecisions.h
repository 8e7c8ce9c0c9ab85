// VEMRIX_IN(In, Suffix, ...): the tokens ... where a candidate of CandidateList.h has the
// routine of that precision suffix (E, D or S), nothing where it has not. Suffix may be a
// macro naming one, as may that of VEMRIX_WITH_SUFFIX(Name, Suffix), Name's routine of it.
#pragma once

#define VEMRIX_IN(In, Suffix, ...) VEMRIX_IN_EXPANDED(In, Suffix, __VA_ARGS__)
#define VEMRIX_IN_EXPANDED(In, Suffix, ...) VEMRIX_IN_##In##_##Suffix(__VA_ARGS__)
#define VEMRIX_IN_ALL_E(...) __VA_ARGS__
#define VEMRIX_IN_ALL_D(...) __VA_ARGS__
#define VEMRIX_IN_ALL_S(...) __VA_ARGS__
#define VEMRIX_IN_EXTENDED_E(...) __VA_ARGS__
#define VEMRIX_IN_EXTENDED_D(...)
#define VEMRIX_IN_EXTENDED_S(...)

#define VEMRIX_WITH_SUFFIX(Name, Suffix) VEMRIX_WITH_SUFFIX_EXPANDED(Name, Suffix)
#define VEMRIX_WITH_SUFFIX_EXPANDED(Name, Suffix) Name##Suffix
