// The BEX family's candidates, in list order (see candidates/CandidateList.h).
VEMRIX_SEQUENCE_CANDIDATE(Vemrix_BEX_IA32_1, ALL, BEX_IA32_1)
VEMRIX_CANDIDATE(Vemrix_BEX_PAS_1, ALL)
