/*
 * Checks how the updater turns the locator's UDP answer into a download URL, and what it falls
 * back to when no usable answer comes. Most tests start a local responder or the real locator
 * service, direct the process-wide locator settings to its port and call LocateUpdateServer. The
 * last tests drive LocatorClient directly. Settings and pinned release keys are global, so each
 * test that changes them has to restore them.
 */
#include "update/locator.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/locator_service.h"
#include "tests/support/test_addresses.h"
#include "tests/support/udp_responder.h"
#include "tools/manifest/signing_key.h"
#include "update/hex_text.h"
#include "update/locator_client.h"
#include "update/release_keys.h"
#include "update/release_scope.h"
#include "update/stop_token.h"
#include "update/utc_time.h"

namespace {

// Loopback address of these tests; every server binds a free port on it.
const char* const kAddress = tlg::test::kLocatorTestAddress;
// Bounds two tests from opposite sides: a silent server must cost at least this long, an
// unresolvable host less.
constexpr int kShortWaitMs = 300;

class LocateUpdateServerTest : public ::testing::Test {
protected:
    void PointAt(const std::string& host, int port) {
        SetLocatorSettings({host, port, kShortWaitMs});
    }
    // Without this, later tests in the same process would ask a port whose server is gone.
    void TearDown() override { SetLocatorSettings(DefaultLocatorSettings()); }
};

TEST_F(LocateUpdateServerTest, TakesTheUrlBeforeTheSemicolonAndAppendsTwoSlashes) {
    struct Case {
        const char* answer;
        const char* url;
    };
    const Case cases[] = {
        {"http://host/dl;x", "http://host/dl//"},
        {"http://host/dl/", "http://host/dl///"},
        {"http://127.0.0.45/download/;a;b", "http://127.0.0.45/download///"},
    };
    for (const Case& c : cases) {
        tlg::test::LocatorService service(kAddress, c.answer);
        PointAt(kAddress, service.Port());
        EXPECT_EQ(LocateUpdateServer(), c.url) << c.answer;
    }
}

TEST_F(LocateUpdateServerTest, OnlyTheBytesBeforeAZeroCount) {
    // The length is given because the text holds a zero byte, where a plain literal would end: 10
    // bytes, the zero, then 10 more make 21.
    tlg::test::UdpResponder responder(kAddress, std::string("http://a/b\0;http://c/", 21));
    PointAt(kAddress, responder.Port());
    EXPECT_EQ(LocateUpdateServer(), "http://a/b//");
}

TEST_F(LocateUpdateServerTest, EmptyAnswerGivesTwoSlashes) {
    // A single zero byte is a real datagram that reads as empty text. An empty string would make
    // the responder stay silent instead, as in the next test.
    tlg::test::UdpResponder responder(kAddress, std::string(1, '\0'));
    PointAt(kAddress, responder.Port());
    EXPECT_EQ(LocateUpdateServer(), "//");
}

TEST_F(LocateUpdateServerTest, SilentLocatorGivesTheFallbackAfterTheWait) {
    tlg::test::UdpResponder silent(kAddress, "");
    PointAt(kAddress, silent.Port());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LocateUpdateServer(),
              std::string("http://") + kAddress + "/download/TovoLiteGuard2007/");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortWaitMs));
    // One request went out, exactly 26 bytes: the code 2 and the request text.
    auto received = silent.Received();
    // Exactly one, so the request is not repeated during the wait.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::string("\x02KnsbCyq:RgtbAqvbYnyou8456"));
}

TEST_F(LocateUpdateServerTest, UnresolvableHostGivesTheFallbackAtOnce) {
    // Names under .invalid are reserved never to resolve, so the lookup fails and no wait for an
    // answer begins. The fallback is still built from the configured host.
    PointAt("no-such-host.invalid", 2000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LocateUpdateServer(), "http://no-such-host.invalid/download/TovoLiteGuard2007/");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortWaitMs));
}

TEST_F(LocateUpdateServerTest, AnAnswerFromAnotherSenderIsIgnored) {
    // Whatever a stranger sends first, a URL or more than the reply buffer holds, the wait goes
    // on for the server's answer.
    for (const std::string& stranger :
         {std::string("http://planted/y"), std::string(LocatorClient::kReplyCapacity + 1, 'x')}) {
        // The third argument is what the other sender sends ahead of the real answer.
        tlg::test::UdpResponder responder(kAddress, "http://good/x", stranger);
        PointAt(kAddress, responder.Port());
        EXPECT_EQ(LocateUpdateServer(), "http://good/x//") << stranger.size();
    }
}

TEST_F(LocateUpdateServerTest, UrlLongerThanTheAnswerBufferCountsAsNoAnswer) {
    const std::string fits = "http://h/" + std::string(1013 - 9, 'a');
    tlg::test::UdpResponder longest(kAddress, fits + ";tail");
    PointAt(kAddress, longest.Port());
    EXPECT_EQ(LocateUpdateServer(), fits + "//");

    tlg::test::UdpResponder too_long(kAddress, fits + "a;tail");
    PointAt(kAddress, too_long.Port());
    EXPECT_EQ(LocateUpdateServer(),
              std::string("http://") + kAddress + "/download/TovoLiteGuard2007/");
}

// A stop token for product, signed with key, that expires at expires.
std::string StopToken(const SigningKey& key, std::string_view product, std::int64_t expires) {
    const std::string body = FormatStopTokenBody({std::string(product), expires});
    return FormatStopToken(body, *key.Sign(body));
}

SigningKey NewKey() {
    std::string error;
    return *SigningKey::Generate(error);
}

TEST_F(LocateUpdateServerTest, WithKeysPinnedOnlyASignedCurrentStopForThisProductStopsTheRun) {
    const SigningKey vendor = NewKey(), stranger = NewKey();
    const std::int64_t later = CurrentUtcTime() + 3600;
    const std::string good = StopToken(vendor, ReleaseProduct(), later);
    std::string changed = good;
    // Swaps the last character for a different digit, whatever it was, so the token keeps its
    // length and form but its signature no longer fits.
    changed[good.size() - 1] = changed[good.size() - 1] == '0' ? '1' : '0';
    const std::string stop = "http://127.0.0.1/";
    const std::string fallback = std::string("http://") + kAddress + "/download/TovoLiteGuard2007/";
    const struct {
        const char* what;
        std::string answer;
        bool stops;
    } cases[] = {
        {"a signed stop", stop + ";" + good, true},
        {"a signed stop among other fields", stop + ";x;" + good + ";y", true},
        {"no token", stop, false},
        {"text after the ';' only", stop + ";stop", false},
        {"signed by another key", stop + ";" + StopToken(stranger, ReleaseProduct(), later), false},
        {"another product's", stop + ";" + StopToken(vendor, "OtherGuard", later), false},
        {"expired", stop + ";" + StopToken(vendor, ReleaseProduct(), CurrentUtcTime() - 1), false},
        {"a changed signature", stop + ";" + changed, false},
        {"a token before the ';' counts for nothing", stop + good + ";", false},
    };
    const std::vector<std::string> saved = GetReleaseKeys();
    // Only the vendor's key is pinned, as hex text; the stranger's signature is well formed but
    // unknown.
    SetReleaseKeys({HexText(vendor.PublicKey())});
    for (const auto& c : cases) {
        tlg::test::LocatorService service(kAddress, c.answer);
        PointAt(kAddress, service.Port());
        // What a believed stop returns: the text before the first ';' with the usual two slashes.
        const std::string url = c.answer.substr(0, c.answer.find(';')) + "//";
        EXPECT_EQ(LocateUpdateServer(), c.stops ? url : fallback) << c.what;
    }
    {
        // An answer that does not stop the run needs no token.
        tlg::test::LocatorService service(kAddress, "http://host/dl;x");
        PointAt(kAddress, service.Port());
        EXPECT_EQ(LocateUpdateServer(), "http://host/dl//");
    }
    // An empty list means no key is pinned, which switches the token check off.
    SetReleaseKeys({});
    {
        // Without keys, the answer's URL alone decides, as it always did.
        tlg::test::LocatorService service(kAddress, stop + ";x");
        PointAt(kAddress, service.Port());
        EXPECT_EQ(LocateUpdateServer(), stop + "//");
    }
    // The keys outlive the test and TearDown does not touch them, so they are put back here.
    SetReleaseKeys(saved);
}

TEST(LocatorDefaults, VendorHostPortAndTenSeconds) {
    LocatorSettings settings = DefaultLocatorSettings();
    EXPECT_FALSE(settings.strHost.empty());
    EXPECT_EQ(settings.iPort, 2000);
    EXPECT_EQ(settings.iWaitMs, 10000);
    EXPECT_EQ(FallbackUpdateUrl(), "http://" + settings.strHost + "/download/TovoLiteGuard2007/");
}

TEST(LocatorClientQuery, CutsTheAnswerToTheCapacity) {
    tlg::test::UdpResponder responder(kAddress, "0123456789");
    LocatorClient client;
    ASSERT_TRUE(client.SetServer(kAddress, responder.Port()));
    client.SetRequest("abc");
    char reply[5];
    // The size counts the closing zero, so 5 bytes hold "0123". The last argument, 7, goes out as
    // the byte in front of the request text.
    ASSERT_TRUE(client.Query(reply, sizeof reply, 1000, 7));
    EXPECT_STREQ(reply, "0123");
    // The literal is split because "\x07abc" would read a, b and c as further hex digits.
    EXPECT_EQ(responder.Received().at(0), "\x07"
                                          "abc");
}

// Unlike the cut above, where 10 bytes were shortened to fit the caller's buffer, a datagram of
// 2049 bytes makes the query fail, so no truncated answer is taken for a whole one.
TEST(LocatorClientQuery, AnswerLargerThanTheReplyBufferFails) {
    tlg::test::UdpResponder responder(kAddress, std::string(2049, 'x'));
    LocatorClient client;
    ASSERT_TRUE(client.SetServer(kAddress, responder.Port()));
    EXPECT_FALSE(client.Query(client.Reply(), LocatorClient::kReplyCapacity, 1000, 2));
}

} // namespace
