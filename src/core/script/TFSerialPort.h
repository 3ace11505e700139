#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The seam between the "serial." script functions and the script's own
// serial port (one for the program, apart from the devices' ports): 8 data
// bits, no parity, one stop bit, no flow control; it lives from a connect to
// the disconnect or the next connect.
class TFSerialPort
{
public:
    // Frees the port there is, makes a new one (DTR off when asked) and
    // opens COM Port at the first rate of the table not below Baud (115200
    // above them all); whether it opened.
    static bool Connect(int32_t port, int32_t baud, bool dtrOff);
    static void Disconnect();
    // Whether there is a port object, open or not.
    static bool Exists();
    // The low byte of each character in one write; true when all went (an
    // empty text writes nothing and gives true).
    static bool Send(std::string_view text);
    // One read of at most 128 bytes, each the character of its code; empty
    // when nothing came.
    static std::string Receive();
};

} // namespace ov
