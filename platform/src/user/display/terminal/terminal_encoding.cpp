/*
 * Converts text between Windows-1250 and the terminal's codeset, with UTF-8 as the step between.
 * Going out, each byte is first filtered and turned into UTF-8, which is the result itself on a
 * UTF-8 terminal and goes through iconv on another. Coming in, the typed bytes become UTF-8 before
 * the Windows-1250 conversion. The constructor settles which way is taken, so both directions rely
 * on the same codeset and flag.
 */
#include "user/display/terminal/terminal_encoding.h"

#include "text/cp1250.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace plat::user::terminal {

namespace {

constexpr char kAscii[] = "ANSI_X3.4-1968";

bool is_utf8(const std::string& codeset) {
    return strcasecmp(codeset.c_str(), "UTF-8") == 0 || strcasecmp(codeset.c_str(), "UTF8") == 0;
}

// An iconv conversion for the life of one call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as the value -1, not as null, so a null test would miss it.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can into `out`; false at a sequence it cannot convert
    // (then `in` starts with it).
    bool convert(std::string_view& in, std::string& out) {
        char buffer[256];
        while (!in.empty()) {
            char* from = const_cast<char*>(in.data());
            size_t from_left = in.size();
            char* to = buffer;
            size_t to_left = sizeof(buffer);
            const size_t result = iconv(cd_, &from, &from_left, &to, &to_left);
            out.append(buffer, static_cast<size_t>(to - buffer));
            in.remove_prefix(in.size() - from_left);
            // E2BIG only means that the buffer is full: what was converted has been appended and
            // taken off the input, so the loop goes on with the rest. Other errors stop at the
            // sequence that caused them, including one cut short at the end of the input.
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

// What the terminal shows of one Windows-1250 byte, in UTF-8.
std::string shown_character(unsigned char byte) {
    if (byte == '\n') return "\n";
    if (byte == '\r') return "";
    if (byte == '\t') return " ";
    const char32_t c = text::unicode_from_cp1250(byte);
    // The test is on the Unicode value, not the byte: byte 0x80 is the euro sign (U+20AC) and is
    // shown, while U+007F to U+009F are control characters.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "?";
    return text::utf8_from_cp1250(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

// The codeset named in a locale name ("pl_PL.ISO-8859-2@euro"), for a locale this system
// does not have.
std::string codeset_in_name(const char* name) {
    const char* dot = name ? std::strchr(name, '.') : nullptr;
    if (!dot) return kAscii;
    std::string codeset(dot + 1);
    // Without an "@" find() gives npos, and substr() then keeps the whole rest.
    return codeset.substr(0, codeset.find('@'));
}

} // namespace

TerminalEncoding::TerminalEncoding(std::string codeset)
    : codeset_(std::move(codeset)), utf8_(is_utf8(codeset_)) {
    if (!utf8_ && !Converter(codeset_.c_str(), "UTF-8").ok()) codeset_ = kAscii;
}

std::string TerminalEncoding::locale_codeset() {
    // newlocale reads the environment without changing the locale of the process, and gives null
    // if that locale is not installed. The name belongs to the locale object, so it is copied
    // before freelocale.
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        std::string codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        return codeset;
    }
    // The order is the precedence of the variables, and an empty one counts as unset. With LC_ALL
    // empty, LC_CTYPE unset and LANG "pl_PL.UTF-8" the result is "UTF-8".
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return codeset_in_name(value);
    return kAscii;
}

std::string TerminalEncoding::from_cp1250(std::string_view cp1250) const {
    std::string out;
    if (utf8_) {
        for (unsigned char byte : cp1250)
            out += shown_character(byte);
        return out;
    }
    Converter converter(codeset_.c_str(), "UTF-8");
    // Converting one character at a time limits a failure to a single "?". A dropped carriage
    // return is an empty string, which converts successfully to nothing.
    for (unsigned char byte : cp1250) {
        const std::string utf8 = shown_character(byte);
        std::string_view in = utf8;
        std::string converted;
        out += converter.convert(in, converted) ? converted : "?";
    }
    return out;
}

std::string TerminalEncoding::to_cp1250(std::string_view typed) const {
    if (utf8_) return text::cp1250_from_utf8(typed);
    Converter converter("UTF-8", codeset_.c_str());
    std::string utf8;
    // Each failure leaves the bad sequence at the front of the input. One byte of it is replaced
    // by "?" and skipped, so the loop always moves on and keeps what was converted before.
    while (!converter.convert(typed, utf8)) {
        utf8 += '?';
        typed.remove_prefix(1);
    }
    return text::cp1250_from_utf8(utf8);
}

} // namespace plat::user::terminal
