/*
 * Opens a serial port by number and moves bytes, text and small checksummed packets over it, for
 * the device drivers and for one port shared by scripts. Port number and baud rate may be set
 * before Open, which turns the number into a device path and then applies the settings. A read
 * sleeps for the given time first and then makes a single device read, so a reply that arrives in
 * pieces is not gathered here. The script functions work on one shared slot; while it is empty,
 * opening and writing fail and reading gives empty text.
 */
#include "devices/TSerialPort.h"

#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "platform/SerialPortNames.h"
#include "vcl/Utf8.h"

#include <memory>

namespace ov {

namespace {

constexpr int32_t kSerialReadMax = 128;

std::string PortDevicePath(int32_t number)
{
    // A resolver that is set replaces the platform lookup altogether, and an empty path from
    // either makes Open fail.
    const auto& resolver = SerialPortResolver();
    if (resolver) return resolver(number);
    return platform::ComPortPath(number, GlobalOptions.ConfigDir(), platform::ListSerialDevices());
}

void SleepBeforeRead(int32_t waitMs)
{
    if (waitMs > 0) platform::SleepMs(static_cast<uint32_t>(waitMs));
}

std::unique_ptr<TSerialPort>& ScriptPortSlot()
{
    static std::unique_ptr<TSerialPort> port;
    return port;
}

} // namespace

bool TSerialPort::SetPort(int32_t number)
{
    // True means the port is open already and the new number was ignored; false means the number
    // was stored for the next Open.
    if (IsOpen()) return true;
    PortNumber = number;
    return false;
}

void TSerialPort::SetBaudIndex(int32_t index)
{
    // An index outside the table leaves the present rate as it is.
    if (index < 0 || index >= static_cast<int32_t>(BaudTable.size())) return;
    BaudIndex = static_cast<uint8_t>(index);
    ApplySettings();
}

void TSerialPort::ApplySettings()
{
    if (!IsOpen()) return;
    Device.SetBaud(BaudTable[BaudIndex]);
    // Linux raises DTR on open: a port whose DTR is disabled must drop it.
    Device.SetDtr(DtrEnabled);
    Device.SetRts(true);
}

bool TSerialPort::Open()
{
    if (IsOpen()) return true;
    if (PortNumber < 1 || PortNumber > 32) return false;
    const std::string path = PortDevicePath(PortNumber);
    if (path.empty() || !Device.Open(path)) return false;
    ApplySettings();
    return true;
}

void TSerialPort::Close()
{
    Device.Close();
    // Back to the default, so that a DTR switched off for one device does not carry over to the
    // next Open.
    DtrEnabled = true;
}

bool TSerialPort::WriteBuffer(const void* bytes, size_t count)
{
    return Device.Write(bytes, count);
}

bool TSerialPort::WriteByte(uint8_t b)
{
    return WriteBuffer(&b, 1);
}

bool TSerialPort::Write2Bytes(uint8_t a, uint8_t b)
{
    const uint8_t bytes[2] = {a, b};
    return WriteBuffer(bytes, 2);
}

int32_t TSerialPort::ReadRaw(std::string& bytes, int32_t waitMs)
{
    bytes.clear();
    char buffer[kSerialReadMax];
    const int32_t n = ReadBuffer(buffer, kSerialReadMax, waitMs);
    // Nothing received and a failed read both give -1 here, with the string left empty; ReadAnsi
    // passes the two results on as they came.
    if (n <= 0) return -1;
    bytes.assign(buffer, static_cast<size_t>(n));
    return n;
}

int32_t TSerialPort::ReadText(std::string& text, int32_t waitMs)
{
    std::string bytes;
    const int32_t n = ReadRaw(bytes, waitMs);
    text = Utf8FromLatin1(bytes);
    return n;
}

int32_t TSerialPort::ReadAnsi(std::string& text, int32_t waitMs)
{
    text.clear();
    char buffer[kSerialReadMax];
    const int32_t n = ReadBuffer(buffer, kSerialReadMax, waitMs);
    if (n <= 0) return n;
    std::string_view bytes(buffer, static_cast<size_t>(std::min(n, kSerialReadMax - 1)));
    // Without a zero byte, find gives npos and substr keeps the whole view. The count returned is
    // that of the bytes read, so it can exceed the length of the text.
    bytes = bytes.substr(0, bytes.find('\0'));
    text = Utf8FromUtf8OrLatin1(bytes);
    return n;
}

int32_t TSerialPort::ReadBuffer(void* buffer, int32_t count, int32_t waitMs)
{
    SleepBeforeRead(waitMs);
    // A request for no bytes never reaches the device; it only tells an open port (0) from a
    // closed one (-1).
    if (count <= 0) return IsOpen() ? 0 : -1;
    return Device.Read(buffer, static_cast<size_t>(count));
}

void TSerialPort::WaitReply(int32_t ms)
{
    std::string text;
    // Each round sleeps 100 ms and the first text to arrive ends the wait. The division drops the
    // rest: 250 ms makes two rounds, and less than 100 ms makes none.
    for (int32_t round = 0; round < ms / 100; ++round)
        if (ReadAnsi(text, 100) > 0) return;
}

bool TSerialPort::SendPacket4(uint8_t a, uint8_t b)
{
    // The last byte is the sum of the others, kept to its low eight bits: a = 0x60 and b = 0 add
    // up to 0x105 and send 0x05.
    const uint8_t packet[4] = {0xA5, a, b, static_cast<uint8_t>(0xA5 + a + b)};
    return WriteBuffer(packet, sizeof packet);
}

bool TSerialPort::SendPacket6(uint8_t a, uint8_t b)
{
    // For a = 2 and b = 0 the packet is A5 03 02 00 00 AA, since A5 + 03 + 02 = AA.
    const uint8_t packet[6] = {0xA5, 3, a, b, 0, static_cast<uint8_t>(0xA5 + 3 + a + b)};
    return WriteBuffer(packet, sizeof packet);
}

int32_t TSerialPort::ReadPacket4()
{
    uint8_t reply[4];
    if (ReadBuffer(reply, 4, 50) != 4 || reply[0] != 0xA5) return -1;
    return reply[2] & 0x0F;
}

int32_t TSerialPort::ReadPacket6()
{
    uint8_t reply[6];
    // A short reply counts as no reply at all. The wait here is zero, so the caller must leave the
    // device time to answer before calling.
    if (ReadBuffer(reply, 6, 0) != 6 || reply[0] != 0xA5) return -1;
    return reply[3];
}

bool TSerialPort::SetDTR(bool on)
{
    return Device.SetDtr(on);
}

bool TSerialPort::SetRTS(bool on)
{
    return Device.SetRts(on);
}

bool TSerialPort::ModemStatus(uint32_t& status)
{
    return Device.ModemStatus(status);
}

int32_t TSerialPort::BaudToIndex(int32_t rate)
{
    // A rate between two entries takes the first one at or above it, which is the next higher rate
    // only as long as the table ascends. A rate above all entries gets the last index.
    for (size_t i = 0; i < BaudTable.size(); ++i)
        if (static_cast<int64_t>(BaudTable[i]) >= rate) return static_cast<int32_t>(i);
    return static_cast<int32_t>(BaudTable.size()) - 1;
}

bool SerialWriteString(TSerialPort& port, std::string_view text)
{
    if (text.empty()) return true;
    std::string bytes;
    // Each UTF-16 unit goes out as its low byte, so characters up to U+00FF are sent as Latin-1: a
    // degree sign, two bytes in UTF-8, leaves as the single byte 0xB0.
    ForEachUtf16Unit(text, [&](char16_t unit) { bytes.push_back(static_cast<char>(unit & 0xFF)); });
    return port.WriteBuffer(bytes.data(), bytes.size());
}

void SerialDrain(TSerialPort& port)
{
    std::string dropped;
    // One read without a wait drops at most 128 bytes; a longer backlog, or bytes that arrive
    // later, stay for the next read.
    port.ReadAnsi(dropped, 0);
}

std::function<std::string(int32_t)>& SerialPortResolver()
{
    static std::function<std::string(int32_t)> resolver;
    return resolver;
}

void CreateScriptSerialPort()
{
    // A port that exists already is kept, with its settings and its open state.
    if (!ScriptPortSlot()) ScriptPortSlot() = std::make_unique<TSerialPort>();
}

void FreeScriptSerialPort()
{
    // Pointers obtained earlier from ScriptSerialPort dangle after this.
    ScriptPortSlot().reset();
}

bool OpenScriptSerialPort(int32_t number, int32_t rate)
{
    TSerialPort* port = ScriptSerialPort();
    if (!port) return false;
    // On a port that is open already the number is ignored and Open returns true at once, so only
    // the rate changes. To switch to another port, close this one first.
    port->SetPort(number);
    port->SetBaudIndex(TSerialPort::BaudToIndex(rate));
    return port->Open();
}

bool ScriptSerialPortExists()
{
    return ScriptSerialPort() != nullptr;
}

bool ScriptSerialWrite(std::string_view text)
{
    TSerialPort* port = ScriptSerialPort();
    return port && SerialWriteString(*port, text);
}

std::string ScriptSerialRead()
{
    std::string text;
    // The count is dropped, so a script sees the same empty text for no data, a failed read and no
    // port.
    if (TSerialPort* port = ScriptSerialPort()) port->ReadText(text, 0);
    return text;
}

void ScriptSerialDisableDtr()
{
    if (TSerialPort* port = ScriptSerialPort()) port->DisableDtr();
}

TSerialPort* ScriptSerialPort()
{
    return ScriptPortSlot().get();
}

} // namespace ov
