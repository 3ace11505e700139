/*
 * Hands the script's serial calls to the one script port; Connect has to come first, because
 * Receive and a Send with text act only on an open port.
 */
#include "script/TFSerialPort.h"

#include "devices/TSerialPort.h"

namespace ov {

bool TFSerialPort::Connect(int32_t port, int32_t baud, bool dtrOff)
{
    FreeScriptSerialPort();
    CreateScriptSerialPort();
    // DTR is chosen after the new port is created and before it opens.
    if (dtrOff) ScriptSerialDisableDtr();
    return OpenScriptSerialPort(port, baud);
}

void TFSerialPort::Disconnect()
{
    FreeScriptSerialPort();
}

bool TFSerialPort::Exists()
{
    return ScriptSerialPortExists();
}

bool TFSerialPort::Send(std::string_view text)
{
    if (text.empty()) return true;
    const TSerialPort* port = ScriptSerialPort();
    return port != nullptr && port->IsOpen() && ScriptSerialWrite(text);
}

std::string TFSerialPort::Receive()
{
    const TSerialPort* port = ScriptSerialPort();
    return port != nullptr && port->IsOpen() ? ScriptSerialRead() : std::string();
}

} // namespace ov
