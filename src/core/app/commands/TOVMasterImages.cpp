/*
 * Finds, pairs and updates the open image documents as a group. Methods that walk the documents
 * call Reset first and then read the shared Documents list, either directly or through Next and
 * Current. Since that state belongs to the object, calling another walking method inside a loop
 * would disturb the loop. Lookups answer a miss with null or false. Where a dialog or the message
 * pump runs, documents may close in between, so TDocumentWatch objects are set beforehand and
 * tested before a document is touched again.
 */
#include "app/commands/TOVMasterImages.h"

#include "app/commands/ModalCommandSupport.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "dialogs/IFormAlign.h"
#include "dialogs/IFormSelect.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormEqualize.h"
#include "documents/forms/IFormZoom.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "ui/MessagePump.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/EOrvetica.h"
#include "vcl/FormFactory.h"
#include "vcl/TextHelpers.h"

#include <algorithm>

namespace ov {

namespace {

constexpr const char* kAlignAllCaption = "Align all images";
constexpr const char* kEqualizeCaption = "Equalize visualization";
constexpr uint32_t kAlignPauseMs = 30;
constexpr uint32_t kAlignEndPauseMs = 50;

// The channel a grey document's upper-cased name gives against Name: both
// of one length, differing in exactly one place where both hold R, G or B;
// 0 when they do not pair so.
char ChannelAgainst(const std::string& name, const std::string& other)
{
    // Names are compared position by position, so different lengths cannot pair. M31_R.FIT against
    // M31_G.FIT differs in one place and gives G.
    if (name.size() != other.size()) return 0;
    char channel = 0;
    int32_t differences = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == other[i]) continue;
        ++differences;
        const auto isChannel = [](char c) { return c == 'R' || c == 'G' || c == 'B'; };
        if (!isChannel(name[i]) || !isChannel(other[i])) return 0;
        channel = other[i];
    }
    // Equal names have no difference and give 0, as do names that differ in two places, even if
    // all four letters are channel letters.
    return differences == 1 ? channel : 0;
}

} // namespace

int32_t TOVMasterImages::Count() const
{
    return CountImageWindows();
}

bool TOVMasterImages::Contains(const TAstroDocument* document)
{
    if (document == nullptr) return false;
    Reset();
    // Only the pointer is compared and the document behind it is not read, so the question can be
    // asked about a document that may have closed.
    return std::find(Documents.begin(), Documents.end(), document) != Documents.end();
}

bool TOVMasterImages::ContainsAll(const std::vector<TAstroDocument*>& documents)
{
    // all_of is true for an empty range, so the empty list is refused separately.
    if (documents.empty()) return false;
    Reset();
    return std::all_of(documents.begin(), documents.end(), [this](const TAstroDocument* d) {
        return std::find(Documents.begin(), Documents.end(), d) != Documents.end();
    });
}

TAstroDocument* TOVMasterImages::FindByDisplayName(const std::string& text)
{
    TAstroDocument* found = nullptr;
    Reset();
    // The comparison respects case, and the walk runs to its end: among equal names the last one
    // visited wins.
    while (Next())
        if (Current->GetDisplayName() == text) found = Current;
    return found;
}

TAstroDocument* TOVMasterImages::FindByFileName(const std::string& text, bool alsoScriptName)
{
    // One walk from the back window to the front one: the first window that
    // answers to the name by either of its names is the one.
    Reset();
    for (TAstroDocument* document : Documents) {
        // An empty script name is passed over, so that searching for an empty text does not match
        // a document that has none.
        if (alsoScriptName && !document->ScriptName.empty() &&
            SameTextIgnoringCase(document->ScriptName, text))
            return document;
        if (SameTextIgnoringCase(document->GetFileName(), text)) return document;
    }
    return nullptr;
}

TAstroDocument* TOVMasterImages::FindByIndex(int32_t n)
{
    Reset();
    // The number is only meaningful if the list and the windows agree, so a mismatch raises an
    // error instead of returning some other image.
    if (static_cast<int32_t>(Documents.size()) != Count()) throw EOrvetica("FindFromIndex");
    if (n < 1 || n > static_cast<int32_t>(Documents.size())) return nullptr;
    // A copy is sorted, which leaves Documents in its walking order. Numbers start at 1 and follow
    // the serials: with serials 7, 3 and 5, n = 2 finds the document with serial 5.
    std::vector<TAstroDocument*> sorted = Documents;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAstroDocument* a, const TAstroDocument* b) {
        return a->Image->Serial < b->Image->Serial;
    });
    return sorted[static_cast<size_t>(n - 1)];
}

TAstroDocument* TOVMasterImages::FindByChannelLetter(char letter)
{
    Reset();
    // Three separate channels need at least three open documents. Colour documents count here,
    // although the loop passes over them.
    if (Documents.size() < 3) return nullptr;
    const char upper = UpperCaseAscii(std::string(1, letter))[0];
    TAstroDocument* best = nullptr;
    std::ptrdiff_t bestCount = 0;
    for (TAstroDocument* document : Documents) {
        if (document->IsColor()) continue;
        const std::string name = UpperCaseAscii(document->GetFileName());
        // The letter is counted throughout the file name, not just at its end. For R, STAR_R.FIT
        // scores 2 and beats STAR_G.FIT with 1.
        const std::ptrdiff_t count = std::count(name.begin(), name.end(), upper);
        // The strict comparison drops names without the letter and keeps the earlier document on a
        // tie.
        if (count > bestCount) {
            best = document;
            bestCount = count;
        }
    }
    return best;
}

bool TOVMasterImages::FindRGBSet(TAstroDocument* document, TAstroDocument*& red, TAstroDocument*& green,
                                 TAstroDocument*& blue)
{
    red = green = blue = nullptr;
    if (document == nullptr || document->IsColor()) return false;
    const std::string name = UpperCaseAscii(document->GetFileName());
    int32_t matches = 0;
    Reset();
    for (TAstroDocument* other : Documents) {
        if (other == document || other->IsColor()) continue;
        const char channel = ChannelAgainst(name, UpperCaseAscii(other->GetFileName()));
        // The slot falls through to blue when there is no channel, so channel must be tested
        // before the slot is used. A slot already filled keeps its first document.
        TAstroDocument*& slot = channel == 'R' ? red : channel == 'G' ? green : blue;
        if (channel == 0 || slot != nullptr) continue;
        slot = other;
        ++matches;
    }
    // Exactly two partners must be found, since the document itself takes the one slot left empty.
    // For M31_R the partners fill green and blue, and the document becomes red. On failure the
    // slots are cleared, so no partial set gets out.
    if (matches != 2) {
        red = green = blue = nullptr;
        return false;
    }
    (red == nullptr ? red : green == nullptr ? green : blue) = document;
    return true;
}

TAstroDocument* TOVMasterImages::OtherDocument(TAstroDocument* first, TAstroDocument* second)
{
    // A null first stands for the active document, while a null second excludes nothing. The last
    // remaining document of the walk is returned, or null if there is none.
    if (first == nullptr) first = ActiveDocument();
    TAstroDocument* found = nullptr;
    Reset();
    while (Next())
        if (Current != first && Current != second) found = Current;
    return found;
}

TAstroDocument* TOVMasterImages::NewestOtherDocument(TAstroDocument* document)
{
    TAstroDocument* found = nullptr;
    Reset();
    while (Next())
        if (Current != document && (found == nullptr || Current->Image->Serial >= found->Image->Serial))
            found = Current;
    return found;
}

bool TOVMasterImages::FindTwoTimedDocuments(TAstroDocument*& first, TAstroDocument*& second)
{
    first = second = nullptr;
    const auto qualifies = [](const TAstroDocument* d) {
        double jd = 0.0, x = 0.0, y = 0.0;
        return d->GetPointAndTime(jd, x, y);
    };
    TAstroDocument* active = ActiveDocument();
    // The active document takes first place if it has both a point and a time; the walk then fills
    // whatever is still empty.
    if (active != nullptr && qualifies(active)) first = active;
    Reset();
    for (TAstroDocument* document : Documents) {
        // The active document comes up again in the walk and must not be paired with itself.
        if (document == first || !qualifies(document)) continue;
        (first == nullptr ? first : second) = document;
        if (second != nullptr) return true;
    }
    // On false, first may still hold the one document that qualified; only second is sure to be
    // null.
    return false;
}

TAstroDocument* TOVMasterImages::ChooseImage(TAstroDocument* document, const std::string& caption,
                                             const std::string& dialogCaption, int32_t mode)
{
    const int32_t count = Count();
    // An empty caption turns the message off, and a caller with too few images then goes on
    // without a box.
    if (!caption.empty() && count <= 1) {
        NeedTwoImages(Translate(caption));
        return nullptr;
    }
    // Two images with a document given leave nothing to choose, so no dialog opens and the one
    // that is not active is taken. Without a document the user must choose even between two.
    if (count > 2 || (count == 2 && document == nullptr)) {
        IFormSelect* form = vcl::TFormFactory<IFormSelect>::Ensure();
        if (form == nullptr) return nullptr;
        // The choice is modal: the image it is made for may close meanwhile,
        // and then there is nothing to pair the chosen one with.
        const TDocumentWatch watch(document);
        // The mode only tells the dialog whether to compare the sizes.
        if (form->Execute(document, dialogCaption, mode != 0) != vcl::mrOk) return nullptr;
        // With no document there is nothing to watch or bring forward, and the choice is returned
        // directly.
        if (document != nullptr) {
            if (!watch.StillOpen()) return nullptr;
            document->BringToFront();
        }
        return form->Chosen();
    }
    return OtherDocument(nullptr, nullptr);
}

TAstroDocument* TOVMasterImages::ChooseAnyImage()
{
    // The null document makes the dialog open from two images on, and the empty caption keeps the
    // message box away.
    if (Count() > 1) return ChooseImage(nullptr, "", "", 1);
    return ActiveDocument();
}

std::string TOVMasterImages::DisplayNameList()
{
    std::string text;
    Reset();
    // Each name ends with a carriage return, the last one included.
    while (Next())
        text += Current->GetDisplayName() + "\r";
    return text;
}

void TOVMasterImages::AddDocumentEntries(std::vector<std::string>& list)
{
    Reset();
    while (Next())
        list.push_back(Current->MakeDocumentEntry());
}

void TOVMasterImages::EqualizeDisplay(TAstroDocument* document)
{
    if (Count() < 2) {
        NeedTwoImages(Translate(kEqualizeCaption));
        return;
    }
    if (!ResolveDocument(document)) return;
    AskVisualizationRange(document, true, *document->Image, nullptr, false);
}

void TOVMasterImages::ApplyDisplayToAll(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    Reset();
    while (Next()) {
        // The source is skipped, since it already has the display being handed out.
        if (Current == document) continue;
        document->Image->CopyDisplayTo(*Current->Image);
        Current->UpdateAllViews();
    }
}

void TOVMasterImages::ApplyDisplayRangeToAll(TAstroDocument* document, double low, double high,
                                             bool sigmaMode)
{
    if (!ResolveDocument(document)) return;
    Reset();
    while (Next()) {
        if (Current == document) continue;
        document->Image->CopyDisplayTo(*Current->Image);
        // The range is set after the copy, so that low and high stand over whatever the copied
        // display brought along.
        Current->SetDisplayRangeCurrentMode(low, high, sigmaMode);
        Current->UpdateAllViews();
    }
}

void TOVMasterImages::ZoomAll(int32_t zoom, TAstroDocument* document, bool sameSizeOnly)
{
    // The result is ignored on purpose of the loop below: with no document, no window is skipped
    // and the size condition falls away.
    ResolveDocument(document);
    Reset();
    while (Next()) {
        if (Current == document) continue;
        if (sameSizeOnly && document != nullptr && !Current->HasSize(document->Width(), document->Height()))
            continue;
        Current->SetZoom(zoom);
    }
}

void TOVMasterImages::ScrollAll(int32_t x, int32_t y, TAstroDocument* document, bool force)
{
    ResolveDocument(document);
    Reset();
    while (Next()) {
        if (Current == document || Current->View == nullptr) continue;
        // Positions are in image pixels, so by default only images of the same size follow; force
        // lifts that condition.
        if (!force && document != nullptr && !Current->HasSize(document->Width(), document->Height()))
            continue;
        Current->View->ScrollToImagePos(x, y);
    }
}

void TOVMasterImages::AlignScrollToDocument(TAstroDocument* document)
{
    if (!ResolveDocument(document) || document->View == nullptr) return;
    const TPoint origin = document->View->ScrollOffset();
    Reset();
    while (Next()) {
        if (Current == document || Current->View == nullptr) continue;
        const TPoint offset = Current->View->ScrollOffset();
        // The bias is the offset of each view less that of the reference: an offset of (130, 40)
        // against (100, 50) gives (30, -10).
        Current->View->SetOffsetBias(offset.x - origin.x, offset.y - origin.y);
    }
}

void TOVMasterImages::UpdateAll()
{
    Reset();
    while (Next())
        Current->UpdateAllViews();
}

void TOVMasterImages::UpdateDisplayAll()
{
    Reset();
    while (Next())
        Current->UpdateDisplay();
}

void TOVMasterImages::RedrawAll()
{
    Reset();
    while (Next())
        Current->RedrawView();
}

void TOVMasterImages::StoreDisplayAll()
{
    Reset();
    while (Next())
        Current->Image->SaveDisplay();
}

void TOVMasterImages::RestoreDisplayAll()
{
    Reset();
    while (Next())
        Current->Image->RestoreDisplay();
}

void TOVMasterImages::SetInfoFontAll(bool large)
{
    Reset();
    while (Next())
        Current->SetInfoFontLarge(large);
    // The zoom windows are not in the document list, so the font is passed to them separately.
    ZoomWindows().ForEach([large](IFormZoom& w) { w.SetCompactFont(large); });
}

void TOVMasterImages::ClearSelectionsAll()
{
    // The active document's points are saved before the loop clears them along with those of the
    // others.
    if (TAstroDocument* active = ActiveDocument()) active->SavePoints();
    Reset();
    while (Next()) {
        Current->SetSelectionKind(0);
        Current->ClearPoints();
        Current->RedrawView();
    }
}

void TOVMasterImages::CloseAll(bool discard)
{
    Reset();
    // The watches are made from the list up front, because closing documents and pumping messages
    // can change which documents exist while the loop runs.
    std::vector<TDocumentWatch> watches(Documents.begin(), Documents.end());
    // Discarded documents close without their windows asking to save.
    if (discard)
        for (TAstroDocument* document : Documents)
            document->ClearModified();
    for (const TDocumentWatch& watch : watches) {
        // Pending messages run before each close and may themselves close a document, so the watch
        // is tested after the pump.
        PumpMessages();
        if (TAstroDocument* document = watch.Document(); watch.StillOpen()) {
            // The flag is cleared again because messages handled since the first pass may have
            // marked the document as modified.
            if (discard) document->ClearModified();
            document->Close();
        }
    }
}

void TOVMasterImages::SetWindowStateAll(vcl::TWindowState state)
{
    Reset();
    for (TAstroDocument* document : Documents)
        document->SetWindowState(state);
}

void TOVMasterImages::SetTabStyleAll(int32_t value)
{
    Reset();
    while (Next()) {
        if (Current->View == nullptr) continue;
        // Despite the method's name, the value is applied as the window brightness, and the view
        // is redrawn to show it.
        Current->View->ApplyWindowBrightness(value);
        Current->RedrawView();
    }
}

void TOVMasterImages::AlignAllImages(TAstroDocument* reference)
{
    if (TOVMasterLiveFilter::IsBusy()) return;
    const int32_t windows = Count();
    if (windows < 2) {
        NeedTwoImages(Translate(kAlignAllCaption));
        return;
    }
    if (!ResolveDocument(reference)) return;
    IFormAlign* form = vcl::TFormFactory<IFormAlign>::Ensure();
    if (form == nullptr) return;
    // The dialog pumps messages: a script or a remote link may close the
    // reference meanwhile.
    const TDocumentWatch referenceWatch(reference);
    form->ForgetDocuments();
    // Batch mode is switched off again before the answer is tested, so a cancelled run does not
    // leave the form in it.
    form->SetBatchMode(true, Translate(kAlignAllCaption));
    const vcl::TModalResult result = form->ShowModal();
    form->SetBatchMode(false, "");
    if (result != vcl::mrOk || !referenceWatch.StillOpen()) return;

    const bool withLog = form->CreateLogFile();
    std::vector<std::string> log;
    // The log starts with the caption and the number of windows, the reference included, then an
    // empty line and the reference's name.
    if (withLog)
        log = {Translate(kAlignAllCaption) + " (" + std::to_string(windows) + ")", "",
               reference->GetDisplayName()};
    // The list is read afresh after the dialog, since images may have opened or closed while it
    // was up.
    Reset();
    std::vector<TDocumentWatch> watches(Documents.begin(), Documents.end());
    {
        const vcl::THourglass hourglass;
        for (const TDocumentWatch& watch : watches) {
            TAstroDocument* document = watch.Document();
            if (document == reference || !watch.StillOpen()) continue;
            document->SetOutsideValue();
            PumpMessages();
            platform::SleepMs(kAlignPauseMs);
            // Both documents are tested again because the pump and the pause have just given them
            // a chance to close. If the reference is gone, the remaining rounds are skipped one by
            // one and the log is still shown.
            if (!watch.StillOpen() || !referenceWatch.StillOpen()) continue;
            form->SetPair(document, reference);
            document->BringToFront();
            const std::string name = document->GetDisplayName();
            // One pair that cannot be aligned is noted in the log, if there is one, and the run
            // goes on with the next image.
            if (!form->AlignDocumentPair()) {
                if (withLog) log.push_back(name + "  Error");
                continue;
            }
            ApplyPairAlignment(*document, *reference, *form);
            if (withLog) log.push_back(name + "  " + form->ResultText(document->Width(), document->Height()));
        }
    }
    PumpMessages();
    platform::SleepMs(kAlignEndPauseMs);
    // Each round brought its own image to the front, so the reference is raised again at the end
    // if it is still open.
    if (referenceWatch.StillOpen()) reference->BringToFront();
    if (withLog) TOVMasterModalCommand::TextEditor("Align", log);
}

} // namespace ov
