// The Windows rules for a command line: arguments joined into one text, and split back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::process {

// Splits parameters the way a Windows program's start-up code does: blanks and tabs separate
// arguments outside double quotes; a double quote starts or ends a quoted part and is dropped;
// inside quotes, "" stands for one quote; 2n backslashes before a quote give n backslashes
// (and the quote acts), 2n+1 give n backslashes and a literal quote; other backslashes are
// literal. "" alone is an empty argument.
std::vector<std::string> split_command_line(std::string_view text);

// Joins arguments with one blank between them, each quoted when it holds a blank, a tab or a
// double quote or is empty, so that split_command_line gives them back as they were.
std::string join_command_line(const std::vector<std::string>& arguments);

} // namespace plat::process
