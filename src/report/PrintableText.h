// Text from a file of unknown origin made safe to show: a terminal must not take a byte of it
// for a control sequence.
#pragma once

#include <string>
#include <string_view>

// The text with each control character (below 0x20, and 0x7F) written as an escape: \t for a
// tab, \xHH for the others. Other bytes, UTF-8 included, stay as they are.
std::string PrintableText(std::string_view Text);
