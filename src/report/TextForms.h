// Text as it leaves the program for a terminal or a spreadsheet, whatever bytes it came with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text with each control character (below 0x20, and 0x7F) written as an escape: \t for a
// tab, \xHH for the others, so that a terminal never takes a byte of a file of unknown origin
// for a control sequence. Other bytes, UTF-8 included, stay as they are.
std::string PrintableText(std::string_view Text);

// The text with each control character written as JSON writes it in a string (\b, \f, \n,
// \r, \t, \u00hh for the others, and \u007f for DEL), for a table whose values come from the
// machine (a processor's brand string holds whatever its maker put there). Other bytes stay.
std::string JsonEscapedControls(std::string_view Text);

// One CSV record with its line end: the fields joined by commas, each quoted, its quotes
// doubled, only where a comma, quote or line break needs it.
std::string CsvLine(const std::vector<std::string>& Fields);
