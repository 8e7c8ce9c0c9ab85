// Reproducible random draws of the accuracy runs: our own generator, the same on every machine
// and library, so that a seed names the same inputs everywhere.
#pragma once

#include <cstdint>

// SplitMix64's finaliser: a bijection of 64-bit words in which every input bit changes about
// half of the output bits.
constexpr std::uint64_t MixBits(std::uint64_t Z)
{
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
  return Z ^ (Z >> 31);
}

// A SplitMix64 stream that starts from a key and an index within the key's streams. No stream
// depends on the draws of another, so threads and machines can each draw their own part.
class TRandomStream {
 public:
  TRandomStream(std::uint64_t StreamKey, std::uint64_t Index) : State(MixBits(StreamKey ^ MixBits(Index))) {}
  std::uint64_t operator()()
  {
    State += 0x9E3779B97F4A7C15u;  // SplitMix64's increment, the golden ratio in 64 bits
    return MixBits(State);
  }

 private:
  std::uint64_t State;
};
