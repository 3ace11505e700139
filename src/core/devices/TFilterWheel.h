#pragma once

#include "devices/TSerialPort.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ov {

class TACamera;

// One filter-wheel driver: the base of the eleven models. Only the
// filter-wheel window makes one, keeps at most one at a time and calls it
// on the GUI thread; every call blocks for the hardware exchange. Filters
// count from 1. Nothing raises: a failure is a false result, with the
// model's message box and a night-log error line (category FILTER_WHEEL).
// Most models know no more of the wheel than the filter they were last sent
// to, and count a move as running for the configured move time.
//
//   std::unique_ptr<TFilterWheel> wheel = CreateFilterWheel(FilterWheelModelOptec, nullptr);
//   if (wheel->Connect(3, 0, true)) wheel->GotoFilter(2, true);
//   while (wheel->IsMoving()) ...
class TFilterWheel
{
public:
    TFilterWheel() = default;
    virtual ~TFilterWheel() = default;
    // The port speeds the models use, as baud indexes of the port.
    static constexpr int32_t kBaud2400 = 4;
    static constexpr int32_t kBaud4800 = 5;
    static constexpr int32_t kBaud9600 = 6;
    static constexpr int32_t kBaud19200 = 8;
    TFilterWheel(const TFilterWheel&) = delete;
    TFilterWheel& operator=(const TFilterWheel&) = delete;

    virtual void SetMoveTime(double seconds);
    // The filter in place right after Connect; 0 when the wheel cannot say.
    virtual int32_t InitialPosition();
    // Starts a move to filter N; SameDirection is the window's "Always
    // rotate in same direction" (only the USB HID wheel uses it).
    virtual bool GotoFilter(int32_t n, bool sameDirection) = 0;
    // The move timer: true until the move time has passed.
    virtual bool IsMoving();
    // Port: the COM number 1..32; Parameter: the Homeyer timing, or the
    // "First device" box of the USB HID wheel; Interactive: the user pressed
    // Connect (only the ASCOM model asks the user anything).
    virtual bool Connect(int32_t port, int32_t parameter, bool interactive) = 0;
    virtual int32_t Position() = 0;
    virtual void Disconnect() = 0;
    virtual void SetupDialog() {}

    // Move end := now + move time, and moving.
    void StartMoveTimer();
    // Sets the port number (while closed) and opens the port; on failure
    // logs "Serial port not found or busy" and, with ShowError, shows it.
    bool OpenPort(bool showError);

    // Set by Connect where the model can tell it, else 0.
    int32_t FilterCount = 0;
    int32_t Parameter = 0;
    int32_t PortNumber = 0;
    // The filter last commanded; 0 after Connect.
    int32_t CurrentFilter = 0;
    TSerialPort Port;
    double MoveTime = 3.0;
    // MsClock at which the running move counts as finished.
    double MoveEnd = 0.0;
    bool Moving = false;
    // The ASCOM model shows its chooser only with this set.
    bool UseChooser = true;
};

// The window's model list, in order.
constexpr int32_t FilterWheelModelCamera = 0;
constexpr int32_t FilterWheelModelSimulator = 1;
constexpr int32_t FilterWheelModelTrueTechCom = 2;
constexpr int32_t FilterWheelModelTrueTechUsb = 3;
constexpr int32_t FilterWheelModelHomeyer = 4;
constexpr int32_t FilterWheelModelHomeyer2 = 5;
constexpr int32_t FilterWheelModelOptec = 6;
constexpr int32_t FilterWheelModelAscom = 7;
constexpr int32_t FilterWheelModelStarlight = 8;
constexpr int32_t FilterWheelModelFli = 9;
constexpr int32_t FilterWheelModelSbig = 10;
constexpr int32_t FilterWheelModelCount = 11;

// The model texts of the window's list.
const std::array<std::string_view, FilterWheelModelCount>& FilterWheelModelNames();

// The driver of Model (0..10); null for any other number. Camera is the
// main camera, which only the camera's own wheel (model 0) uses.
std::unique_ptr<TFilterWheel> CreateFilterWheel(int32_t model, TACamera* camera);

} // namespace ov
