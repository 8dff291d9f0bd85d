#include "tests/update/counting_http_server.h"
#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tests/support/scripted_http_server.h"

#include <sys/stat.h>

namespace tlg_test {
namespace {

using tlg::test::CountingHttpServer;
using tlg::test::HttpResponse;

const std::string kErrorUpdating = "Error: Error updating TovoLiteGuard";
const std::string kErrorConnecting = "Error: Unable do connect the update server";

std::string Bytes(char fill, std::size_t size) {
    return std::string(size, fill);
}

ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

TEST_F(UpdateRunTest, BringsChangedAndMissingFilesInStepAndLeavesTheRestAlone) {
    const fs::path release = scratch_.root() / "www" / "dl";
    const std::string current = "abc";
    const std::string changed = Bytes('n', 5000);
    const std::string missing = Bytes('m', 70000);
    const std::string program = Bytes('p', 1000);
    const std::string nested = "nested";
    WriteText(release / "a.dll", current);
    WriteText(release / "b.dll", changed);
    WriteText(release / "c.dll", missing);
    WriteText(release / "Setup.EXE", program);
    WriteText(release / "sub" / "e.dat", nested);
    WriteText(scratch_.root() / "www" / "evil.dll", "outside");
    const std::string manifest = ManifestLine("a.dll", current) + ManifestLine("b.dll", changed) +
                                 ManifestLine("..\\evil.dll", "outside") + std::string(3000, 'x') +
                                 ";1;1\r\n" + // too long to trust
                                 ManifestLine("c.dll", missing) +
                                 ManifestLine("Setup.EXE", program) +
                                 ManifestLine("sub/e.dat", nested);
    WriteText(release / "tlgrep.ini", manifest);

    WriteText("a.dll", current);
    WriteText("b.dll", "old b");
    const ino_t untouched = InodeOf("a.dll");
    tlg::test::NginxServer nginx("127.0.0.40", (scratch_.root() / "www").string());
    AnswerWith("127.0.0.41", "http://" + nginx.HostPort() + "/dl");

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(InodeOf("a.dll"), untouched);
    EXPECT_EQ(ReadText("b.dll"), changed);
    EXPECT_EQ(ReadText("c.dll"), missing);
    EXPECT_EQ(ReadText("Setup.EXE"), program);
    EXPECT_EQ(ReadText("sub/e.dat"), nested);
    EXPECT_FALSE(fs::exists(scratch_.root() / "evil.dll"))
        << "a name outside the folder is refused";
    EXPECT_EQ(g_UpdateProgress.iManifestSize.load(), static_cast<int>(manifest.size()));
    EXPECT_EQ(g_UpdateProgress.iManifestPos.load(),
              static_cast<int>(manifest.size() - ManifestLine("sub/e.dat", nested).size()));
    EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "Downloading sub/e.dat");
    // The run's configuration record was written back with all its lines.
    EXPECT_NE(ReadText("TovoLiteGuard.cfg").find("ProxyPort=0"), std::string::npos);
}

TEST_F(UpdateRunTest, RetriesEachFileUpToEightTimes) {
    const std::string good = Bytes('g', 4000);
    const std::string other = Bytes('o', 10);
    const std::string manifest = ManifestLine("first.dll", good) +
                                 ManifestLine("second.dll", good) + ManifestLine("third.dll", good);
    // first.dll fails seven times in the ways a try can fail, then arrives; second.dll never
    // arrives whole.
    CountingHttpServer server("127.0.0.42", [&](const std::string& path, int count) -> std::string {
        if (path == "/x/tlgrep.ini") return HttpResponse(200, "OK", manifest);
        if (path == "/x/first.dll") {
            switch (count) {
            case 1:
                return HttpResponse(404, "Not Found", "<html>gone</html>");
            case 2:
                return ""; // closed without answer
            case 3:
                return HttpResponse(200, "OK", good).substr(0, 2000); // cut short
            case 4:
                return HttpResponse(200, "OK", good + "x"); // wrong checksum
            case 5:
            case 6:
            case 7:
                return HttpResponse(200, "OK", other);
            default:
                return HttpResponse(200, "OK", good);
            }
        }
        if (path == "/x/second.dll") return HttpResponse(200, "OK", other);
        return HttpResponse(200, "OK", good);
    });
    AnswerWith("127.0.0.43", "http://" + server.HostPort() + "/x");

    RunOnWorker();
    EXPECT_EQ(ReadText("first.dll"), good);
    EXPECT_FALSE(fs::exists("second.dll"));
    EXPECT_FALSE(fs::exists("third.dll"));
    const auto requests = server.Requests();
    EXPECT_EQ(requests.at("/x/first.dll"), 8);
    EXPECT_EQ(requests.at("/x/second.dll"), 8);
    EXPECT_FALSE(requests.contains("/x/third.dll")) << "the rest of the manifest is skipped";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kErrorConnecting});
}

TEST_F(UpdateRunTest, AProgramBodyShorterThan1000BytesIsNeverTheFile) {
    for (const std::size_t size : {999u, 1000u}) {
        plat::ui::clear_message_box_calls();
        fs::remove("Setup.EXE");
        const std::string body = Bytes('e', size);
        CountingHttpServer server("127.0.0.44", [&](const std::string& path, int) {
            return HttpResponse(200, "OK",
                                path == "/x/tlgrep.ini" ? ManifestLine("Setup.EXE", body) : body);
        });
        AnswerWith("127.0.0.45", "http://" + server.HostPort() + "/x");
        RunOnWorker();
        if (size == 999) {
            EXPECT_FALSE(fs::exists("Setup.EXE"));
            EXPECT_EQ(server.Requests().at("/x/Setup.EXE"), 8);
            EXPECT_EQ(MessageTexts(), std::vector<std::string>{kErrorConnecting});
        } else {
            EXPECT_EQ(ReadText("Setup.EXE"), body);
            EXPECT_TRUE(MessageTexts().empty());
        }
        locator_.reset();
    }
}

TEST_F(UpdateRunTest, EndsQuietlyOrWithOneMessageWhenThereIsNoManifestToWorkThrough) {
    CountingHttpServer server("127.0.0.46", [](const std::string& path, int) {
        return path == "/empty/tlgrep.ini" ? HttpResponse(200, "OK", "") : std::string();
    });
    // The run-time check would ask this server if it ran.
    CountingHttpServer runtime("127.0.0.47", [](const std::string&, int) { return std::string(); });
    SetRuntimeInstallerSettings({runtime.HostPort(), {}});
    WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST", "no");
    ::setenv("SystemRoot", "C:\\nowhere", 1);
    WriteText("keep.dll", "keep");

    struct Case {
        std::string url;
        std::vector<std::string> messages;
        bool runtimeChecked;
    };
    const Case cases[] = {
        {"http://127.0.0.1/x/", {}, false},                   // "no update"
        {"http://" + server.HostPort() + "/empty", {}, true}, // an empty manifest
        {"http://127.0.0.48:9/x", {kErrorUpdating}, true},    // nothing listens there
        {"http://" + server.HostPort() + "/closed", {kErrorUpdating}, true},
    };
    for (const Case& c : cases) {
        plat::ui::clear_message_box_calls();
        g_UpdateProgress.bFinished = 0;
        const int before = runtime.Requests().size() ? runtime.Requests().begin()->second : 0;
        AnswerWith("127.0.0.49", c.url);
        RunOnWorker();
        EXPECT_EQ(MessageTexts(), c.messages) << c.url;
        const int after = runtime.Requests().size() ? runtime.Requests().begin()->second : 0;
        EXPECT_EQ(after - before, c.runtimeChecked ? 1 : 0) << c.url;
        EXPECT_EQ(ReadText("keep.dll"), "keep");
        locator_.reset();
    }
    ::unsetenv("SystemRoot");
}

} // namespace
} // namespace tlg_test
