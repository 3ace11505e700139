/*
 * Drives a serial port through a non-blocking descriptor. Open takes the locks and sets raw mode
 * before it stores the descriptor, so a set fd_ means a configured device, and the other methods
 * refuse to work without one. Data goes straight to the descriptor, while DTR, RTS and modem
 * status go through whichever ISerialLines is installed, with the ioctl version as the default.
 * Write also reports accepted bytes to that object.
 */
#include "platform/SerialDevice.h"

#include "platform/Clock.h"

#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ov::platform {

namespace {

class TTermiosLines final : public ISerialLines
{
public:
    bool SetDtr(int fd, bool on) override { return SetBit(fd, TIOCM_DTR, on); }
    bool SetRts(int fd, bool on) override { return SetBit(fd, TIOCM_RTS, on); }
    bool ModemStatus(int fd, uint32_t& status) override
    {
        int bits = 0;
        if (ioctl(fd, TIOCMGET, &bits) != 0) return false;
        status = static_cast<uint32_t>(bits);
        return true;
    }

private:
    // TIOCMBIS and TIOCMBIC touch only the bit given, so changing DTR leaves RTS as it was.
    static bool SetBit(int fd, int bit, bool on) { return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0; }
};

TTermiosLines& DeviceLines()
{
    static TTermiosLines lines;
    return lines;
}

ISerialLines*& InstalledLines()
{
    static ISerialLines* lines = nullptr;
    return lines;
}

// Raw 8N1 at Rate, no flow control, reads that return at once.
bool ConfigureRaw(int fd, uint32_t rate)
{
    termios2 tio{};
    // Starts from the driver's current settings, so flags not named below keep their values.
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // The shifted CBAUD clears the separate input speed field. Both fields are then set to BOTHER,
    // which makes the driver take c_ispeed and c_ospeed as plain numbers.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    // With both at 0 a read never waits for a first byte or a timer.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace

bool TRecordingSerialLines::SetDtr(int, bool on)
{
    Dtr = on;
    Events.push_back({TickCount(), on ? "DTR 1" : "DTR 0"});
    return true;
}

bool TRecordingSerialLines::SetRts(int, bool on)
{
    Rts = on;
    Events.push_back({TickCount(), on ? "RTS 1" : "RTS 0"});
    return true;
}

bool TRecordingSerialLines::ModemStatus(int, uint32_t& status)
{
    status = 0;
    Events.push_back({TickCount(), "status"});
    return true;
}

void TRecordingSerialLines::Wrote(int, size_t count)
{
    Written += count;
}

void SetSerialLines(ISerialLines* lines)
{
    InstalledLines() = lines;
}

ISerialLines& SerialLines()
{
    // Looked up on every call, so a change also reaches devices that are already open.
    ISerialLines* lines = InstalledLines();
    return lines ? *lines : DeviceLines();
}

bool SerialDevice::Open(const std::string& path)
{
    // An open device is kept whatever path is given; call Close first to switch.
    if (fd_ >= 0) return true;
    // O_NONBLOCK also keeps the open itself from waiting for a carrier signal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // TIOCEXCL refuses other opens of the device except by root; the lock
    // refuses a second instance of this program whoever runs it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 || !ConfigureRaw(fd, 9600)) {
        close(fd);
        return false;
    }
    // Stale input is dropped; output is left alone (on a pseudo-terminal
    // flushing it would discard what the peer has not read yet).
    ioctl(fd, TCFLSH, TCIFLUSH);
    fd_ = fd;
    return true;
}

void SerialDevice::Close()
{
    if (fd_ < 0) return;
    // Exclusive mode belongs to the terminal, not to the descriptor, so it is lifted while the
    // descriptor is still usable. The close then releases the flock.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
}

bool SerialDevice::SetBaud(uint32_t rate)
{
    return fd_ >= 0 && ConfigureRaw(fd_, rate);
}

uint32_t SerialDevice::Baud() const
{
    termios2 tio{};
    if (fd_ < 0 || ioctl(fd_, TCGETS2, &tio) != 0) return 0;
    return tio.c_ospeed;
}

bool SerialDevice::Write(const void* data, size_t count)
{
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // One deadline covers the whole buffer; partial progress does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            SerialLines().Wrote(fd_, static_cast<size_t>(n));
            continue;
        }
        // A full driver queue (EAGAIN) or a signal (EINTR) is no error and leads to the wait
        // below.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is rounded down, so less than 1 ms counts as expired.
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        // The result is not needed: the next write shows whether there is room, and the deadline
        // ends the loop.
        poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

int32_t SerialDevice::Read(void* buffer, size_t count)
{
    if (fd_ < 0) return -1;
    for (;;) {
        const ssize_t n = read(fd_, buffer, count);
        if (n >= 0) return static_cast<int32_t>(n);
        // An empty queue can show up as a 0 return or as EAGAIN; callers see 0 for both.
        if (errno == EAGAIN) return 0;
        if (errno != EINTR) return -1;
    }
}

bool SerialDevice::SetDtr(bool on)
{
    return fd_ >= 0 && SerialLines().SetDtr(fd_, on);
}

bool SerialDevice::SetRts(bool on)
{
    return fd_ >= 0 && SerialLines().SetRts(fd_, on);
}

bool SerialDevice::ModemStatus(uint32_t& status)
{
    // Cleared first, so a closed device yields 0 along with false.
    status = 0;
    return fd_ >= 0 && SerialLines().ModemStatus(fd_, status);
}

} // namespace ov::platform
