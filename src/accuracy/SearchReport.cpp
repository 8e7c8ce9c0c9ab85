/*
 * Turns the result of a worst-case search into a table of records and back, and joins the results
 * of its shards into one. SearchDocument writes one record per finding; ParseSearchShard reads
 * them through SearchOf, for the fields that all records of a shard share, and FindingOf, for
 * those of one routine and field. MergeSearchShards checks that the parts belong together before
 * it combines their findings by position. Writer and reader have to change together: ErrorValue
 * with ErrorField, SetsText with SearchOf, EvalCommandLine with FindingOf. Both sides take the
 * numbering of the climbs from SearchPlanOf.
 */
#include "accuracy/SearchReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "accuracy/AccuracyReport.h"
#include "accuracy/ShardRecords.h"

namespace {

const char* const NotASearchShard = "not a shard of vemrix-cli accuracy --search (written with --shard K/N)";
// The order is that of Input and InputBits in a finding, so one index serves the key and both
// arrays; the bits' columns are these keys with "_bits" appended.
const char* const InputKeys[] = {"xa", "xp", "ya", "yp"};

const char* FieldWord(TSumField Field) { return Field == TSumField::Amplitude ? "amplitude" : "phase"; }

// The text as one word of a POSIX shell: as it is when it holds nothing the shell reads
// specially, else in single quotes (a routine's name such as std::complex<double>).
std::string ShellWord(const std::string& Text)
{
  // Empty text must be quoted as '' because unquoted it would vanish from the command instead of
  // being an empty word.
  const bool Plain = !Text.empty() && Text.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_.+-:/=") == std::string::npos;
  if (Plain) return Text;
  std::string Quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the text closes them, adds an
  // escaped quote and opens them again: a'b becomes 'a'\''b'.
  for (char C : Text) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

// SearchOf splits this text at the same single spaces, so the name of a set must not contain one.
std::string SetsText(std::span<const TInputSet> Sets)
{
  std::string Text;
  for (TInputSet Set : Sets) {
    if (!Text.empty()) Text += ' ';
    Text += InputSetName(Set);
  }
  return Text;
}

// Null stands for a finding that measured nothing, which differs from an error of 0. JSON has no
// number for infinity, so that goes out as the word "inf", which ErrorField takes back.
TRecord ErrorValue(const TSearchFinding& Finding)
{
  if (!Finding.Found) return nullptr;
  return std::isinf(Finding.Error) ? TRecord("inf") : TRecord(Finding.Error);
}

std::string Title(const TSearchFinding& Finding)
{
  return std::string(PrecisionWord(Finding.Precision)) + " " + Finding.Name + " " + FieldWord(Finding.Field);
}

}  // namespace

// Climbs are numbered through: those from recorded inputs are 0 to FromClimbs - 1 and the random
// ones follow. With FromClimbs 2 and Climbs 10 the whole search has First 0 and Count 12, and
// climb 2 is the first random one. Shards 0 means no division, so ShardRange is not asked then.
TSearchPlan SearchPlanOf(std::uint64_t Seed, std::size_t Climbs, std::size_t Steps, std::size_t Shard,
                         std::size_t Shards, std::size_t FromClimbs)
{
  const std::size_t All = FromClimbs + Climbs;
  const TAccuracyRange Range = Shards ? ShardRange(Seed, All, Shard, Shards) : TAccuracyRange{Seed, 0, All};
  return {Seed, Climbs, Steps, Range.First, Range.Count, FromClimbs};
}

// Only the name is quoted; the inputs are appended as they stand in the finding. FindingOf builds
// the line again and compares it with the recorded one, so a change of wording here makes shards
// written earlier unreadable.
std::string EvalCommandLine(const TSearchFinding& Finding)
{
  // After "--" an input that begins with a minus sign is no option.
  std::string Line =
      "vemrix-cli eval " + std::string(PrecisionWord(Finding.Precision)) + " " + ShellWord(Finding.Name) + " --";
  for (const std::string& Input : Finding.Input) Line += " " + Input;
  return Line;
}

TOutputDocument SearchDocument(const TSearchResult& Result)
{
  TTable Findings = {.Fields = {{"precision", "Precision"},
                                {"kind", "Kind"},
                                {"name", "Name"},
                                {"field", "Field"},
                                {.Key = "error_ulp", .Caption = "Error", .Unit = "ULP"},
                                {"xa", "XA"},
                                {"xp", "XP"},
                                {"ya", "YA"},
                                {"yp", "YP"},
                                {"xa_bits", "XA bits"},
                                {"xp_bits", "XP bits"},
                                {"ya_bits", "YA bits"},
                                {"yp_bits", "YP bits"},
                                {"climb", "Climb"},
                                {"eval", "Reproduced by"},
                                {"seed", ""},
                                {"climbs", ""},
                                {"steps", ""},
                                {"sets", ""},
                                {"climbs_done", ""}}};
  // These columns exist only for a search from recorded inputs; SearchOf takes their absence as
  // FromClimbs 0, and ParseSearchShard lists them as optional.
  if (Result.FromClimbs)
    for (const char* Key : {"from_climbs", "from_inputs", "from_digest"}) Findings.Fields.push_back({Key, ""});
  // Only a part carries these two columns. The result of a whole search lacks them and so cannot
  // be read back as a shard: SearchOf refuses a shard count of 0.
  if (Result.Shards) {
    Findings.Fields.push_back({"shard", ""});
    Findings.Fields.push_back({"shards", ""});
  }
  for (const TSearchFinding& Finding : Result.Findings) {
    TRecord Record = {{"precision", PrecisionWord(Finding.Precision)},
                      {"kind", Finding.Peer ? "peer" : "candidate"},
                      {"name", Finding.Name},
                      {"field", FieldWord(Finding.Field)},
                      {"error_ulp", ErrorValue(Finding)}};
    // Without a finding the inputs, their bits, the climb and the command are all null, as
    // FindingOf demands of a record with no error. The seed and the other search fields are still
    // written, so each record identifies its search by itself.
    for (std::size_t I = 0; I < 4; ++I) Record[InputKeys[I]] = Finding.Found ? TRecord(Finding.Input[I]) : nullptr;
    for (std::size_t I = 0; I < 4; ++I)
      Record[std::string(InputKeys[I]) + "_bits"] = Finding.Found ? TRecord(Finding.InputBits[I]) : nullptr;
    Record["climb"] = Finding.Found ? TRecord(Finding.Climb) : nullptr;
    Record["eval"] = Finding.Found ? TRecord(EvalCommandLine(Finding)) : nullptr;
    Record["seed"] = Result.Seed;
    Record["climbs"] = Result.Climbs;
    Record["steps"] = Result.Steps;
    Record["sets"] = SetsText(Result.Sets);
    Record["climbs_done"] = Finding.ClimbsDone;
    if (Result.FromClimbs) {
      Record["from_climbs"] = Result.FromClimbs;
      Record["from_inputs"] = Finding.FromInputs;
      // The digest is null for a routine without recorded inputs, which FindingOf checks against
      // from_inputs being 0.
      Record["from_digest"] = Finding.FromDigest.empty() ? TRecord(nullptr) : TRecord(Finding.FromDigest);
    }
    if (Result.Shards) {
      Record["shard"] = Result.Shard;
      Record["shards"] = Result.Shards;
    }
    Findings.Records.push_back(std::move(Record));
  }
  // How many climbs this result should have done per routine and field: the part's share for a
  // shard, FromClimbs + Climbs for a whole or merged search.
  const std::size_t Planned =
      SearchPlanOf(Result.Seed, Result.Climbs, Result.Steps, Result.Shard, Result.Shards, Result.FromClimbs).Count;
  std::vector<std::string> Notes = {
      fmt::format("The worst input found for each routine and field, its error in ULPs against the correctly "
                  "rounded polar sum; {} climbs of {} steps per routine and field, seed {}, starting from the "
                  "worst of {} random inputs of the sets {} in turn.",
                  Result.Climbs, Result.Steps, Result.Seed, SearchStartInputs, SetsText(Result.Sets)),
      "Inputs whose sum cancels (|X+Y| below 1e-3 of the larger amplitude) and calls that trapped are left out."};
  // Inserted second, directly after the note on the random climbs, because its "Before them"
  // refers to those. The condition also keeps FromClimbs - 1 from wrapping around at 0.
  if (Result.FromClimbs)
    Notes.insert(Notes.begin() + 1,
                 fmt::format("Before them, climbs 0 to {} start from the routine's worst inputs recorded in the "
                             "files of --from, one each, as many as the routine has (the random climbs are "
                             "numbered from {}).",
                             Result.FromClimbs - 1, Result.FromClimbs));
  if (Result.Shards) Notes.push_back("Shard " + PartText(Result.Shard, Result.Shards) + " of the climbs.");
  // One note per precision at most, taken from the first finding of that precision; a precision
  // that was not searched has no finding and gets no note.
  for (TPrecision Precision : AllPrecisions) {
    const auto Of = std::ranges::find(Result.Findings, Precision, &TSearchFinding::Precision);
    if (Of != Result.Findings.end() && Of->ClimbsDone < Planned)
      Notes.push_back(fmt::format("In {} the time limit stopped the search after {} of its {} climbs.",
                                  PrecisionWord(Precision), Of->ClimbsDone, Planned));
  }
  return {.Title = "vemrix-cli accuracy --search", .Notes = std::move(Notes), .Tables = {std::move(Findings)}};
}

namespace {

// The decimal and the bits of one input field, checked to be the same value of P.
template <class P>
void CheckInput(const std::string& Decimal, const std::string& Bits, const char* Key)
{
  // Decimal has to be exactly what DecimalText writes for the value, so another spelling of the
  // same number is refused as well. The comparison of the bits then catches an edit of either
  // column alone.
  const std::optional<P> Value = ReadDecimal<P>(Decimal);
  if (!Value || !std::isfinite(*Value) || DecimalText(*Value) != Decimal || BitsText(*Value) != Bits)
    RefuseShard(std::string(Key) + " '" + Decimal + "' and its bits '" + Bits + "' are not one value of the precision");
}

// Reads what ErrorValue wrote: the word "inf" or a finite number of at least 0. FindingOf calls it
// only when the field is not empty.
double ErrorField(const TShardField& Field)
{
  const std::string Text = Field("error_ulp");
  if (Text == "inf") return INFINITY;
  char* End = nullptr;
  const double Value = Text.empty() ? -1 : std::strtod(Text.c_str(), &End);
  // The whole text must be consumed, so "2.5x" fails. Writing !(Value >= 0) instead of Value < 0
  // also refuses a NaN, and isinf refuses "infinity" and numbers such as 1e999 that overflow. The
  // test for empty text comes first because End is still null then.
  if (Text.empty() || End != Text.c_str() + Text.size() || !(Value >= 0) || std::isinf(Value))
    RefuseShard("error_ulp '" + Text + "' is not an error in ULPs");
  return Value;
}

// The search and part a record is of, checked for sense.
TSearchResult SearchOf(const TShardField& Field)
{
  TSearchResult Result;
  Result.Seed = CountField(Field, "seed");
  Result.Climbs = CountField(Field, "climbs");
  Result.Steps = CountField(Field, "steps");
  Result.Shard = CountField(Field, "shard");
  Result.Shards = CountField(Field, "shards");
  // A shard of a search from no recorded inputs, or of one written before there were any.
  Result.FromClimbs = Field("from_climbs").empty() ? 0 : CountField(Field, "from_climbs");
  // Has to come before the sum FromClimbs + Climbs below: with each at most 1,000,000,000 the sum
  // is at most 2,000,000,000 and cannot overflow.
  if (Result.Climbs > MostSearchClimbs || Result.Steps > MostSearchSteps || Result.FromClimbs > MostSearchClimbs)
    RefuseShard("climbs " + std::to_string(Result.Climbs) + ", steps " + std::to_string(Result.Steps) +
                " or from_climbs " + std::to_string(Result.FromClimbs) + " beyond the largest search");
  // Shards are numbered from 1, and there may be no more of them than climbs: a search of 12
  // climbs has at most 12 parts. A search without any climbs is refused by the same test.
  if (Result.Shards == 0 || Result.Shard == 0 || Result.Shard > Result.Shards ||
      Result.Shards > Result.FromClimbs + Result.Climbs)
    RefuseShard("shard " + PartText(Result.Shard, Result.Shards) + " is no part of a search");
  const std::string Sets = Field("sets");
  // Each pass takes the text up to the next space or the end. For a text of 3 characters with a
  // space at index 1, Start goes 0, 2, 4 and the loop ends. Start may equal the size, so an empty
  // name after a trailing space is looked up too and not passed over.
  for (std::size_t Start = 0; Start <= Sets.size();) {
    const std::size_t End = std::min(Sets.find(' ', Start), Sets.size());
    const std::optional<TInputSet> Set = InputSetOfName(Sets.substr(Start, End - Start));
    if (!Set) RefuseShard("sets '" + Sets + "' are not input sets");
    Result.Sets.push_back(*Set);
    Start = End + 1;
  }
  return Result;
}

// Shard is compared too, since the records of one file must be of one part; MergeSearchShards
// compares the searches without it. Findings are left out, so a result that is already being
// filled can be compared.
bool SameSearch(const TSearchResult& A, const TSearchResult& B)
{
  return std::tie(A.Seed, A.Climbs, A.Steps, A.Sets, A.FromClimbs, A.Shard, A.Shards) ==
         std::tie(B.Seed, B.Climbs, B.Steps, B.Sets, B.FromClimbs, B.Shard, B.Shards);
}

// A digest as RecordedDigest writes it.
bool IsDigest(const std::string& Text)
{
  return Text.size() == 16 && Text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Reads one record against the search it belongs to. The order matters: precision, name and field
// are settled first because Title needs them for the later messages, and the inputs are filled in
// before EvalCommandLine is called on the finding.
TSearchFinding FindingOf(const TShardField& Field, const TSearchResult& Search)
{
  TSearchFinding Finding;
  const std::optional<TPrecision> Precision = ParsePrecision(Field("precision"), TWordCase::Exact);
  const std::string Kind = Field("kind"), FieldName = Field("field");
  Finding.Name = Field("name");
  const bool PrintableName =
      !Finding.Name.empty() && std::ranges::all_of(Finding.Name, [](char C) { return C >= ' ' && C <= '~'; });
  if (!Precision || (Kind != "candidate" && Kind != "peer") || (FieldName != "amplitude" && FieldName != "phase") ||
      !PrintableName)
    RefuseShard("a record names no precision, kind, routine and field");
  Finding.Precision = *Precision;
  Finding.Peer = Kind == "peer";
  Finding.Field = FieldName == "phase" ? TSumField::Phase : TSumField::Amplitude;
  // In a search from no recorded inputs both fields must be empty; the finding then keeps its
  // defaults, and the two checks that follow hold for it as well.
  if (Search.FromClimbs) {
    Finding.FromInputs = CountField(Field, "from_inputs");
    Finding.FromDigest = Field("from_digest");
  } else if (!Field("from_inputs").empty() || !Field("from_digest").empty()) {
    RefuseShard("recorded inputs of " + Title(Finding) + " in a search from none");
  }
  if (Finding.FromInputs > Search.FromClimbs)
    RefuseShard("from_inputs " + std::to_string(Finding.FromInputs) + " of " + Title(Finding) +
                " is more than from_climbs " + std::to_string(Search.FromClimbs));
  // Count and digest go together: a routine with recorded inputs needs a well-formed digest, one
  // with none must have an empty one.
  if (Finding.FromInputs ? !IsDigest(Finding.FromDigest) : !Finding.FromDigest.empty())
    RefuseShard("from_digest '" + Finding.FromDigest + "' of " + Title(Finding) + " is not the digest of " +
                std::to_string(Finding.FromInputs) + " inputs");
  // The climbs this shard was given: First is the number of its first climb and Count bounds
  // climbs_done.
  const TSearchPlan Part =
      SearchPlanOf(Search.Seed, Search.Climbs, Search.Steps, Search.Shard, Search.Shards, Search.FromClimbs);
  Finding.ClimbsDone = CountField(Field, "climbs_done");
  if (Finding.ClimbsDone > Part.Count)
    RefuseShard("climbs_done " + std::to_string(Finding.ClimbsDone) + " of " + Title(Finding) +
                " is more than the shard's climbs");
  // An empty error_ulp alone decides that nothing was found. The other result fields must then be
  // empty too, while climbs_done may be above 0: climbs can be done without a measured error.
  Finding.Found = !Field("error_ulp").empty();
  if (!Finding.Found) {
    for (const char* Key : {"xa", "xp", "ya", "yp", "xa_bits", "xp_bits", "ya_bits", "yp_bits", "climb", "eval"})
      if (!Field(Key).empty()) RefuseShard(std::string(Key) + " of " + Title(Finding) + " without an error");
    return Finding;
  }
  Finding.Error = ErrorField(Field);
  for (std::size_t I = 0; I < 4; ++I) {
    Finding.Input[I] = Field(InputKeys[I]);
    Finding.InputBits[I] = Field((std::string(InputKeys[I]) + "_bits").c_str());
    // The precision is known only at run time; VisitPrecision supplies the matching type, in which
    // the decimal is read and its bits are compared.
    VisitPrecision(Finding.Precision, [&](auto P) {
      CheckInput<TFieldOf<decltype(P)>>(Finding.Input[I], Finding.InputBits[I], InputKeys[I]);
    });
  }
  Finding.Climb = CountField(Field, "climb");
  // A climb from recorded inputs that the routine has none for finds nothing.
  const bool ClimbWithoutStart = Finding.Climb < Search.FromClimbs && Finding.Climb >= Finding.FromInputs;
  // The climbs done are the first ClimbsDone of the part: with First 4 and ClimbsDone 3, climbs 4
  // to 6 pass and 7 is refused. Comparing with First beforehand keeps the unsigned subtraction
  // from wrapping. With FromClimbs 5 and FromInputs 2, climbs 2 to 4 had no start for this routine
  // and are refused as well.
  if (Finding.Climb < Part.First || Finding.Climb - Part.First >= Finding.ClimbsDone || ClimbWithoutStart)
    RefuseShard("climb " + std::to_string(Finding.Climb) + " of " + Title(Finding) + " is no climb the shard did");
  if (Field("eval") != EvalCommandLine(Finding))
    RefuseShard("eval of " + Title(Finding) + " is not the command of its input");
  return Finding;
}

}  // namespace

TSearchResult ParseSearchShard(std::string_view Text)
{
  std::optional<TSearchResult> Result;
  std::set<std::tuple<TPrecision, bool, std::string, TSumField>> Seen;
  const char* const Marks[] = {"climbs_done", "shards"};
  const char* const Optional[] = {"from_climbs", "from_inputs", "from_digest"};
  // The largest from_inputs seen in any record, compared at the end with from_climbs, which is by
  // definition that maximum. It can be checked only once all the records are read.
  std::size_t MostFrom = 0;
  ReadShardRecords(
      Text, Marks, NotASearchShard,
      [&](const TShardField& Field) {
        const TSearchResult Part = SearchOf(Field);
        // The first record sets the search and every record, itself included, is compared with it.
        // Part has no findings yet, so the copy starts with an empty list.
        if (!Result) Result = Part;
        if (!SameSearch(*Result, Part)) RefuseShard("a record of another search or shard than the first");
        TSearchFinding Finding = FindingOf(Field, Part);
        if (!Seen.emplace(Finding.Precision, Finding.Peer, Finding.Name, Finding.Field).second)
          RefuseShard("gives " + Title(Finding) + " a second time");
        MostFrom = std::max(MostFrom, Finding.FromInputs);
        Result->Findings.push_back(std::move(Finding));
      },
      Optional);
  if (MostFrom != Result->FromClimbs)
    RefuseShard("from_climbs " + std::to_string(Result->FromClimbs) +
                " is not the most recorded inputs of a routine, " + std::to_string(MostFrom));
  return *Result;
}

// Names runs parallel to Shards, and Names[I] is what the messages call Shards[I]. Every shard is
// compared with the first one, so all of them agree with each other once the loop is through.
TSearchResult MergeSearchShards(std::span<const TSearchResult> Shards, std::span<const std::string> Names)
{
  if (Shards.empty()) RefuseShard("no shards to merge");
  const TSearchResult& First = Shards[0];
  std::vector<std::size_t> Parts;
  for (std::size_t I = 0; I < Shards.size(); ++I) {
    const TSearchResult& Shard = Shards[I];
    // Compares one key of the findings position by position, so the same routines in another order
    // count as different. The merge below depends on this, as it pairs findings by index alone.
    auto SameRoutines = [&](auto Key) {
      return std::ranges::equal(Shard.Findings, First.Findings,
                                [&](const TSearchFinding& A, const TSearchFinding& B) { return Key(A) == Key(B); });
    };
    const bool SameFindings = Shard.Findings.size() == First.Findings.size() && SameRoutines([](const auto& F) {
                                return std::tie(F.Precision, F.Peer, F.Name, F.Field);
                              });
    if (std::tie(Shard.Seed, Shard.Climbs, Shard.Steps, Shard.Sets, Shard.Shards) !=
            std::tie(First.Seed, First.Climbs, First.Steps, First.Sets, First.Shards) ||
        !SameFindings)
      RefuseShard("'" + Names[I] + "' and '" + Names[0] +
                  "' differ in seed, climbs, steps, sets, shard count or routines: shards of different searches "
                  "do not merge");
    // Checked apart from the rest so that the message can point to --from. Equal counts are not
    // enough: the digests must match too, or the same climb number could mean different starts in
    // two shards.
    if (Shard.FromClimbs != First.FromClimbs ||
        !SameRoutines([](const auto& F) { return std::tie(F.FromInputs, F.FromDigest); }))
      RefuseShard("'" + Names[I] + "' and '" + Names[0] +
                  "' start from different recorded inputs (--from): shards of different searches do not merge");
    Parts.push_back(Shard.Shard);
  }
  // Must precede the merge: a part given twice would have its climbs counted twice, and a missing
  // one would leave climbs out without notice.
  CheckEveryPartOnce(Parts, First.Shards, Names);
  TSearchResult Whole = First;
  // Shards 0 marks a whole search, so SearchDocument writes no shard columns and SearchPlanOf
  // yields all the climbs.
  Whole.Shard = Whole.Shards = 0;
  // Whole begins as a copy of the first shard, and the loop below visits that shard again. Without
  // the reset its climbs would count twice: two shards of 30 would give 90 and not 60.
  for (TSearchFinding& Finding : Whole.Findings) Finding.ClimbsDone = 0;
  for (const TSearchResult& Shard : Shards)
    for (std::size_t F = 0; F < Whole.Findings.size(); ++F) {
      MergeSearchFinding(Whole.Findings[F], Shard.Findings[F]);
      Whole.Findings[F].ClimbsDone += Shard.Findings[F].ClimbsDone;
    }
  return Whole;
}

TSearchResult MergeSearchShardFiles(std::span<const std::string> Paths)
{
  std::vector<TSearchResult> Shards;
  // Results are appended as the files are read, so the result at an index is that of the path at
  // the same index; MergeSearchShards relies on this when it names files in its messages.
  ReadShardFiles(Paths, MaxShardFileBytes, [&](std::string_view Text) { Shards.push_back(ParseSearchShard(Text)); });
  return MergeSearchShards(Shards, Paths);
}
