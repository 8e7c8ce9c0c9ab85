/*
 * Matches and lists the precision words by walking AllPrecisions, so both follow its order and its
 * contents.
 */
#include "numeric/Precision.h"

#include <algorithm>
#include <cctype>

std::optional<TPrecision> ParsePrecision(std::string_view Word, TWordCase Case)
{
  const auto SameLetters = [Case](char A, char B) {
    if (Case == TWordCase::Exact) return A == B;
    return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
  };
  for (TPrecision Precision : AllPrecisions) {
    const std::string_view Name = PrecisionWord(Precision);
    // Both ranges have an end, so lengths must agree too: "Doub" and an empty word match nothing.
    if (std::equal(Word.begin(), Word.end(), Name.begin(), Name.end(), SameLetters)) return Precision;
  }
  return std::nullopt;
}

std::string PrecisionWordList()
{
  std::string List;
  for (std::size_t I = 0; I < PrecisionCount; ++I) {
    if (I > 0) List += I + 1 == PrecisionCount ? " or " : ", ";
    List += PrecisionWord(AllPrecisions[I]);
  }
  return List;
}
