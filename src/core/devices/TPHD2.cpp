#include "devices/TPHD2.h"

#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace ov {

namespace {

std::atomic<bool> guidingLinkClosed{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// How long a wait goes without looking whether the link was closed.
constexpr int32_t kPhdStopCheckMs = 50;

constexpr int32_t kPhdConnectTimeoutMs = 3000;
constexpr int32_t kPhdReadTimeoutMs = 200;
constexpr int32_t kPhdMaxLinesRead = 15;
constexpr int32_t kPhdAttemptGapMs = 1000;
constexpr int32_t kPhdQueryGapMs = 50;
constexpr int32_t kPhdPollGapMs = 350;
constexpr int32_t kPhdPendingWaitMs = 10;
// What one look at the queued input may read: a guider that never stops
// sending must not keep the request from going out.
constexpr int32_t kPhdPendingMaxLines = kPhdMaxLinesRead;
constexpr int32_t kPhdPendingMaxMs = kPhdReadTimeoutMs;

constexpr int32_t kIdAppState = 38;
constexpr int32_t kIdSetConnected = 41;
constexpr int32_t kIdSetPaused = 42;
constexpr int32_t kIdStopCapture = 43;
constexpr int32_t kIdSetExposure = 44;
constexpr int32_t kIdDither = 45;
constexpr int32_t kIdGuide = 46;

// Milliseconds since Stamp on the 32-bit tick count, right across its wrap.
int32_t PhdTicksSince(uint32_t stamp)
{
    return static_cast<int32_t>(platform::TickCount() - stamp);
}

// What PhdPoll answers when the link was closed meanwhile.
constexpr int kPollClosed = -2;

// Poll of Fd for Events within TimeoutMs, in short slices that watch for the
// link's closing: poll's answer, 0 at the time-out, or kPollClosed.
int PhdPoll(int fd, short events, int32_t timeoutMs)
{
    for (int32_t left = timeoutMs;;) {
        if (guidingLinkClosed.load()) return kPollClosed;
        const int32_t slice = std::clamp(left, 0, kPhdStopCheckMs);
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, slice);
        if (ready != 0) return ready;
        left -= slice;
        if (left <= 0) return 0;
    }
}

// Sleeps on the clock in steps of 10 ms until more than GapMs have passed
// or the link is closed.
void PhdWaitGap(bool stamped, uint32_t stamp, int32_t gapMs)
{
    if (!stamped) return;
    while (PhdTicksSince(stamp) <= gapMs && !guidingLinkClosed.load())
        platform::SleepMs(10);
}

nlohmann::json PhdParse(const std::string& line)
{
    return nlohmann::json::parse(line, nullptr, false);
}

int32_t PhdRequestId(const std::string& line)
{
    const nlohmann::json request = PhdParse(line);
    if (request.is_object() && request.contains("id") && request["id"].is_number_integer())
        return request["id"].get<int32_t>();
    return -1;
}

} // namespace

std::string BoolToJson(bool flag)
{
    return flag ? "true" : "false";
}

bool PHD2ReplyHasId(std::string_view reply, std::string_view id)
{
    const size_t key = reply.find("\"id\"");
    return key != std::string_view::npos && key >= 1 && reply.find(id) != std::string_view::npos;
}

void ClampSettleParams(double& pixels, double& time, double& timeout)
{
    pixels = ClampReal(pixels, 0.3, 4.0);
    time = ClampReal(time, 1.0, 15.0);
    timeout = ClampReal(timeout, 10.0, 120.0);
}

void SetGuidingLinkClosed(bool closed)
{
    guidingLinkClosed.store(closed);
}

TPHD2::TPHD2(uint16_t port) : port_(port) {}

TPHD2::~TPHD2()
{
    Disconnect();
}

void TPHD2::Disconnect()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    discarding_ = false;
}

void TPHD2::Connect()
{
    if (Connected() || guidingLinkClosed.load()) return;
    PhdWaitGap(attempted_, lastAttempt_, kPhdAttemptGapMs);
    if (guidingLinkClosed.load()) return;
    attempted_ = true;
    lastAttempt_ = platform::TickCount();

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno == EINPROGRESS && PhdPoll(fd, POLLOUT, kPhdConnectTimeoutMs) == 1) {
        int error = 0;
        socklen_t size = sizeof error;
        rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
    }
    if (rc != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    buffer_.clear();
    discarding_ = false;
}

TPHD2::TRead TPHD2::ReadLine(std::string& line, int32_t timeoutMs)
{
    line.clear();
    // The time-out bounds the whole line, not each wait for bytes: a peer that
    // trickles bytes without ever ending its line must not hold the call.
    const uint32_t start = platform::TickCount();
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            const bool dropped = discarding_;
            discarding_ = false;
            if (!dropped) line.assign(buffer_, 0, end);
            buffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return TRead::Line;
        }
        if (buffer_.size() > MaxLineBytes) {
            // An overlong line: drop what came and the rest up to its end.
            discarding_ = true;
            buffer_.clear();
        }
        if (!Connected()) return TRead::Closed;
        const int32_t left = timeoutMs - PhdTicksSince(start);
        if (left < 0) return TRead::TimedOut;
        const int ready = PhdPoll(fd_, POLLIN, left);
        if (ready == kPollClosed) return TRead::Stopped;
        if (ready == 0) return TRead::TimedOut;
        if (ready < 0 && errno == EINTR) continue;
        char chunk[4096];
        const ssize_t got = ready > 0 ? ::recv(fd_, chunk, sizeof chunk, 0) : -1;
        if (got <= 0) {
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            Disconnect();
            return TRead::Closed;
        }
        buffer_.append(chunk, static_cast<size_t>(got));
    }
}

bool TPHD2::TakeLine(const std::string& line, int32_t awaitedId)
{
    if (line.empty()) return false;
    const nlohmann::json message = PhdParse(line);
    if (!message.is_object()) return false;
    const auto event = message.find("Event");
    if (event != message.end()) {
        // Until the reply to a dither or guide request has come, a settle
        // event ends an earlier request's settling, not this one's.
        if (event->is_string() && event->get<std::string>() == "SettleDone" && !settleReplyDue_) {
            const auto status = message.find("Status");
            const bool ok = status == message.end() || (status->is_number() && status->get<double>() == 0.0);
            settle_ = ok ? TSettle::Done : TSettle::Failed;
            settleError_.clear();
            const auto error = message.find("Error");
            if (!ok && error != message.end() && error->is_string()) settleError_ = error->get<std::string>();
        }
        return false;
    }
    const auto id = message.find("id");
    return message.contains("jsonrpc") && id != message.end() && id->is_number_integer() &&
           id->get<int64_t>() == awaitedId;
}

void TPHD2::ReadPending()
{
    std::string line;
    int32_t wait = kPhdPendingWaitMs;
    const uint32_t start = platform::TickCount();
    for (int32_t i = 0; i < kPhdPendingMaxLines && PhdTicksSince(start) <= kPhdPendingMaxMs; ++i) {
        if (!Connected() || ReadLine(line, wait) != TRead::Line) return;
        TakeLine(line, -1);
        wait = 0;
    }
}

bool TPHD2::WriteAll(const std::string& text)
{
    size_t sent = 0;
    while (Connected() && sent < text.size()) {
        // Looked at right before each send: the link may close (the program
        // ends) while the call reads what came before its request.
        if (guidingLinkClosed.load()) return false;
        const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && PhdPoll(fd_, POLLOUT, kPhdReadTimeoutMs) > 0) continue;
        Disconnect();
        return false;
    }
    return sent == text.size();
}

std::string TPHD2::Request(const std::string& line)
{
    Connect();
    if (!Connected() || guidingLinkClosed.load()) return {};
    // What came since the last call is read, not thrown away: it may hold the
    // event that ends a settle.
    ReadPending();
    if (!WriteAll(line + "\r\n")) return {};
    const int32_t id = PhdRequestId(line);
    std::string reply;
    for (int32_t i = 0; i < kPhdMaxLinesRead && Connected(); ++i) {
        const TRead read = ReadLine(reply, kPhdReadTimeoutMs);
        if (read == TRead::Stopped) break;
        if (read == TRead::Line && TakeLine(reply, id)) return reply;
    }
    return {};
}

bool TPHD2::Succeeded(const std::string& reply) const
{
    if (reply.empty()) return false;
    const nlohmann::json message = PhdParse(reply);
    // An error reply carries the id too; it is a refusal, not a success.
    return message.is_object() && !message.contains("error");
}

std::string TPHD2::GetAppState()
{
    PhdWaitGap(queried_, lastQuery_, kPhdQueryGapMs);
    queried_ = true;
    lastQuery_ = platform::TickCount();
    const std::string reply =
        Request(vcl::Format("{\"method\": \"get_app_state\", \"id\": %d}", {kIdAppState}));
    const nlohmann::json message = PhdParse(reply);
    if (message.is_object()) {
        const auto result = message.find("result");
        if (result != message.end() && result->is_string() && !result->get<std::string>().empty())
            return result->get<std::string>();
    }
    return "Error";
}

bool TPHD2::SetConnected(bool on)
{
    return Succeeded(
        Request(vcl::Format("{\"method\": \"set_connected\", \"params\": [%s,\"full\"], \"id\": %d}",
                            {BoolToJson(on), kIdSetConnected})));
}

bool TPHD2::SetPaused(bool paused)
{
    return Succeeded(
        Request(vcl::Format("{\"method\": \"set_paused\", \"params\": [%s,\"full\"], \"id\": %d}",
                            {BoolToJson(paused), kIdSetPaused})));
}

bool TPHD2::StopCapture()
{
    return Succeeded(Request(vcl::Format("{\"method\": \"stop_capture\", \"id\": %d}", {kIdStopCapture})));
}

bool TPHD2::SetExposure(int32_t milliseconds)
{
    return Succeeded(Request(vcl::Format("{\"method\": \"set_exposure\", \"params\": [%d], \"id\": %d}",
                                         {milliseconds, kIdSetExposure})));
}

bool TPHD2::Dither(double amount, double pixels, double time, double timeout)
{
    const TGuideOptions& options = GlobalOptions.Guide;
    if (amount <= 0.0) amount = RoundClamped(options.DitherPHDAmount);
    if (pixels <= 0.0) {
        pixels = options.DitherPHDPixel;
        time = options.DitherPHDTime;
    }
    if (timeout <= 0.0) timeout = options.DitherPHDTimeOut;
    ClampSettleParams(pixels, time, timeout);
    const int32_t steps = std::clamp(RoundClamped(amount), 1, 15);
    ClearSettle();
    const std::string reply =
        Request(vcl::Format("{\"method\": \"dither\", \"params\": [%d, false, {\"pixels\": %3.1f, "
                            "\"time\": %d, \"timeout\": %d}], \"id\": %d}",
                            {steps, pixels, RoundClamped(time), RoundClamped(timeout), kIdDither}));
    settleReplyDue_ = false;
    return Succeeded(reply);
}

bool TPHD2::Guide(bool recalibrate, double pixels, double time, double timeout)
{
    ClampSettleParams(pixels, time, timeout);
    ClearSettle();
    const std::string reply = Request(
        vcl::Format("{\"method\": \"guide\", \"params\": [{\"pixels\": %3.1f, \"time\": %d, "
                    "\"timeout\": %d}, %s], \"id\": %d}",
                    {pixels, RoundClamped(time), RoundClamped(timeout), BoolToJson(recalibrate), kIdGuide}));
    settleReplyDue_ = false;
    return Succeeded(reply);
}

void TPHD2::ClearSettle()
{
    settle_ = TSettle::Waiting;
    settleError_.clear();
    // What the request reads before its reply, pending lines included, is
    // news of the settling it replaces.
    settleReplyDue_ = true;
}

bool TPHD2::SettleDone()
{
    // A closed link has nothing to wait for, as a missing program.
    if (!Connected() || guidingLinkClosed.load()) return true;
    if (settle_ != TSettle::Waiting) return true;
    if (polled_ && PhdTicksSince(lastPoll_) <= kPhdPollGapMs) return false;
    polled_ = true;
    lastPoll_ = platform::TickCount();
    std::string line;
    for (int32_t i = 0; i < kPhdMaxLinesRead && settle_ == TSettle::Waiting; ++i) {
        if (ReadLine(line, kPhdReadTimeoutMs) != TRead::Line) break;
        TakeLine(line, -1);
    }
    return settle_ != TSettle::Waiting;
}

bool TPHD2::IsRunning()
{
    // No window titles to look at here: the program is there when it answers
    // on its port.
    Connect();
    return Connected();
}

} // namespace ov
