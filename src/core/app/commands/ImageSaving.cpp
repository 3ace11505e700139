// The save commands of one document: the save dialogs, the data save with
// its header and the view save.

#include "app/commands/DocumentSaving.h"
#include "app/commands/TOVMasterImage.h"
#include "app/mainwindow/SaveDialogs.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/ImageWriters.h"
#include "imagefiles/LoadStatus.h"
#include "ui/IMainForm.h"
#include "ui/MessagePump.h"
#include "ui/ReplaceQuestion.h"
#include "vcl/Cursors.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

namespace ov {

namespace {

bool IsOneOf(const std::string& ext, std::initializer_list<std::string_view> list)
{
    for (std::string_view e : list)
        if (ext == e) return true;
    return false;
}

// The data writer the extension chooses; FITS for any other.
bool WriteData(TAImage& image, const std::string& fileName, bool compress)
{
    const std::string ext = LowerCaseFileExt(fileName);
    if (ext == ".png") return image.SaveToPNG(fileName);
    if (IsOneOf(ext, {".tif", ".tiff"})) return SaveImageTIFF(image, fileName);
    if (ext == ".txt") return SaveImageText(image, fileName);
    if (ext == ".raw") return SaveImageRaw(image, fileName);
    // Compression applies to FITS alone; a name with an unlisted extension or none also ends here.
    return image.SaveToFits(fileName, compress);
}

// What the window shows, or without a window the image through its
// display levels with its annotations.
bool WriteView(TAstroDocument& document, const std::string& fileName, bool view16)
{
    const std::string ext = LowerCaseFileExt(fileName);
    const bool tiff = IsOneOf(ext, {".tif", ".tiff"});
    // Only TIFF and PNG take the 16-bit route; with view16 set, any other extension falls through
    // to the bitmap writers below.
    if (view16 && (tiff || ext == ".png")) return SaveView16(*document.Image, fileName, tiff);
    vcl::TBitmap rendered;
    vcl::TBitmap* bitmap = document.DisplayBitmap();
    // The window's bitmap serves only at the image's own size: for a 1000 x 800 image a 500 x 400
    // bitmap is passed over and the image is rendered afresh.
    if (bitmap == nullptr || bitmap->Width() != document.Width() || bitmap->Height() != document.Height()) {
        document.RenderToBitmap(rendered);
        bitmap = &rendered;
    }
    if (tiff) return SaveBitmapTIFF(*bitmap, fileName);
    if (ext == ".png") return SaveBitmapPNG(*bitmap, fileName);
    if (ext == ".bmp") return SaveBitmap(*bitmap, fileName, true);
    return SaveBitmapJPEG(*bitmap, fileName, GlobalOptions.Files.JpegCompress);
}

// The view file holds the image's data unchanged: an 8-bit picture shown
// losslessly through an identity display (levels 0 and 255, the linear
// curve, the grey palette).
bool ViewHoldsTheData(const TAstroDocument& document, const std::string& fileName, bool view16)
{
    const TAImage& image = *document.Image;
    if (view16 || IsOneOf(LowerCaseFileExt(fileName), {".jpg", ".jpeg"})) return false;
    if ((image.LoadStatus & kStatusPictureValues) == 0 || image.FloatData) return false;
    // A display from 0 to 255 cannot show values beyond it, so an image reaching 300 fails here
    // even with identity levels.
    if (image.Minimum < 0.0f || image.Maximum > 255.0f) return false;
    return image.BlackLevel() == 0.0f && image.WhiteLevel() == 255.0f && image.CurveKind() == 0 &&
           document.PaletteKind() == 0;
}

// The saves of the image window's close question.
class TCloseSaving : public IDocumentSaving
{
public:
    explicit TCloseSaving(TOVMasterImage& commands) : commands_(commands) {}

    TSaveResult SaveDocument(TAstroDocument& document) override
    {
        // The data flag is true, yet a path ending in .jpg or .bmp is still written as a picture,
        // because TOVMasterImage::SaveDocument turns the flag off for it.
        const int32_t result = commands_.SaveDocument(document.FilePath, true, false, true,
                                                      GlobalOptions.Files.FitsCompress, &document);
        return result == TOVMasterImage::kSaveFailed ? TSaveResult::Failed : TSaveResult::Saved;
    }
    TSaveResult SaveAsDialog(TAstroDocument& document) override
    {
        const int32_t result = commands_.SaveAsDialog(true, &document);
        if (result == TOVMasterImage::kSaveFailed) return TSaveResult::Failed;
        return result == 0 ? TSaveResult::Cancelled : TSaveResult::Saved;
    }

private:
    TOVMasterImage& commands_;
};

} // namespace

// TCloseSaving only stores the reference, so it may be given *this before the constructor body has
// run.
TOVMasterImage::TOVMasterImage() : saving_(std::make_unique<TCloseSaving>(*this))
{
    SetDocumentSaving(saving_.get());
}

TOVMasterImage::~TOVMasterImage()
{
    // Another instance may have registered since, and its entry must stay. The slot is cleared
    // before saving_ is freed, so it is not left pointing at a freed object.
    if (DocumentSaving() == saving_.get()) SetDocumentSaving(nullptr);
}

// Returns 0 when no document was found or the dialog was cancelled, kSaveFailed when the write
// failed, else 1.
int32_t TOVMasterImage::SaveAsDialog(bool data, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return 0;
    vcl::TFileDialogParams dialog;
    dialog.Filter = SaveDialogFilter(data);
    dialog.OverwritePrompt = true;
    dialog.OnTypeChange = [data](int32_t index, const std::string& typed) {
        return SaveDialogTypeChangeName(data, index, typed);
    };
    GlobalOptions.SetDialogInitialDir(dialog, true);
    dialog.FileName = document->FileNameWithExt(SaveDialogExtension(data, dialog.FilterIndex));
    const TDocumentWatch watch(document);
    // The name written may differ from the one the dialog asked about (a
    // typed extension the type does not list gives way to the type's): a
    // No to replacing that file shows the dialog again.
    std::string name;
    do {
        if (!vcl::UiServices().SaveFileDialog(dialog)) return 0;
        name = SaveDialogFileName(data, dialog.FilterIndex, dialog.FileName);
    } while (!MayReplace(dialog.FileName, name));
    GlobalOptions.FileDialogUsed = true;
    // The dialog and the pump below both process messages that can close the document, so the
    // watch is asked after each before the pointer is used.
    if (!watch.StillOpen()) return 1;
    document->DeselectAnnotations();
    PumpMessages();
    if (!watch.StillOpen()) return 1;

    const bool view16 = SaveDialogIs16BitView(data, dialog.FilterIndex);
    const bool compress = SaveDialogCompression(data, dialog.FilterIndex, GlobalOptions.Files.FitsCompress);
    const vcl::THourglass hourglass;
    const int32_t saved = SaveDocument(name, data, view16, true, compress, document);
    // Both 0 and 1 from SaveDocument mean success, but 0 is this method's word for cancelled, so
    // success is folded into 1.
    return saved == kSaveFailed ? kSaveFailed : 1;
}

int32_t TOVMasterImage::SaveDocument(const std::string& fileName, bool data, bool view16, bool addToRecent,
                                     bool compress, TAstroDocument* document)
{
    // These formats hold only a picture; without this, "a.jpg" saved as data would reach the FITS
    // fallback of WriteData.
    if (IsOneOf(LowerCaseFileExt(fileName), {".bmp", ".jpg", ".jpeg"})) data = false;
    const int32_t result =
        data ? SaveFits(fileName, compress, document) : SavePicture(fileName, view16, document);
    // The save methods resolve a null document in their own copy of the pointer, so it can still
    // be null here, and then no recent entry is made.
    if (addToRecent && result != kSaveFailed && document != nullptr)
        if (IMainForm* main = ApplicationMainForm()) main->AddRecentFile(fileName, document->IconBitmap());
    return result;
}

int32_t TOVMasterImage::SaveFits(const std::string& fileName, bool compress, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return 0;
    const vcl::THourglass hourglass;
    // Read once, so that writing the cards and refreshing the header windows below follow the same
    // setting.
    const bool history = GlobalOptions.Files.SaveHistory;
    if (history) document->WriteHistoryToHeader();
    // The header is completed before WriteData, since whatever is added later would miss the file.
    document->CommitHeaderWindow();
    document->AddSaveKeywords();
    if (!WriteData(*document->Image, fileName, compress)) {
        vcl::ShowWriteErrorBox();
        return kSaveFailed;
    }
    // Path, caption and modified flag change only after a good write; a failed one leaves them as
    // they were.
    document->SetFilePath(fileName);
    document->UpdateCaption();
    document->NotifyRenamed();
    document->ClearModified();
    if (history) document->NotifyHeaderWindows(true);
    return 0;
}

int32_t TOVMasterImage::SavePicture(const std::string& fileName, bool view16, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return 0;
    const vcl::THourglass hourglass;
    const bool withMarks = GlobalOptions.Image.GridMarker && GlobalOptions.Files.SaveMarks;
    // With annotations or marks the file counts as an export: the document keeps its path, caption
    // and modified flag, and the result is 1 instead of 0.
    if (document->HasAnnotations() || withMarks) {
        if (!WriteView(*document, fileName, view16)) {
            vcl::ShowWriteErrorBox();
            return kSaveFailed;
        }
        return 1;
    }
    if (!WriteView(*document, fileName, view16)) {
        vcl::ShowWriteErrorBox();
        return kSaveFailed;
    }
    // The modified flags are cleared only when the file can stand in for the data; after a JPEG,
    // say, the document takes the new path but a modified one stays modified.
    if (ViewHoldsTheData(*document, fileName, view16)) {
        document->SetModified(false);
        document->SetAnnotationsModified(false);
    }
    document->RefreshMarks();
    document->SetFilePath(fileName);
    document->UpdateCaption();
    document->NotifyRenamed();
    return 0;
}

} // namespace ov
