// The TOV family's candidate (see candidates/CandidateList.h).
VEMRIX_SEQUENCE_CANDIDATE(Vemrix_TOV_IA32_1, ALL, TOV_IA32_1)
