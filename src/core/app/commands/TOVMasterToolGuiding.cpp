#include "app/commands/TOVMasterTool.h"

#include "base/options/TOVOptions.h"
#include "devicewindows/IFormGUIAutoguide.h"
#include "devicewindows/IPHD2.h"
#include "documents/forms/IFormGUIMain.h"
#include "ui/MessagePump.h"
#include "vcl/TextHelpers.h"

namespace ov {

namespace {

// The guiding-program client of the camera window; null without the window
// or without a client.
IPHD2* CameraPHD2()
{
    IFormGUIMain* camera = FormGUIMain();
    return camera != nullptr ? camera->PHD2() : nullptr;
}

} // namespace

bool TOVMasterTool::StartAutoguide(bool processMessages)
{
    IFormGUIMain* camera = FormGUIMain();
    if (camera == nullptr) return false;
    if (IFormGUIAutoguide* running = FormGUIAutoguide(); running != nullptr && running->Running())
        return false;
    camera->ShowAutoguide();
    if (processMessages) PumpMessages();
    // The pump may have closed the camera window and its autoguide window
    // with it: look it up again, and report no start without one.
    IFormGUIAutoguide* autoguide = FormGUIAutoguide();
    if (autoguide == nullptr) return false;
    autoguide->RequestRestart();
    return true;
}

int32_t TOVMasterTool::PHD2Guide()
{
    IPHD2* client = CameraPHD2();
    if (client == nullptr) return 0;
    const TSequencerOptions& options = GlobalOptions.Sequencer;
    return client->Guide(options.GuidePHDPixel, options.GuidePHDTime, options.GuidePHDTimeOut);
}

bool TOVMasterTool::PHD2State(bool& stopped)
{
    IPHD2* client = CameraPHD2();
    if (client == nullptr) return false;
    const std::string state = LowerCaseAscii(client->GetAppState());
    stopped = state == "error" || state == "stopped";
    return state == "guiding";
}

int32_t TOVMasterTool::PHD2StopCapture()
{
    IPHD2* client = CameraPHD2();
    return client != nullptr ? client->StopCapture() : 0;
}

} // namespace ov
