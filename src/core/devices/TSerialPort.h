#pragma once

#include "platform/SerialDevice.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ov {

// One serial port of the program with fixed line settings (8 data bits, no
// parity, one stop bit, no flow control), reads that never block (the
// callers sleep before reading, on the installed clock) and the 0xA5 packets
// of the serial filter wheels. Nothing raises: failures are false or -1.
// Texts cross the wire one byte a character: a write sends the low 8 bits of
// each UTF-16 unit of the text, a read makes each byte the character of the
// same code.
class TSerialPort
{
public:
    static constexpr std::array<uint32_t, 13> BaudTable = {110,   300,   600,   1200,  2400,  4800,  9600,
                                                           14400, 19200, 38400, 56000, 57600, 115200};

    TSerialPort() = default;
    ~TSerialPort() { Close(); }
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Stores Number while the port is closed (false); on an open port
    // changes nothing and gives true.
    bool SetPort(int32_t number);
    // Stores Index (0..12; others are ignored) and applies it to an open port.
    void SetBaudIndex(int32_t index);
    // Speed, DTR from its flag and RTS raised, on an open port.
    void ApplySettings();
    // True at once when open; false for a number outside 1..32 or a device
    // that is missing or busy.
    bool Open();
    // Closes the port and enables DTR again for the next open.
    void Close();
    bool IsOpen() const { return Device.IsOpen(); }
    int Handle() const { return Device.Fd(); }
    uint32_t ActualBaud() const { return Device.Baud(); }

    bool WriteBuffer(const void* bytes, size_t count);
    bool WriteByte(uint8_t b);
    bool Write2Bytes(uint8_t a, uint8_t b);

    // Sleeps WaitMs when positive, then reads once up to 128 bytes into Text,
    // each byte the character of its code (NUL kept). The count, or -1 with
    // an empty text when nothing came or the read failed.
    int32_t ReadText(std::string& text, int32_t waitMs);
    // ReadText with the bytes kept as bytes, for the protocols that count
    // characters by position.
    int32_t ReadRaw(std::string& bytes, int32_t waitMs);
    // As ReadText, the bytes taken as a zero-terminated 8-bit text cut at the
    // first zero and at 127 bytes; the count of the read, 0 when nothing
    // came, -1 when it failed.
    int32_t ReadAnsi(std::string& text, int32_t waitMs);
    // Sleeps WaitMs when positive, then one read of up to Count bytes: the
    // count, or -1 on failure.
    int32_t ReadBuffer(void* buffer, int32_t count, int32_t waitMs);
    // Up to Ms div 100 rounds of ReadAnsi with a 100 ms wait, until one
    // reads something; what came is dropped.
    void WaitReply(int32_t ms);

    bool SendPacket4(uint8_t a, uint8_t b);
    bool SendPacket6(uint8_t a, uint8_t b);
    // The low 4 bits of the third byte of a 4-byte reply read after 50 ms;
    // -1 without a whole reply beginning 0xA5.
    int32_t ReadPacket4();
    // The fourth byte of a 6-byte reply read at once; -1 likewise.
    int32_t ReadPacket6();

    bool SetDTR(bool on);
    bool SetRTS(bool on);
    bool ModemStatus(uint32_t& status);
    // DTR stays down from the next ApplySettings until Close.
    void DisableDtr() { DtrEnabled = false; }

    // The first index whose rate is not below Rate; 12 above them all.
    static int32_t BaudToIndex(int32_t rate);

    int32_t PortNumber = 2;
    uint8_t BaudIndex = 6;
    // The fixed line settings, in the system's codes: 8 data bits (3 + 5),
    // one stop bit, no parity, no flow control.
    uint8_t DataBits = 3;
    uint8_t StopBits = 0;
    uint8_t Parity = 0;
    uint8_t HardwareFlowControl = 0;
    uint8_t SoftwareFlowControl = 0;
    // The driver's queues are its own on this system; kept as settings.
    uint16_t InputBufferSize = 2048;
    uint16_t OutputBufferSize = 2048;
    bool DtrEnabled = true;

private:
    platform::SerialDevice Device;
};

// Writes the low 8 bits of each UTF-16 unit of Text; an empty text writes
// nothing and succeeds.
bool SerialWriteString(TSerialPort& port, std::string_view text);
// Drops up to 128 waiting bytes.
void SerialDrain(TSerialPort& port);

// Maps a port number to its device path. Empty: the "COMn=" line of
// "SerialPorts.ini" in the configuration folder, else the n-th serial device
// present. Tests install their own.
std::function<std::string(int32_t)>& SerialPortResolver();

// The one port of the script language, none at start.
void CreateScriptSerialPort();
void FreeScriptSerialPort();
bool OpenScriptSerialPort(int32_t number, int32_t rate);
bool ScriptSerialPortExists();
bool ScriptSerialWrite(std::string_view text);
std::string ScriptSerialRead();
void ScriptSerialDisableDtr();
// The script port object, null when there is none.
TSerialPort* ScriptSerialPort();

} // namespace ov
