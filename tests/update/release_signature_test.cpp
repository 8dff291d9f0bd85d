// The release signature file: its exact text, what the reader refuses, and whose signature
// it takes.
#include "tools/manifest/signing_key.h"
#include "update/build_setting_list.h"
#include "update/hex_text.h"
#include "update/release_signature.h"
#include "update/utc_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each call generates a new key, so a test can hold a vendor's key and a foreign one side by side.
SigningKey NewKey() {
    std::string error;
    std::optional<SigningKey> key = SigningKey::Generate(error);
    EXPECT_TRUE(key) << error;
    return *key;
}

// A fixed release that several tests share. The exact-text test spells out every value set here,
// so a change to one must be made there too.
SignedRelease SampleRelease() {
    SignedRelease release;
    release.strProduct = "TovoLiteGuard";
    release.strChannel = "stable";
    release.iExpires = 1893456000; // 2030-01-01T00:00:00Z
    release.uSerial = 42;
    release.manifestDigest = *Sha256("a.dll;3;310705", 14);
    release.files.emplace("a.dll", *Sha256("abc", 3));
    // The literal is split because a hex escape takes in every hex digit that follows: "\x9Cci"
    // would read the "c" as part of the byte.
    release.files.emplace("lang\\pl\\Wiadomo\x9C"
                          "ci.txt",
                          *Sha256("", 0)); // "ś" in 1250
    return release;
}

// The signature covers the exact bytes of the list, so the same string is signed and then written
// in front of the signature line.
std::string SignedFile(const SignedRelease& release, const SigningKey& key) {
    const std::string list = FormatSignedList(release);
    return FormatSignatureFile(list, *key.Sign(list));
}

TEST(ReleaseSignature, TheTextIsTheDocumentedOne) {
    // Fixes the order of the fields, the blanks between them and the line feed after each line.
    // The files follow in the order of their names, with the digest before the name so that a name
    // may hold blanks.
    const std::string list = FormatSignedList(SampleRelease());
    EXPECT_EQ(list,
              "tlg-release-signature 2\n"
              "product TovoLiteGuard\n"
              "channel stable\n"
              "expires 2030-01-01T00:00:00Z\n"
              "serial 42\n"
              "manifest " +
                  Sha256Hex("a.dll;3;310705", 14) +
                  "\n"
                  "file ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad a.dll\n"
                  "file e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 "
                  "lang\\pl\\Wiadomo\x9C"
                  "ci.txt\n");
    Ed25519Signature signature;
    // Formatting does not check the signature, so any 64 bytes will do here; they come out as 128
    // lower-case digits.
    signature.fill(0xAB);
    std::string digits;
    for (int i = 0; i < 64; ++i)
        digits += "ab";
    EXPECT_EQ(FormatSignatureFile(list, signature), list + "signature " + digits + "\n");
}

TEST(ReleaseSignature, ParsingGivesBackWhatWasFormatted) {
    // Zero and the largest 64-bit value are the ends of the serial's range, and both must survive
    // the round trip unchanged.
    for (const std::uint64_t serial : {std::uint64_t{0}, std::uint64_t{7}, UINT64_MAX}) {
        SignedRelease release = SampleRelease();
        release.uSerial = serial;
        const auto parsed = ParseSignedList(FormatSignedList(release));
        ASSERT_TRUE(parsed) << serial;
        EXPECT_EQ(parsed->uSerial, serial);
        EXPECT_EQ(parsed->manifestDigest, release.manifestDigest);
        EXPECT_EQ(parsed->files, release.files);
        EXPECT_EQ(parsed->strProduct, "TovoLiteGuard");
        EXPECT_EQ(parsed->strChannel, "stable");
        EXPECT_EQ(parsed->iExpires, release.iExpires);
        // Without an index line the optional stays empty, so an absent index can be told from one
        // with some digest.
        EXPECT_FALSE(parsed->indexDigest);
    }
    SignedRelease empty = SampleRelease();
    // A release without files is still a valid list, which then ends after its header fields.
    empty.files.clear();
    ASSERT_TRUE(ParseSignedList(FormatSignedList(empty)));
    EXPECT_TRUE(ParseSignedList(FormatSignedList(empty))->files.empty());
}

TEST(ReleaseSignature, AnIndexAndLaterFieldsAreCarriedInTheirPlace) {
    SignedRelease release = SampleRelease();
    release.indexDigest = *Sha256("index", 5);
    // Later fields are kept as whole lines, with or without a value, and may hold bytes above
    // 0x7F.
    release.laterFields = {"x-mirror http://mirror.example/dl", "x-note", "x-z \xB9 any bytes"};
    const std::string text = FormatSignedList(release);
    const std::string manifestLine = "manifest " + HexText(release.manifestDigest) + "\n";
    // The text searched for runs without a gap from the manifest line to the start of the first
    // file line. It therefore proves that the index comes right after the manifest, followed by
    // the later fields in the order given and then the files.
    EXPECT_NE(text.find(manifestLine + "index " + Sha256Hex("index", 5) +
                        "\nx-mirror http://mirror.example/dl\nx-note\nx-z \xB9 any bytes\nfile "),
              std::string::npos)
        << text;
    const auto parsed = ParseSignedList(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->indexDigest, release.indexDigest);
    EXPECT_EQ(parsed->laterFields, release.laterFields);
    EXPECT_EQ(parsed->files, release.files);
}

TEST(ReleaseSignature, AnythingButTheOneSpellingIsRefused) {
    // The pieces below are growing prefixes of a valid list: header, names, head and start. Most
    // cases swap or add one line, so that a refusal points to one rule.
    const std::string good = FormatSignedList(SampleRelease());
    const std::string header = "tlg-release-signature 2\n";
    const std::string names = "product P\nchannel c\n";
    const std::string digest = std::string(64, 'e');
    const std::string head = header + names + "expires 2030-01-01T00:00:00Z\n";
    const std::string start = head + "serial 1\nmanifest " + digest + "\n";
    const std::string file = "file " + digest + " a\n";
    // Some cases sit right at a limit: 18446744073709551616 is 2^64, one more than the serial can
    // hold, and 2030 is no leap year, so it has no 29 February. In the case of the empty product,
    // the 10 skipped bytes are the line "product P" with its line feed.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"the first version", "tlg-release-signature 1\n" + good.substr(header.size())},
        {"a later version", "tlg-release-signature 3\n" + good.substr(header.size())},
        {"no line feed at the end", good.substr(0, good.size() - 1)},
        {"carriage returns", "tlg-release-signature 2\r\n" + good.substr(header.size())},
        {"no product",
         header + "channel c\nexpires 2030-01-01T00:00:00Z\nserial 1\nmanifest " + digest + "\n"},
        {"an empty product", header + "product \n" + start.substr(header.size() + 10)},
        {"a blank in the channel",
         header + "product P\nchannel c d\n" + start.substr(header.size() + names.size())},
        {"channel before product",
         header + "channel c\nproduct P\n" + start.substr(header.size() + names.size())},
        {"no expiry", header + names + "serial 1\nmanifest " + digest + "\n"},
        {"an expiry in seconds",
         header + names + "expires 1893456000\nserial 1\nmanifest " + digest + "\n"},
        {"an expiry without its Z",
         header + names + "expires 2030-01-01T00:00:00\nserial 1\n" + "manifest " + digest + "\n"},
        {"an impossible date",
         header + names + "expires 2030-02-29T00:00:00Z\nserial 1\n" + "manifest " + digest + "\n"},
        {"serial with a leading zero", head + "serial 01\nmanifest " + digest + "\n"},
        {"serial with a sign", head + "serial +1\nmanifest " + digest + "\n"},
        {"serial beyond 64 bits", head + "serial 18446744073709551616\nmanifest " + digest + "\n"},
        {"serial missing", head + "manifest " + digest + "\n"},
        {"upper-case digest", head + "serial 1\nmanifest " + std::string(64, 'E') + "\n"},
        {"short digest", head + "serial 1\nmanifest " + std::string(63, 'e') + "\n"},
        {"a short index digest", start + "index " + std::string(63, 'e') + "\n"},
        {"an index after the files", start + file + "index " + digest + "\n"},
        {"a later field after the files", start + file + "x-note\n"},
        {"a later field before the index", start + "x-note\nindex " + digest + "\n"},
        {"a later field without a name", start + "x- value\n"},
        {"a later field with an upper-case name", start + "x-Note\n"},
        {"file without a name", start + "file " + digest + " \n"},
        {"file without a blank", start + "file " + digest + "a.dll\n"},
        {"names out of order", start + "file " + digest + " b\nfile " + digest + " a\n"},
        {"a name twice", start + "file " + digest + " a\nfile " + digest + " a\n"},
        {"an unknown line", start + "note hello\n"},
        {"a blank line", start + "\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseSignedList(c.text)) << c.what;
    // Shows that the shared prefix is itself accepted, so the refusals above come from what each
    // case adds to it.
    EXPECT_TRUE(ParseSignedList(start + "file " + digest + " a b\n")) << "names may hold blanks";
}

TEST(ReleaseSignature, OnlyAPinnedKeysSignatureOverTheUnchangedListIsTaken) {
    const SigningKey vendor = NewKey(), other = NewKey();
    const std::string file = SignedFile(SampleRelease(), vendor);

    // The matching key stands second, so a reader that tried only the first one would fail here.
    const auto taken = ReadSignatureFile(file, {other.PublicKey(), vendor.PublicKey()});
    ASSERT_TRUE(taken) << "any of the pinned keys will do";
    EXPECT_EQ(taken->files, SampleRelease().files);

    // With no key pinned nothing is taken; an empty list does not mean that any signature will do.
    EXPECT_FALSE(ReadSignatureFile(file, {}));
    EXPECT_FALSE(ReadSignatureFile(file, {other.PublicKey()}));
    EXPECT_FALSE(ReadSignatureFile(SignedFile(SampleRelease(), other), {vendor.PublicKey()}));

    // One changed byte anywhere, in the list or in the signature, and nothing is taken.
    for (std::size_t at = 0; at + 1 < file.size(); ++at) {
        // The loop leaves out the last byte, the closing line feed, whose absence is covered by
        // the table below.
        std::string changed = file;
        // Writes '1', or '2' where a '1' already stands, so the byte differs from the original at
        // every position.
        changed[at] = changed[at] == '1' ? '2' : '1';
        ASSERT_FALSE(ReadSignatureFile(changed, {vendor.PublicKey()})) << at;
    }
    // The signature line has to be the last one, and neither it nor the list is enough alone. It
    // is cut out with rfind because the first line, "tlg-release-signature 2", also contains
    // "signature ".
    const struct {
        const char* what;
        std::string text;
    } broken[] = {
        {"no line feed at the end", file.substr(0, file.size() - 1)},
        {"a line after the signature", file + "serial 43\n"},
        {"the signature line only", file.substr(file.rfind("signature "))},
        {"no signature line", FormatSignedList(SampleRelease())},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(ReadSignatureFile(b.text, {vendor.PublicKey()})) << b.what;
}

TEST(ReleaseSignature, ASignedListThatIsNotOneIsRefusedDespiteItsSignature) {
    const SigningKey vendor = NewKey();
    // The signature over this text is genuine, but product, channel, expiry and manifest are
    // missing. A valid signature must not spare the list its parsing.
    const std::string list = "tlg-release-signature 2\nserial 1\n";
    EXPECT_FALSE(
        ReadSignatureFile(FormatSignatureFile(list, *vendor.Sign(list)), {vendor.PublicKey()}));
}

TEST(UtcTime, OneSpellingPerInstant) {
    // Each row is checked in both directions. The dates include the epoch, the leap day of 2000, a
    // century year that has one because 400 divides it, and the last second that a four-digit year
    // can express.
    const struct {
        const char* text;
        std::int64_t seconds;
    } instants[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2000-02-29T23:59:59Z", 951868799},
        {"2030-01-01T00:00:00Z", 1893456000},
        {"9999-12-31T23:59:59Z", 253402300799},
    };
    for (const auto& instant : instants) {
        // ReadUtcTime gives an optional, and an empty one compares unequal to any number, so a
        // refusal fails here without being dereferenced.
        EXPECT_EQ(ReadUtcTime(instant.text), instant.seconds) << instant.text;
        EXPECT_EQ(FormatUtcTime(instant.seconds), instant.text);
    }
    // Besides values out of range, such as hour 24 or second 60, other spellings are refused: a
    // blank for the T, a one-digit month, a sign, or an offset in place of the Z. The 1969 text is
    // one second before the epoch.
    for (const char* text :
         {"2001-02-29T00:00:00Z", "2030-13-01T00:00:00Z", "2030-00-01T00:00:00Z",
          "2030-01-00T00:00:00Z", "2030-01-01T24:00:00Z", "2030-01-01T00:60:00Z",
          "2030-01-01T00:00:60Z", "1969-12-31T23:59:59Z", "2030-01-01 00:00:00Z",
          "2030-1-01T00:00:00Z", "+030-01-01T00:00:00Z", "2030-01-01T00:00:00+00:00", ""})
        EXPECT_FALSE(ReadUtcTime(text)) << text;
}

TEST(HexText, OneSpellingPerValue) {
    // The zero byte must give "00", and 0x9f shows that letters come out in lower case.
    const unsigned char bytes[] = {0x00, 0x9f, 0xff};
    EXPECT_EQ(HexText(bytes, 3), "009fff");
    unsigned char read[3] = {};
    EXPECT_TRUE(ReadHexText("009fff", read, 3));
    // The length is given because the first byte is zero, and a string built without it would end
    // there.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read), 3), std::string("\x00\x9f\xff", 3));
    // Three bytes need exactly six lower-case digits, so five or seven are refused, as are a "0x"
    // prefix and a blank.
    for (const char* text : {"009FFF", "009ff", "009fff0", "0x9fff", "009f f"})
        EXPECT_FALSE(ReadHexText(text, read, 3)) << text;
}

TEST(BuildSettingList, ItemsBetweenCommas) {
    // An empty setting gives no items, not one empty item.
    EXPECT_EQ(SplitBuildSettingList(""), std::vector<std::string>{});
    EXPECT_EQ(SplitBuildSettingList("a"), std::vector<std::string>{"a"});
    // Empty items are dropped wherever they arise: before the leading comma, between two commas
    // and after the last one.
    EXPECT_EQ(SplitBuildSettingList(",a,,b,"), (std::vector<std::string>{"a", "b"}));
}

} // namespace
