#pragma once

#include "devices/TTelescopeClientLink.h"
#include "platform/InstanceChannel.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ov {

// The remote-control link: what other processes of this user ask the
// program through its instance socket (copy-data requests with codes 2624
// and 43520..43775), the registered messages it answers ("OV_GENERIC",
// "OV_TELESCOPE"), the telescope client's channel and the survey viewer's
// launch. Bulk results go through the block of LinkSharedMemory, which the
// remote program makes.
//
//   TOrveticaLink link;                        // registers its messages
//   link.Hooks.OpenFile = ...;                 // what the main window does
//   endpoint.ServePending([&](const platform::TCopyDataRequest& r) { return link.WndProc(r); });
class TOrveticaLink : public TTelescopeClientLink
{
public:
    // The copy-data codes.
    static constexpr uint32_t OpenFileCode = 2624;
    static constexpr uint32_t FirstRemoteCode = 43520;
    static constexpr uint32_t LastRemoteCode = 43775;
    static constexpr uint32_t RunScript = 43569;
    static constexpr uint32_t StopScript = 43570;
    static constexpr uint32_t ScriptState = 43571;
    static constexpr uint32_t CloseProgram = 43572;
    static constexpr uint32_t ResumeScript = 43573;
    static constexpr uint32_t ShowWindows = 43648;
    static constexpr uint32_t CloseWindows = 43649;
    static constexpr uint32_t ReadVariable = 43650;
    static constexpr uint32_t ReadSize = 43664;
    static constexpr uint32_t ImageChanged = 43666;
    static constexpr uint32_t ReadRow = 43667;
    static constexpr uint32_t WritePixels = 43669;
    static constexpr uint32_t PrepareUndo = 43670;
    // The answer of a remote command that ran to its end.
    static constexpr int32_t Done = 170;
    // The longest data taken from a request.
    static constexpr size_t MaxDataBytes = 65515;
    // The most pixel triples of one write.
    static constexpr int32_t MaxTriples = 6500;

    // What the link asks of the windows; each may be empty (nothing done).
    struct THooks
    {
        // Opens a file a second instance handed over.
        std::function<void(const std::string& path)> OpenFile;
        // Makes sure the camera control and script windows exist.
        std::function<void()> EnsureScriptWindows;
        // The script window's editor takes Text.
        std::function<void(const std::string& text)> SetScriptSource;
        // Shows (or closes) the script and camera control windows that exist,
        // with messages handled after each.
        std::function<void(bool show)> ShowScriptWindows;
        // Closes the main window: the program ends through its normal close.
        std::function<void()> CloseMainWindow;
    };

    // Registers the link's messages (FormCreate).
    TOrveticaLink();
    // Unregisters them.
    ~TOrveticaLink();
    TOrveticaLink(const TOrveticaLink&) = delete;
    TOrveticaLink& operator=(const TOrveticaLink&) = delete;

    THooks Hooks;
    // The block's name (tests take one of their own).
    std::string BlockName = "RA5VURI";
    // One copy-data request; the result is its answer.
    int32_t WndProc(const platform::TCopyDataRequest& request);

    // The handshake with the telescope client: "OV_TELESCOPE" (256, this
    // process) to all, a second's wait, then the messages that came in; true
    // when a client answered.
    bool FindTelescopeClient() override;
    // "OV_TELESCOPE" to the client, waiting for its answer at most
    // TelescopeAnswerMs (a client that hangs must not hold the program); 0
    // without an answer.
    int32_t SendToTelescopeClient(int32_t wParam, int32_t lParam) override;
    static constexpr int32_t TelescopeAnswerMs = 2000;
    // Asks the survey viewer (the bus peer "TFormKVXLink") to show Name +
    // ".fit": "OV_DSS" to all, carrying the two numbers' bits as its
    // parameters and the file name after a line break in the message name.
    // Without the viewer the "DSS" box and false.
    bool StartDssViewer(float first, float second, const std::string& name);

private:
    int32_t RemoteCommand(uint32_t code, std::string_view data);
    int32_t ReadVariableInto(std::string_view name);
    int32_t ReadRowInto(std::string_view text);
    int32_t WritePixelsFromBlock();

    int32_t genericId_ = 0;
    int32_t telescopeId_ = 0;
};

// The codes the instance socket accepts: 2624 and 43520..43775.
std::set<uint32_t> LinkRequestCodes();

// The answer of a script state query for the script executor's State (no
// script window: 161).
int32_t ScriptStateAnswer(bool scriptWindow, uint8_t state);

// The link of another running instance: the first other live instance in
// Folder; nothing when none runs.
std::optional<platform::TInstancePeer> FindPeerLinkWindow(const std::string& folder);
// A script command to the other instance: code 10 run Text, 11 stop, 12 the
// state, 15 resume. Its answer; -1 for another code, without a peer or
// without an answer.
int32_t SendRemoteScriptCommand(const std::string& folder, int32_t code, std::string_view text);

} // namespace ov
