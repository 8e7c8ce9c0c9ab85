// The fast reference agrees with MPFR alone on VEMRIX_AGREEMENT_INPUTS inputs of every set and
// precision, the blocks of inputs shared among up to four processors (the machine is shared).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "AccuracyTestSupport.h"
#include "ReferenceAgreement.h"
#include "X87TestSupport.h"

namespace {

constexpr std::uint64_t Seed = 1;
constexpr std::size_t BlockInputs = 4096;

// Inputs compared per set: 100000 when the variable is unset. Text that does not begin with a
// number makes std::stoull throw.
std::size_t InputsPerSet()
{
  const char* Text = std::getenv("VEMRIX_AGREEMENT_INPUTS");
  return Text ? std::stoull(Text) : 100000;
}

template <class P>
class ReferenceAgreementTest : public TStartStateTest {
};
TYPED_TEST_SUITE(ReferenceAgreementTest, TPrecisionTypes);

TYPED_TEST(ReferenceAgreementTest, FastAndMpfrPathsAgreeOnEveryInput)
{
  using P = TypeParam;
  const std::size_t Inputs = InputsPerSet();
  // Rounded up so that a short last block is still run: 100000 inputs make 25 blocks, the last of
  // 1696.
  const std::size_t BlocksPerSet = (Inputs + BlockInputs - 1) / BlockInputs;
  const std::size_t Blocks = BlocksPerSet * std::size(EveryInputSet);
  std::atomic<std::size_t> Next = 0, Wrong = 0, RoundedByMpfr = 0;
  // The x87 control word belongs to each thread, so the test's own is read here for the workers to
  // load.
  const std::uint16_t ControlWord = X87GetControlWord();
  {
    // The inner scope joins the threads at its closing brace, before the counters are read.
    std::vector<std::jthread> Threads;
    for (unsigned T = 0; T < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++T)
      Threads.emplace_back([&] {
        X87LoadControlWord(ControlWord);
        // The atomic increment hands each block to one thread only.
        for (std::size_t Block; (Block = Next++) < Blocks;) {
          const TInputSet Set = EveryInputSet[Block / BlocksPerSet];
          // With 25 blocks per set, block 30 is the second set's inputs from 5 * 4096 = 20480.
          const std::size_t First = Block % BlocksPerSet * BlockInputs;
          std::size_t Mpfr = 0;
          Wrong += Disagreements<P>(Set, First, std::min(BlockInputs, Inputs - First), Seed, Mpfr);
          RoundedByMpfr += Mpfr;
        }
      });
  }
  EXPECT_EQ(Wrong.load(), 0u);
  std::printf("%s: %zu inputs per set, %zu rounded by MPFR\n", PrecisionWord(PrecisionOf<P>), Inputs,
              RoundedByMpfr.load());
}

}  // namespace
