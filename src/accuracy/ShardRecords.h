// What the readers of shard files share: the records of a shard's CSV or JSON form, field by
// field, and the check that a merge has every part of its run once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Raises the std::runtime_error of a shard that cannot be read or merged.
[[noreturn]] void RefuseShard(const std::string& Message);

// A field of the record being read, by column name: empty for none (null in JSON).
using TShardField = std::function<std::string(const char* Column)>;

// The field as a whole number, else refused.
std::uint64_t CountField(const TShardField& Field, const char* Column);

// The field as an error in ULPs (a number at or above 0, or "inf"), else refused; 0 for an
// empty field unless Present says there must be one.
double UlpField(const TShardField& Field, const char* Column, bool Present);

// Calls Read for each record of a shard: the lines after the header of its CSV form, whose
// header must name every column of Marks, or the "results" of vemrix-cli's JSON document.
// Refuses NotAShard for any other text, and a shard of no records; a refusal from Read or of
// a malformed record names its place ("line 2", "result 1"). The columns of Optional, which
// files written before them lack, read as empty where absent.
void ReadShardRecords(std::string_view Text, std::span<const char* const> Marks, const char* NotAShard,
                      const std::function<void(const TShardField& Field)>& Read,
                      std::span<const char* const> Optional = {});

// "K/N".
std::string PartText(std::size_t Shard, std::size_t Shards);

// Refuses parts that are not 1 to Shards each once: Parts[I] is the part of the shard known
// as Names[I].
void CheckEveryPartOnce(std::span<const std::size_t> Parts, std::size_t Shards, std::span<const std::string> Names);

// Calls Parse with the text of each file, each read with a bound of Bytes; a file that is
// missing, no regular file or too large, or whose text Parse refuses, raises
// std::runtime_error naming it.
void ReadShardFiles(std::span<const std::string> Paths, std::size_t Bytes,
                    const std::function<void(std::string_view Text)>& Parse);
