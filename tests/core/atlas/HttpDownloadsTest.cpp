/*
 * Runs text and file downloads against a fake HTTP server on the loopback address and checks how
 * they end: finished, failed, stopped, cancelled or destroyed midway. The transfers run in the
 * background, and their handlers are called only when the test thread pumps the queue with
 * PumpCompletionsUntil or vcl::CheckSynchronize. A test therefore starts a download, pumps until
 * the expected state shows, and often pumps once more to catch a completion that should not come.
 * The fixtures hold the server, the target folder and the recorder of beeps, which outlive the
 * downloads declared in the test bodies.
 */
#include "FakeHttpServer.h"
#include "atlas/TBinaryDownload.h"
#include "atlas/THttpText.h"
#include "core/platform/TempFolder.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/ThreadQueue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace ov::test::http_downloads {

using platform::test::TTempFolder;

// A file that cannot be opened reads as an empty string, so callers that care check the size or
// the content as well.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lstat does not follow links, so a link whose target is missing still counts as existing.
bool PathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// GoogleTest builds a new fixture for each test, so the server and its hit counter start afresh
// every time.
class HttpDownloads : public ::testing::Test
{
protected:
    void SetUp() override { KeepDownloadsOnLoopback(); }

    // The text of one download of Url and how often the handler ran. Only
    // the silent server needs a short stall time-out; the others get a long
    // one, so a busy machine that is slow to build a large answer does not
    // turn it into a stall before the first byte.
    std::string FetchText(const std::string& url, int32_t& calls, bool& failed)
    {
        THttpText http;
        http.Options.StallTimeoutS = url.ends_with("/stall") ? 2 : 30;
        http.Options.ConnectTimeoutS = 2;
        calls = 0;
        http.Get(url, [&](THttpText& sender) {
            ++calls;
            failed = sender.Failed();
        });
        // This returns at the first completion; the extra CheckSynchronize below gives a wrongly
        // queued second one the chance to raise calls above 1.
        EXPECT_TRUE(PumpCompletionsUntil([&] { return calls > 0; }));
        vcl::CheckSynchronize();
        return http.Text;
    }

    TFakeHttpServer server;
};

TEST_F(HttpDownloads, TextAnswersAndTheirErrors)
{
    struct TCase
    {
        std::string Path;
        std::string Text;
        bool Failed;
    };
    // /file/N answers with N bytes, so this one is a byte over ten million. The whole answer is
    // expected to be dropped, not cut short.
    const std::string big = "/file/10000001";
    // Text that begins with upper-case ERROR counts as failed but is kept, while "Error" passes as
    // an ordinary answer. An empty body fails with empty text. Error answers from the server give
    // "Server not found"; transfers that stall, break off or grow too large give "No data".
    const TCase cases[] = {
        {"/text/Vega%20Altair", "Vega Altair", false},
        {"/empty", "", true},
        {"/text/ERROR%20in%20query", "ERROR in query", true},
        {"/text/Error%20is%20only%20a%20word", "Error is only a word", false},
        {"/headeronly", "ERROR - No data", true},
        {"/missing", "ERROR - Server not found", true},
        {"/fail", "ERROR - Server not found", true},
        {"/stall", "ERROR - No data", true},
        {big, "ERROR - No data", true},
        {"/reset", "ERROR - No data", true},
        {"/here", "moved", false},
        {"/away", "ERROR - Server not found", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        int32_t calls = 0;
        bool failed = false;
        EXPECT_EQ(FetchText(server.Url(c.Path), calls, failed), c.Text);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(failed, c.Failed);
    }
    // Two failures that never reach the fake server: a port where nobody listens, and a scheme
    // other than HTTP.
    int32_t calls = 0;
    bool failed = false;
    EXPECT_EQ(
        FetchText("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/text/x", calls, failed),
        "ERROR - Server not found");
    EXPECT_EQ(FetchText("ftp://127.0.0.1/x", calls, failed), "ERROR - Server not found");
}

TEST_F(HttpDownloads, GetWhileRunningKeepsTheFirstUrl)
{
    THttpText http;
    std::vector<std::string> seen;
    http.Get(server.Url("/text/first"), [&](THttpText& s) { seen.push_back(s.Text); });
    // The second Get must change neither the URL nor the handler; the "second:" prefix would show
    // if only the handler had been replaced.
    http.Get(server.Url("/text/second"), [&](THttpText& s) { seen.push_back("second:" + s.Text); });
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !http.Running(); }));
    // Leaves time for a second transfer, had one been started, to reach the server and show up in
    // Hits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vcl::CheckSynchronize();
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    EXPECT_EQ(server.Hits.load(), 1);
}

// A cancelled download is forgotten at once: the next Get starts its own
// at once, and the stopped one, ending later as failed, answers for nobody.
TEST_F(HttpDownloads, ACancelledTextNeverAnswersAndDestroyJoins)
{
    THttpText http;
    int32_t cancelledCalls = 0;
    http.Get(server.Url("/slow"), [&](THttpText&) { ++cancelledCalls; });
    // Lets the transfer get under way, so that Cancel meets a running one.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    http.Cancel();
    EXPECT_FALSE(http.Running());
    server.Answer = "the next answer";
    std::vector<std::string> seen;
    http.Get(server.Url("/answer"), [&](THttpText& s) { seen.push_back(s.Text); });
    EXPECT_TRUE(http.Running());
    ASSERT_TRUE(PumpCompletionsUntil([&] { return !http.Running(); }));
    // Time for the stopped transfer to end and queue its completion.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    vcl::CheckSynchronize();
    EXPECT_EQ(seen, std::vector<std::string>{"the next answer"});
    // The late end of the cancelled transfer must not overwrite the text of the newer one either.
    EXPECT_EQ(http.Text, "the next answer");
    EXPECT_EQ(cancelledCalls, 0);

    // Cancelled and destroyed before its completion: the thread is joined.
    {
        THttpText stopped;
        stopped.Get(server.Url("/slow"), [&](THttpText&) { ++cancelledCalls; });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stopped.Cancel();
    }
    vcl::CheckSynchronize();
    EXPECT_EQ(cancelledCalls, 0);

    // Destroyed mid-transfer: the thread is stopped and joined, and the
    // completion it may have queued finds nobody.
    int32_t lateCalls = 0;
    {
        THttpText doomed;
        doomed.Get(server.Url("/slow"), [&](THttpText&) { ++lateCalls; });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    vcl::CheckSynchronize();
    EXPECT_EQ(lateCalls, 0);
}

class BinaryDownloads : public HttpDownloads
{
protected:
    void SetUp() override
    {
        HttpDownloads::SetUp();
        vcl::SetUiServices(&ui);
    }
    // The services pointer is global and ui dies with the fixture, so it is cleared before the
    // next test can use it.
    void TearDown() override { vcl::SetUiServices(nullptr); }

    // Runs one download to its completion.
    void RunDownload(TBinaryDownload& d, const std::string& url, int32_t& calls)
    {
        // calls is only counted up here; callers reset it when they check the count.
        d.Start(url, [&](TBinaryDownload&) { ++calls; });
        ASSERT_TRUE(PumpCompletionsUntil([&] { return !d.Running(); }));
    }

    TTempFolder folder;
    vcl::TRecordingUiServices ui;
};

TEST_F(BinaryDownloads, FinishedFailedAndOversized)
{
    TBinaryDownload d;
    d.TargetFolder = folder.Path() + "/";
    EXPECT_GE(d.FileNumber, 0);
    EXPECT_LT(d.FileNumber, 8);

    int32_t calls = 0;
    RunDownload(d, server.Url("/file/70000?format=GIF"), calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(d.Status, TBinaryDownload::TStatus::Finished);
    EXPECT_EQ(d.ErrorText, "");
    EXPECT_EQ(d.ByteCount, 70000);
    const std::string name = "/TempSurvey_" + std::to_string(d.FileNumber);
    // The "=GIF" in the URL selects the extension; the failing URLs below lack it and get .fit.
    EXPECT_TRUE(d.TargetFileName.ends_with(name + ".gif"));
    EXPECT_EQ(d.TargetFileName.find(folder.Path() + "/"), 0u);
    const std::string body = ReadWholeFile(d.TargetFileName);
    ASSERT_EQ(body.size(), 70000u);
    // Byte i of the served file is i modulo 256, so byte 300 is 300 - 256 = 44.
    EXPECT_EQ(static_cast<uint8_t>(body[300]), 300 & 0xFF);
    struct stat st;
    // The file lies in a subfolder of its own below the target folder, open to its owner alone.
    ASSERT_EQ(stat(d.TargetFileName.substr(0, d.TargetFileName.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Only the failures wait for a stall; a busy machine may be slow to
    // start a large answer that should finish.
    d.Options.StallTimeoutS = 1;
    for (const std::string path : {"/missing", "/fail", "/file/10000001", "/reset", "/away", "/stall"}) {
        SCOPED_TRACE(path);
        calls = 0;
        RunDownload(d, server.Url(path), calls);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(d.Status, TBinaryDownload::TStatus::Failed);
        EXPECT_EQ(d.ErrorText, "ERROR - url not found");
        // The number belongs to the object, so each further download reuses the same base name.
        EXPECT_TRUE(d.TargetFileName.ends_with(name + ".fit"));
        EXPECT_FALSE(PathExists(d.TargetFileName));
    }
    // "=GIF" counts from the second character on.
    RunDownload(d, "=GIF" + server.Url("/missing"), calls);
    EXPECT_TRUE(d.TargetFileName.ends_with(".fit"));
}

TEST_F(BinaryDownloads, EmptyFolderOnlyBeeps)
{
    TBinaryDownload d;
    int32_t calls = 0;
    // With no TargetFolder set, Start refuses with a beep: no request goes out and the handler is
    // never called.
    d.Start(server.Url("/file/10"), [&](TBinaryDownload&) { ++calls; });
    EXPECT_FALSE(d.Running());
    EXPECT_EQ(ui.Beeps, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    vcl::CheckSynchronize();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(server.Hits.load(), 0);
}

TEST_F(BinaryDownloads, StartWhileRunningStopsAndTheNextFileHoldsOnlyItsBytes)
{
    // Someone else's link at the fixed name in the shared folder.
    TBinaryDownload d;
    d.TargetFolder = folder.Path() + "/";
    const std::string fixed = folder.Path() + "/TempSurvey_" + std::to_string(d.FileNumber) + ".fit";
    // The link's target does not exist; the download must neither write through the link nor
    // replace it.
    ASSERT_EQ(symlink("/nonexistent/victim", fixed.c_str()), 0);

    std::vector<TBinaryDownload::TStatus> statuses;
    std::string finishedBytes;
    const auto handler = [&](TBinaryDownload& s) {
        statuses.push_back(s.Status);
        if (s.Status == TBinaryDownload::TStatus::Finished) finishedBytes = ReadWholeFile(s.TargetFileName);
    };
    d.Start(server.Url("/slow"), handler);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Start during a transfer acts as a stop and begins nothing itself; only the third call
    // fetches the file. Three calls thus give two completions, one Stopped and one Finished.
    d.Start(server.Url("/file/5"), handler);
    EXPECT_FALSE(d.Running());
    d.Start(server.Url("/file/5"), handler);
    ASSERT_TRUE(PumpCompletionsUntil([&] { return statuses.size() == 2; }));
    // Counted rather than compared by position, so the order in which the two completions arrive
    // does not matter.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), TBinaryDownload::TStatus::Stopped), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), TBinaryDownload::TStatus::Finished), 1);
    // The explicit length is needed because the expected bytes begin with a zero, which would
    // otherwise end the string.
    EXPECT_EQ(finishedBytes, std::string("\0\1\2\3\4", 5));
    char link[64] = {};
    // readlink adds no terminating zero; the byte held back from the zeroed buffer supplies it.
    ASSERT_GT(readlink(fixed.c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "/nonexistent/victim");
}

TEST_F(BinaryDownloads, DestroyMidTransferJoinsAndLeavesNothing)
{
    int32_t calls = 0;
    std::string privateFolder;
    {
        TBinaryDownload d;
        d.TargetFolder = folder.Path() + "/";
        d.Start(server.Url("/slow"), [&](TBinaryDownload&) { ++calls; });
        // TargetFileName is already set when Start returns; it is copied now because the object is
        // gone by the time the folder is checked.
        privateFolder = d.TargetFileName.substr(0, d.TargetFileName.rfind('/'));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    vcl::CheckSynchronize();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(PathExists(privateFolder));
}

} // namespace ov::test::http_downloads
