#include "script/TFPHD.h"

#include "devices/TPHD2.h"
#include "devicewindows/IFormGUIMain.h"
#include "script/DeviceScriptSupport.h"

#include <memory>

namespace ov {

TPHD2& TFPHD::Client()
{
    if (IFormGUIMain* camera = OpenCameraControlWindow())
        if (TPHD2* client = camera->GuidingProgram()) return *client;
    static TPHD2 own;
    return own;
}

bool TFPHD::Pause()
{
    return Client().SetPaused(true);
}

bool TFPHD::Resume()
{
    return Client().SetPaused(false);
}

bool TFPHD::Stop()
{
    return Client().StopCapture();
}

bool TFPHD::ConnectDevices()
{
    return Client().SetConnected(true);
}

bool TFPHD::DisconnectDevices()
{
    return Client().SetConnected(false);
}

std::string TFPHD::Status()
{
    return Client().GetAppState();
}

bool TFPHD::Guide(bool recalibrate, double pixels, double time, double timeout)
{
    return Client().Guide(recalibrate, pixels, time, timeout);
}

bool TFPHD::Dither(double amount, double pixels, double time, double timeout)
{
    return Client().Dither(amount, pixels, time, timeout);
}

bool TFPHD::SetExposure(int32_t milliseconds)
{
    return Client().SetExposure(milliseconds);
}

} // namespace ov
