/*
 * Turns the text of shard files into records that a caller reads field by field, and checks a set
 * of parts for duplicates and gaps. Text goes to a CSV or a JSON reader by its first non-blank
 * character; each wraps the current record in a TShardField, which a common loop hands to the
 * caller's Read. CountField and UlpField turn such a field's text into a number. Refusals travel
 * up as exceptions, and the outer layers put the place and then the file name in front, so a
 * message grows from the inside out.
 */
#include "accuracy/ShardRecords.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "accuracy/AccuracyColumns.h"
#include "platform/Files.h"

// One exception type for refusals, because ReadNumbered and ReadShardFiles catch
// std::runtime_error to add the place or the file name.
void RefuseShard(const std::string& Message) { throw std::runtime_error(Message); }

std::uint64_t CountField(const TShardField& Field, const char* Column)
{
  const std::string Text = Field(Column);
  std::uint64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // from_chars takes no sign or leading blank for an unsigned value and reports overflow, so "-1"
  // and "18446744073709551616" (2^64) come back as errors. "12x" parses as 12 without an error,
  // and only End short of the text's end gives it away.
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
    RefuseShard(std::string(Column) + " '" + Text + "' is not a count");
  return Value;
}

double UlpField(const TShardField& Field, const char* Column, bool Present)
{
  const std::string Text = Field(Column);
  if (Text.empty() && !Present) return 0;
  char* End = nullptr;
  const double Value = Text.empty() ? -1 : std::strtod(Text.c_str(), &End);
  // Written as !(Value >= 0) because a NaN fails the comparison and so is refused, while "inf"
  // passes. An empty text skipped strtod and left End null, so it is tested first.
  if (Text.empty() || End != Text.c_str() + Text.size() || !(Value >= 0))
    RefuseShard(std::string(Column) + " '" + Text + "' is not an error in ULPs");
  return Value;
}

namespace {

bool IsOptional(std::span<const char* const> Optional, const char* Column)
{
  // Compared as string_view, since == on two char pointers would compare addresses.
  return std::ranges::any_of(Optional, [&](const char* Name) { return std::string_view(Name) == Column; });
}

// The fields of one CSV line, quotes as FormatAccuracyCsv writes them.
std::vector<std::string> CsvFields(std::string_view Line)
{
  // Starts with one empty field, so an empty line gives one field and "a," gives two, the second
  // empty.
  std::vector<std::string> Fields(1);
  bool Quoted = false;
  for (std::size_t I = 0; I < Line.size(); ++I) {
    const char C = Line[I];
    // Must be tested before the single quote, which would end the quoting here. The line "a ""b"",
    // c",5 gives two fields: a "b", c and then 5.
    if (Quoted && C == '"' && I + 1 < Line.size() && Line[I + 1] == '"') {
      Fields.back() += '"';
      ++I;
    } else if (C == '"') {
      Quoted = !Quoted;
    } else if (C == ',' && !Quoted) {
      Fields.emplace_back();
    } else {
      Fields.back() += C;
    }
  }
  return Fields;
}

// A member as the CSV would have it: strings as they are, numbers exactly, null empty.
std::string FieldText(const nlohmann::json& Value)
{
  if (Value.is_null()) return "";
  if (Value.is_string()) return Value.get<std::string>();
  // Asked before is_number_integer, which is true of unsigned values too: 18446744073709551615
  // read as int64_t would come out as -1.
  if (Value.is_number_unsigned()) return std::to_string(Value.get<std::uint64_t>());
  if (Value.is_number_integer()) return std::to_string(Value.get<std::int64_t>());
  if (Value.is_number_float()) {
    char Text[32];
    std::snprintf(Text, sizeof Text, ExactFigureFormat, Value.get<double>());
    return Text;
  }
  RefuseShard("a member is neither a string, a number nor null: " + Value.dump());
}

// Calls Read with the fields of records First to Last, which FieldsOf gives; a refusal names
// the Place (line or result) of the record.
void ReadNumbered(const char* Place, std::size_t First, std::size_t Last,
                  const std::function<TShardField(std::size_t)>& FieldsOf,
                  const std::function<void(const TShardField& Field)>& Read)
{
  // A CSV of a header alone arrives here as 2 to 1, an empty results array as 1 to 0.
  if (First > Last) RefuseShard("no rows");
  for (std::size_t Number = First; Number <= Last; ++Number) {
    try {
      // FieldsOf runs inside the try as well, so a record of the wrong shape gets its number just
      // like one that Read refuses.
      Read(FieldsOf(Number));
    } catch (const std::runtime_error& Error) {
      RefuseShard(std::string(Place) + " " + std::to_string(Number) + ": " + Error.what());
    }
  }
}

void ReadCsvRecords(std::string_view Text, std::span<const char* const> Marks, const char* NotAShard,
                    const std::function<void(const TShardField& Field)>& Read, std::span<const char* const> Optional)
{
  // A shard carried through an editor or a Windows share; its last field would read as "3\r".
  if (Text.find("\r\n") != std::string_view::npos)
    RefuseShard("its lines end in CR LF; a shard's lines end in LF alone (as vemrix-cli wrote it)");
  std::vector<std::string_view> Lines;
  for (std::size_t Start = 0; Start < Text.size();) {
    // min turns npos into the text's end for a last line without a newline. A final newline adds
    // no empty line: in "a\nb\n", of size 4, Start reaches 4 after the second line and the loop
    // ends.
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  if (Lines.empty()) RefuseShard(NotAShard);
  const std::vector<std::string> Header = CsvFields(Lines[0]);
  std::map<std::string, std::size_t> ColumnIndex;
  for (std::size_t I = 0; I < Header.size(); ++I) ColumnIndex[Header[I]] = I;
  if (!std::ranges::all_of(Marks, [&](const char* Mark) { return ColumnIndex.contains(Mark); })) RefuseShard(NotAShard);

  std::vector<std::string> Fields;
  ReadNumbered(
      "line", 2, Lines.size(),
      [&](std::size_t Line) -> TShardField {
        // Fields is overwritten for each record and the closure below refers to it, so a
        // TShardField kept past its Read would see a later record's fields.
        Fields = CsvFields(Lines[Line - 1]);
        if (Fields.size() != Header.size())
          RefuseShard("has " + std::to_string(Fields.size()) + " fields, not " + std::to_string(Header.size()));
        return [&](const char* Column) {
          const auto Found = ColumnIndex.find(Column);
          if (Found == ColumnIndex.end() && IsOptional(Optional, Column)) return std::string();
          if (Found == ColumnIndex.end()) RefuseShard(std::string("no column ") + Column);
          return Fields[Found->second];
        };
      },
      Read);
}

// The results of vemrix-cli's JSON document, each with its run and part as a CSV line has
// them; the document's other members say nothing a merge needs.
void ReadJsonRecords(std::string_view Text, const char* NotAShard,
                     const std::function<void(const TShardField& Field)>& Read, std::span<const char* const> Optional)
{
  // With exceptions off, a syntax error gives a discarded value, which is refused as NotAShard
  // like a document without a results array.
  const nlohmann::json Document = nlohmann::json::parse(Text, nullptr, false);
  if (Document.is_discarded() || !Document.is_object() || !Document.contains("results") ||
      !Document["results"].is_array())
    RefuseShard(NotAShard);
  const nlohmann::json& Results = Document["results"];
  ReadNumbered(
      "result", 1, Results.size(),
      [&](std::size_t Number) -> TShardField {
        const nlohmann::json& Row = Results[Number - 1];
        if (!Row.is_object()) RefuseShard("not an object");
        return [&Row, Optional](const char* Column) {
          // Only an absent member needs to be in Optional; one that is present but null reads as
          // empty through FieldText either way.
          if (!Row.contains(Column) && IsOptional(Optional, Column)) return std::string();
          if (!Row.contains(Column)) RefuseShard(std::string("no member ") + Column);
          return FieldText(Row[Column]);
        };
      },
      Read);
}

}  // namespace

void ReadShardRecords(std::string_view Text, std::span<const char* const> Marks, const char* NotAShard,
                      const std::function<void(const TShardField& Field)>& Read, std::span<const char* const> Optional)
{
  const std::size_t First = Text.find_first_not_of(" \t\r\n");
  // The npos test keeps Text[First] in range for blank text, which falls through to the CSV
  // reader. Marks go only to that reader, as JSON is recognised by its results array.
  if (First != std::string_view::npos && Text[First] == '{') return ReadJsonRecords(Text, NotAShard, Read, Optional);
  ReadCsvRecords(Text, Marks, NotAShard, Read, Optional);
}

std::string PartText(std::size_t Shard, std::size_t Shards)
{
  return std::to_string(Shard) + "/" + std::to_string(Shards);
}

void CheckEveryPartOnce(std::span<const std::size_t> Parts, std::size_t Shards, std::span<const std::string> Names)
{
  std::map<std::size_t, std::size_t> FileOfPart;
  for (std::size_t I = 0; I < Parts.size(); ++I) {
    // emplace leaves an existing entry alone, so on a duplicate Seen is the earlier file and both
    // can be named.
    const auto [Seen, New] = FileOfPart.emplace(Parts[I], I);
    if (!New)
      RefuseShard("'" + Names[Seen->second] + "' and '" + Names[I] + "' are both shard " + PartText(Parts[I], Shards));
  }
  // The parts seen, in order, are 1, 2, ... up to the first one missing.
  std::size_t Expected = 1;
  // The map runs in rising order, so the first gap stops the count: with parts 3 and 1 of 3,
  // Expected goes to 2, part 3 differs, and shard 2/3 is reported missing.
  for (const auto& [Part, File] : FileOfPart) {
    if (Part != Expected) break;
    ++Expected;
  }
  if (Expected <= Shards) RefuseShard("shard " + PartText(Expected, Shards) + " is missing");
}

void ReadShardFiles(std::span<const std::string> Paths, std::size_t Bytes,
                    const std::function<void(std::string_view Text)>& Parse)
{
  for (const std::string& Path : Paths) {
    std::optional<std::string> Text;
    try {
      Text = ReadWholeFile(Path, SystemFileCalls(), Bytes);
    } catch (const TFileError& Error) {
      RefuseShard(Error.what());
    }
    if (!Text) RefuseShard("cannot open '" + Path + "': no such file");
    try {
      // Parse gets a view of Text, which is destroyed at the end of this round, so it must copy
      // what it keeps.
      Parse(*Text);
    } catch (const std::runtime_error& Error) {
      RefuseShard("'" + Path + "': " + Error.what());
    }
  }
}
