#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::platform {

// Where a port number of the program ("COM 3") lives on this system.

// The device named by the "COMn=" line of "SerialPorts.ini" in ConfigDir;
// empty when the file or the line is missing or names no absolute path.
std::string SerialPortFromIni(const std::string& configDir, int32_t number);

// The serial devices present: /dev/ttyUSB*, then /dev/ttyACM*, then
// /dev/ttyS*, each family by its number.
std::vector<std::string> ListSerialDevices();

// The device of port Number (1..32): the ini line when there is one, else
// the Number-th entry of Devices; empty when neither names one.
std::string ComPortPath(int32_t number, const std::string& configDir,
                        const std::vector<std::string>& devices);

} // namespace ov::platform
