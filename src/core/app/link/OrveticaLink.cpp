/*
 * Serves the requests of other processes and sends some of its own. WndProc takes a copy-data
 * request, hands a file path to its hook or passes a remote code to RemoteCommand, which calls
 * hooks, posts script events or moves image data through the shared block. The constructor
 * registers the message handlers; the telescope handler stores the client that
 * SendToTelescopeClient later addresses, so FindTelescopeClient has to succeed first.
 * SendRemoteScriptCommand plays the other side and sends a script command to a second running
 * instance.
 */
#include "app/link/OrveticaLink.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/link/LinkSharedMemory.h"
#include "app/startup/SingleInstance.h"
#include "base/image/TAImage.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "platform/MessageBusEndpoint.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace ov {

namespace {

constexpr std::string_view kGenericMessage = "OV_GENERIC";
constexpr std::string_view kTelescopeMessage = "OV_TELESCOPE";
constexpr std::string_view kDssMessage = "OV_DSS";
constexpr std::string_view kViewerPeer = "TFormKVXLink";
// A remote script command waits this long for the other instance.
constexpr int32_t kRemoteAnswerMs = 10000;
// The longest variable text written to the block.
constexpr size_t kMaxVariableBytes = 65535;

float ReadFloat(const uint8_t* at)
{
    // Copying the bytes avoids reading them through a float pointer, which would need an aligned
    // address and break the aliasing rules.
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteFloat(uint8_t* at, float value)
{
    std::memcpy(at, &value, sizeof value);
}

// The payload is complete before the flag says so.
void SetReady(uint8_t* view)
{
    // Release order keeps the payload writes ahead of the flag, so a reader that loads 1 with
    // acquire order sees the whole payload.
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(view + TSharedMem::ReadyOffset))
        .store(1, std::memory_order_release);
}

// A row number as a remote program sends it: blanks and trailing NULs
// around an optional sign and digits; -1 for anything else.
int32_t RowNumber(std::string_view text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // std::from_chars takes a minus sign but no plus, so the plus is removed by hand: " +12 "
    // becomes "12" and gives 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All the text must be used up and the number must fit: "12a" stops early and an overflowing
    // number sets error, so both give -1.
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? -1 : value;
}

// Text from a remote program, without the terminator it may carry.
std::string TextOfData(std::string_view data)
{
    const size_t nul = data.find('\0');
    return std::string(nul == std::string_view::npos ? data : data.substr(0, nul));
}

} // namespace

std::set<uint32_t> LinkRequestCodes()
{
    // The set holds 257 codes: the one for opening a file and the whole remote range of 256,
    // including codes RemoteCommand has no case for.
    std::set<uint32_t> codes{TOrveticaLink::OpenFileCode};
    for (uint32_t code = TOrveticaLink::FirstRemoteCode; code <= TOrveticaLink::LastRemoteCode; ++code)
        codes.insert(code);
    return codes;
}

// Folds the executor's states into the answers 161 to 170. State 7, for example, gives 164, and a
// state without a case, such as 1 or 12, gives 162. States 13 and 14 give 170, the same number as
// Done.
int32_t ScriptStateAnswer(bool scriptWindow, uint8_t state)
{
    if (!scriptWindow) return 161;
    switch (state) {
    case 0:
        return 161;
    case 3:
    case 4:
        return 163;
    case 7:
    case 10:
        return 164;
    case 5:
    case 9:
        return 165;
    case 8:
        return 166;
    case 6:
        return 167;
    case 11:
        return 168;
    case 2:
        return 169;
    case 13:
    case 14:
        return 170;
    default:
        return 162;
    }
}

TOrveticaLink::TOrveticaLink()
{
    // Only the values 2 and 3 end a script's wait and are answered with Done; any other value gets
    // 0.
    genericId_ = platform::AddMessageAnswerer(kGenericMessage, [](int32_t wParam, int32_t) {
        if (wParam != 2 && wParam != 3) return 0;
        PostScriptEvent(seEndWait);
        return Done;
    });
    telescopeId_ = platform::AddMessageReceiver(kTelescopeMessage, [this](int32_t wParam, int32_t lParam) {
        // The accepted range is 0x400 to 0x4FF, whose low byte is the capability: 1029 stores 5.
        // The second parameter becomes the process that SendToTelescopeClient addresses.
        if (wParam < 1024 || wParam > 1279) return;
        TelescopeClient = lParam;
        TelescopeCapability = static_cast<uint8_t>(wParam & 0xFF);
    });
}

TOrveticaLink::~TOrveticaLink()
{
    // The telescope handler captures this, so it must not stay registered once the link is gone.
    platform::RemoveMessageReceiver(genericId_);
    platform::RemoveMessageReceiver(telescopeId_);
}

int32_t TOrveticaLink::WndProc(const platform::TCopyDataRequest& request)
{
    // A view into the request, cut to MaxDataBytes; it may be used only while the request lives.
    const std::string_view data(request.Data.data(), std::min(request.Data.size(), MaxDataBytes));
    if (request.Code == OpenFileCode) {
        if (const auto path = TextOfCopyData(request.Data); path && !path->empty() && Hooks.OpenFile)
            Hooks.OpenFile(*path);
        return 0;
    }
    if (request.Code < FirstRemoteCode || request.Code > LastRemoteCode) return 0;
    return RemoteCommand(request.Code, data);
}

// Returns Done for a code of the range that has no case, and also where a hook is empty or no
// document is active. The cases that need the shared block return 0 when it cannot be opened.
int32_t TOrveticaLink::RemoteCommand(uint32_t code, std::string_view data)
{
    const auto ensureWindows = [this] {
        if (Hooks.EnsureScriptWindows) Hooks.EnsureScriptWindows();
    };
    switch (code) {
    case CloseProgram:
        if (OVMasterImages != nullptr) OVMasterImages->CloseAll(true);
        if (Hooks.CloseMainWindow) Hooks.CloseMainWindow();
        break;
    case RunScript:
        ensureWindows();
        // Fewer than two bytes count as no text, as with a lone terminator; the editor then keeps
        // its source and that is what seRun finds.
        if (data.size() >= 2 && Hooks.SetScriptSource) Hooks.SetScriptSource(TextOfData(data));
        PostScriptEvent(seRun);
        break;
    case StopScript:
        ensureWindows();
        PostScriptEvent(seStop);
        break;
    case ResumeScript:
        PostScriptEvent(seEndWait);
        break;
    case ShowWindows:
    case CloseWindows:
        if (Hooks.ShowScriptWindows) Hooks.ShowScriptWindows(code == ShowWindows);
        break;
    case ScriptState:
        ensureWindows();
        return ScriptStateAnswer(FormScript() != nullptr, ScriptExecutorState());
    case ReadVariable:
        ensureWindows();
        return ReadVariableInto(data);
    case ReadSize: {
        // With create false the link never makes the block; the remote program must have done so
        // before it asks.
        if (!LinkSharedMemory().Open(false, BlockName)) return 0;
        uint8_t* view = LinkSharedMemory().View();
        const TAstroDocument* document = ActiveDocument();
        // Without an active image the size is sent as 0 by 0, and the ready flag is still set.
        WriteFloat(view + TSharedMem::PayloadOffset, document ? static_cast<float>(document->Width()) : 0.0f);
        WriteFloat(view + TSharedMem::PayloadOffset + 4,
                   document ? static_cast<float>(document->Height()) : 0.0f);
        SetReady(view);
        break;
    }
    case ReadRow:
        return ReadRowInto(data);
    case WritePixels:
        return WritePixelsFromBlock();
    case ImageChanged:
        if (TAstroDocument* document = ActiveDocument()) document->ImageChanged();
        break;
    case PrepareUndo:
        if (TAstroDocument* document = ActiveDocument()) document->PrepareUndo();
        break;
    default:
        break;
    }
    return Done;
}

int32_t TOrveticaLink::ReadVariableInto(std::string_view name)
{
    if (!LinkSharedMemory().Open(false, BlockName)) return 0;
    bool found = false;
    std::string text = GetScriptVariableText(TextOfData(name), found);
    if (!found) return 0;
    // Cut between characters, so the block holds whole UTF-8 text.
    if (text.size() > kMaxVariableBytes) {
        // text[length] is the first byte to be dropped. While it is a UTF-8 continuation byte the
        // cut moves back, so a two-byte character at 65534 and 65535 is left out whole and the
        // length becomes 65534.
        size_t length = kMaxVariableBytes;
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
            --length;
        text.resize(length);
    }
    uint8_t* view = LinkSharedMemory().View();
    // The extra byte is the terminating NUL. At most 65,536 bytes are written from offset 16, well
    // inside the block.
    std::memcpy(view + TSharedMem::PayloadOffset, text.c_str(), text.size() + 1);
    SetReady(view);
    return Done;
}

int32_t TOrveticaLink::ReadRowInto(std::string_view text)
{
    if (!LinkSharedMemory().Open(false, BlockName)) return 0;
    const TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return 0;
    const int32_t row = RowNumber(text);
    if (row < 0 || row >= document->Height()) return 0;
    // The payload is a 4-byte width followed by the samples, so of the 320,024 bytes 320,004
    // remain for samples and the widest row that can be sent has 80,001 of them.
    const TBWImage& plane = *document->Image->Main;
    // A row wider than the block (loaded images have no width limit) is not sent.
    if (static_cast<size_t>(plane.Width) * sizeof(float) >
        TSharedMem::BlockSize - TSharedMem::PayloadOffset - 4)
        return 0;
    uint8_t* view = LinkSharedMemory().View();
    WriteFloat(view + TSharedMem::PayloadOffset, static_cast<float>(plane.Width));
    std::memcpy(view + TSharedMem::PayloadOffset + 4, plane.Data + static_cast<size_t>(row) * plane.Width,
                static_cast<size_t>(plane.Width) * sizeof(float));
    SetReady(view);
    return Done;
}

// Sets single samples of the active image from the triples in the block. It neither stores an undo
// step nor announces the change; PrepareUndo and ImageChanged are commands of their own. Triples
// with a non-finite number or a position outside the image are skipped, and the answer is still
// Done.
int32_t TOrveticaLink::WritePixelsFromBlock()
{
    if (!LinkSharedMemory().Open(false, BlockName)) return 0;
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr) return 0;
    const uint8_t* view = LinkSharedMemory().View();
    const float count = ReadFloat(view + TSharedMem::PayloadOffset);
    if (!std::isfinite(count)) return 0;
    const int32_t n = RoundClamped(count);
    // The limit also keeps the reads inside the block: 6500 triples of 12 bytes end at offset
    // 78,020.
    if (n < 0 || n > MaxTriples) return 0;
    TBWImage& plane = *document->Image->Main;
    const uint8_t* triple = view + TSharedMem::PayloadOffset + 4;
    for (int32_t i = 0; i < n; ++i, triple += 12) {
        const float x = ReadFloat(triple);
        const float y = ReadFloat(triple + 4);
        const float value = ReadFloat(triple + 8);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(value)) continue;
        const int32_t px = RoundClamped(x);
        const int32_t py = RoundClamped(y);
        if (px >= 0 && px < plane.Width && py >= 0 && py < plane.Height)
            plane.Data[static_cast<size_t>(py) * plane.Width + px] = value;
    }
    return Done;
}

bool TOrveticaLink::FindTelescopeClient()
{
    // Cleared first, so that a client found earlier does not pass for an answer to this broadcast.
    TelescopeClient = 0;
    platform::BroadcastMessage(kTelescopeMessage, 256, static_cast<int32_t>(getpid()));
    platform::SleepMs(1000);
    // Serving the waiting messages runs the receiver set up in the constructor, which fills in
    // TelescopeClient.
    if (TelescopeClient == 0)
        if (platform::TMessageBusEndpoint* bus = platform::ProcessMessageBus()) bus->ServePending();
    return TelescopeClient != 0;
}

int32_t TOrveticaLink::SendToTelescopeClient(int32_t wParam, int32_t lParam)
{
    const platform::TMessageBusEndpoint* bus = platform::ProcessMessageBus();
    // A result of 0 can mean no bus, no client, no answer in time or a client that answered 0.
    if (bus == nullptr || TelescopeClient <= 0) return 0;
    return bus->SendToProcess(TelescopeClient, kTelescopeMessage, wParam, lParam, TelescopeAnswerMs)
        .value_or(0);
}

bool TOrveticaLink::StartDssViewer(float first, float second, const std::string& name)
{
    const platform::TMessageBusEndpoint* bus = platform::ProcessMessageBus();
    // For the name "M31" the message name becomes "OV_DSS", a line break and "M31.fit". A message
    // longer than MaxNameBytes is refused in the same way as a missing viewer.
    const std::string message = std::string(kDssMessage) + "\n" + name + ".fit";
    if (bus == nullptr || !bus->PeerExists(kViewerPeer) ||
        message.size() > platform::TMessageBusEndpoint::MaxNameBytes) {
        vcl::ShowErrorBox("DSS", "ZAR Adedez plugin not found.\rDownload it from the Orvetica web site");
        return false;
    }
    int32_t a = 0;
    int32_t b = 0;
    // The parameters are integers, so the bits are carried over unchanged instead of rounding the
    // number: 1.0 travels as 0x3F800000.
    std::memcpy(&a, &first, sizeof a);
    std::memcpy(&b, &second, sizeof b);
    bus->Broadcast(message, a, b);
    return true;
}

std::optional<platform::TInstancePeer> FindPeerLinkWindow(const std::string& folder)
{
    if (folder.empty()) return std::nullopt;
    const std::vector<platform::TInstancePeer> peers = platform::ListInstances(folder);
    if (peers.empty()) return std::nullopt;
    return peers.front();
}

int32_t SendRemoteScriptCommand(const std::string& folder, int32_t code, std::string_view text)
{
    uint32_t mapped = 0;
    switch (code) {
    case 10:
        mapped = TOrveticaLink::RunScript;
        break;
    case 11:
        mapped = TOrveticaLink::StopScript;
        break;
    case 12:
        mapped = TOrveticaLink::ScriptState;
        break;
    case 15:
        mapped = TOrveticaLink::ResumeScript;
        break;
    default:
        return -1;
    }
    const std::optional<platform::TInstancePeer> peer = FindPeerLinkWindow(folder);
    if (!peer) return -1;
    // The peer's own answer is passed on, for instance 161 to 170 for a state query; -1 stands for
    // no answer within kRemoteAnswerMs.
    return platform::SendCopyData(peer->Socket, mapped, text, kRemoteAnswerMs).value_or(-1);
}

} // namespace ov
