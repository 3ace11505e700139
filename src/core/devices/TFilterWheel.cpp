/*
 * Keeps what the wheel models share: a move timer that stands in for an answer from the wheel, the
 * opening of the serial port, and the model list with its factory. Once a driver calls
 * StartMoveTimer, IsMoving answers true until the clock reaches MoveEnd. A name's place in the
 * list is the model number that CreateFilterWheel takes.
 */
#include "devices/TFilterWheel.h"

#include "devices/DeviceLog.h"
#include "devices/TAscomFW.h"
#include "devices/TDriverFW.h"
#include "devices/TFLIFW.h"
#include "devices/THomeyerFW.h"
#include "devices/TOptecFW.h"
#include "devices/TSBIG10cFW.h"
#include "devices/TSimulatorFW.h"
#include "devices/TStarlightFW.h"
#include "devices/TTrueTechFW.h"
#include "platform/Clock.h"
#include "vcl/MessageBoxes.h"

namespace ov {

void TFilterWheel::SetMoveTime(double seconds)
{
    MoveTime = seconds;
}

int32_t TFilterWheel::InitialPosition()
{
    return 0;
}

bool TFilterWheel::IsMoving()
{
    // The end of a move is noticed only when someone asks; after that the flag stays false until
    // the next StartMoveTimer.
    if (Moving && platform::DeadlineReached(platform::MsClock(), MoveEnd)) Moving = false;
    return Moving;
}

void TFilterWheel::StartMoveTimer()
{
    // Seconds become milliseconds here: a MoveTime of 3.0 at clock 5000 ends at 8000. A later
    // SetMoveTime leaves a running move's end as it is.
    MoveEnd = platform::MsClock() + MoveTime * 1000.0;
    Moving = true;
}

bool TFilterWheel::OpenPort(bool showError)
{
    Port.SetPort(PortNumber);
    if (Port.Open()) return true;
    if (showError) vcl::ShowErrorBox("Filter wheel", "Serial port not found or busy");
    LogWrite(LogFilterWheel, "Serial port not found or busy", true);
    return false;
}

const std::array<std::string_view, FilterWheelModelCount>& FilterWheelModelNames()
{
    // Keep this in the order of the FilterWheelModel constants. One text too few still compiles
    // and leaves an empty last name.
    static constexpr std::array<std::string_view, FilterWheelModelCount> names = {
        "Controlled by camera driver",
        "SIMULATOR",
        "True Technology COM",
        "True Technology USB",
        "Homeyer pin7",
        "Homeyer pin3",
        "Optec IFW",
        "ASCOM",
        "Starlight-Xpress USB",
        "FLI (without FLI camera)",
        "SBIG CFW10 Serial port"};
    return names;
}

std::unique_ptr<TFilterWheel> CreateFilterWheel(int32_t model, TACamera* camera)
{
    switch (model) {
    case FilterWheelModelCamera:
        return std::make_unique<TDriverFW>(camera);
    case FilterWheelModelSimulator:
        return std::make_unique<TSimulatorFW>();
    case FilterWheelModelTrueTechCom:
        return std::make_unique<TTrueTechComFW>();
    case FilterWheelModelTrueTechUsb:
        return std::make_unique<TTrueTechUsbFW>();
    case FilterWheelModelHomeyer:
        return std::make_unique<THomeyerFW>();
    case FilterWheelModelHomeyer2:
        return std::make_unique<THomeyer2FW>();
    case FilterWheelModelOptec:
        return std::make_unique<TOptecFW>();
    case FilterWheelModelAscom:
        return std::make_unique<TAscomFW>();
    case FilterWheelModelStarlight:
        return std::make_unique<TStarlightFW>();
    case FilterWheelModelFli:
        return std::make_unique<TFLIFW>();
    case FilterWheelModelSbig:
        return std::make_unique<TSBIG10cFW>();
    default:
        return nullptr;
    }
}

} // namespace ov
