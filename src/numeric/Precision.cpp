#include "numeric/Precision.h"

#include <algorithm>
#include <cctype>
#include <string>

std::optional<TPrecision> ParsePrecision(std::string_view Word)
{
  const auto SameLetters = [](char A, char B) {
    return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B));
  };
  for (TPrecision Precision : AllPrecisions) {
    const std::string_view Name = PrecisionWord(Precision);
    if (std::equal(Word.begin(), Word.end(), Name.begin(), Name.end(), SameLetters)) return Precision;
  }
  return std::nullopt;
}
