// Texts between Windows-1250 and the terminal's character set (the locale's codeset), at the
// edge where the headless display talks to a terminal. A character the other side cannot
// show becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace plat::user::terminal {

class TerminalEncoding {
public:
    // A codeset as iconv names it ("UTF-8", "ISO-8859-2", "ANSI_X3.4-1968"); one that iconv
    // does not know counts as ASCII.
    explicit TerminalEncoding(std::string codeset);

    // The codeset of the environment's locale (LC_ALL, LC_CTYPE, LANG), ASCII for "C".
    static std::string locale_codeset();

    const std::string& codeset() const { return codeset_; }

    // What the terminal shows of a Windows-1250 text. No control character reaches the
    // terminal but the line feed: a carriage return is dropped, a tab becomes a blank and
    // every other one "?", so a text can never move the cursor or send an escape sequence.
    std::string from_cp1250(std::string_view cp1250) const;

    // What a line typed on the terminal is in Windows-1250.
    std::string to_cp1250(std::string_view typed) const;

private:
    std::string codeset_;
    bool utf8_;
};

} // namespace plat::user::terminal
