// Each renderer on one small document, the CSV quoting rule, the JSON wrapper and the names of
// the formats.
#include "output/OutputFormats.h"

#include <gtest/gtest.h>

namespace {

TTable TwoFieldTable(std::vector<TRecord> Records)
{
  return {.Fields = {{"name", "Name"}, {"value", "Value", 2, "ns"}}, .Records = std::move(Records)};
}

TOutputDocument SmallDocument()
{
  TOutputDocument Document{.Title = "Small <run>", .Notes = {"what it means"}, .Summary = {"2 rows"}};
  Document.Tables.push_back(
      TwoFieldTable({{{"name", "long | name"}, {"value", 1.5}}, {{"name", "b"}, {"value", 12.25}}}));
  Document.Warnings = {"busy & loud"};
  // Only the page shows it, with its picture.
  Document.Tables.push_back({.Title = "Pictured",
                             .Fields = {{"name", "Name"}},
                             .Records = {{{"name", "c"}}},
                             .Audience = TAudience::Page,
                             .Figure = "<svg id=\"bars\"></svg>"});
  return Document;
}

// The byte 0xFF cannot occur in UTF-8. It tests that JSON replaces it, while the HTML page passes
// it through.
const TProgramHeader Header = {"vemrix-cli", "1.2.3", {"Tag", "CPU \xff", "Linux"}};

TEST(OutputFormatsTest, CsvQuotesWhatWouldSplitOrLoseAFieldAndNothingElse)
{
  struct TCase {
    TRecord Value;
    std::string Field;
  };
  // Text is quoted for a comma, a quote, a line feed, a carriage return or a blank at either end,
  // and inner quotes are doubled. Null and the empty string both give an empty field, so CSV does
  // not tell them apart. An array is joined with blanks, which need no quotes inside a field.
  const TCase Cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rinside", "\"cr\rinside\""},
      // Readers may trim blanks at either end; quoted, they stay part of the field.
      {" padded", "\" padded\""},
      {"padded ", "\"padded \""},
      {"in between", "in between"},
      {"", ""},
      {42, "42"},
      {0.5, "0.5"},
      {nullptr, ""},
      {TRecord::array({243, 245}), "243 245"},
  };
  for (const TCase& Case : Cases) {
    // The case goes into the field declared with two decimals, yet 42 and 0.5 are expected
    // unchanged: CSV ignores the number form.
    const std::string Csv = RenderCsv({.Tables = {TwoFieldTable({{{"name", "x"}, {"value", Case.Value}}})}});
    EXPECT_EQ(Csv, "name,value\nx," + Case.Field + "\n") << Case.Value.dump();
  }
}

TEST(OutputFormatsTest, AnObjectFieldBecomesOneCsvColumnPerPartAndOneCellForPeople)
{
  // A field with Parts reads its value as an object with those keys. The null record shows that
  // the CSV columns come from the declaration, not from the data: A still gets both separators, as
  // "A,,".
  const TTable Table = {
      .Fields = {{"name", "Name"}, {.Key = "reason", .Caption = "Reason", .Parts = {"subtest", "message"}}},
      .Records = {{{"name", "A"}, {"reason", nullptr}},
                  {{"name", "B"}, {"reason", {{"subtest", "overflow"}, {"message", "returned, normally"}}}}}};
  EXPECT_EQ(RenderCsv({.Tables = {Table}}),
            "name,reason.subtest,reason.message\nA,,\nB,overflow,\"returned, normally\"\n");
  // For people the parts are joined by a colon and a blank, and a null becomes a dash. The comma
  // needs no quotes here.
  EXPECT_EQ(RenderTable({.Tables = {Table}}), "Name  Reason\nA     -\nB     overflow: returned, normally\n");
}

TEST(OutputFormatsTest, EachFormForPeopleShowsNotesTablesWithUnitsAndSummary)
{
  const TOutputDocument Document = SmallDocument();
  // The first column is as wide as "long | name", 11 characters, and the second as wide as its
  // caption, 10. Numbers are set to the right, so 1.50 follows two blanks of gap and six of
  // padding. Neither the document's title nor its warning appears in this form.
  EXPECT_EQ(RenderTable(Document),
            "what it means\n"
            "Name         Value (ns)\n"
            "long | name        1.50\n"
            "b                 12.25\n"
            "\n"
            "2 rows\n");
  // Markdown adds the title and the warning, and escapes the bar in the name, which would
  // otherwise start a new cell. The table meant for the page stays out here as well.
  EXPECT_EQ(RenderMarkdown(Document),
            "# Small <run>\n\n"
            "> **Warning:** busy & loud\n\n"
            "what it means\n\n"
            "| Name | Value (ns) |\n"
            "| --- | ---: |\n"
            "| long \\| name | 1.50 |\n"
            "| b | 12.25 |\n\n"
            "2 rows\n");

  const std::string Html = RenderHtml(Document, Header);
  EXPECT_TRUE(Html.starts_with("<!DOCTYPE html>"));
  // Text from the document is escaped, but the figure's SVG must arrive as it stands, ahead of its
  // table, or the browser would show its source instead of the picture.
  for (const char* Part : {"<title>Small &lt;run&gt;</title>", "<th class=\"num\">Value (ns)</th>",
                           "<td>long | name</td><td class=\"num\">1.50</td>", "busy &amp; loud", "@media print",
                           "<p class=\"summary\">2 rows</p>", "<p class=\"header\">vemrix-cli 1.2.3 on CPU",
                           "<h2>Pictured</h2>\n<figure>\n<svg id=\"bars\"></svg>\n</figure>\n<table", "<td>c</td>"})
    EXPECT_NE(Html.find(Part), std::string::npos) << Part;
  // A page of other machines' results says where it was made, not that this machine was measured.
  TOutputDocument FromFiles = Document;
  // Changed on a copy, so that the two pages differ in this flag alone.
  FromFiles.ResultsFromFiles = true;
  EXPECT_NE(
      RenderHtml(FromFiles, Header)
          .find("<p class=\"header\">Made by vemrix-cli 1.2.3 on CPU \xff (Linux), from the files of the machines"),
      std::string::npos);
  // It stands alone: nothing fetched from elsewhere.
  for (const char* Fetch : {"src=", "href=", "@import", "url("})
    EXPECT_EQ(Html.find(Fetch), std::string::npos) << Fetch;
}

// The number forms are for people: the table and Markdown round, CSV and JSON keep every digit.
TEST(OutputFormatsTest, ANumberFormRoundsTheFormsForPeopleOnly)
{
  TOutputDocument Document;
  // Three significant digits turn 71870839964.4151 into 7.19e+10 and 3.770817044955107 into 3.77.
  // The column is as wide as its caption, 9 characters.
  Document.Tables.push_back({.Fields = {{.Key = "max", .Caption = "Max", .Unit = "ULP", .SignificantDigits = 3}},
                             .Records = {{{"max", 71870839964.4151}}, {{"max", 3.770817044955107}}}});
  EXPECT_EQ(RenderTable(Document),
            "Max (ULP)\n"
            " 7.19e+10\n"
            "     3.77\n");
  EXPECT_NE(RenderMarkdown(Document).find("| 3.77 |"), std::string::npos);
  EXPECT_EQ(RenderCsv(Document), "max\n71870839964.4151\n3.770817044955107\n");
}

TEST(OutputFormatsTest, TheTerminalTableCountsCharactersAndLaysOutLabelledLinesAndTitles)
{
  TOutputDocument Document;
  // The ü takes two bytes but one column. Padding by bytes would set the value beside Zürich one
  // place to the left of the one beside Oslo.
  Document.Tables.push_back({.Title = "Machines",
                             .Fields = {{"name", "Name"}, {"value", "Value"}},
                             .Records = {{{"name", "Zürich"}, {"value", 1}}, {{"name", "Oslo"}, {"value", 22}}}});
  Document.Tables.push_back({.Fields = {{"label", "Label"}, {"value", "Value"}},
                             .Records = {{{"label", "Vendor"}, {"value", "Intel (4)"}},
                                         // A brand string holds what the processor's maker put
                                         // there; a terminal must not take it for commands.
                                         {{"label", "Brand"}, {"value", "Intel\x01(R)\x1B[2J\r\n\t\b\f\x7F \xC2\xAE"}}},
                             .Layout = TTableLayout::Labelled});
  EXPECT_EQ(RenderTable(Document),
            "Machines\n"
            "Name    Value\n"
            "Zürich      1\n"
            "Oslo       22\n"
            "\n"
            "Vendor: Intel (4)\n"
            "Brand: Intel\\u0001(R)\\u001b[2J\\r\\n\\t\\b\\f\\u007f \xC2\xAE\n");
}

TEST(OutputFormatsTest, JsonIsOneWrapperWithTheFirstTableAsResultsAndTheOthersByKey)
{
  TOutputDocument Document = SmallDocument();
  // The key becomes the name of the member in the JSON object. The first table has no key and goes
  // under "results".
  Document.Tables.push_back({.Key = "ranking", .Records = {{{"name", "b"}}}});
  TProgramHeader WithContext = Header;
  WithContext.Context = {{"host_name", "bench-1"}};
  // A byte that is no UTF-8, as a processor's brand string may hold, must not stop the output.
  const TRecord Json = TRecord::parse(RenderJson(Document, WithContext));
  // Comparing parsed values leaves the layout of the text free. Comparing the whole object also
  // shows that nothing was added for the pictured table, and that numbers keep their type and
  // digits.
  EXPECT_EQ(Json, TRecord::parse(R"({
      "program": "vemrix-cli", "version": "1.2.3",
      "machine": {"file_tag": "Tag", "processor": "CPU \ufffd", "os": "Linux"},
      "context": {"host_name": "bench-1"},
      "warnings": ["busy & loud"],
      "results": [{"name": "long | name", "value": 1.5}, {"name": "b", "value": 12.25}],
      "ranking": [{"name": "b"}]})"));
  EXPECT_FALSE(TRecord::parse(RenderJson({}, Header)).contains("context")) << "no context given";
  // A document without tables still gives an empty array, so a reader can loop over the results
  // without a special case.
  EXPECT_EQ(TRecord::parse(RenderJson({}, Header))["results"], TRecord::array());
}

TEST(OutputFormatsTest, FormatsAreNamedInAnyCaseAndByTheFileExtension)
{
  EXPECT_EQ(OutputFormatNamed("JSON"), TOutputFormat::Json);
  EXPECT_EQ(OutputFormatNamed("Markdown"), TOutputFormat::Markdown);
  // A format's name and its file extension are separate: "md" is no name, although a path ending
  // in .md selects Markdown below.
  EXPECT_EQ(OutputFormatNamed("md"), std::nullopt);
  EXPECT_EQ(OutputFormatNamed(""), std::nullopt);
  for (const std::string& Name : OutputFormatNames()) EXPECT_TRUE(OutputFormatNamed(Name)) << Name;

  struct TCase {
    const char* Path;
    std::optional<TOutputFormat> Format;
  };
  // The extension is taken from the last path component, so the dot in "dir.x" does not count, and
  // its case is ignored. A name such as ".json" is all file name and has no extension.
  const TCase Cases[] = {
      {"run.json", TOutputFormat::Json},
      {"dir.x/run.CSV", TOutputFormat::Csv},
      {"fleet.html", TOutputFormat::Html},
      {"fleet.htm", TOutputFormat::Html},
      {"notes.md", TOutputFormat::Markdown},
      {"run.txt", std::nullopt},
      {"run", std::nullopt},
      {"run.table", std::nullopt},
      {".json", std::nullopt},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(OutputFormatOfPath(Case.Path), Case.Format) << Case.Path;
}

}  // namespace
