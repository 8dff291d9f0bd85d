// The key reader of the configuration file. A key is found by a plain, case-sensitive search
// anywhere in the text, even inside another line or value; its value begins after the first
// "=" that follows it.
#pragma once

#include <string>

// 1 when the key and an "=" after it were found. The value is the number made of the decimal
// digits right after the "="; no digits (a sign, a blank, a letter), or a number beyond
// 2147483647, give 0. value is 0 when the key is missing.
int ReadIntKey(const char* text, const char* key, int& value);

// 1 when the key and an "=" after it were found. The value is every byte after the "=" up to
// the first zero byte, CR or LF; blanks and "=" stay part of it. value is empty when the key is
// missing.
int ReadTextKey(const char* text, const char* key, std::string& value);
