// The first tries of the files a run will fetch go out together, ahead of the entry the run is
// at, within the bound on requests in flight; a stop halts them all; a proxy that serves one
// connection at a time still carries the whole run.
#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tests/support/test_addresses.h"
#include "tests/support/tinyproxy_server.h"
#include "update/prefetcher.h"
#include "win32/wininet.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace tlg::test {
namespace {

// A manifest of count files of the same bytes, named f00.dll, f01.dll and on.
std::string SameFiles(int count, const std::string& bytes) {
    std::string manifest;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.dll", i);
        manifest += ManifestLine(name, bytes);
    }
    return manifest;
}

// Polls until done() holds or ten seconds have passed.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

int TemporaryFiles() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        if (entry.path().extension() == ".TMP") ++count;
    return count;
}

// The first file comes whole; every later connection gets no answer until the transfer's
// receive time-out. So the requests the server holds at once are the tries in flight, asked
// for while the run still waits for the first of them: the second file's.
TEST_F(UpdateRunTest, LaterFilesAreAskedForBeforeEarlierOnesArriveWithinTheBound) {
    DWORD receiveMs = 1500;
    InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    const std::string body = std::string(3000, 'o');
    const int files = 2 * kRequestsInFlight;
    ScriptedHttpServer server(
        tlg::test::kRunOverlapWebAddress,
        std::vector<Script>{Answer(SameFiles(files, body)), Answer(body), {ScriptStep::Hang()}});
    AnswerWith(tlg::test::kRunOverlapLocatorAddress, "http://" + server.HostPort() + "/x");

    std::thread worker(RunUpdate, nullptr);
    const std::size_t held = 2 + kRequestsInFlight; // the manifest and the first file besides
    EXPECT_TRUE(WaitFor([&] { return server.Requests().size() >= held; }));
    // None beyond the bound: the held requests end only at the time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.Requests().size(), held);
    EXPECT_EQ(server.Connections(), held);
    // The status line stays with the manifest's order: the run waits for the second file.
    EXPECT_EQ(g_UpdateProgress.strStatus.Get(), "Downloading f01.dll");

    g_UpdateProgress.bClosing = 1;
    worker.join();
    EXPECT_EQ(g_UpdateProgress.bFinished.load(), 1);
    EXPECT_EQ(server.Requests().size(), held) << "a request after the stop";
    EXPECT_TRUE(MessageTexts().empty());
    // Only the verified first file stays, recorded for the next run; the cut tries left none.
    EXPECT_FALSE(fs::exists("f00.dll"));
    EXPECT_EQ(TemporaryFiles(), 1);
    EXPECT_NE(ReadText("tlgstage.lst").find(";f00.dll\n"), std::string::npos);
    receiveMs = 60000;
    InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
}

// tinyproxy turns away a connection beyond the one it serves: the tries that were turned away
// end the overlap and are made again, one after the other, and every file arrives.
TEST_F(UpdateRunTest, AProxyThatServesOneConnectionAtATimeStillCarriesTheRun) {
    const fs::path release = scratch_.root() / "www" / "dl";
    std::string manifest;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "p" + std::to_string(i) + ".dll";
        const std::string bytes = std::string(2000 + 100 * i, static_cast<char>('a' + i));
        WriteText(release / name, bytes);
        manifest += ManifestLine(name, bytes);
        names.push_back(name);
    }
    WriteText(release / "tlgrep.ini", manifest);
    NginxServer nginx(tlg::test::kRunOneConnectionWebAddress, (scratch_.root() / "www").string());
    TinyproxyServer proxy(tlg::test::kRunOneConnectionProxyAddress, "", "", 0, 1);
    WriteText("TovoLiteGuard.cfg", "iLang=1\r\nbUseProxy=1\r\nProxyAdres=" +
                                       std::string(tlg::test::kRunOneConnectionProxyAddress) +
                                       "\r\nProxyPort=" + std::to_string(proxy.Port()) + "\r\n");
    AnswerWith(tlg::test::kRunOneConnectionLocatorAddress, "http://" + nginx.HostPort() + "/dl");

    RunOnWorker();
    EXPECT_NE(ReadText(proxy.Log()).find("Refusing new connections"), std::string::npos)
        << "the tries did not overlap";
    EXPECT_TRUE(MessageTexts().empty());
    for (const std::string& name : names)
        EXPECT_EQ(ReadText(name), ReadText(release / name)) << name;
}

} // namespace
} // namespace tlg::test
