/*
 * Passes the guiding requests of scripts to the client held by the camera control window. Each
 * request gets it through Client, which opens that window when needed, so even a status query can
 * bring it up. Without a client nothing is sent.
 */
#include "script/TFPHD.h"

#include "devices/TPHD2.h"
#include "documents/forms/IFormGUIMain.h"
#include "script/DeviceScriptSupport.h"

namespace ov {

TPHD2* TFPHD::Client()
{
    // The client belongs to the window, so it is fetched anew for each request and not kept.
    IFormGUIMain* camera = OpenCameraControlWindow();
    return camera != nullptr ? camera->GuidingProgram() : nullptr;
}

bool TFPHD::Pause()
{
    TPHD2* client = Client();
    return client != nullptr && client->SetPaused(true);
}

bool TFPHD::Resume()
{
    // Pausing and resuming are one client request with the flag turned round.
    TPHD2* client = Client();
    return client != nullptr && client->SetPaused(false);
}

bool TFPHD::Stop()
{
    TPHD2* client = Client();
    return client != nullptr && client->StopCapture();
}

bool TFPHD::ConnectDevices()
{
    TPHD2* client = Client();
    return client != nullptr && client->SetConnected(true);
}

bool TFPHD::DisconnectDevices()
{
    TPHD2* client = Client();
    return client != nullptr && client->SetConnected(false);
}

std::string TFPHD::Status()
{
    TPHD2* client = Client();
    return client != nullptr ? client->GetAppState() : "Error";
}

bool TFPHD::Guide(bool recalibrate, double pixels, double time, double timeout)
{
    TPHD2* client = Client();
    return client != nullptr && client->Guide(recalibrate, pixels, time, timeout);
}

bool TFPHD::Dither(double amount, double pixels, double time, double timeout)
{
    TPHD2* client = Client();
    return client != nullptr && client->Dither(amount, pixels, time, timeout);
}

bool TFPHD::SetExposure(int32_t milliseconds)
{
    TPHD2* client = Client();
    return client != nullptr && client->SetExposure(milliseconds);
}

} // namespace ov
