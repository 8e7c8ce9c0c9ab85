/*
 * Renders one output document as a terminal table, Markdown, CSV, JSON or HTML, and finds the
 * format for a name or a file extension. Render picks the renderer, and each renderer asks
 * TablesFor for the tables of its audience. The three forms for people pass every table through
 * ShownTable, which drops fields without a caption and turns values into display strings, then add
 * their own layout and escaping. CSV and JSON work from the records themselves, so captions,
 * decimals and Shown have no effect there. The results are returned as strings.
 */
#include "output/OutputFormats.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct TFormatName {
  TOutputFormat Format;
  const char* Name;
};
// OutputFormatNamed looks words up here and OutputFormatNames lists them in this order. A name
// must be in lower case, because the lookup lowers the word it is given but not the entry.
constexpr std::array FormatNames = {
    TFormatName{TOutputFormat::Table, "table"}, TFormatName{TOutputFormat::Markdown, "markdown"},
    TFormatName{TOutputFormat::Csv, "csv"},     TFormatName{TOutputFormat::Json, "json"},
    TFormatName{TOutputFormat::Html, "html"},
};

std::string LowerCase(std::string_view Text)
{
  std::string Lower(Text);
  // tolower is defined only for unsigned char values and EOF, so a byte above 0x7F must not reach
  // it as a negative char.
  for (char& C : Lower) C = char(std::tolower(static_cast<unsigned char>(C)));
  return Lower;
}

const TRecord& FieldOf(const TRecord& Record, const std::string& Key)
{
  // The function returns a reference, so the null for an absent key has to outlive the call.
  static const TRecord Null;
  const auto Found = Record.find(Key);
  return Found == Record.end() ? Null : *Found;
}

std::string JoinedElements(const TRecord& List, const char* Separator)
{
  std::string Text;
  for (const TRecord& Element : List) {
    // Compares addresses, not values, so a later element equal to the first still gets its
    // separator.
    if (&Element != &List.front()) Text += Separator;
    Text += Element.is_string() ? Element.get<std::string>() : Element.dump();
  }
  return Text;
}

// A value as the forms for people show it.
std::string ShownText(const TRecord& Value, const TField& Field)
{
  if (Value.is_null()) return "-";
  if (Value.is_string()) return Value.get<std::string>();
  // Only floating-point values are formatted: with Decimals 2, 2.5 becomes "2.50" while the
  // integer 3 stays "3". Decimals takes precedence when SignificantDigits is set as well.
  if (Value.is_number_float() && Field.Decimals >= 0)
    return fmt::format("{:.{}f}", Value.get<double>(), Field.Decimals);
  // The g form may switch to an exponent: with three digits, 0.12345 gives "0.123" and 1234.5
  // gives "1.23e+03".
  if (Value.is_number_float() && Field.SignificantDigits >= 0)
    return fmt::format("{:.{}g}", Value.get<double>(), Field.SignificantDigits);
  if (Value.is_array()) return JoinedElements(Value, " ");
  if (Value.is_object()) {
    std::string Text;
    // The order is that of Parts, not of the object, and a part the object lacks is skipped. Parts
    // are shown with a default field, so the decimals of the outer field do not reach them. Parts
    // holding "a" and 5 give "a: 5".
    for (const std::string& Part : Field.Parts)
      if (Value.contains(Part)) Text += (Text.empty() ? "" : ": ") + ShownText(Value[Part], {});
    return Text;
  }
  return Value.dump();
}

std::string CaptionOf(const TField& Field)
{
  return Field.Unit.empty() ? Field.Caption : Field.Caption + " (" + Field.Unit + ")";
}

// A table's shown fields and cells, as the forms for people lay them out.
struct TShownTable {
  // Captions, Numeric and each row have one entry per shown field, in the same order; the
  // renderers index them together.
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> Rows;
  std::vector<bool> Numeric;  // per column: it holds numbers, which line up on their last digit
};

TShownTable ShownTable(const TTable& Table)
{
  TShownTable Shown;
  std::vector<const TField*> Fields;
  for (const TField& Field : Table.Fields)
    if (!Field.Caption.empty()) {
      Fields.push_back(&Field);
      Shown.Captions.push_back(CaptionOf(Field));
    }
  Shown.Numeric.assign(Fields.size(), false);
  for (const TRecord& Record : Table.Records) {
    std::vector<std::string>& Row = Shown.Rows.emplace_back();
    for (size_t I = 0; I < Fields.size(); ++I) {
      // A record without the field leaves its cell empty; a null in it is shown as "-".
      if (!Record.contains(Fields[I]->Key)) {
        Row.emplace_back();
        continue;
      }
      const TRecord& Value = Record[Fields[I]->Key];
      // One number, or one list that starts with a number, makes the whole column numeric. The
      // record's value decides, even when Shown supplies the text, and an empty list says nothing
      // either way.
      if (Value.is_number() || (Value.is_array() && !Value.empty() && Value.front().is_number()))
        Shown.Numeric[I] = true;
      Row.push_back(Fields[I]->Shown ? Fields[I]->Shown(Record) : ShownText(Value, *Fields[I]));
    }
  }
  // An explicit alignment is applied after all records have been seen, so it overrides whatever
  // their values suggested.
  for (size_t I = 0; I < Fields.size(); ++I)
    if (Fields[I]->Alignment != TAlignment::ByValue) Shown.Numeric[I] = Fields[I]->Alignment == TAlignment::Right;
  return Shown;
}

// The text with each control character written as JSON writes it in a string (\b, \f, \n,
// \r, \t, \u00hh for the others, and \u007f for DEL): a table goes to a terminal, which would
// take a control character in a value from the machine (a processor's brand string holds
// whatever its maker put there) for a command. Other bytes stay.
std::string ControlsEscaped(std::string_view Text)
{
  std::string Escaped;
  for (const char Character : Text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character in the comparison with 0x20.
    const auto Byte = static_cast<unsigned char>(Character);
    switch (Byte) {
      case '\b': Escaped += "\\b"; break;
      case '\f': Escaped += "\\f"; break;
      case '\n': Escaped += "\\n"; break;
      case '\r': Escaped += "\\r"; break;
      case '\t': Escaped += "\\t"; break;
      default:
        if (Byte < 0x20 || Byte == 0x7F) Escaped += fmt::format("\\u{:04x}", Byte);
        else Escaped += Character;
    }
  }
  return Escaped;
}

// What a terminal shows of the text: its characters, not its bytes, so UTF-8 names line up.
size_t DisplayWidth(std::string_view Text)
{
  // Counts every byte except UTF-8 continuation bytes, which have the form 10xxxxxx. "µs" is the
  // three bytes C2 B5 73 and counts as 2.
  return size_t(
      std::count_if(Text.begin(), Text.end(), [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; }));
}

std::string LinesOf(const std::vector<std::string>& Lines)
{
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\n";
  return Text;
}

// The tables a form shows, in their order.
std::vector<const TTable*> TablesFor(const TOutputDocument& Document, TAudience Audience)
{
  // The pointers refer to the document's own tables, so the result must not outlive the document.
  std::vector<const TTable*> Tables;
  for (const TTable& Table : Document.Tables)
    if (Table.Audience == TAudience::All || Table.Audience == Audience ||
        (Table.Audience == TAudience::Programs && (Audience == TAudience::Json || Audience == TAudience::Csv)) ||
        (Table.Audience == TAudience::People && Audience == TAudience::Page))
      Tables.push_back(&Table);
  return Tables;
}

std::string TerminalTable(const TTable& Table)
{
  TShownTable Shown = ShownTable(Table);
  // Cells are escaped before their widths are measured, since escaping lengthens them: a tab
  // becomes the two characters \t.
  for (auto& Row : Shown.Rows)
    for (std::string& Cell : Row) Cell = ControlsEscaped(Cell);
  std::string Text = Table.Title.empty() ? "" : Table.Title + "\n";
  // A table without rows says so by its title alone.
  if (Shown.Rows.empty()) return Text;
  if (Table.Layout == TTableLayout::Labelled) {
    // This layout needs at least two captioned fields, since at throws for a missing cell. Further
    // fields are not shown.
    for (const auto& Row : Shown.Rows) Text += Row.at(0) + ": " + Row.at(1) + "\n";
    return Text;
  }
  std::vector<std::vector<std::string>> Rows = Shown.Rows;
  // As the first row, the captions take part in the column widths and are padded like any other
  // cell.
  Rows.insert(Rows.begin(), Shown.Captions);
  std::vector<size_t> Widths(Shown.Captions.size(), 0);
  for (const auto& Row : Rows)
    for (size_t I = 0; I < Row.size(); ++I) Widths[I] = std::max(Widths[I], DisplayWidth(Row[I]));
  for (const auto& Row : Rows) {
    std::string Line;
    for (size_t I = 0; I < Row.size(); ++I) {
      // The width is the maximum over these same rows, so the unsigned subtraction cannot wrap.
      const std::string Padding(Widths[I] - DisplayWidth(Row[I]), ' ');
      if (I > 0) Line += "  ";
      Line += Shown.Numeric[I] ? Padding + Row[I] : Row[I] + Padding;
    }
    // Padding after the last left-aligned cell is dropped. For a line of blanks alone
    // find_last_not_of gives npos, npos + 1 is 0, and the whole line is erased.
    Line.erase(Line.find_last_not_of(' ') + 1);
    Text += Line + "\n";
  }
  if (!Table.Note.empty()) Text.append(Table.Note).append("\n");
  return Text;
}

// Within a table row a bare | would start another cell and a line break would end the row, so a|b
// becomes a\|b and a newline becomes a space. Titles, notes and list items go through here too,
// which keeps each on one line.
std::string MarkdownCell(const std::string& Text)
{
  std::string Cell;
  for (char C : Text) {
    if (C == '|') Cell += '\\';
    Cell += C == '\n' ? ' ' : C;
  }
  return Cell;
}

std::string MarkdownTable(const TTable& Table)
{
  const TShownTable Shown = ShownTable(Table);
  std::string Text = Table.Title.empty() ? "" : "### " + MarkdownCell(Table.Title) + "\n\n";
  if (Shown.Rows.empty()) return Text;
  if (Table.Layout == TTableLayout::Labelled) {
    for (const auto& Row : Shown.Rows)
      Text += "- **" + MarkdownCell(Row.at(0)) + ":** " + MarkdownCell(Row.at(1)) + "\n";
    return Text;
  }
  const auto RowLine = [](const std::vector<std::string>& Cells) {
    std::string Line = "|";
    for (const std::string& Cell : Cells) Line.append(" ").append(MarkdownCell(Cell)).append(" |");
    return Line + "\n";
  };
  // RowLine ends its line, so the added | already opens the delimiter row, where "---:" aligns a
  // column right.
  Text += RowLine(Shown.Captions) + "|";
  for (bool Numeric : Shown.Numeric) Text += Numeric ? " ---: |" : " --- |";
  Text += "\n";
  for (const auto& Row : Shown.Rows) Text += RowLine(Row);
  if (!Table.Note.empty()) Text.append("\n").append(MarkdownCell(Table.Note)).append("\n");
  return Text;
}

std::string CsvField(const std::string& Text)
{
  // Besides the separator, quotes and line breaks, a space at either end calls for quotes, as some
  // readers trim unquoted fields.
  const bool NeedsQuotes = Text.find_first_of(",\"\r\n") != std::string::npos ||
                           (!Text.empty() && (Text.front() == ' ' || Text.back() == ' '));
  if (!NeedsQuotes) return Text;
  std::string Quoted = "\"";
  // A quote inside a quoted field is doubled: say "hi" becomes "say ""hi""".
  for (char C : Text) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + "\"";
}

// Unlike ShownText, a null gives an empty field instead of "-", and numbers keep their JSON form
// without rounding to the field's decimals.
std::string CsvText(const TRecord& Value)
{
  if (Value.is_null()) return "";
  if (Value.is_string()) return Value.get<std::string>();
  if (Value.is_array()) return JoinedElements(Value, " ");
  return Value.dump();
}

// The record type keeps insertion order, so these keys open the JSON output in the order written
// here.
TRecord HeaderJson(const TProgramHeader& Header)
{
  TRecord Json = {
      {"program", Header.Program},
      {"version", Header.Version},
      {"machine",
       {{"file_tag", Header.Machine.FileTag},
        {"processor", Header.Machine.Processor},
        {"os", Header.Machine.OperatingSystem}}},
  };
  if (!Header.Context.is_null()) Json["context"] = Header.Context;
  return Json;
}

std::string Escaped(std::string_view Text)
{
  std::string Html;
  // One pass over the source characters, so the & of an entity just added is not escaped again.
  for (char C : Text) switch (C) {
      case '&': Html += "&amp;"; break;
      case '<': Html += "&lt;"; break;
      case '>': Html += "&gt;"; break;
      case '"': Html += "&quot;"; break;
      default: Html += C;
    }
  return Html;
}

// Class goes into the attribute unescaped; the callers pass fixed words that PageStyle or a reader
// of the page can refer to.
std::string HtmlParagraphs(const std::vector<std::string>& Lines, const char* Class)
{
  std::string Html;
  for (const std::string& Line : Lines) Html += fmt::format("<p class=\"{}\">{}</p>\n", Class, Escaped(Line));
  return Html;
}

std::string HtmlTable(const TTable& Table)
{
  const TShownTable Shown = ShownTable(Table);
  std::string Html = Table.Title.empty() ? "" : "<h2>" + Escaped(Table.Title) + "</h2>\n";
  // The picture is the chart code's own SVG, inline: the page fetches nothing.
  if (!Table.Figure.empty()) Html += "<figure>\n" + Table.Figure + "\n</figure>\n";
  // The title and the figure are already in the text, so a table without rows can still present a
  // picture.
  if (Shown.Rows.empty()) return Html;
  if (Table.Layout == TTableLayout::Labelled) {
    Html += "<dl>\n";
    for (const auto& Row : Shown.Rows)
      Html += "<dt>" + Escaped(Row.at(0)) + "</dt><dd>" + Escaped(Row.at(1)) + "</dd>\n";
    return Html + "</dl>\n";
  }
  // The class names are shared with the style and the script: SortScript selects tables by
  // "sortable" and compares as numbers when a header has "num", which PageStyle also aligns right.
  // Renaming one here means renaming it there.
  Html += "<table class=\"sortable\">\n<thead><tr>";
  for (size_t I = 0; I < Shown.Captions.size(); ++I)
    Html += fmt::format("<th{}>{}</th>", Shown.Numeric[I] ? " class=\"num\"" : "", Escaped(Shown.Captions[I]));
  Html += "</tr></thead>\n<tbody>\n";
  for (const auto& Row : Shown.Rows) {
    Html += "<tr>";
    for (size_t I = 0; I < Row.size(); ++I)
      Html += fmt::format("<td{}>{}</td>", Shown.Numeric[I] ? " class=\"num\"" : "", Escaped(Row[I]));
    Html += "</tr>\n";
  }
  Html += "</tbody>\n</table>\n";
  return Table.Note.empty() ? Html : Html + "<p class=\"note\">" + Escaped(Table.Note) + "</p>\n";
}

// Everything the page needs is in it: it is mailed, archived and opened offline.
constexpr const char* PageStyle = R"(body{font-family:sans-serif;margin:1.5em;color:#111;background:#fff}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.5em}
table{border-collapse:collapse;margin:.5em 0}th,td{padding:.2em .6em;border-bottom:1px solid #ccc;text-align:left}
th{background:#eee;cursor:pointer}.num{text-align:right;font-variant-numeric:tabular-nums}
.warning{color:#8a4b00;font-weight:bold}figure{margin:1em 0}figure svg{max-width:100%;height:auto}.header{color:#555;font-size:.9em}
@media print{body{margin:0}th{cursor:auto;background:none;border-bottom:2px solid #000}tr{break-inside:avoid}}
)";

// Sorting by a header click; the page reads the same without it.
constexpr const char* SortScript = R"(document.querySelectorAll('table.sortable th').forEach(function(th,col){
th.addEventListener('click',function(){var body=th.closest('table').tBodies[0];
var rows=Array.prototype.slice.call(body.rows),num=th.classList.contains('num'),up=th.dataset.up!=='1';
rows.sort(function(a,b){var x=a.cells[col].textContent,y=b.cells[col].textContent;
var r=num?(parseFloat(x)||0)-(parseFloat(y)||0):x.localeCompare(y);return up?r:-r;});
th.dataset.up=up?'1':'0';rows.forEach(function(r){body.appendChild(r);});});});
)";

}  // namespace

std::optional<TOutputFormat> OutputFormatNamed(std::string_view Name)
{
  const std::string Lower = LowerCase(Name);
  for (const TFormatName& Entry : FormatNames)
    if (Lower == Entry.Name) return Entry.Format;
  return std::nullopt;
}

const std::vector<std::string>& OutputFormatNames()
{
  // Built once, on the first call, and kept, so the returned reference stays valid for callers
  // that hold it.
  static const std::vector<std::string> Names = [] {
    std::vector<std::string> All;
    for (const TFormatName& Entry : FormatNames) All.push_back(Entry.Name);
    return All;
  }();
  return Names;
}

std::optional<TOutputFormat> OutputFormatOfPath(const std::filesystem::path& Path)
{
  const std::string Extension = LowerCase(Path.extension().string());
  if (Extension == ".md") return TOutputFormat::Markdown;
  if (Extension == ".htm") return TOutputFormat::Html;
  // "table" is a format name but not a file extension. The length test covers a path without an
  // extension, where substr(1) would throw, and a lone dot.
  if (Extension == ".table" || Extension.size() < 2) return std::nullopt;
  // For "report.JSON" the extension is lowered to ".json" and "json" is looked up; ".markdown",
  // ".html" and ".csv" take the same way.
  return OutputFormatNamed(std::string_view(Extension).substr(1));
}

// Must agree with Render, which hands the program header to these two renderers alone.
bool FormatShowsHeader(TOutputFormat Format) { return Format == TOutputFormat::Json || Format == TOutputFormat::Html; }

std::string RenderTable(const TOutputDocument& Document)
{
  std::string Text = LinesOf(Document.Notes);
  const std::vector<const TTable*> Tables = TablesFor(Document, TAudience::People);
  for (const TTable* Table : Tables) {
    // A titled table stands apart from what comes before it; a plain one follows its notes.
    if (Table != Tables.front() || (!Table->Title.empty() && !Text.empty())) Text += "\n";
    Text += TerminalTable(*Table);
  }
  // The blank line sets the summary apart from the tables.
  if (!Document.Summary.empty()) Text.append("\n").append(LinesOf(Document.Summary));
  return Text;
}

// Each title, warning, note and summary line ends in a blank line, because Markdown would
// otherwise run neighbouring lines together into one paragraph.
std::string RenderMarkdown(const TOutputDocument& Document)
{
  std::string Text = Document.Title.empty() ? "" : "# " + MarkdownCell(Document.Title) + "\n\n";
  for (const std::string& Warning : Document.Warnings) Text += "> **Warning:** " + MarkdownCell(Warning) + "\n\n";
  for (const std::string& Note : Document.Notes) Text += MarkdownCell(Note) + "\n\n";
  for (const TTable* Table : TablesFor(Document, TAudience::People)) Text += MarkdownTable(*Table) + "\n";
  for (const std::string& Line : Document.Summary) Text += MarkdownCell(Line) + "\n\n";
  // Removes the blank lines the last block left, so the text ends in exactly one newline, even for
  // an empty document.
  Text.erase(Text.find_last_not_of('\n') + 1);
  return Text + "\n";
}

std::string RenderCsv(const TOutputDocument& Document)
{
  const std::vector<const TTable*> Tables = TablesFor(Document, TAudience::Csv);
  if (Tables.empty()) return "";
  // A CSV text has a single header, so only the first table meant for CSV is written.
  const TTable& Table = *Tables.front();
  std::vector<std::string> Header;
  for (const TField& Field : Table.Fields) {
    // A field "ci" with the parts "low" and "high" gives the columns ci.low and ci.high and no
    // column ci. The row loop below makes the same distinction in the same order, which keeps
    // cells under their headers.
    if (Field.Parts.empty()) Header.push_back(Field.Key);
    for (const std::string& Part : Field.Parts) Header.push_back(Field.Key + "." + Part);
  }
  std::string Text = CsvLine(Header);
  for (const TRecord& Record : Table.Records) {
    std::vector<std::string> Row;
    for (const TField& Field : Table.Fields) {
      const TRecord& Value = FieldOf(Record, Field.Key);
      if (Field.Parts.empty()) Row.push_back(CsvText(Value));
      // When the value is null or absent, each part still gets an empty cell, so the row keeps the
      // header's number of columns.
      for (const std::string& Part : Field.Parts) Row.push_back(Value.is_object() ? CsvText(FieldOf(Value, Part)) : "");
    }
    Text += CsvLine(Row);
  }
  return Text;
}

std::string RenderJson(const TOutputDocument& Document, const TProgramHeader& Header)
{
  TRecord Json = HeaderJson(Header);
  Json["warnings"] = Document.Warnings;
  const std::vector<const TTable*> Tables = TablesFor(Document, TAudience::Json);
  // The key is written even without a table, as an empty array, so a reader can rely on finding
  // it.
  Json["results"] = Tables.empty() ? TRecord::array() : TRecord(Tables.front()->Records);
  for (size_t I = 1; I < Tables.size(); ++I) Json[Tables[I]->Key] = Tables[I]->Records;
  // Added last: a key already present, such as "results" or a table's key, would have its value
  // replaced.
  for (const auto& [Key, Value] : Document.JsonOnly.items()) Json[Key] = Value;
  // Names and texts from the machine and from files are not ours to trust as UTF-8.
  return Json.dump(2, ' ', false, TRecord::error_handler_t::replace) + "\n";
}

std::string RenderHtml(const TOutputDocument& Document, const TProgramHeader& Header)
{
  const std::string Title = Document.Title.empty() ? Header.Program : Document.Title;
  // The style is passed as an argument because its braces would be read as replacement fields in
  // the format string; the same holds for the script below.
  std::string Html = fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>{}</title>\n<style>\n{}</style>\n"
      "</head>\n<body>\n<h1>{}</h1>\n",
      Escaped(Title), PageStyle, Escaped(Title));
  Html += fmt::format("<p class=\"header\">{}{} {} on {} ({}){}</p>\n", Document.ResultsFromFiles ? "Made by " : "",
                      Escaped(Header.Program), Escaped(Header.Version), Escaped(Header.Machine.Processor),
                      Escaped(Header.Machine.OperatingSystem),
                      Document.ResultsFromFiles ? ", from the files of the machines below" : "");
  Html += HtmlParagraphs(Document.Warnings, "warning") + HtmlParagraphs(Document.Notes, "note");
  for (const TTable* Table : TablesFor(Document, TAudience::Page)) Html += HtmlTable(*Table);
  Html += HtmlParagraphs(Document.Summary, "summary");
  // The script runs as soon as it is read, so it has to follow the tables whose headers it looks
  // up.
  Html += fmt::format("<script>\n{}</script>\n</body>\n</html>\n", SortScript);
  return Html;
}

std::string Render(TOutputFormat Format, const TOutputDocument& Document, const TProgramHeader& Header)
{
  // There is no default case, so a compiler can warn when a new format is not handled. Html leaves
  // the switch for the final return, which gives every path a value.
  switch (Format) {
    case TOutputFormat::Table: return RenderTable(Document);
    case TOutputFormat::Markdown: return RenderMarkdown(Document);
    case TOutputFormat::Csv: return RenderCsv(Document);
    case TOutputFormat::Json: return RenderJson(Document, Header);
    case TOutputFormat::Html: break;
  }
  return RenderHtml(Document, Header);
}

// Used for the header and the rows alike. An empty list gives just the newline.
std::string CsvLine(const std::vector<std::string>& Fields)
{
  std::string Line;
  for (const std::string& Field : Fields) {
    if (&Field != &Fields.front()) Line += ',';
    Line += CsvField(Field);
  }
  return Line + "\n";
}
