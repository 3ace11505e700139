/*
 * Tests the remote control of the program by another process: requests travel over a Unix socket
 * to link.WndProc, and bulk data lies in a shared memory block that both sides map. Remote forks a
 * child that sends the requests while the parent serves them, since a sender waits for its answer;
 * the answers return through a pipe, so the checks run in the parent. Other tests cover the
 * sending side, the telescope handshake on the message bus and the survey viewer. The block
 * mapping, clock and bus are process-wide and have to be put back after use.
 */
#include "app/link/LinkSharedMemory.h"
#include "app/link/OrveticaLink.h"
#include "app/startup/SingleInstance.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/platform/TempFolder.h"
#include "core/support/BusWaitClock.h"
#include "platform/Clock.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ov::test::remote_link_test {

// No answer came (the request was refused or dropped).
constexpr int32_t kNoAnswer = INT32_MIN;

// One request of the remote program: it may write into the block first.
struct TRemoteStep
{
    // Not explicit, so the tests can write a step as a plain braced list. A nullptr given for
    // prepare makes an empty function, which Remote skips.
    TRemoteStep(uint32_t code, std::string data, std::function<void(uint8_t*)> prepare = {},
                std::string raw = {})
        : Code(code), Data(std::move(data)), Prepare(std::move(prepare)), RawFrame(std::move(raw))
    {
    }
    // Code and Data are ignored when RawFrame is not empty.
    uint32_t Code = 0;
    std::string Data;
    std::function<void(uint8_t* block)> Prepare;
    // Sent as raw bytes instead of a well-formed request.
    std::string RawFrame;
};

// Copies bytes instead of casting the pointer, so neither alignment nor aliasing in the raw block
// matters; the two readers below do the same.
void PutFloat(uint8_t* at, float v)
{
    std::memcpy(at, &v, sizeof v);
}

float GetFloat(const uint8_t* at)
{
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

int32_t GetInt(const uint8_t* at)
{
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The four bytes in the machine's own order, as both ends run on the same machine.
std::string U32(uint32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A frame sent on a socket of its own; the reply's result, or kNoAnswer.
int32_t SendRaw(const std::string& socketPath, const std::string& frame)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    int32_t result = kNoAnswer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size())) {
        // Ends the sending direction, so the receiver sees that no more bytes follow. A frame cut
        // short is thereby finished at once and does not leave both sides waiting.
        shutdown(fd, SHUT_WR);
        char reply[8];
        pollfd p{fd, POLLIN, 0};
        // A good reply is 8 bytes, "OVRP" and the result. If the other side closes without a
        // reply, poll still wakes but read returns 0, and the result stays kNoAnswer.
        if (poll(&p, 1, 3000) == 1 && read(fd, reply, sizeof reply) == 8 &&
            std::memcmp(reply, "OVRP", 4) == 0)
            std::memcpy(&result, reply + 4, 4);
    }
    close(fd);
    return result;
}

class RemoteLinkTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The mapping is shared by the whole process, and one left open would be kept in place of
        // this test's block.
        LinkSharedMemory().Close();
        // The process id keeps test runs going on at the same time from meeting on one block name.
        link.BlockName = "RA5VURI-test-" + std::to_string(getpid());
        ASSERT_TRUE(endpoint.Open(Folder(), LinkRequestCodes()));
    }
    void TearDown() override
    {
        endpoint.Close();
        LinkSharedMemory().Close();
        block.Close();
        // A POSIX shared memory name stays in the system after the mappings are gone, until it is
        // removed.
        platform::TSharedMemoryBlock::RemoveName(SystemBlockName());
        CommandTest::TearDown();
    }

    std::string Folder() const { return tmp.Path() + "/"; }
    std::string SystemBlockName() const { return TSharedMem::SystemName(link.BlockName); }

    // The block as the remote program makes it.
    uint8_t* MakeBlock()
    {
        // Must happen before Remote forks: the child and the link find the block by its name only.
        EXPECT_TRUE(block.Create(SystemBlockName(), TSharedMem::BlockSize));
        return block.Data();
    }

    // Runs Steps in a child process, the remote program, while this process
    // serves its requests as the program's event loop does; the answers in
    // order.
    std::vector<int32_t> Remote(const std::vector<TRemoteStep>& steps)
    {
        // The pipe carries one int32_t per step from the child back to the parent, in the order of
        // the steps.
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const std::string socketPath = endpoint.SocketPath();
        const std::string blockName = SystemBlockName();
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            platform::TSharedMemoryBlock remoteBlock;
            for (const TRemoteStep& step : steps) {
                if (step.Prepare) {
                    // Opened at the first step that needs it and kept for later ones. If there is
                    // no block, the request is sent without preparation.
                    if (!remoteBlock.IsOpen())
                        remoteBlock.OpenExisting(blockName, TSharedMem::BlockSize, false);
                    if (remoteBlock.IsOpen()) step.Prepare(remoteBlock.Data());
                }
                int32_t answer = kNoAnswer;
                if (!step.RawFrame.empty())
                    answer = SendRaw(socketPath, step.RawFrame);
                else
                    answer =
                        platform::SendCopyData(socketPath, step.Code, step.Data, 3000).value_or(kNoAnswer);
                // A failed write ends the child with code 2, which the check of the exit status in
                // the parent reports.
                if (write(pipeFds[1], &answer, sizeof answer) != sizeof answer) _exit(2);
            }
            // Leaves without running the exit handlers and destructors inherited from the parent,
            // which would touch the parent's test state and files.
            _exit(0);
        }
        // The parent has to give up its copy of the writing end. Otherwise the pipe would never
        // report its end, and the loop below would stop only on the timeout.
        close(pipeFds[1]);
        std::vector<int32_t> answers;
        for (;;) {
            // Both are watched at once, because the child can write an answer only after its
            // request has been served here.
            pollfd p[2] = {{endpoint.Descriptor(), POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
            // Five seconds is longer than the three a request waits, so one unanswered request
            // does not end the loop.
            if (poll(p, 2, 5000) <= 0) break;
            if (p[0].revents & POLLIN)
                endpoint.ServePending(
                    [this](const platform::TCopyDataRequest& r) { return link.WndProc(r); });
            if (p[1].revents & (POLLIN | POLLHUP)) {
                int32_t answer;
                // When the child has finished, the hang-up wakes poll and read returns 0, which is
                // the normal way out of the loop.
                if (read(pipeFds[0], &answer, sizeof answer) != sizeof answer) break;
                answers.push_back(answer);
            }
        }
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return answers;
    }

    platform::test::TTempFolder tmp;
    platform::TInstanceEndpoint endpoint;
    platform::TSharedMemoryBlock block;
    TOrveticaLink link;
};

TEST_F(RemoteLinkTest, SizeRowsAndPixelsThroughTheBlock)
{
    uint8_t* view = MakeBlock();
    // Filled with a pattern, so the zeros and the flag found below must have been written by the
    // link.
    std::memset(view, 0x55, 64);
    // No image: 0 x 0, the flag set.
    EXPECT_EQ(Remote({{TOrveticaLink::ReadSize, ""}}), std::vector<int32_t>{170});
    // The flag is the integer at offset 0 and the values start at offset 16: for a size these are
    // width and height, for a row the pixel count followed by the pixels.
    EXPECT_EQ(GetInt(view), 1);
    EXPECT_EQ(GetFloat(view + 16), 0.0f);
    EXPECT_EQ(GetFloat(view + 20), 0.0f);

    TAstroDocument* document = Open(6, 4);
    // Each pixel holds its own index, so row 2 of a 6 wide image must read 12 to 17.
    for (int32_t i = 0; i < 24; ++i)
        document->Image->Main->Data[i] = static_cast<float>(i);
    std::memset(view, 0, 64);
    const std::vector<int32_t> answers = Remote({
        {TOrveticaLink::ReadSize, ""},
        {TOrveticaLink::ReadRow, std::string("2\0", 2)},
    });
    EXPECT_EQ(answers, (std::vector<int32_t>{170, 170}));
    EXPECT_EQ(GetInt(view), 1);
    EXPECT_EQ(GetFloat(view + 16), 6.0f);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(GetFloat(view + 20 + 4 * i), 12.0f + i) << i;

    // Rows that are no rows leave the block as it was.
    std::memset(view, 0, 64);
    // Not a number, one past the last row of four, negative, and empty: each is answered with 0,
    // and the flag stays 0.
    EXPECT_EQ(Remote({{TOrveticaLink::ReadRow, "abc"},
                      {TOrveticaLink::ReadRow, "4"},
                      {TOrveticaLink::ReadRow, "-1"},
                      {TOrveticaLink::ReadRow, ""}}),
              (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(GetInt(view), 0);
    EXPECT_EQ(GetFloat(view + 16), 0.0f);

    // Triples: out of the image and not numbers are skipped.
    const auto triples = [](std::vector<std::array<float, 3>> list, float count) {
        // Captures by value, because the function runs later and in the child, after the arguments
        // are gone.
        return [list, count](uint8_t* b) {
            // The count is a float at offset 16, and triple i starts at 20 + 12 * i with x, y and
            // value. The value of the second triple, for example, lies at 20 + 12 + 8 = 40.
            PutFloat(b + 16, count);
            for (size_t i = 0; i < list.size(); ++i)
                for (size_t k = 0; k < 3; ++k)
                    PutFloat(b + 20 + 12 * i + 4 * k, list[i][k]);
        };
    };
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Two of the seven triples are usable, the first and the last. The request still answers 170,
    // as a bad triple is passed over and does not fail the rest.
    EXPECT_EQ(Remote({{TOrveticaLink::WritePixels, "",
                       triples({{1.2f, 0.6f, 100.0f},
                                {-1.0f, 0.0f, 5.0f},
                                {2.0f, 4.0f, 9.0f},
                                {nan, 2.0f, 7.0f},
                                {3.0f, inf, 8.0f},
                                {4.0f, 2.0f, nan},
                                {5.0f, 3.0f, -2.5f}},
                               7.0f)}}),
              std::vector<int32_t>{170});
    const float* pixels = document->Image->Main->Data;
    // The position (1.2, 0.6) is rounded to column 1, row 1; cutting off the fraction would have
    // hit row 0.
    EXPECT_EQ(pixels[1 * 6 + 1], 100.0f);
    EXPECT_EQ(pixels[3 * 6 + 5], -2.5f);
    // The position was good but the value was no number, so the pixel keeps its index 2 * 6 + 4 =
    // 16.
    EXPECT_EQ(pixels[2 * 6 + 4], 16.0f);
    EXPECT_EQ(pixels[0], 0.0f);
    EXPECT_EQ(GetInt(view), 0); // writing sets no flag

    // Counts beyond 6500 or not numbers: nothing written.
    EXPECT_EQ(Remote({{TOrveticaLink::WritePixels, "", triples({{0.0f, 0.0f, 1.0f}}, 6501.0f)},
                      {TOrveticaLink::WritePixels, "", triples({{0.0f, 0.0f, 1.0f}}, nan)},
                      {TOrveticaLink::WritePixels, "", triples({{0.0f, 0.0f, 1.0f}}, -1.0f)}}),
              (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(pixels[0], 0.0f);
    // The same triple with a valid count is written, so the refusals before were due to the count
    // alone.
    EXPECT_EQ(Remote({{TOrveticaLink::WritePixels, "", triples({{0.0f, 0.0f, 1.0f}}, 1.0f)}}),
              std::vector<int32_t>{170});
    EXPECT_EQ(pixels[0], 1.0f);
}

TEST_F(RemoteLinkTest, CommandsOfTheRangeAndMalformedFrames)
{
    TAstroDocument* document = Open(6, 4);
    // Cleared so that the modified flag checked at the end comes from the requests.
    document->SetModified(false);
    // A well-formed head whose length is one byte over the limit, followed by that many bytes, so
    // only the length can be the reason for the refusal.
    const std::string oversized = "OVRQ" + U32(TOrveticaLink::ReadSize) +
                                  U32(platform::MaxCopyDataBytes + 1) +
                                  std::string(platform::MaxCopyDataBytes + 1, 'x');
    // An answer of 0 and no answer are different results: known codes that cannot do their work
    // are answered with 0, while a code outside the range or a malformed frame gives kNoAnswer.
    const std::vector<int32_t> answers = Remote({
        {TOrveticaLink::ScriptState, ""},      // no script window
        {43600, "whatever"},                   // unknown in the range
        {TOrveticaLink::ImageChanged, ""},     // tells the document
        {TOrveticaLink::PrepareUndo, ""},      // a new undo level
        {TOrveticaLink::ReadSize, ""},         // no block: 0
        {TOrveticaLink::OpenFileCode, "abc"},  // odd: no file
        {TOrveticaLink::OpenFileCode, ""},     // empty: no file
        {43776, ""},                           // outside: refused
        {0, "", nullptr, oversized},           // too long
        {0, "", nullptr, "OVRQ" + U32(43664)}, // cut short
        {0, "", nullptr, "XXXX" + U32(43664) + U32(0)},
    });
    EXPECT_EQ(answers, (std::vector<int32_t>{161, 170, 170, 170, 0, 0, 0, kNoAnswer, kNoAnswer, kNoAnswer,
                                             kNoAnswer}));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->UndoLevelCount(), 1);
}

TEST_F(RemoteLinkTest, OpenFileCarriesAUtf16Name)
{
    std::vector<std::string> opened;
    // The hook can fill a local vector because WndProc runs in this process; the child only sends
    // the request.
    link.Hooks.OpenFile = [&opened](const std::string& path) { opened.push_back(path); };
    EXPECT_EQ(Remote({{TOrveticaLink::OpenFileCode, CopyDataText("/data/Ω M42.fit")}}),
              std::vector<int32_t>{0});
    EXPECT_EQ(opened, std::vector<std::string>{"/data/Ω M42.fit"});
}

TEST_F(RemoteLinkTest, ScriptCommandsReachTheHooks)
{
    // All hooks write into one list, so the order of the calls is checked along with their
    // arguments.
    std::vector<std::string> calls;
    link.Hooks.EnsureScriptWindows = [&calls] { calls.push_back("ensure"); };
    link.Hooks.SetScriptSource = [&calls](const std::string& text) { calls.push_back("source " + text); };
    link.Hooks.ShowScriptWindows = [&calls](bool show) { calls.push_back(show ? "show" : "close"); };
    link.Hooks.CloseMainWindow = [&calls] { calls.push_back("close main"); };
    EXPECT_EQ(Remote({{TOrveticaLink::RunScript, "x"},
                      {TOrveticaLink::RunScript, std::string("print 1\0", 8)},
                      {TOrveticaLink::StopScript, ""},
                      {TOrveticaLink::ShowWindows, ""},
                      {TOrveticaLink::CloseWindows, ""},
                      {TOrveticaLink::CloseProgram, ""}}),
              (std::vector<int32_t>{170, 170, 170, 170, 170, 170}));
    // The text "x" brings no source call although it is answered with 170, and "print 1" arrives
    // without its closing zero.
    EXPECT_EQ(calls, (std::vector<std::string>{"ensure", "ensure", "source print 1", "ensure", "show",
                                               "close", "close main"}));
}

TEST_F(RemoteLinkTest, ABlockNotOursIsRefused)
{
    TAstroDocument* document = Open(6, 4);
    (void)document;
    const std::string name = "/" + SystemBlockName();
    // Makes the block with plain system calls, so that mode, size and owner can be chosen freely
    // for each case.
    const auto makeRaw = [&name](mode_t mode, off_t size, uid_t owner) {
        // O_EXCL fails if the name exists, so each case has to unlink its block before the next
        // one is made.
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        // Sets the mode exactly; the mode given to shm_open is reduced by the umask, which would
        // turn 0666 into something narrower.
        EXPECT_EQ(fchmod(fd, mode), 0);
        if (owner != geteuid()) {
            EXPECT_EQ(fchown(fd, owner, static_cast<gid_t>(-1)), 0);
        }
        close(fd);
    };
    struct TCase
    {
        const char* What;
        mode_t Mode;
        off_t Size;
        bool Foreign;
    };
    std::vector<TCase> cases = {{"open to all", 0666, TSharedMem::BlockSize, false},
                                {"group-readable", 0640, TSharedMem::BlockSize, false},
                                {"too small", 0600, TSharedMem::BlockSize - 1, false}};
    // Only root can give a block away.
    if (geteuid() == 0) cases.push_back({"another user's", 0600, TSharedMem::BlockSize, true});
    for (const TCase& c : cases) {
        // An open mapping is kept by later opens, so without this the new block would not be
        // looked at.
        LinkSharedMemory().Close();
        makeRaw(c.Mode, c.Size, c.Foreign ? 4242 : geteuid());
        // An answer of 0 means the block was not accepted; with a good block the same request
        // answers 170.
        EXPECT_EQ(Remote({{TOrveticaLink::ReadSize, ""}}), std::vector<int32_t>{0}) << c.What;
        shm_unlink(name.c_str());
    }
    LinkSharedMemory().Close();
    // The size is a lower bound: one byte less was refused above, 4096 more is accepted.
    makeRaw(0600, TSharedMem::BlockSize + 4096, geteuid());
    EXPECT_EQ(Remote({{TOrveticaLink::ReadSize, ""}}), std::vector<int32_t>{170}) << "larger is fine";
    shm_unlink(name.c_str());
}

TEST_F(RemoteLinkTest, ASecondOpenKeepsTheFirstMapping)
{
    MakeBlock();
    TSharedMem& memory = LinkSharedMemory();
    // With false the block must exist already, which is why MakeBlock runs first.
    ASSERT_TRUE(memory.Open(false, link.BlockName));
    uint8_t* first = memory.View();
    // Reports success but ignores both arguments while a mapping is open. To change to another
    // block, Close has to come first.
    EXPECT_TRUE(memory.Open(true, "other"));
    EXPECT_EQ(memory.View(), first);
    EXPECT_EQ(memory.Name(), link.BlockName);

    // Create on a name that exists opens it; a new one starts with the flag 0.
    memory.Close();
    TSharedMem fresh;
    ASSERT_TRUE(fresh.Open(true, link.BlockName + "-new"));
    EXPECT_EQ(GetInt(fresh.View()), 0);
    TSharedMem again;
    EXPECT_TRUE(again.Open(true, link.BlockName + "-new"));
    // The second open also asked for creation and succeeded, but it found the first one's block;
    // this tells the two cases apart.
    EXPECT_FALSE(again.CreateMapping());
}

TEST(RemoteLinkStates, ScriptStateTable)
{
    // With false as the first argument the state does not count: state 1 would otherwise give 162.
    EXPECT_EQ(ScriptStateAnswer(false, 1), 161);
    // Holds each state from 0 to 15 once, ordered by answer and not by state.
    const std::vector<std::pair<uint8_t, int32_t>> table = {
        {0, 161}, {1, 162}, {12, 162}, {15, 162}, {3, 163},  {4, 163}, {7, 164},  {10, 164},
        {5, 165}, {9, 165}, {8, 166},  {6, 167},  {11, 168}, {2, 169}, {13, 170}, {14, 170}};
    // The cast makes the message print a number, as a uint8_t would be printed as a character.
    for (const auto& [state, answer] : table)
        EXPECT_EQ(ScriptStateAnswer(true, state), answer) << int(state);
}

TEST_F(RemoteLinkTest, SendingSideFindsTheOtherInstance)
{
    // This process has its endpoint open in the folder, yet the search does not take it for
    // another instance.
    EXPECT_EQ(SendRemoteScriptCommand(Folder(), 12, ""), -1); // only this process
    EXPECT_EQ(SendRemoteScriptCommand(Folder(), 13, ""), -1);

    // The child is the other instance's script function: this process answers.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const std::string folder = Folder();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // A braced list is evaluated from left to right, so the three commands are sent in this
        // order.
        const int32_t answers[3] = {SendRemoteScriptCommand(folder, 12, ""),
                                    SendRemoteScriptCommand(folder, 14, ""),
                                    SendRemoteScriptCommand(folder, 15, "")};
        _exit(write(pipeFds[1], answers, sizeof answers) == sizeof answers ? 0 : 2);
    }
    close(pipeFds[1]);
    int32_t answers[3] = {0, 0, 0};
    size_t got = 0;
    // Runs until all 12 bytes are here. Requests are served in the same loop, since the child
    // cannot write its answers before they are handled.
    while (got < sizeof answers) {
        pollfd p[2] = {{endpoint.Descriptor(), POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
        if (poll(p, 2, 5000) <= 0) break;
        if (p[0].revents & POLLIN)
            endpoint.ServePending([this](const platform::TCopyDataRequest& r) { return link.WndProc(r); });
        if (p[1].revents & (POLLIN | POLLHUP)) {
            // A read may return less than asked, so it continues after the bytes already received.
            const ssize_t n = read(pipeFds[0], reinterpret_cast<char*>(answers) + got, sizeof answers - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    }
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(answers[0], 161);
    // With an empty text, command 14 gives -1 even though the other instance is there, unlike 12
    // and 15.
    EXPECT_EQ(answers[1], -1);
    EXPECT_EQ(answers[2], 170);
}

TEST_F(RemoteLinkTest, TheTelescopeClientAnswersTheHandshake)
{
    platform::TMessageBusEndpoint bus;
    ASSERT_TRUE(bus.Open(Folder()));
    platform::SetProcessMessageBus(&bus);
    platform::TManualClock idle;
    platform::SetClock(&idle);
    EXPECT_FALSE(link.FindTelescopeClient()); // nobody listens
    // The search waits 1000 ms on the clock that is set; with the manual clock this costs no real
    // time.
    EXPECT_EQ(idle.Ms(), 1000u);
    platform::SetClock(nullptr);

    // Through this pipe the child tells that its endpoint is open. A broadcast sent earlier would
    // miss it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string folder = Folder();
    const pid_t child = fork();
    if (child == 0) {
        // The client: answers the handshake with its capability 5, then
        // adds up the one command it is sent.
        close(ready[0]);
        platform::TMessageBusEndpoint own;
        if (!own.Open(folder)) _exit(2);
        if (write(ready[1], "r", 1) != 1) _exit(2);
        bool answered = false;
        // At most 100 rounds of 100 ms, so the child gives up after about ten seconds if the
        // command does not come.
        for (int rounds = 0; rounds < 100 && !answered; ++rounds) {
            pollfd p{own.Descriptor(), POLLIN, 0};
            poll(&p, 1, 100);
            own.ServePending([&](std::string_view name, int32_t w, int32_t l) -> int32_t {
                if (name != "OV_TELESCOPE") return 0;
                if (w == 256) {
                    // The reply is a broadcast of its own and not the return value: 1024 plus the
                    // capability in the first number, the process id in the second.
                    own.Broadcast("OV_TELESCOPE", 1024 + 5, static_cast<int32_t>(getpid()));
                    return 0;
                }
                // With this name, whatever is not the handshake counts as the command, and its
                // answer is the sum, 7 + 30 = 37.
                answered = true;
                return w + l;
            });
        }
        _exit(answered ? 0 : 3);
    }
    close(ready[1]);
    char byte = 0;
    // Blocks until the child is listening, or returns 0 and fails the test if the child ended
    // early.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    test::TBusWaitClock clock(bus.Descriptor());
    platform::SetClock(&clock);
    EXPECT_TRUE(link.FindTelescopeClient());
    // The whole second passes even when a client answers; the search does not stop at the first
    // reply.
    EXPECT_EQ(clock.Ms(), 1000u);
    EXPECT_EQ(link.TelescopeClient, child);
    EXPECT_EQ(link.TelescopeCapability, 5);
    EXPECT_EQ(link.SendToTelescopeClient(7, 30), 37);
    // The clock is a local variable, so the global pointer is reset before it goes out of scope.
    platform::SetClock(nullptr);

    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    platform::SetProcessMessageBus(nullptr);
}

TEST_F(RemoteLinkTest, GenericMessageEndsAScriptWait)
{
    // No message bus is set here, and the link in this process still receives the broadcast and
    // answers it.
    const std::vector<int32_t> answers = platform::BroadcastMessage("OV_GENERIC", 2, 0);
    EXPECT_EQ(answers, std::vector<int32_t>{170});
    EXPECT_EQ(platform::BroadcastMessage("OV_GENERIC", 1, 0), std::vector<int32_t>{0});
    // A reply outside the client range is not the client's.
    platform::BroadcastMessage("OV_TELESCOPE", 1023, 99);
    // The client range starts at 1024, so 1023 changes nothing.
    EXPECT_EQ(link.TelescopeClient, 0);
    platform::BroadcastMessage("OV_TELESCOPE", 1279, 99);
    EXPECT_EQ(link.TelescopeClient, 99);
    // 1279 - 1024 = 255, the highest capability expected here.
    EXPECT_EQ(link.TelescopeCapability, 255);
}

TEST_F(RemoteLinkTest, SurveyViewerWithoutAPeerShowsTheBox)
{
    // No message bus is set yet, so no viewer can be reached and the box appears.
    EXPECT_FALSE(link.StartDssViewer(1.5f, 2.5f, "M42"));
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "DSS");
    EXPECT_EQ(Ui.Boxes[0].Text, "ZAR Adedez plugin not found.\rDownload it from the Orvetica web site");

    platform::TMessageBusEndpoint bus;
    platform::TMessageBusEndpoint viewer;
    ASSERT_TRUE(bus.Open(Folder()));
    // Opened under the window name by which the link looks for the viewer.
    ASSERT_TRUE(viewer.Open(Folder(), "TFormKVXLink"));
    platform::SetProcessMessageBus(&bus);
    // Must return without waiting for a reply, because the viewer lives in this same thread and is
    // served only afterwards.
    EXPECT_TRUE(link.StartDssViewer(1.5f, 2.5f, "M42"));
    pollfd p{viewer.Descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    std::vector<std::string> got;
    viewer.ServePending([&got](std::string_view name, int32_t w, int32_t l) {
        float a;
        float b;
        // The two floats travel bit for bit inside the integer parameters, so they are copied back
        // and not converted.
        std::memcpy(&a, &w, 4);
        std::memcpy(&b, &l, 4);
        got.push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    });
    // The object's name follows the message name after a line break, with ".fit" added.
    EXPECT_EQ(got, std::vector<std::string>{"OV_DSS\nM42.fit 1.500000 2.500000"});
    // The bus is a local variable too, so the process-wide pointer is cleared before it is
    // destroyed.
    platform::SetProcessMessageBus(nullptr);
}

} // namespace ov::test::remote_link_test
