// Which bodies the update run takes for programs: a body shorter than kLeastProgramSize whose
// object names a program is an error page, not the program.
#pragma once

#include <string_view>

constexpr int kLeastProgramSize = 1000;

// True when the object path names ".exe" (in any case) anywhere but at its very start. The
// run asks for "<server folder>/<manifest name>", so every manifest name holding ".exe" names
// a program.
bool IsProgramObject(std::string_view object);
