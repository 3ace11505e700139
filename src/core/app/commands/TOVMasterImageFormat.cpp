// The image commands that change how an image's data are held: float or
// integer, colour or grey, its channels as images of their own, the mask as
// an image, and the calibrations it carries.

#include "app/commands/CommandPath.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/Sentinels.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "imaging/ChannelDocuments.h"
#include "ui/MessagePump.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"

#include <array>
#include <functional>
#include <memory>

namespace ov {

namespace {

// These four codes serve twice: callers pass them to ConvertFormat, and the same number goes
// unchanged into the history through AddFilter. ExtractChannel also records 85 for a luminance
// image.
constexpr int32_t kFormatFloat = 82;
constexpr int32_t kFormatInteger = 83;
constexpr int32_t kFormatColour = 84;
constexpr int32_t kFormatGrey = 85;
// The first of three consecutive codes. The channel's index from 0 is added, so red, green and
// blue are recorded as 15, 16 and 17.
constexpr uint8_t kCodeRedChannel = 15;
constexpr uint8_t kEventSplitCmy = 23;
constexpr uint8_t kEventDeleteAstrometry = 25;
constexpr uint8_t kEventDeletePhotometry = 26;
constexpr int32_t kMaskNameKind = 5;
constexpr uint8_t kDocumentKindMask = 3;
constexpr float kMaskWhite = 65535.0f;

// The format asked is the one the image already has.
bool HasFormat(const TAstroDocument& document, int32_t code)
{
    // An unknown code counts as a format the image already has. ConvertFormat therefore refuses it
    // in Prepare, and its Apply only has to tell these four codes apart.
    switch (code) {
    case kFormatFloat:
        return document.IsRealValued();
    case kFormatInteger:
        return !document.IsRealValued();
    case kFormatColour:
        return document.IsColor();
    case kFormatGrey:
        return !document.IsColor();
    default:
        return true;
    }
}

// A channel document gets its window at the zoom of its source and is shown;
// false (the document freed) when no window can be had.
bool ShowChannelDocument(std::unique_ptr<TAstroDocument> made, int32_t zoom,
                         const std::function<void(TAstroDocument&)>& addHistory)
{
    // The window is made while the unique_ptr still owns the document, so a failure frees it on
    // return. Only after that is ownership released. The history item goes in before the caption
    // and the picture are brought up to date.
    if (!made->CreateView(zoom, false)) return false;
    TAstroDocument* shown = made.release();
    addHistory(*shown);
    shown->UpdateCaption();
    shown->ComputeRangeAndShow();
    return true;
}

// Both delete commands run through here, and the flag picks the caption, the test, the deletion
// and the history event. The lambdas hold the caption by reference, so the command has to finish
// before this function returns.
TAstroDocument* DeleteCalibration(TAstroDocument* document, bool astrometry)
{
    const std::string caption = Translate(astrometry ? "Astrometry" : "Photometry");
    TInPlaceCommand command;
    command.ChangesImageMenus = true;
    command.Prepare = [astrometry, &caption](TAstroDocument& doc) {
        // Without the calibration the user gets a box and Prepare returns false, which ends the
        // command with the image unchanged.
        if (astrometry ? doc.HasAstrometry() : doc.HasPhotometry()) return true;
        NeedCalibration(caption);
        return false;
    };
    command.Apply = [astrometry](TAstroDocument& doc) {
        // The two arguments are opposites, so exactly one calibration is dropped: the first stands
        // for astrometry, the second for photometry.
        doc.Image->DeleteAstrometry(astrometry, !astrometry);
    };
    command.AddHistory = [astrometry](TAstroDocument& doc) {
        doc.History().AddEvent(astrometry ? kEventDeleteAstrometry : kEventDeletePhotometry, false,
                               std::string(kVoidText));
    };
    return RunInPlaceCommand(document, command);
}

} // namespace

bool TOVMasterImage::ConvertFormat(int32_t code, TAstroDocument* document)
{
    TInPlaceCommand command;
    command.ChangesImageMenus = true;
    command.Prepare = [code](TAstroDocument& doc) { return !HasFormat(doc, code); };
    command.Apply = [code](TAstroDocument& doc) {
        TAImage& image = *doc.Image;
        // Float and integer differ here only by the FloatData switch. A change of colour goes
        // through SetColor, which can run out of memory; that case is raised as an exception so
        // that it does not pass for a finished conversion.
        if (code == kFormatFloat || code == kFormatInteger)
            image.FloatData = code == kFormatFloat;
        else if (!image.SetColor(code == kFormatColour) && image.OutOfMemory)
            throw EOrvetica("Out of memory");
    };
    command.AddHistory = [code](TAstroDocument& doc) {
        doc.History().AddFilter(static_cast<uint8_t>(code), false);
    };
    return RunInPlaceCommand(document, command) != nullptr;
}

void TOVMasterImage::SplitChannels(bool cmy, TAstroDocument* document)
{
    // ResolveDocument has to come first: it turns a null argument into the active document, and
    // IsColor is called on the result.
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy() || !document->IsColor()) return;
    std::array<std::unique_ptr<TAstroDocument>, 3> channels;
    if (ov::SplitChannels(*document, channels, cmy) == 0) return;
    // The source may close while messages are handled between the
    // channels; the channels are documents of their own by then.
    const int32_t zoom = document->ZoomLevel();
    for (size_t i = 0; i < channels.size(); ++i) {
        // The return value is not needed: a channel that gets no window is freed in the call, and
        // the loop goes on with the next one. All three CMY images carry the same event, while the
        // RGB images get codes 15, 16 and 17 in turn.
        ShowChannelDocument(std::move(channels[i]), zoom, [cmy, i](TAstroDocument& made) {
            if (cmy)
                made.History().AddEvent(kEventSplitCmy, false, std::string(kVoidText));
            else
                made.History().AddFilter(static_cast<uint8_t>(kCodeRedChannel + i), false);
        });
        PumpMessages();
    }
}

TAstroDocument* TOVMasterImage::ExtractChannel(int32_t channel, TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy() || !document->IsColor()) return nullptr;
    std::unique_ptr<TAstroDocument> made;
    if (ov::ExtractChannel(*document, made, channel) == 0) return nullptr;
    // The plain pointer is taken before the move empties made. It may be used only when
    // ShowChannelDocument returns true, since on false the document is already freed.
    TAstroDocument* result = made.get();
    // Channels count from 1 here, so green (2) is recorded as 15 + 2 - 1 = 16, the code
    // SplitChannels gives it too. Numbers outside 1 to 3, such as 0, are recorded as 85.
    const bool single = channel >= 1 && channel <= 3;
    if (!ShowChannelDocument(std::move(made), document->ZoomLevel(), [single, channel](TAstroDocument& doc) {
            doc.History().AddFilter(
                static_cast<uint8_t>(single ? kCodeRedChannel + channel - 1 : kFormatGrey), false);
        }))
        return nullptr;
    return result;
}

TAstroDocument* TOVMasterImage::MaskToImage(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    std::unique_ptr<TAstroDocument> blank =
        TAstroDocument::CreateBlank(document->Width(), document->Height(), false, false);
    if (!blank) return nullptr;
    blank->Image->Fill(0.0f);
    blank->Image->MaskToPlane(document->Image->Mask);
    // As with the channels, the window comes before the release, so a failure here still frees the
    // new document.
    if (!blank->CreateView(document->ZoomLevel(), false)) return nullptr;
    TAstroDocument* made = blank.release();
    made->AssignDefaultName(kMaskNameKind);
    made->Kind = kDocumentKindMask;
    made->SetDisplayRange(0.0f, kMaskWhite, 0);
    made->ComputeRangeAndShow();
    // The new image exists in no file yet, so it counts as modified from the start.
    made->SetModified(true);
    return made;
}

// DeleteCalibration gives null when there was nothing to delete, which becomes false here and in
// DeletePhotometry.
bool TOVMasterImage::DeleteAstrometry(TAstroDocument* document)
{
    return DeleteCalibration(document, true) != nullptr;
}

bool TOVMasterImage::DeletePhotometry(TAstroDocument* document)
{
    return DeleteCalibration(document, false) != nullptr;
}

} // namespace ov
