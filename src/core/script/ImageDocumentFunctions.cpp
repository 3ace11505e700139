// The image functions on documents as a whole: creating, opening, saving and
// closing them, names, windows and display, undo, macros and header cards.
#include "script/ImageFamilies.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/image/TAImage.h"
#include "dialogs/MacroSlots.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ZoomTable.h"
#include "script/GenericSupport.h"
#include "script/ImageScriptSupport.h"
#include "script/TFImage.h"
#include "ui/IMainForm.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace {

constexpr int32_t kCrossHairMark = 1;
// Slots are numbered from 1 to this value in scripts.
constexpr int32_t kMacroSlots = 8;

void FnImagePresent(TFuncParams& p)
{
    // Asks ActiveDocument rather than RequireImage, because having no image is a normal answer
    // here and not an error.
    SetBool(p, ActiveDocument() != nullptr);
}

void FnImageCreate(TFuncParams& p)
{
    const int32_t width = RoundClamped(p.Number(0));
    const int32_t height = RoundClamped(p.Number(1));
    // Tested after rounding, so a width of 0.4 counts as 0. Such a size is refused in a headless
    // run; RefusedHeadless then deals with the call, and no image is made.
    if ((width == 0 || height == 0) && RefusedHeadless(p, "image.create")) return;
    SetBool(p, OVMasterImage->NewImage(width, height, p.Number(2) > 0.5, 0) != nullptr);
}

void FnImageOpen(TFuncParams& p)
{
    // Frame and plane are 0 when the script leaves them out.
    const int32_t frame = p.ArgCount > 1 ? RoundClamped(p.Number(1)) : 0;
    const int32_t plane = p.ArgCount > 2 ? RoundClamped(p.Number(2)) : 0;
    SetBool(p, TFImage::Open(ScriptPath(p.TextUtf8(0)), frame, plane));
}

void FnImageSave(TFuncParams& p)
{
    // As in the handlers below, a null from RequireImage ends the call at once with no result set
    // here; the document must not be touched before this test.
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The script's number is turned round: 2 becomes choice 0, 1 becomes 1 and 0 becomes 2.
    // Leaving it out gives 0, the same as writing 2.
    const int32_t choice = p.ArgCount > 1 ? 2 - RoundClamped(p.Number(1)) : 0;
    SetBool(p, TFImage::Save(*document, ScriptPath(p.TextUtf8(0)), choice));
}

// One body serves both image.saveview and image.saveview16; the table picks the variant at compile
// time.
template <bool View16> void FnImageSaveView(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    SetBool(p, TFImage::SaveView(*document, ScriptPath(p.TextUtf8(0)), View16));
}

void FnImageClose(TFuncParams& p)
{
    TAstroDocument* document = ActiveDocument();
    // Dropped before the close, so the call does not keep a pointer to a document that is going
    // away. Below the close, the local pointer is only compared with null and never followed.
    p.Document = nullptr;
    if (document != nullptr) TFImage::Close(*document);
    SetBool(p, document != nullptr);
}

template <bool ExceptActive> void FnImageCloseNewest(TFuncParams& p)
{
    // Cleared as in FnImageClose, since the document closed may be the one this call refers to.
    p.Document = nullptr;
    SetBool(p, TFImage::CloseNewest(ExceptActive));
}

void FnImageDuplicate(TFuncParams& p)
{
    // True only if a copy was really made; a null from Duplicate gives false.
    if (TAstroDocument* document = p.RequireImage()) SetBool(p, document->Duplicate() != nullptr);
}

void FnImageRename(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    document->SetFileName(p.TextUtf8(0));
    SetBool(p, true);
}

void FnImageAssignName(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // Sets a field of its own and leaves the file name alone, unlike FnImageRename, which goes
    // through SetFileName.
    document->ScriptName = p.TextUtf8(0);
    SetNone(p);
}

void FnImageFileName(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetTextUtf8(document->GetFileName());
}

void FnImageFileNameWithPath(TFuncParams& p)
{
    // Reads FilePath, where FnImageFileName asks GetFileName for the name.
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetTextUtf8(document->FilePath);
}

void FnImageWidth(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(document->Width());
}

void FnImageHeight(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(document->Height());
}

// The menu item's name is a template argument, so cascade, minimize and maximize share this body.
// Without a main form nothing is run, yet the call still succeeds.
template <const char* Item> void FnImageWindowMenu(TFuncParams& p)
{
    if (p.RequireImage() == nullptr) return;
    if (IMainForm* main = ApplicationMainForm()) main->RunMenuItem(Item);
    SetNone(p);
}

// Named arrays, because a string literal cannot be passed as a template argument of pointer type.
constexpr char kCascadeItem[] = "WindowCascade1";
constexpr char kMinimizeItem[] = "WindowMinimize1";
constexpr char kMaximizeItem[] = "WindowMaximize1";

void FnImageZoom(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The script gives a percentage; the document takes an index of the zoom table, so the number
    // is rounded and converted first.
    document->SetZoom(PercentToZoomIndex(RoundClamped(p.Number(0))));
    SetNone(p);
}

void FnImageCenterView(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    const int32_t x = RoundClamped(p.Number(0));
    const int32_t y = RoundClamped(p.Number(1));
    // A negative coordinate draws nothing, but the call still ends normally. The test follows the
    // rounding, so -0.4 counts as 0 and is accepted.
    if (x >= 0 && y >= 0) document->DrawMarkAt(x, y, kCrossHairMark);
    SetNone(p);
}

void FnImageVisualize(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The signature "|nnn" allows no argument or three, so the other branch can read all three
    // numbers without checking.
    if (p.ArgCount == 0)
        document->AutoDisplayRange();
    else
        document->SetDisplayRange(static_cast<float>(p.Number(0)), static_cast<float>(p.Number(1)),
                                  RoundClamped(p.Number(2)));
    // Needed after either branch, so that open views show the new range.
    document->UpdateAllViews();
    SetNone(p);
}

void FnImageMinVis(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(document->DisplayLow());
}

void FnImageMaxVis(TFuncParams& p)
{
    if (TAstroDocument* document = p.RequireImage()) p.Result->SetNumber(document->DisplayHigh());
}

void FnImageUpdate(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The range is worked out before the redraw, so the views are updated with values that fit the
    // present pixels.
    document->ComputeImageRange();
    document->UpdateAllViews();
    SetNone(p);
}

void FnImagePrepareUndo(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // Has to be called before a script changes the image if image.undo is to bring back the state
    // of this moment.
    document->PrepareUndo();
    SetNone(p);
}

void FnImageUndo(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    OVMasterImage->Undo(document);
    SetNone(p);
}

void FnImageMacro(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    const int32_t slot = RoundClamped(p.Number(0));
    // A slot such as 0 or 9 returns with the result unset, so the call does not pass as a macro
    // that was played.
    if (slot < 1 || slot > kMacroSlots) return;
    PlayMacro(document, slot);
    SetNone(p);
}

void FnImageGetKey(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    const TFitsStrings& header = document->Image->Header;
    const std::string keyword = p.TextUtf8(0);
    bool found = false;
    // The card decides the type of the result: a string card gives text, any other a number. The
    // found flag is needed for the calls but not read, so a script is not told here whether the
    // keyword exists.
    if (header.IsStringCard(keyword))
        p.Result->SetTextUtf8(header.GetString(keyword, found));
    else
        p.Result->SetNumber(header.GetFloat(keyword, found));
}

void FnImageGetKeyString(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    bool found = false;
    // Gives text whatever kind of card it is, for scripts that need a string in every case.
    p.Result->SetTextUtf8(document->Image->Header.GetString(p.TextUtf8(0), found));
}

void FnImageSetKey(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    TFitsStrings& header = document->Image->Header;
    // The type of the second argument decides the kind of card: a value of "5" is stored as a
    // string, 5 as a number. The name image.setkey$ leads here too and makes no difference.
    if (p.Args[1]->Tag == vtString)
        header.SetString(p.TextUtf8(0), p.TextUtf8(1), true);
    else
        header.SetFloat(p.TextUtf8(0), p.Number(1), true);
    SetNone(p);
}

void FnImageDeleteKey(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    document->Image->Header.DeleteKey(p.TextUtf8(0));
    SetNone(p);
}

void FnImageHeader(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    std::string text;
    for (const std::string& line : document->Image->Header.Lines()) {
        // The separator goes between cards only, so the text does not end with a line break.
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    p.Result->SetTextUtf8(text);
}

// Names after "|" are aliases of the same handler, and the argument forms are alternatives:
// "s|sn|snn" takes a text and up to two numbers. Handlers read optional arguments by ArgCount, so
// a form changed here must be matched there. Calls that take a file path add bcFiles to bcImage,
// and image.create adds bcDialog.
const TBuiltinRow kImageDocumentRows[] = {
    {"image.present", FnImagePresent, "", nullptr, bcImage},
    {"image.create", FnImageCreate, "nnn", nullptr, bcImage | bcDialog},
    {"image.open", FnImageOpen, "s|sn|snn", nullptr, bcImage | bcFiles},
    {"image.save", FnImageSave, "s|sn", nullptr, bcImage | bcFiles},
    {"image.saveview", FnImageSaveView<false>, "s", nullptr, bcImage | bcFiles},
    {"image.saveview16", FnImageSaveView<true>, "s", nullptr, bcImage | bcFiles},
    {"image.close", FnImageClose, "", nullptr, bcImage},
    {"image.closelast", FnImageCloseNewest<false>, "", nullptr, bcImage},
    {"image.closeprevious", FnImageCloseNewest<true>, "", nullptr, bcImage},
    {"image.duplicate", FnImageDuplicate, "", nullptr, bcImage},
    {"image.rename", FnImageRename, "s", nullptr, bcImage},
    {"image.assignname", FnImageAssignName, "s", nullptr, bcImage},
    {"image.filename|image.filename$|image.name", FnImageFileName, "", nullptr, bcImage},
    {"image.filenamewithpath|image.filenamewithpath$|image.namewithpath", FnImageFileNameWithPath, "",
     nullptr, bcImage},
    {"image.width", FnImageWidth, "", nullptr, bcImage},
    {"image.height", FnImageHeight, "", nullptr, bcImage},
    {"image.cascade", FnImageWindowMenu<kCascadeItem>, "", nullptr, bcImage},
    {"image.minimize", FnImageWindowMenu<kMinimizeItem>, "", nullptr, bcImage},
    {"image.maximize", FnImageWindowMenu<kMaximizeItem>, "", nullptr, bcImage},
    {"image.zoom", FnImageZoom, "n", nullptr, bcImage},
    {"image.centerview", FnImageCenterView, "nn", nullptr, bcImage},
    {"image.visualize", FnImageVisualize, "|nnn", nullptr, bcImage},
    {"image.minvis", FnImageMinVis, "", nullptr, bcImage},
    {"image.maxvis", FnImageMaxVis, "", nullptr, bcImage},
    {"image.update", FnImageUpdate, "", nullptr, bcImage},
    {"image.prepareundo", FnImagePrepareUndo, "", nullptr, bcImage},
    {"image.undo", FnImageUndo, "", nullptr, bcImage},
    {"image.macro", FnImageMacro, "n", nullptr, bcImage},
    {"image.getkey", FnImageGetKey, "s", nullptr, bcImage},
    {"image.getkeystring|image.getkey$", FnImageGetKeyString, "s", nullptr, bcImage},
    {"image.setkey|image.setkey$", FnImageSetKey, "ss|sn", nullptr, bcImage},
    {"image.deletekey", FnImageDeleteKey, "s", nullptr, bcImage},
    {"image.header", FnImageHeader, "", nullptr, bcImage},
};

} // namespace

// The one name this table is reached by from outside, as all the handlers are local to the unnamed
// namespace.
const TBuiltinFamily kImageDocumentFunctions{"image documents", bsFamily, kImageDocumentRows};

} // namespace ov
