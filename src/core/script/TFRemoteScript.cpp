/*
 * Sends script requests to another running instance, found through a folder under the system's
 * temporary folder. A reply of -1 means failure.
 */
#include "script/TFRemoteScript.h"

#include "app/link/OrveticaLink.h"
#include "base/options/ProgramFolders.h"
#include "platform/InstanceChannel.h"

namespace ov {

namespace {

// The requests of SendRemoteScriptCommand.
constexpr int32_t kRunRequest = 10;
constexpr int32_t kStopRequest = 11;
constexpr int32_t kStateRequest = 12;
constexpr int32_t kResumeRequest = 15;

int32_t SendToOtherInstance(int32_t request, std::string_view text)
{
    return SendRemoteScriptCommand(platform::InstanceFolder(SystemTempFolder()), request, text);
}

} // namespace

bool TFRemoteScript::Execute(std::string_view text)
{
    return SendToOtherInstance(kRunRequest, text) != -1;
}

bool TFRemoteScript::Stop()
{
    return SendToOtherInstance(kStopRequest, {}) != -1;
}

bool TFRemoteScript::Resume()
{
    return SendToOtherInstance(kResumeRequest, {}) != -1;
}

int32_t TFRemoteScript::State()
{
    // The reply is passed on whole, so the caller sees the -1 that the other calls turn into
    // false.
    return SendToOtherInstance(kStateRequest, {});
}

} // namespace ov
