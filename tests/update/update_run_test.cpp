#include "tests/update/update_run_fixture.h"

#include "tests/support/nginx_server.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/test_addresses.h"
#include "win32/wininet.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace tlg::test {
namespace {

const std::string kErrorUpdating = "Error: Error updating TovoLiteGuard";
const std::string kErrorConnecting = "Error: Unable do connect the update server";

std::string Bytes(char fill, std::size_t size) {
    return std::string(size, fill);
}

// Comparing contents cannot tell an untouched file from one replaced by an equal copy. A new file
// renamed over the old one has another inode number, so an unchanged number shows that no such
// replacement took place.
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
    tlg::test::NginxServer nginx(tlg::test::kRunStepsWebAddress,
                                 (scratch_.root() / "www").string());
    AnswerWith(tlg::test::kRunStepsLocatorAddress, "http://" + nginx.HostPort() + "/dl");

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(g_UpdateProgress.bErrorShown.load(), 0);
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

// The object paths asked for, in the order the requests came.
std::vector<std::string> RequestedPaths(ScriptedHttpServer& server) {
    std::vector<std::string> paths;
    for (const std::string& head : server.Requests()) {
        // The path lies between the first two spaces of the request line. For "GET /x/first.dll
        // HTTP/1.1" the start is 4 and the next space is at 16, so 12 characters are taken.
        const std::size_t start = head.find(' ') + 1;
        paths.push_back(head.substr(start, head.find(' ', start) - start));
    }
    return paths;
}

// A response whose head promises the whole body but whose connection ends after part of it.
Script CutShort(const std::string& body, ScriptStep end) {
    // Half the body's length is cut from the end, so the head stays whole as long as the body is
    // not empty: with 4,000 bytes the client gets the head and 2,000 bytes. The pause gives these
    // bytes time to arrive before the last step, because a TCP reset can discard data the client
    // has not read yet.
    const std::string whole = HttpResponse(200, "OK", body);
    return {ScriptStep::Send(whole.substr(0, whole.size() - body.size() / 2)),
            ScriptStep::Pause(20), std::move(end)};
}

// Shortens how long a transfer waits for data, so that a server that hangs costs little.
class ShortReceiveTimeout {
public:
    // The option is set without a handle, so it holds for the whole process and would reach later
    // tests. The destructor therefore sets 60,000 ms again, whatever value was in force before.
    explicit ShortReceiveTimeout(DWORD ms) { Set(ms); }
    ~ShortReceiveTimeout() { Set(60000); }

private:
    static void Set(DWORD ms) {
        InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
    }
};

TEST_F(UpdateRunTest, RetriesEachFileUpToEightTimes) {
    const ShortReceiveTimeout timeout(400);
    const std::string good = Bytes('g', 4000);
    const std::string other = Bytes('o', 10);
    const std::string manifest = ManifestLine("first.dll", good) +
                                 ManifestLine("second.dll", good) + ManifestLine("third.dll", good);
    // first.dll fails seven times in the ways a try can fail, then arrives; second.dll never
    // arrives whole (the last script repeats).
    ScriptedHttpServer server(
        tlg::test::kRunRetriesWebAddress,
        std::vector<Script>{
            Answer(manifest),
            {ScriptStep::Send(HttpResponse(404, "Not Found", "<html>gone</html>"))},
            Script{}, // closed without an answer
            CutShort(good, ScriptStep::Send("")),
            CutShort(good, ScriptStep::Reset()),
            CutShort(good, ScriptStep::Hang()), // until the time-out
            Answer(good + "x"),                 // wrong checksum
            Answer(other),
            Answer(good),
            Answer(other),
        });
    AnswerWith(tlg::test::kRunRetriesLocatorAddress, "http://" + server.HostPort() + "/x");

    RunOnWorker();
    // A run that fails an entry for good switches nothing: the folder keeps its old set whole.
    EXPECT_FALSE(fs::exists("first.dll"));
    EXPECT_FALSE(fs::exists("second.dll"));
    EXPECT_FALSE(fs::exists("third.dll"));
    std::vector<std::string> expected = {"/x/tlgrep.ini"};
    expected.insert(expected.end(), 8, "/x/first.dll");
    expected.insert(expected.end(), 8, "/x/second.dll");
    EXPECT_EQ(RequestedPaths(server), expected) << "the rest of the manifest is skipped";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                  kErrorConnecting +
                                  "\nThe server's file second.dll does not match its manifest."});
    EXPECT_EQ(g_UpdateProgress.bErrorShown.load(), 1);

    // The next run does not fetch again what the failed one verified, and switches the set.
    plat::ui::clear_message_box_calls();
    ScriptedHttpServer next(tlg::test::kRunRetriesWebAddress,
                            std::vector<Script>{Answer(manifest), Answer(good)});
    AnswerWith(tlg::test::kRunRetriesLocatorAddress, "http://" + next.HostPort() + "/x");
    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    for (const char* name : {"first.dll", "second.dll", "third.dll"})
        EXPECT_EQ(ReadText(name), good) << name;
    EXPECT_EQ(RequestedPaths(next),
              (std::vector<std::string>{"/x/tlgrep.ini", "/x/second.dll", "/x/third.dll"}));
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
    EXPECT_FALSE(fs::exists("tlgstage.lst"));
}

// Verified files that cannot be written (here: their folder's name is taken by a file) do not
// stop the run; the run reports them once at its end, and no file is fetched twice. The set is
// not whole, so nothing switches; the next run, with the folder free, fetches only what is
// still missing.
TEST_F(UpdateRunTest, FilesThatCannotBeWrittenAreReportedOnceAtTheEnd) {
    const std::string body = Bytes('w', 3000);
    const std::string manifest =
        ManifestLine("first.dll", body) + ManifestLine("blocked\\a.dll", body) +
        ManifestLine("blocked\\b.dll", body) + ManifestLine("last.dll", body);
    ScriptedHttpServer server(tlg::test::kRunUnwritableWebAddress,
                              std::vector<Script>{Answer(manifest), Answer(body)});
    AnswerWith(tlg::test::kRunUnwritableLocatorAddress, "http://" + server.HostPort() + "/x");
    WriteText("blocked", "a file where the folder would be");

    RunOnWorker();
    EXPECT_FALSE(fs::exists("first.dll"));
    EXPECT_FALSE(fs::exists("last.dll"));
    EXPECT_EQ(ReadText("blocked"), "a file where the folder would be");
    // Each is asked for once; once the first file is in, the others go together, in any order.
    std::vector<std::string> asked = RequestedPaths(server);
    std::sort(asked.begin() + std::min<std::size_t>(asked.size(), 2), asked.end());
    EXPECT_EQ(asked,
              (std::vector<std::string>{"/x/tlgrep.ini", "/x/first.dll", "/x/blocked%5Ca.dll",
                                        "/x/blocked%5Cb.dll", "/x/last.dll"}));
    // The first file that could not be written is named.
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{kErrorUpdating + "\nblocked\\a.dll cannot be written."});
    EXPECT_EQ(g_UpdateProgress.bErrorShown.load(), 1);

    plat::ui::clear_message_box_calls();
    fs::remove("blocked");
    ScriptedHttpServer next(tlg::test::kRunUnwritableWebAddress,
                            std::vector<Script>{Answer(manifest), Answer(body)});
    AnswerWith(tlg::test::kRunUnwritableLocatorAddress, "http://" + next.HostPort() + "/x");
    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    for (const char* name : {"first.dll", "blocked/a.dll", "blocked/b.dll", "last.dll"})
        EXPECT_EQ(ReadText(name), body) << name;
    EXPECT_EQ(RequestedPaths(next), (std::vector<std::string>{"/x/tlgrep.ini", "/x/blocked%5Ca.dll",
                                                              "/x/blocked%5Cb.dll"}));
}

// The manifest leaves its connection open for the next request, and the server falls silent
// there: that costs the file one try, not the run.
TEST_F(UpdateRunTest, AServerSilentOnTheKeptConnectionCostsATryNotTheRun) {
    const ShortReceiveTimeout timeout(400);
    const std::string file = Bytes('f', 3000);
    std::optional<ScriptedHttpServer> server;
    server.emplace(tlg::test::kRunSilentKeptWebAddress,
                   std::vector<Script>{{ScriptStep::Send(tlg::test::KeepAliveResponse(
                                            ManifestLine("file.dll", file))),
                                        ScriptStep::AwaitRequest(), ScriptStep::Hang()},
                                       Answer(file)});
    AnswerWith(tlg::test::kRunSilentKeptLocatorAddress, "http://" + server->HostPort() + "/x");

    std::thread worker(RunUpdate, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_UpdateProgress.bFinished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finished = g_UpdateProgress.bFinished;
    const std::vector<std::string> paths = RequestedPaths(*server);
    server.reset(); // a run that would wait for ever ends with the server
    worker.join();

    ASSERT_TRUE(finished) << "the run still waits";
    EXPECT_EQ(ReadText("file.dll"), file);
    EXPECT_EQ(paths, (std::vector<std::string>{"/x/tlgrep.ini", "/x/file.dll", "/x/file.dll"}));
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(UpdateRunTest, AProgramBodyShorterThan1000BytesIsNeverTheFile) {
    for (const std::size_t size : {999u, 1000u}) {
        plat::ui::clear_message_box_calls();
        fs::remove("Setup.EXE");
        const std::string body = Bytes('e', size);
        ScriptedHttpServer server(tlg::test::kRunShortBodyWebAddress,
                                  std::vector<Script>{
                                      Answer(ManifestLine("Setup.EXE", body)),
                                      Answer(body),
                                  });
        AnswerWith(tlg::test::kRunShortBodyLocatorAddress, "http://" + server.HostPort() + "/x");
        RunOnWorker();
        const std::vector<std::string> paths = RequestedPaths(server);
        if (size == 999) {
            EXPECT_FALSE(fs::exists("Setup.EXE"));
            EXPECT_EQ(std::count(paths.begin(), paths.end(), "/x/Setup.EXE"), 8);
            EXPECT_EQ(MessageTexts(),
                      std::vector<std::string>{
                          kErrorConnecting +
                          "\nThe server's file Setup.EXE does not match its manifest."});
        } else {
            EXPECT_EQ(ReadText("Setup.EXE"), body);
            EXPECT_EQ(std::count(paths.begin(), paths.end(), "/x/Setup.EXE"), 1);
            EXPECT_TRUE(MessageTexts().empty());
        }
        locator_.reset();
    }
}

TEST_F(UpdateRunTest, EndsQuietlyOrWithOneMessageWhenThereIsNoManifestToWorkThrough) {
    // The run-time check would ask this server if it ran (with a digest pinned: without one
    // there is nothing to fetch).
    ScriptedHttpServer runtime(tlg::test::kRunNoManifestRuntimeAddress, Script{});
    SetRuntimeInstallerSettings({runtime.HostPort(), {std::string(64, '0')}});
    WriteRegistryString(HKEY_CURRENT_USER, "Software\\TovoNet\\TovoLiteGuard", "VCREDIST", "no");
    ::setenv("SystemRoot", "C:\\nowhere", 1);
    WriteText("keep.dll", "keep");
    // A manifest whose first line is whole but whose connection breaks before its end.
    const std::string broken = ManifestLine("keep.dll", "new!") + std::string(500, '#');

    // The message says what failed beside the catalog's text; SERVER stands for the scripted
    // server's host and port.
    struct Case {
        const char* name;
        std::string url; // "" for the scripted server
        Script script;
        std::string message; // "" for none
        bool runtimeChecked;
    };
    const Case cases[] = {
        {"no update", "http://127.0.0.1/x/", {}, "", false},
        {"empty manifest", "", Answer(""), "", true},
        {"nothing listens",
         std::string("http://") + tlg::test::kRunNoManifestDeadAddress + ":9/x",
         {},
         kErrorUpdating + "\nCannot connect to " + tlg::test::kRunNoManifestDeadAddress + ":9.",
         true},
        {"closed without an answer",
         "",
         {},
         kErrorUpdating + "\nThe connection to SERVER failed.",
         true},
        {"reset within the manifest", "", CutShort(broken, ScriptStep::Reset()),
         kErrorUpdating + "\nThe connection to SERVER was cut off.", true},
    };
    for (const Case& c : cases) {
        plat::ui::clear_message_box_calls();
        g_UpdateProgress.bFinished = 0;
        ScriptedHttpServer server(tlg::test::kRunNoManifestWebAddress, c.script);
        const std::size_t before = runtime.Requests().size();
        AnswerWith(tlg::test::kRunNoManifestLocatorAddress,
                   c.url.empty() ? "http://" + server.HostPort() + "/x" : c.url);
        g_UpdateProgress.bErrorShown = 0;
        RunOnWorker();
        std::string expected = c.message;
        if (const std::size_t at = expected.find("SERVER"); at != std::string::npos)
            expected.replace(at, 6, server.HostPort());
        EXPECT_EQ(MessageTexts(), expected.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{expected})
            << c.name;
        EXPECT_EQ(g_UpdateProgress.bErrorShown.load(), c.message.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(runtime.Requests().size() - before, c.runtimeChecked ? 1u : 0u) << c.name;
        EXPECT_EQ(ReadText("keep.dll"), "keep") << c.name;
        locator_.reset();
    }
    ::unsetenv("SystemRoot");
}

// nginx serves the real manifest and files, but answers some of them with an error status
// (the body is still what the file holds): only a successful answer is the object.
TEST_F(UpdateRunTest, AnAnswerOtherThanSuccessIsNeverTheManifestNorAFile) {
    const fs::path release = scratch_.root() / "www" / "dl";
    const std::string fresh = Bytes('f', 3000);
    WriteText(release / "a.dll", fresh);
    WriteText(release / "body-of-b", fresh);
    const std::string errorAnswers =
        "location = /dl/busy/tlgrep.ini { error_page 418 =503 /dl/tlgrep.ini; return 418; }\n"
        "location = /dl/b.dll { error_page 418 =503 /dl/body-of-b; return 418; }\n";
    tlg::test::NginxServer nginx(tlg::test::kRunErrorAnswersWebAddress,
                                 (scratch_.root() / "www").string(), 0, errorAnswers);
    const std::string answered = "\nThe server " + nginx.HostPort() + " answered ";
    struct Case {
        const char* name;
        std::string folder;
        std::string manifest;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"manifest not found (404)",
         "/dl/none",
         ManifestLine("a.dll", fresh),
         {kErrorUpdating + answered + "404 for /dl/none/tlgrep.ini."}},
        {"manifest answered with 503",
         "/dl/busy",
         ManifestLine("a.dll", fresh),
         {kErrorUpdating + answered + "503 for /dl/busy/tlgrep.ini."}},
        {"a file answered with 503",
         "/dl",
         ManifestLine("b.dll", fresh),
         {kErrorConnecting + answered + "503 for /dl/b.dll."}},
    };
    for (const Case& c : cases) {
        plat::ui::clear_message_box_calls();
        WriteText(release / "tlgrep.ini", c.manifest);
        WriteText(release / "busy" / "placeholder", "");
        WriteText("a.dll", "old a");
        AnswerWith(tlg::test::kRunErrorAnswersLocatorAddress,
                   "http://" + nginx.HostPort() + c.folder);
        RunOnWorker();
        EXPECT_EQ(MessageTexts(), c.messages) << c.name;
        EXPECT_EQ(g_UpdateProgress.bErrorShown.load(), 1) << c.name;
        EXPECT_EQ(ReadText("a.dll"), "old a") << c.name;
        EXPECT_FALSE(fs::exists("b.dll")) << c.name;
        locator_.reset();
    }
    const std::vector<std::string> paths = nginx.RequestedPaths(3 + 8);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/dl/b.dll"), 8) << "each answer a try";
}

// Whether two files hold the same bytes, read a piece at a time.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
            return false;
    }
    return first.eof() && second.eof();
}

// A file more than three times the size a body once could have in memory arrives whole, and
// is found current by the next run. (Mostly a hole on disk, so it costs little to make.)
TEST_F(UpdateRunTest, AFileOfAHundredMegabytesStreamsIntoPlace) {
    const fs::path release = scratch_.root() / "www" / "dl";
    const fs::path served = release / "signatures.db";
    constexpr std::uintmax_t kSize = 100u * 1000 * 1000;
    WriteText(served, "start of the database");
    fs::resize_file(served, kSize);
    {
        std::fstream patch(served, std::ios::binary | std::ios::in | std::ios::out);
        for (const std::streamoff at : {1'000'003LL, 30'720'000LL, 77'777'777LL}) {
            patch.seekp(at);
            patch << "a line of the database at " << at;
        }
        patch.seekp(static_cast<std::streamoff>(kSize) - 4);
        patch << "end.";
    }
    ChecksumBuilder checksum;
    {
        std::ifstream in(served, std::ios::binary);
        std::vector<char> piece(1 << 20);
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount())
            checksum.Add(piece.data(), static_cast<std::size_t>(in.gcount()));
    }
    WriteText(release / "tlgrep.ini", "signatures.db;" + std::to_string(kSize) + ";" +
                                          std::to_string(checksum.Result()) + "\r\n");
    tlg::test::NginxServer nginx(tlg::test::kRunLargeFileWebAddress,
                                 (scratch_.root() / "www").string());
    AnswerWith(tlg::test::kRunLargeFileLocatorAddress, "http://" + nginx.HostPort() + "/dl");

    RunOnWorker();
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(fs::file_size("signatures.db"), kSize);
    EXPECT_TRUE(SameBytes("signatures.db", served));
    RunOnWorker();
    // The release has no delta index: asked for once, before the large file, then plain.
    EXPECT_EQ(nginx.RequestedPaths(4),
              (std::vector<std::string>{"/dl/tlgrep.ini", "/dl/tlgrep.dlt", "/dl/signatures.db",
                                        "/dl/tlgrep.ini"}));
}

// The heads of the requests for object among a server's requests, in order, each line
// ending in CR LF.
std::vector<std::string> HeadsFor(ScriptedHttpServer& server, const std::string& object) {
    std::vector<std::string> heads;
    for (const std::string& head : server.Requests())
        if (head.starts_with("GET " + object + " ")) heads.push_back(head + "\r\n");
    return heads;
}

// A file's transfer cut after part of its body: the next try asks for the rest only, naming
// the object's validator, and puts the rest behind what arrived; an answer with the whole
// object (the server ignores the range, or the object was replaced) starts the file over, and
// a rest that starts elsewhere than asked is never spliced in.
TEST_F(UpdateRunTest, ATryAfterACutTransferAsksOnlyForTheRest) {
    std::string body(100000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 13 + i / 977);
    const std::string manifest = ManifestLine("cut.dat", body);
    const auto cutAfter = [&](std::size_t bytes, const std::string& validator) {
        const std::string whole = HttpResponse(200, "OK", body, validator);
        return Script{ScriptStep::Send(whole.substr(0, whole.size() - body.size() + bytes)),
                      ScriptStep::Pause(20), ScriptStep::Reset()};
    };
    const auto rest = [&](std::size_t from, const std::string& validator) {
        return Script{ScriptStep::Send(HttpResponse(
            206, "Partial Content", body.substr(from),
            validator + "Content-Range: bytes " + std::to_string(from) + "-" +
                std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n"))};
    };
    const std::string etag = "ETag: \"v1\"\r\n";
    const std::string date = "Last-Modified: Sat, 02 Jan 2027 10:00:00 GMT\r\n";
    struct Case {
        std::string name;
        std::size_t cut;
        std::string validator;
        std::vector<Script> answers; // after the cut one
        std::string ifRange;         // "" when the second try may not ask for a range
        std::size_t fileRequests;
    };
    std::vector<Case> cases;
    for (const std::size_t percent : {10u, 50u, 90u}) {
        const std::size_t cut = body.size() * percent / 100;
        cases.push_back(
            {"cut at " + std::to_string(percent) + "%", cut, etag, {rest(cut, etag)}, "\"v1\"", 2});
    }
    cases.push_back(
        {"by its date", 30000, date, {rest(30000, date)}, "Sat, 02 Jan 2027 10:00:00 GMT", 2});
    cases.push_back({"range ignored", 30000, etag, {Answer(body)}, "\"v1\"", 2});
    cases.push_back({"object replaced",
                     30000,
                     etag,
                     {{ScriptStep::Send(HttpResponse(200, "OK", body, "ETag: \"v2\"\r\n"))}},
                     "\"v1\"",
                     2});
    cases.push_back(
        {"rest from elsewhere", 30000, etag, {rest(20000, etag), Answer(body)}, "\"v1\"", 3});
    cases.push_back({"no validator", 30000, "", {Answer(body)}, "", 2});
    for (const Case& c : cases) {
        plat::ui::clear_message_box_calls();
        fs::remove("cut.dat");
        std::vector<Script> scripts = {Answer(manifest), cutAfter(c.cut, c.validator)};
        scripts.insert(scripts.end(), c.answers.begin(), c.answers.end());
        ScriptedHttpServer server(tlg::test::kRunResumeWebAddress, scripts);
        AnswerWith(tlg::test::kRunResumeLocatorAddress, "http://" + server.HostPort() + "/x");
        RunOnWorker();
        EXPECT_TRUE(MessageTexts().empty()) << c.name;
        EXPECT_TRUE(ReadText("cut.dat") == body) << c.name;
        const std::vector<std::string> heads = HeadsFor(server, "/x/cut.dat");
        ASSERT_EQ(heads.size(), c.fileRequests) << c.name;
        EXPECT_EQ(heads[0].find("Range:"), std::string::npos) << c.name;
        if (c.ifRange.empty()) {
            EXPECT_EQ(heads[1].find("Range:"), std::string::npos) << c.name;
        } else {
            EXPECT_NE(heads[1].find("\r\nRange: bytes=" + std::to_string(c.cut) + "-\r\n"),
                      std::string::npos)
                << c.name << "\n"
                << heads[1];
            EXPECT_NE(heads[1].find("\r\nIf-Range: " + c.ifRange + "\r\n"), std::string::npos)
                << c.name << "\n"
                << heads[1];
        }
        if (c.fileRequests == 3) {
            EXPECT_EQ(heads[2].find("Range:"), std::string::npos) << c.name;
        }
        locator_.reset();
    }
}

// The window's stop halts the run where it is: the transfer leaves its body, no further
// request goes out, nothing is written or switched and no error is shown; the first part of
// the large file stays, recorded, for the next run.
TEST_F(UpdateRunTest, AStopHaltsTheRunAtOnceAndKeepsThePartialFile) {
    const std::string big(2'000'000, 'b');
    const std::string small = Bytes('s', 3000);
    const std::string manifest = ManifestLine("small.dll", small) + ManifestLine("big.db", big) +
                                 ManifestLine("after.dll", small);
    const std::string whole = HttpResponse(200, "OK", big, "ETag: \"b1\"\r\n");
    const std::size_t head = whole.size() - big.size();
    ScriptedHttpServer server(
        tlg::test::kRunStopWebAddress,
        std::vector<Script>{Answer(manifest),
                            // small.dll and the delta index, asked for together in either
                            // order: a body that is no index is as good as none.
                            Answer(small),
                            Answer(small),
                            {ScriptStep::Send(whole.substr(0, head + 1'200'000)),
                             ScriptStep::Pause(300),
                             ScriptStep::Send(whole.substr(head + 1'200'000))},
                            Answer(small)});
    AnswerWith(tlg::test::kRunStopLocatorAddress, "http://" + server.HostPort() + "/x");

    std::thread worker(RunUpdate, nullptr);
    // Stop once the large file's first part is on the disk. The run's other pending files come
    // and go meanwhile: one that is gone by the time it is looked at is passed over.
    const auto partLength = [] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::current_path(), error)) {
            if (entry.path().extension() != ".TMP") continue;
            const std::uintmax_t size = fs::file_size(entry.path(), error);
            if (!error && size >= 1'000'000) return size;
        }
        return std::uintmax_t{0};
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (partLength() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    g_UpdateProgress.bClosing = 1;
    worker.join();

    EXPECT_EQ(g_UpdateProgress.bFinished.load(), 1);
    EXPECT_TRUE(MessageTexts().empty());
    std::vector<std::string> paths = RequestedPaths(server);
    if (paths.size() >= 3) std::sort(paths.begin() + 1, paths.begin() + 3);
    EXPECT_EQ(paths, (std::vector<std::string>{"/x/tlgrep.ini", "/x/small.dll", "/x/tlgrep.dlt",
                                               "/x/big.db"}));
    for (const char* name : {"small.dll", "big.db", "after.dll"})
        EXPECT_FALSE(fs::exists(name)) << name;
    const std::uintmax_t kept = partLength();
    EXPECT_GE(kept, 1'000'000u);
    EXPECT_LT(kept, big.size());
    EXPECT_NE(ReadText("tlgstage.lst").find(";big.db;\"b1\"\n"), std::string::npos);
}

// A body that runs past its entry's size and the display margin cannot be the file, whatever
// its checksum; one within the margin is taken as the checksum decides.
TEST_F(UpdateRunTest, ABodyLongerThanItsEntryIsStoppedAndNeverTheFile) {
    const std::string body = Bytes('l', 3000 + 8192 + 1);
    const int checksum = ComputeChecksum(body.data(), body.size());
    struct Case {
        int entrySize;
        bool taken;
    };
    for (const Case c : {Case{3000, false}, Case{3001, true}}) {
        plat::ui::clear_message_box_calls();
        fs::remove("long.dat");
        const std::string manifest =
            "long.dat;" + std::to_string(c.entrySize) + ";" + std::to_string(checksum) + "\r\n";
        ScriptedHttpServer server(tlg::test::kRunLongBodyWebAddress,
                                  std::vector<Script>{Answer(manifest), Answer(body)});
        AnswerWith(tlg::test::kRunLongBodyLocatorAddress, "http://" + server.HostPort() + "/x");
        RunOnWorker();
        const std::vector<std::string> paths = RequestedPaths(server);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), "/x/long.dat"), c.taken ? 1 : 8)
            << c.entrySize;
        EXPECT_EQ(fs::exists("long.dat"), c.taken) << c.entrySize;
        EXPECT_EQ(
            MessageTexts(),
            c.taken ? std::vector<std::string>{}
                    : std::vector<
                          std::string>{kErrorConnecting +
                                       "\nThe server's file long.dat does not match its manifest."})
            << c.entrySize;
        locator_.reset();
    }
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
}

} // namespace
} // namespace tlg::test
