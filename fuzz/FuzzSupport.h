// What the fuzz targets share: the input as text and as lines, and a check that fails loudly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline std::string TextOf(const uint8_t* Data, size_t Size)
{
  return std::string(reinterpret_cast<const char*>(Data), Size);
}

// The text split at line feeds; what follows the last one is a line too.
inline std::vector<std::string> LinesOf(const std::string& Text)
{
  std::vector<std::string> Lines;
  size_t Start = 0;
  for (size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
    Lines.push_back(Text.substr(Start, End - Start));
  Lines.push_back(Text.substr(Start));
  return Lines;
}

// A broken promise of the code under test: abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(Condition)                                                            \
  do {                                                                                   \
    if (!(Condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
