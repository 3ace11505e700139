#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::platform {

// The modem lines of an open serial device. The real lines are ioctls on the
// descriptor; tests install a recording fake, because a pseudo-terminal has
// no modem lines to drive.
class ISerialLines
{
public:
    virtual ~ISerialLines() = default;
    // Raises (On) or drops the DTR or RTS line of Fd; false when refused.
    virtual bool SetDtr(int fd, bool on) = 0;
    virtual bool SetRts(int fd, bool on) = 0;
    // The TIOCM_ bits of the modem status; false when it cannot be read.
    virtual bool ModemStatus(int fd, uint32_t& status) = 0;
    // Told of every Count bytes the driver of Fd took from a write. The real
    // lines have no use for it; a test's device learns from it how much to
    // wait for on its side of the line.
    virtual void Wrote(int /*fd*/, size_t /*count*/) {}
};

// What a recording fake saw, on the installed clock's timeline.
struct TSerialLineEvent
{
    uint32_t Ms = 0;  // TickCount when it happened
    std::string What; // "DTR 1", "RTS 0", "status"
};

// Modem lines that only record what was asked of them.
class TRecordingSerialLines final : public ISerialLines
{
public:
    bool SetDtr(int fd, bool on) override;
    bool SetRts(int fd, bool on) override;
    bool ModemStatus(int fd, uint32_t& status) override;
    void Wrote(int fd, size_t count) override;

    std::vector<TSerialLineEvent> Events;
    // The bytes every serial device wrote while these lines were installed;
    // atomic, as a device's own thread may write while the test reads it.
    std::atomic<size_t> Written{0};
    bool Dtr = false;
    bool Rts = false;
};

// Installs Lines for every serial device opened afterwards (nullptr: the
// device's own lines again). The caller keeps it alive while installed.
void SetSerialLines(ISerialLines* lines);
ISerialLines& SerialLines();

// One serial device on termios: opened without becoming the controlling
// terminal, exclusive (TIOCEXCL, and an flock that also holds against root),
// raw 8N1 without flow control, and never blocking: reads return what the
// driver holds, and waiting is left to the caller.
class SerialDevice
{
public:
    SerialDevice() = default;
    ~SerialDevice() { Close(); }
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens Path; false when it is missing, busy or not a terminal.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // The line speed in bits per second, any rate (termios2 BOTHER for the
    // ones without a B constant); false on a closed device or a refusal.
    bool SetBaud(uint32_t rate);
    // The rate the driver holds, 0 when it cannot be read.
    uint32_t Baud() const;

    // Writes all of Data, waiting at most 1 s for room; false on an error, a
    // closed device or a short write.
    bool Write(const void* data, size_t count);
    // One read of up to Count bytes: the count, 0 when nothing waits, -1 on
    // an error or a closed device.
    int32_t Read(void* buffer, size_t count);

    bool SetDtr(bool on);
    bool SetRts(bool on);
    bool ModemStatus(uint32_t& status);

private:
    int fd_ = -1;
};

} // namespace ov::platform
