// Lines of the vendor's text files (the signature file, the delta index): each ends with a
// line feed, and a file's last line too.
#pragma once

#include <string_view>

// Takes the next line, without its line feed, off the front of text; false when no line
// feed ends it.
bool TakeLine(std::string_view& text, std::string_view& line);
