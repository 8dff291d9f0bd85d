// The record of verified local files: its one spelling, and that anything else is no record.
#include "update/hex_text.h"
#include "update/verified_files.h"

#include <gtest/gtest.h>

namespace {

TEST(VerifiedFiles, ParsingGivesBackWhatWasFormatted) {
    // The second name holds spaces and the bytes 0x9C and 0xEA; its literal is split because the c
    // after \x9C would otherwise be read as a further hex digit.
    const VerifiedFiles files = {
        {"a.dll", {{3, 1767225600123456789, 2049, 131}, *Sha256("abc", 3)}},
        {"lang\\pl\\Wiadomo\x9C"
         "ci z odst\xEApem.txt",
         {{0, -5, 0, UINT64_MAX}, *Sha256("", 0)}},
    };
    const std::string text = FormatVerifiedFiles(files);
    // The header line is 21 characters long with its line feed at index 20, so searching from 21
    // finds the end of the first record.
    EXPECT_EQ(text.substr(0, text.find('\n', 21) + 1),
              "tlg-verified-files 1\n3 1767225600123456789 2049 131 " + Sha256Hex("abc", 3) +
                  " a.dll\n");
    EXPECT_EQ(ParseVerifiedFiles(text), files);
    EXPECT_TRUE(ParseVerifiedFiles("tlg-verified-files 1\n").empty());
}

TEST(VerifiedFiles, ARecordNotInItsFormCountsAsEmpty) {
    const std::string header = "tlg-verified-files 1\n";
    const std::string digest(64, 'e');
    const std::string good = "1 2 3 4 " + digest + " a\n";
    // The unchanged line must parse, or the empty results below would say nothing about the change
    // made in each text.
    ASSERT_EQ(ParseVerifiedFiles(header + good).size(), 1u);
    // The last two texts hold well-formed lines, yet a repeated name or b before a empties the
    // whole result.
    for (const std::string& text : {
             "tlg-verified-files 2\n" + good,
             header + "1 2 3 4 " + digest + " a", // no line feed
             header + "01 2 3 4 " + digest + " a\n",
             header + "+1 2 3 4 " + digest + " a\n",
             header + "1 2 3 -4 " + digest + " a\n",
             header + "1 2 3 " + digest + " a\n",
             header + "1 2 3 4 " + std::string(64, 'E') + " a\n",
             header + "1 2 3 4 " + digest + " \n",
             header + good + good,
             header + "1 2 3 4 " + digest + " b\n" + good,
         })
        EXPECT_TRUE(ParseVerifiedFiles(text).empty()) << text;
}

} // namespace
