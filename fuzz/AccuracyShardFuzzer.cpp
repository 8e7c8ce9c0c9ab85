// The shard reader of vemrix-cli accuracy --merge on arbitrary text: it must refuse with
// std::runtime_error or return a shard that its own writers put back exactly, as CSV and as
// JSON, and that merges, alone or not, without fault.
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "accuracy/AccuracyReport.h"

namespace {

// The shard read back from the text, or nothing when the reader refuses it.
std::optional<TAccuracyResult> Read(const std::string& Text)
{
  try {
    return ParseAccuracyShard(Text);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  const std::optional<TAccuracyResult> Shard = Read(TextOf(Data, Size));
  if (!Shard) return 0;
  for (const std::string& Written : {FormatAccuracyCsv(*Shard), FormatAccuracyJson(*Shard)}) {
    const std::optional<TAccuracyResult> Again = Read(Written);
    FUZZ_CHECK(Again.has_value());
    FUZZ_CHECK(FormatAccuracyCsv(*Again) == FormatAccuracyCsv(*Shard));
    FUZZ_CHECK(FormatAccuracyJson(*Again) == FormatAccuracyJson(*Shard));
  }
  const std::string Names[] = {"a", "b"};
  try {
    const TAccuracyResult Whole = MergeAccuracyShards(std::span(&*Shard, 1), Names);
    FUZZ_CHECK(Shard->Shards == 1 && Whole.Rows.size() == Shard->Rows.size());
  } catch (const std::runtime_error&) {
    FUZZ_CHECK(Shard->Shards != 1);
  }
  return 0;
}
