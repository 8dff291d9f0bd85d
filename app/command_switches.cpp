/*
 * Reads the same command line in two separate passes. ReadCommandSwitches searches the whole
 * lowered text, so quotes and word bounds do not matter to it; ReadCommandOption goes through the
 * split words and stops at the first that decides. Neither sets g_bStartup, which is left to the
 * caller.
 */
#include "app/command_switches.h"

#include "framework/cstring.h"

#include <vector>

int g_bStartup = 0;

namespace {

// The words of a Windows command line: split at blanks and tabs outside double quotes, the
// quotes themselves dropped.
std::vector<std::string> SplitWords(const char* commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char* p = commandLine; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            // A quote alone begins a word, so "" yields an empty one, which ReadCommandOption
            // skips.
            inWord = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::string Lower(const std::string& text) {
    CString lower = text.c_str();
    lower.MakeLower();
    return lower.str();
}

} // namespace

CommandSwitches ReadCommandSwitches(const char* commandLine) {
    CString lower = commandLine;
    lower.MakeLower();
    CommandSwitches switches;
    switches.bNoCopy = lower.Find("/nocopy") >= 0;
    switches.bStartup = lower.Find("/startup") >= 0;
    switches.bProxy = lower.Find("/proxy") >= 0 || lower.Find("--proxy") >= 0;
    return switches;
}

CommandOption ReadCommandOption(const char* commandLine) {
    for (const std::string& word : SplitWords(commandLine)) {
        // Lowered because the switch search accepts "--PROXY" too; the other options keep their
        // case, so "-v" is refused.
        if (word.empty() || word[0] != '-' || Lower(word) == "--proxy") continue;
        if (word == "-h" || word == "--help") return {CommandRequest::help, word};
        if (word == "-V" || word == "--version") return {CommandRequest::version, word};
        return {CommandRequest::refused, word};
    }
    return {};
}
