// Text as it leaves the program for a terminal, whatever bytes it came with.
#pragma once

#include <string>
#include <string_view>

// The text with each control character (below 0x20, and 0x7F) written as an escape: \t for a
// tab, \xHH for the others, so that a terminal never takes a byte of a file of unknown origin
// for a control sequence. Other bytes, UTF-8 included, stay as they are.
std::string PrintableText(std::string_view Text);
