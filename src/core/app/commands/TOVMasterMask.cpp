/*
 * Creates, changes, loads, saves and copies the mask of an image document. Each command first
 * resolves its document and does nothing without one; some also require a mask that already has
 * values. Where a command takes an undo copy, it does so before it changes the values, and the
 * views and menus are brought up to date afterwards. One mask clipboard, shared by all documents,
 * links CopyToClipboard with PasteFromClipboard.
 */
#include "app/commands/TOVMasterMask.h"

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/image/MaskSmoothing.h"
#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarList.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "imagefiles/OpenImageFile.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/IMainForm.h"
#include "ui/PreconditionBoxes.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/FileDialogParams.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"

#include <algorithm>

namespace ov {

namespace {

constexpr const char* kMaskCaption = "Mask";
// 8-bit pictures are stretched to the 16-bit range of the mask.
constexpr double kEightBitMaximum = 255.0;
// Maps the 8-bit maximum exactly onto the 16-bit one: 255 * 257 = 65535. A factor of 256 would
// stop at 65280.
constexpr double kEightToSixteenBits = 257.0;

void UpdateMaskMenus(TAstroDocument* document)
{
    if (IMainForm* main = ApplicationMainForm()) main->UpdateImageMenus(document);
}

void AddRecentMask(const std::string& fileName)
{
    if (IMainForm* main = ApplicationMainForm()) main->AddRecentMask(fileName);
}

// While the mask formula window shows the mask as a layer, a change needs a
// full render; otherwise the outline is only redrawn.
void ShowMaskChange(TAstroDocument& document)
{
    if (GlobalOptions.MaskLayerView != 0)
        document.UpdateAllViews();
    else
        document.RedrawView();
}

// Resolves Document and tells whether its mask has values.
bool ResolveMaskedDocument(TAstroDocument*& document)
{
    return ResolveDocument(document) && document->Image->Mask.IsAllocated();
}

} // namespace

// Created on first use and kept until the program ends. Callers get a reference to the one
// instance, so a change made through it is seen by the next paste.
TAMask& MaskClipboard()
{
    static TAMask clipboard;
    return clipboard;
}

// Frees the values but keeps the object; PasteFromClipboard then finds nothing allocated and
// leaves its document alone.
void EmptyMaskClipboard()
{
    MaskClipboard().FreeData();
}

// The undo copy has to be taken while the values still exist, so it precedes ClearMask. The menus
// are updated even when updateViews is false, which only leaves out the repaint.
void TOVMasterMask::Clear(bool updateViews, TAstroDocument* document)
{
    if (!ResolveMaskedDocument(document)) return;
    document->Image->Mask.SaveToUndo();
    document->ClearMask();
    if (updateViews) document->UpdateAllViews();
    UpdateMaskMenus(document);
}

void TOVMasterMask::Invert(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    TAMask& mask = document->Image->Mask;
    // A document without a mask gets one here, so the undo copy and the inversion have data to
    // work on.
    mask.Allocate();
    mask.SaveToUndo();
    mask.MarkChanged();
    mask.Invert();
    mask.UpdateBounds();
    ShowMaskChange(*document);
}

// Asks for a radius first, so a cancelled prompt leaves the mask and its undo copy untouched.
void TOVMasterMask::ErodeDilate(bool erosion, TAstroDocument* document)
{
    if (!ResolveMaskedDocument(document)) return;
    TAskOneSetup ask;
    ask.Caption = Translate("Radius") + " ?";
    ask.Minimum = 1;
    ask.Maximum = 49;
    ask.Start = 3;
    double radius = 0;
    if (!AskPrompts().AskOne(ask, radius)) return;
    TAMask& mask = document->Image->Mask;
    mask.SaveToUndo();
    mask.MarkChanged();
    {
        const vcl::THourglass hourglass;
        // The answer is limited to 1 to 49 and its fraction dropped. The filter takes an odd width
        // with the pixel at its centre: 3.7 becomes radius 3 and width 7, and the largest width is
        // 99. MaskUndo() is an input as well, so SaveToUndo must have run before.
        const auto r = static_cast<int32_t>(std::clamp(radius, ask.Minimum, ask.Maximum));
        AMaskErosionDilation(MaskUndo(), mask, 2 * r + 1, erosion);
    }
    ShowMaskChange(*document);
}

// An empty name opens the file dialog; cancelling it or failing to read the picture returns false
// with the mask unchanged.
bool TOVMasterMask::LoadFromFile(const std::string& fileName, TAstroDocument* document)
{
    if (!ResolveDocument(document)) return false;
    std::string name = fileName;
    if (name.empty()) {
        vcl::TFileDialogParams dialog;
        dialog.Filter = "PNG 8-16 bits  *.png|*.png|All files  *.*|*.*";
        dialog.DefaultExt = "png";
        GlobalOptions.SetDialogInitialDir(dialog, false);
        if (!vcl::UiServices().OpenFileDialog(dialog)) return false;
        name = dialog.FileName;
        GlobalOptions.FileDialogUsed = true;
    }
    const std::unique_ptr<TAImage> picture = OpenImage(name, 0, true);
    if (!picture) return false;
    {
        const vcl::THourglass hourglass;
        picture->SetColor(false);
        picture->UpdateMinMax();
        // The test uses the brightest value present, which UpdateMinMax has just refreshed, and
        // not the depth of the file. A picture that peaks at 200 is raised to 51400; one that
        // peaks at 256 is taken as it is.
        if (picture->Maximum <= kEightBitMaximum) picture->MultiplyConstant(kEightToSixteenBits);
        TAMask& mask = document->Image->Mask;
        mask.Allocate();
        mask.ResampleFrom(*picture);
        mask.UpdateBounds();
        document->UpdateAllViews();
    }
    AddRecentMask(name);
    UpdateMaskMenus(document);
    return true;
}

bool TOVMasterMask::SaveToFile(const std::string& fileName, TAstroDocument* document)
{
    if (!ResolveMaskedDocument(document)) return false;
    std::string name = fileName;
    // Decides the depth further down: 1 writes 8 bits, another index 16. A name given by the
    // caller skips the dialog, so such a file is written with 8 bits.
    int32_t filterIndex = 1;
    if (name.empty()) {
        vcl::TFileDialogParams dialog;
        // Both entries need their pattern: a filter that ends in a
        // description lists nothing for it.
        dialog.Filter = "PNG, *.png (8 bit)|*.png|PNG, *.png (16 bit)|*.png";
        dialog.DefaultExt = "png";
        dialog.OverwritePrompt = true;
        GlobalOptions.SetDialogInitialDir(dialog, true);
        if (!vcl::UiServices().SaveFileDialog(dialog)) return false;
        name = dialog.FileName;
        filterIndex = dialog.FilterIndex;
        GlobalOptions.FileDialogUsed = true;
    }
    if (!document->Image->Mask.SavePNG(name, filterIndex == 1 ? 8 : 16)) {
        vcl::ShowErrorBox("ERROR", "Cannot write file to disk");
        return false;
    }
    AddRecentMask(name);
    return true;
}

// Without a mask the clipboard keeps its earlier content; it is not emptied.
void TOVMasterMask::CopyToClipboard(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    const TAMask& mask = document->Image->Mask;
    if (mask.IsAllocated()) mask.AssignTo(MaskClipboard());
    if (IMainForm* main = ApplicationMainForm()) main->UpdateClipboardMenus();
}

void TOVMasterMask::PasteFromClipboard(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    const TAMask& clipboard = MaskClipboard();
    TAMask& mask = document->Image->Mask;
    // Values are copied without resampling, so a clipboard mask of another size is ignored without
    // a message.
    if (!clipboard.IsAllocated() || !clipboard.SameSize(mask)) return;
    mask.SaveToUndo();
    clipboard.CopyDataTo(mask);
    mask.MarkChanged();
    document->UpdateAllViews();
    UpdateMaskMenus(document);
}

void TOVMasterMask::FromOtherImage(TAstroDocument* document, TAstroDocument* other)
{
    if (!ResolveDocument(document)) return;
    // The chooser runs only when the caller names no other image; cancelling it ends the command
    // before anything is changed.
    if (other == nullptr && OVMasterImages != nullptr)
        other = OVMasterImages->ChooseImage(document, kMaskCaption, "", 1);
    if (other == nullptr) return;
    // PlaneToMask is reached only with equal width and height. The check precedes Allocate, so a
    // refused image does not leave a new mask behind.
    if (other->Width() != document->Width() || other->Height() != document->Height()) {
        vcl::ShowInfoBox(kMaskCaption, "Images are not the same size");
        return;
    }
    TAMask& mask = document->Image->Mask;
    mask.Allocate();
    mask.SaveToUndo();
    document->Image->PlaneToMask(*other->Image);
    mask.MarkChanged();
    document->RedrawView();
    UpdateMaskMenus(document);
}

// Draws one soft-edged circle for each star in the list, scaled by its FWHM. It needs stars found
// beforehand and shows a message if there are none.
void TOVMasterMask::CreateFromStars(TAstroDocument* document)
{
    if (!ResolveDocument(document)) return;
    if (document->Stars.Count() == 0) {
        NeedStars(kMaskCaption);
        return;
    }
    TAskTwoSetup ask;
    ask.Caption = Translate("Size") + " [%] , " + LowerCaseAscii(Translate("Soften mask edges")) + " " +
                  Translate("[pixels]");
    ask.Minimum1 = 50;
    ask.Maximum1 = 200;
    ask.Start1 = 100;
    ask.Step1 = 10;
    ask.Minimum2 = 1;
    ask.Maximum2 = 10;
    ask.Start2 = 2;
    ask.HelpContext = kMaskFromStarsHelpContext;
    double size = 0;
    double soften = 0;
    if (!AskPrompts().AskTwo(ask, size, soften)) return;
    const double s = size / 100.0;
    TAMask& mask = document->Image->Mask;
    mask.Allocate();
    mask.SaveToUndo();
    // Drops the earlier mask, so the result holds the star circles alone; the undo copy above
    // still has the old values.
    mask.Fill(0);
    for (const TStarItem& star : document->Stars.Items()) {
        // At 100 % the core radius is 1.5 times half the FWHM, and the soft edge grows with it.
        // For FWHM 4, size 100 and soften 2: r0 = 3, soft = 2 + 0.75 = 2.75, and the circle is
        // drawn with radius 3 + 1.375 + 1 = 5.375.
        const double r0 = star.FWHM / 2.0 * 1.5 * s;
        const double soft = soften + r0 / 4.0;
        mask.FillCircleSoft(star.Xc, star.Yc, r0 + soft / 2.0 + 1.0, soft);
    }
    mask.MarkChanged();
    document->RedrawView();
    UpdateMaskMenus(document);
}

} // namespace ov
