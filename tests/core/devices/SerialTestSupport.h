#pragma once

#include "base/options/TOVOptions.h"
#include "devices/TSerialPort.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/UiServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ov::test {

// A serial device played by the test on a pseudo-terminal: the port under
// test opens the slave side, the test holds the master. The fake answers by
// script: when the bytes it received (after the last answered request)
// contain a request, it sends each part of its reply after that part's
// delay, in virtual time. Everything the port wrote is kept with the virtual
// time at which it was written.
class TPtyDevice
{
public:
    struct TPart
    {
        uint32_t DelayMs = 0;
        std::string Bytes;
    };
    struct TWrite
    {
        uint32_t Ms = 0;
        std::string Bytes;
    };

    TPtyDevice()
    {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        path_ = name;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~TPtyDevice()
    {
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    TPtyDevice(const TPtyDevice&) = delete;
    TPtyDevice& operator=(const TPtyDevice&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& Path() const { return path_; }
    int SlaveFd() const { return slave_; }

    // When Request has come, answer with the parts.
    void Answer(std::string request, std::vector<TPart> parts)
    {
        rules_.push_back({std::move(request), std::move(parts)});
    }
    void Answer(std::string request, std::string reply, uint32_t delayMs = 0)
    {
        Answer(std::move(request), {{delayMs, std::move(reply)}});
    }
    // Sends Bytes now; returns once the port can read them.
    void Send(const std::string& bytes)
    {
        int held = 0;
        ioctl(slave_, FIONREAD, &held);
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        EXPECT_EQ(n, static_cast<ssize_t>(bytes.size()));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int now = 0;
        while (ioctl(slave_, FIONREAD, &now) == 0 && now < held + static_cast<int>(bytes.size()) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // Tells how many bytes the port has written so far in all (the
    // recording lines count them), so that Collect waits for exactly those;
    // without it Collect takes what arrives until the line is quiet a while.
    void CountWritesBy(std::function<size_t()> written) { written_ = std::move(written); }

    // Takes in what the port wrote, stamped At, and answers what it asks.
    void Collect(uint32_t at)
    {
        if (written_) {
            // The pty hands written bytes over asynchronously, later still
            // on a busy machine: wait for every byte the port wrote.
            const size_t expected = written_();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (received_.size() < expected) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    ADD_FAILURE() << "the port wrote " << expected << " bytes, " << received_.size()
                                  << " reached the device";
                    break;
                }
                Take(at, static_cast<int>(left.count()));
            }
            while (Take(at, 0)) {
            }
        } else {
            // Without the count: until the line has been quiet a little.
            while (Take(at, 15)) {
            }
        }
        while (!rules_.empty()) {
            const size_t found = received_.find(rules_.front().Request, answeredUpTo_);
            if (found == std::string::npos) break;
            answeredUpTo_ = found + rules_.front().Request.size();
            for (TPart& part : rules_.front().Parts)
                due_.push_back({at + part.DelayMs, std::move(part.Bytes)});
            rules_.pop_front();
        }
    }
    // Sends the parts whose time has come.
    void Deliver(uint32_t now)
    {
        for (auto it = due_.begin(); it != due_.end();) {
            if (static_cast<int32_t>(now - it->first) >= 0) {
                Send(it->second);
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // What the port wrote, one entry per virtual moment.
    const std::vector<TWrite>& Writes(uint32_t now)
    {
        Collect(now);
        return writes_;
    }
    std::string Received(uint32_t now)
    {
        Collect(now);
        return received_;
    }

private:
    // One read of what the port wrote, waiting at most WaitMs for it; false
    // when nothing came.
    bool Take(uint32_t at, int waitMs)
    {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return false;
        char buffer[512];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        received_.append(buffer, static_cast<size_t>(n));
        if (!writes_.empty() && writes_.back().Ms == at)
            writes_.back().Bytes.append(buffer, static_cast<size_t>(n));
        else
            writes_.push_back({at, std::string(buffer, static_cast<size_t>(n))});
        return true;
    }

    struct TRule
    {
        std::string Request;
        std::vector<TPart> Parts;
    };
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string received_;
    size_t answeredUpTo_ = 0;
    std::deque<TRule> rules_;
    std::vector<std::pair<uint32_t, std::string>> due_;
    std::vector<TWrite> writes_;
    std::function<size_t()> written_;
};

// Virtual time for code that talks to a TPtyDevice: a sleep first hands the
// device what was written before it, then moves the clock, then lets the
// device answer, so a read after the sleep finds the reply.
class TSerialTestClock final : public platform::IClock
{
public:
    TSerialTestClock(TPtyDevice& device, uint32_t startMs) : device_(device), clock_(startMs) {}

    double MsClock() const override { return clock_.MsClock(); }
    uint32_t TickCount() const override { return clock_.TickCount(); }
    uint64_t TickCount64() const override { return clock_.TickCount64(); }
    void SleepMs(uint32_t ms) override
    {
        device_.Collect(clock_.Ms());
        clock_.AdvanceMs(ms);
        device_.Deliver(clock_.Ms());
    }
    uint32_t Ms() const { return clock_.Ms(); }

private:
    TPtyDevice& device_;
    platform::TManualClock clock_;
};

// A pty device, the port resolver pointing every port number at it, the
// test clock and recording modem lines installed; all undone at the end.
class SerialFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Ok());
        SerialPortResolver() = [this](int32_t number) { return number == 3 ? device.Path() : std::string(); };
        platform::SetClock(&clock);
        platform::SetSerialLines(&lines);
        device.CountWritesBy([this] { return lines.Written.load(); });
    }
    void TearDown() override
    {
        device.CountWritesBy(nullptr);
        platform::SetSerialLines(nullptr);
        platform::SetClock(nullptr);
        SerialPortResolver() = nullptr;
    }
    // The bytes written, as "t: bytes" entries relative to the start.
    std::vector<std::pair<uint32_t, std::string>> Trace()
    {
        std::vector<std::pair<uint32_t, std::string>> trace;
        for (const auto& w : device.Writes(clock.Ms()))
            trace.emplace_back(w.Ms - kStartMs, w.Bytes);
        return trace;
    }
    std::vector<std::pair<uint32_t, std::string>> LineTrace() const
    {
        std::vector<std::pair<uint32_t, std::string>> trace;
        for (const auto& e : lines.Events)
            trace.emplace_back(e.Ms - kStartMs, e.What);
        return trace;
    }

    static constexpr int32_t kPtyPort = 3;
    static constexpr uint32_t kStartMs = 1000000;
    TPtyDevice device;
    TSerialTestClock clock{device, kStartMs};
    platform::TRecordingSerialLines lines;
};

// A serial fixture with fresh options and recorded message boxes, for the
// mount drivers.
class MountFixture : public SerialFixture
{
protected:
    void SetUp() override
    {
        SerialFixture::SetUp();
        ResetGlobalOptions();
        vcl::SetUiServices(&ui);
    }
    void TearDown() override
    {
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
        SerialFixture::TearDown();
    }
    // The virtual milliseconds since the start.
    uint32_t Elapsed() const { return clock.Ms() - kStartMs; }

    vcl::TRecordingUiServices ui;
};

} // namespace ov::test
