#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// "true" or "false".
std::string BoolToJson(bool flag);
// The reply carries the key "id" (with its quotes, at position 2 or later)
// and the id text anywhere.
bool PHD2ReplyHasId(std::string_view reply, std::string_view id);
// Pixels into 0.3..4, time into 1..15 s, timeout into 10..120 s.
void ClampSettleParams(double& pixels, double& time, double& timeout);

// While set, the guiding link sends nothing and waits for nothing: every
// call answers at once as without the guiding program (the program is
// ending). Setting it ends the call in flight, in every client, within
// about 50 ms. Safe in a signal handler.
void SetGuidingLinkClosed(bool closed);

// The client of the external guiding program's JSON-RPC interface: one
// request line, one reply line, on 127.0.0.1. Every call is synchronous on
// the GUI thread and bounded in time; nothing raises. A missing program makes
// the boolean calls false, GetAppState "Error" and SettleDone true.
//
// Every line that arrives is read, whether or not a reply is awaited: the
// replies are matched by their id (others are stale and dropped), and the
// program's SettleDone event records the end of settling with its status, so
// no event is lost between a dither and the poll that waits for it.
//
//   TPHD2 phd;
//   if (phd.Dither(-1, -1, -1, -1)) ... later: while (!phd.SettleDone()) pump;
class TPHD2
{
public:
    static constexpr uint16_t DefaultPort = 4400;
    // One line longer than this is garbage: it is dropped whole.
    static constexpr size_t MaxLineBytes = 64 * 1024;

    // Port is the guiding program's; other values only for tests.
    explicit TPHD2(uint16_t port = DefaultPort);
    ~TPHD2();
    TPHD2(const TPHD2&) = delete;
    TPHD2& operator=(const TPHD2&) = delete;

    // Opens the connection when it is closed: at most one attempt a second
    // (the first does not wait), 3 s for the connect. Failures only leave it
    // closed.
    void Connect();
    void Disconnect();
    bool Connected() const { return fd_ >= 0; }

    // Sends Line (CR LF added) and returns the reply line that carries its id
    // ("id": N with N from the request), or empty after 15 lines of 200 ms.
    std::string Request(const std::string& line);

    // The guider's state ("Guiding", "Stopped", ...), or "Error".
    std::string GetAppState();
    bool SetConnected(bool on);
    bool SetPaused(bool paused);
    bool StopCapture();
    bool SetExposure(int32_t milliseconds);
    // Arguments of 0 or less take the guide options' dither values.
    bool Dither(double amount, double pixels, double time, double timeout);
    bool Guide(bool recalibrate, double pixels, double time, double timeout);

    // True when the guider reported the end of settling since the last
    // Dither or Guide, or when there is no connection. Polls at most every
    // 350 ms; a poll in between answers false without reading.
    bool SettleDone();
    // The last SettleDone event reported a failure; SettleError holds its text.
    bool SettleFailed() const { return settle_ == TSettle::Failed; }
    const std::string& SettleError() const { return settleError_; }

    // The guiding program is there: connected, or a connection can be made.
    bool IsRunning();

private:
    enum class TSettle : uint8_t
    {
        Waiting,
        Done,
        Failed
    };
    enum class TRead : uint8_t
    {
        Line,
        TimedOut,
        Closed,
        Stopped
    };

    // One line within TimeoutMs; an overlong line is dropped and read as empty.
    TRead ReadLine(std::string& line, int32_t timeoutMs);
    // Takes an event's news; true when the line is the awaited reply.
    bool TakeLine(const std::string& line, int32_t awaitedId);
    void ReadPending();
    bool WriteAll(const std::string& text);
    bool Succeeded(const std::string& reply) const;
    void ClearSettle();

    uint16_t port_;
    int fd_ = -1;
    std::string buffer_;
    bool discarding_ = false;
    bool attempted_ = false;
    bool queried_ = false;
    bool polled_ = false;
    uint32_t lastAttempt_ = 0;
    uint32_t lastQuery_ = 0;
    uint32_t lastPoll_ = 0;
    TSettle settle_ = TSettle::Waiting;
    std::string settleError_;
    // A dither or guide request waits for its reply.
    bool settleReplyDue_ = false;
};

} // namespace ov
