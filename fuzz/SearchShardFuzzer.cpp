// The shard reader of vemrix-cli accuracy --search --merge on arbitrary text: it must refuse
// with std::runtime_error or return a shard that its own writer puts back exactly, as CSV and
// as JSON, and that merges alone exactly when it is the one part of its search.
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "accuracy/SearchReport.h"
#include "output/OutputFormats.h"

namespace {

std::optional<TSearchResult> Read(const std::string& Text)
{
  try {
    return ParseSearchShard(Text);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  const std::optional<TSearchResult> Shard = Read(TextOf(Data, Size));
  if (!Shard) return 0;
  const std::string Csv = RenderCsv(SearchDocument(*Shard));
  for (const std::string& Written : {Csv, RenderJson(SearchDocument(*Shard), {})}) {
    const std::optional<TSearchResult> Again = Read(Written);
    FUZZ_CHECK(Again.has_value());
    FUZZ_CHECK(RenderCsv(SearchDocument(*Again)) == Csv);
  }
  const std::string Names[] = {"a"};
  try {
    const TSearchResult Whole = MergeSearchShards(std::span(&*Shard, 1), Names);
    FUZZ_CHECK(Shard->Shards == 1 && Whole.Findings.size() == Shard->Findings.size());
  } catch (const std::runtime_error&) {
    FUZZ_CHECK(Shard->Shards != 1);
  }
  return 0;
}
