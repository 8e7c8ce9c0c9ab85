// The shard reader of vemrix-cli accuracy --merge on arbitrary text: it must refuse with
// std::runtime_error or return a shard that its own writers put back exactly, as CSV and as
// JSON, and that merges, alone or not, without fault. The same text as a file goes the way of
// --merge's own reading, which must agree with the text's, and never takes one file for two
// parts.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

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

// One file for every input, removed when the fuzzer ends.
class TShardFile {
 public:
  TShardFile()
  {
    const int Descriptor = ::mkstemp(Name);
    FUZZ_CHECK(Descriptor >= 0);
    ::close(Descriptor);
    Path = Name;
  }
  ~TShardFile() { ::unlink(Name); }
  const std::string& Holding(const std::string& Text)
  {
    std::ofstream(Name, std::ios::binary | std::ios::trunc) << Text;
    return Path;
  }

 private:
  char Name[32] = "/tmp/vemrix-shard-XXXXXX";
  std::string Path;
};

// What --merge makes of the file holding Text given Times times: the rows merged, or nothing.
std::optional<std::size_t> MergedRows(const std::string& Text, std::size_t Times)
{
  static TShardFile File;
  const std::vector<std::string> Paths(Times, File.Holding(Text));
  try {
    return MergeAccuracyShardFiles(Paths).Rows.size();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
  const std::string Text = TextOf(Data, Size);
  const std::optional<TAccuracyResult> Shard = Read(Text);
  const std::optional<std::size_t> FromFile = MergedRows(Text, 1);
  FUZZ_CHECK(FromFile.has_value() == (Shard && Shard->Shards == 1));
  FUZZ_CHECK(!MergedRows(Text, 2).has_value());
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
