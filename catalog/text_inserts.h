// Catalog texts with inserts: "%1", "%2", ... stand for the first, second, ... insert, as in
// the system's message texts; "%%" is one "%". The texts are the catalog's; the inserts are
// what the program knows at the moment (a host, a file name, a number).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> inserts);

// FillText of catalog text number in the language of the run.
std::string GetTextWith(int number, std::initializer_list<std::string_view> inserts);
