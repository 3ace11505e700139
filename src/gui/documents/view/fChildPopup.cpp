/*
 * Gives the image window its popup menu and the palette dialog its live preview. BuildPopupMenus
 * fills the menu and hooks up both; each time the menu opens, PopupChildPopup collects the state
 * of document and program and sets the items from it. The click handlers work on Document and,
 * where a place matters, on HoverX and HoverY. LoadPaletteFile runs the dialog and shares
 * PalTarget, PaletteOnOwn and PalPreview with the two dialog handlers, which are called while it
 * waits in Execute. The label handlers at the end set the display range and the permission to
 * centre the telescope.
 */
#include "documents/view/fChild.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"
#include "base/FileNameHelpers.h"
#include "base/SexagesimalTexts.h"
#include "base/display/TAPalette.h"
#include "base/image/StoredImage.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "devices/IFormGUITelescope.h"
#include "documents/forms/IFormEqualize.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildDialogs.h"
#include "documents/view/ChildPopup.h"
#include "documents/view/IMainWindow.h"
#include "documents/view/ImaPanel.h"
#include "ui/AskPrompts.h"
#include "ui/IMainForm.h"
#include "ui/TDMFile.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <QPointer>
#include <QThread>

namespace ov {

namespace {

// Kind is what ApplyPlainPalette receives. The table is in menu order, not in the order of Kind:
// Rainbow (4) stands before Flame (3).
struct TPaletteItem
{
    const char* Caption;
    int32_t Kind;
};
constexpr TPaletteItem kPopupPalettes[] = {{"Gray", 0},    {"Negative", 1}, {"Color", 2},
                                           {"Rainbow", 4}, {"Flame", 3},    {"Jazz", 5}};

// Suffix is added after translation, so an entry and its 50% variant share one translated caption.
// Curve goes to ApplyTransferFunction unchanged.
struct TTransferItem
{
    const char* Caption;
    const char* Suffix;
    int32_t Curve;
};
constexpr TTransferItem kPopupTransfers[] = {
    {"Linear", "", 0},
    {"Auto", "", kTransferAuto},
    {"Logarithmic", "", -15},
    {"Equalized", "", 1000},
    {"Equalized", " 50%", 1003},
    {"Gauss equalized", "", 1001},
    {"Gauss equalized", " 50%", 1004},
    {"Exponential", "", 15},
};

QString Tr(const char* text)
{
    return QString::fromStdString(Translate(text));
}

void ApplyState(vcl::TMenuItem& item, const TPopupItemState& state)
{
    item.SetVisible(state.Visible);
    item.SetEnabled(state.Enabled);
    if (item.Action().isCheckable() || state.Checked) item.SetChecked(state.Checked);
}

} // namespace

// Items appear in the order they are added here. To be called once, with PalDlg already made: a
// second call would add the items again.
void TMainChild::BuildPopupMenus()
{
    vcl::TMenuItem& root = PopupChild.Items();
    const auto add = [this](vcl::TMenuItem& parent, vcl::TMenuItem& item, const QString& caption,
                            vcl::TNotifyEvent click) {
        item.SetCaption(caption);
        item.OnClick = std::move(click);
        parent.Add(&item);
    };
    // For items that no other method needs to reach. PopupItems owns them; the pointers given to
    // the menu stay good when the vector grows, because it holds unique_ptrs and not the items.
    const auto extra = [this](vcl::TMenuItem& parent, const QString& caption, vcl::TNotifyEvent click) {
        PopupItems.push_back(std::make_unique<vcl::TMenuItem>(this));
        vcl::TMenuItem& item = *PopupItems.back();
        item.SetCaption(caption);
        item.OnClick = std::move(click);
        parent.Add(&item);
        return &item;
    };
    add(root, MPCReportAdd1, Tr("MPC Report"), [this](vcl::TComponent*) {
        if (OVMasterImage != nullptr) OVMasterImage->MPCReport(Document, HoverX, HoverY, false);
    });
    add(root, EditStar1, Tr("Edit star"), [this](vcl::TComponent*) {
        // Searches with the same reach of 3 that PopupChildPopup uses for StarNear. A cancelled
        // edit, or no edit dialog, leaves the marks and the star windows as they are.
        const int32_t i = Document->Stars.FindNearInt(HoverX, HoverY, 3);
        TStarItem* star = Document->Stars.GetItem(i);
        if (star == nullptr || !ChildDialogs().EditStar || !ChildDialogs().EditStar(*star)) return;
        ShowCursorInfo(HoverX, HoverY, true, 3);
        DrawStarMarks();
        Document->NotifyStarWindows(true);
    });
    add(root, SepStar1, "-", nullptr);
    add(root, Editpixels1, Tr("Edit pixels"),
        [this](vcl::TComponent*) { TOVMasterModalCommand::EditPixels(HoverX, HoverY, Document); });
    add(root, LockZoomAnd3d1, Tr("Lock 3D/Zoom"), [this](vcl::TComponent*) {
        // The tick is not changed here; PopupChildPopup sets it the next time the menu opens.
        ZoomLocked = !ZoomLocked;
        LockMoves = 0;
        LockX = HoverX;
        LockY = HoverY;
    });
    LockZoomAnd3d1.SetChecked(false);
    extra(root, "-", nullptr);
    add(root, Staratlas1, Tr("Star Atlas"), [](vcl::TComponent*) { TOVMasterTool::ShowOnChart(-1, -1); });
    add(root, Aladin1, Tr("Aladin web site"), [this](vcl::TComponent*) {
        double ra = 0.0;
        double dec = 0.0;
        if (!Document->GetTargetCoordinates(ra, dec)) return;
        // Radians to degrees. An image without a field width falls back on the plate-solving
        // option, which is in arc minutes: 90 becomes 1.5 degrees.
        double field = Document->Image->FieldWidth() * 57.29577951308232;
        if (field <= 0.0) field = GlobalOptions.PlateSolve.FieldX / 60.0;
        vcl::UiServices().OpenUrl(AladinLiteURL(ra, dec, field));
    });
    add(root, Simbad1, Tr("Simbad web site"), [this](vcl::TComponent*) { Simbad1Click(); });
    add(root, Centertelescope1, Tr("Center telescope"),
        [this](vcl::TComponent*) { Centertelescope1Click(); });
    extra(root, "-", nullptr);
    add(root, Palette1, Tr("Palette"), nullptr);
    for (const TPaletteItem& p : kPopupPalettes)
        extra(Palette1, Tr(p.Caption),
              [this, kind = p.Kind](vcl::TComponent*) { ApplyPlainPalette(*Document, kind); });
    extra(Palette1, "SawTooth", [this](vcl::TComponent*) { AskSawToothPalette(*Document); });
    add(Palette1, LastPal1, "", [this](vcl::TComponent*) { LoadLastPalette(*Document); });
    LastPal1.SetVisible(false);
    extra(Palette1, Tr("Open ..."), [this](vcl::TComponent*) { OpenPalClick(); });
    add(root, V1, Tr("View range"), nullptr);
    extra(V1, "Auto ->Auto", [this](vcl::TComponent*) { DisplayRangeAutoAuto(*Document); });
    extra(V1, "Min ->Max", [this](vcl::TComponent*) { DisplayRangeMinMax(*Document); });
    extra(V1, "CCD Range", [this](vcl::TComponent*) { DisplayRangeCcd(*Document); });
    extra(V1, Tr("User defined"), [this](vcl::TComponent*) { AskUserDisplayRange(*Document); });
    add(root, Viewmode1, Tr("Transfer function"), nullptr);
    for (const TTransferItem& t : kPopupTransfers)
        extra(Viewmode1, Tr(t.Caption) + t.Suffix,
              [this, curve = t.Curve](vcl::TComponent*) { ApplyTransferFunction(*Document, curve); });
    add(root, AstromAllow1, Tr("Astrometry"), [this](vcl::TComponent*) {
        // Toggles against UseAstrometry, the state in effect, and reads it back for the tick, so
        // the tick shows what is used and not just what is allowed. Photometry works the same way.
        Document->AstrometryAllowed = !Document->UseAstrometry();
        AstromAllow1.SetChecked(Document->UseAstrometry());
        RedrawPanel();
        if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage("", 1, false, 4000);
    });
    add(root, PhotomAllow1, Tr("Photometry"), [this](vcl::TComponent*) {
        Document->PhotometryAllowed = !Document->UsePhotometry();
        PhotomAllow1.SetChecked(Document->UsePhotometry());
        if (IMainForm* main = ApplicationMainForm()) main->ShowStatusMessage("", 1, false, 4000);
    });
    add(root, ShowCursorAtlas1, Tr("Show cursor on star atlas"), [this](vcl::TComponent*) {
        GlobalOptions.Atlas.ShowCursorFromImage = !GlobalOptions.Atlas.ShowCursorFromImage;
        ShowCursorAtlas1.SetChecked(GlobalOptions.Atlas.ShowCursorFromImage);
    });
    add(root, SepCalib1, "-", nullptr);
    add(root, Copy1, Tr("Copy"), [](vcl::TComponent*) {
        if (auto* main = dynamic_cast<IMainWindow*>(ApplicationMainForm()))
            if (vcl::TMenuItem* item = main->FindItem("Copy1"); item != nullptr && item->OnClick)
                item->OnClick(nullptr);
    });
    add(root, Paste1, Tr("Paste"), [this](vcl::TComponent*) {
        auto* main = dynamic_cast<IMainWindow*>(ApplicationMainForm());
        vcl::TMenuItem* into = main != nullptr ? main->FindItem("PasteIntoSubmenu1") : nullptr;
        if (into != nullptr && into->Enabled() && OVMasterLiveFilter != nullptr)
            OVMasterLiveFilter->PasteInto(HoverX, HoverY, nullptr);
    });
    add(root, Help1, Tr("Help"), [](vcl::TComponent*) { ShowHelpContext(2042); });
    PopupChild.OnPopup = [this] { PopupChildPopup(); };
    // LoadPaletteFile holds its own share of the dialog, so the dialog can outlive this window.
    // The QPointer then turns null and the handlers do nothing.
    const QPointer<TMainChild> self(this);
    PalDlg->OnSelectionChange = [self](vcl::TComponent*) {
        if (self) self->PalDlgSelectionChange();
    };
    PalDlg->PaintBox().OnPaint = [self](vcl::TComponent*) {
        if (self) self->PaintPaletteRamp();
    };
}

// Collects plain values first, leaves the decisions to PopupChildStates, then copies its answer to
// the items. A new rule therefore needs a field in the input, not a test in this method.
void TMainChild::PopupChildPopup()
{
    if (Document == nullptr) return;
    TAstroDocument& doc = *Document;
    TChildPopupInput in;
    in.ZoomLocked = ZoomLocked;
    in.ZoomWindowsOpen = doc.ZoomWindowsOpen();
    in.HasAstrometry = doc.HasAstrometry();
    in.HasPhotometry = doc.HasPhotometry();
    in.UseAstrometry = doc.UseAstrometry();
    in.UsePhotometry = doc.UsePhotometry();
    in.ShowCursorOnAtlas = GlobalOptions.Atlas.ShowCursorFromImage;
    double ra = 0.0;
    double dec = 0.0;
    in.HasTarget = doc.GetTargetCoordinates(ra, dec);
    in.TelescopeWindow = FormGUITelescope() != nullptr;
    // The window test comes first, since FormGUITelescope may return null.
    in.TelescopeConnected = in.TelescopeWindow && FormGUITelescope()->IsConnected();
    in.CenterAllowed = doc.CenterAllowed;
    in.StarNear = doc.Stars.FindNearInt(HoverX, HoverY, 3) >= 0;
    in.LiveFilterBusy = TOVMasterLiveFilter::IsBusy();
    in.ClipboardImage = StoredImageHasData() || vcl::UiServices().ClipboardHasPicture();
    in.LastPalette = GlobalOptions.Misc.LastPalette;
    const TChildPopupStates s = PopupChildStates(in);
    ApplyState(LockZoomAnd3d1, s.LockZoom);
    ApplyState(AstromAllow1, s.Astrometry);
    ApplyState(PhotomAllow1, s.Photometry);
    ApplyState(SepCalib1, s.CalibrationSeparator);
    ApplyState(ShowCursorAtlas1, s.ShowCursorAtlas);
    ApplyState(Aladin1, s.Aladin);
    ApplyState(Simbad1, s.Simbad);
    ApplyState(Centertelescope1, s.CenterTelescope);
    ApplyState(Staratlas1, s.StarAtlas);
    MPCReportAdd1.SetVisible(s.StarItems.Visible);
    EditStar1.SetVisible(s.StarItems.Visible);
    SepStar1.SetVisible(s.StarItems.Visible);
    ApplyState(Copy1, s.Copy);
    ApplyState(Paste1, s.Paste);
    LastPal1.SetVisible(s.LastPalette.Visible);
    LastPal1.SetCaption(QString::fromStdString(s.LastPaletteCaption));
}

// Looks up the star detected near the pointer, or the bare position if there is none, with a
// search radius of 12 or 30 arc seconds. The division by 3600 turns it into degrees: 12 gives
// 0.0033.
void TMainChild::Simbad1Click()
{
    TAstroDocument& doc = *Document;
    if (!doc.UseAstrometry()) return;
    TPoint at{HoverX, HoverY};
    double radius = 30.0;
    TPoint found;
    if (doc.DetectStarAt(HoverX, HoverY, ImPanel->ZoomAdjustedSize(3), found)) {
        at = found;
        radius = 12.0;
    }
    // Dividing by the zoom keeps the cross about the same size on screen: at factor 2 it reaches
    // 50 image pixels, which is 100 on screen.
    const int32_t e = RoundClamped(100.0 / ZoomFactor());
    ImPanel->DrawRectCross(at.x - e, at.y - e, at.x + e, at.y + e);
    double ra = 0.0;
    double dec = 0.0;
    doc.Image->PixelToSkyDeg(at.x, at.y, ra, dec);
    const std::string url = SimbadURL(ra, dec, radius / 3600.0);
    QThread::msleep(50);
    vcl::UiServices().OpenUrl(url);
    QThread::msleep(100);
    // The same call with the same values takes the cross off again, so at and e must not change in
    // between. The two sleeps hold up the calling thread for 150 ms in total.
    ImPanel->DrawRectCross(at.x - e, at.y - e, at.x + e, at.y + e);
}

void TMainChild::Centertelescope1Click()
{
    IFormGUITelescope* telescope = FormGUITelescope();
    TAstroDocument& doc = *Document;
    if (telescope == nullptr || !doc.UseAstrometry()) return;
    double mountRa = 0.0;
    double mountDec = 0.0;
    if (!telescope->ReadRaDec(mountRa, mountDec)) {
        vcl::AppMessageBox(Translate("Center telescope"), Translate("Telescope not connected"),
                           vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    double pRa = 0.0;
    double pDec = 0.0;
    double cRa = 0.0;
    double cDec = 0.0;
    doc.Image->PixelToSkyDeg(HoverX, HoverY, pRa, pDec);
    doc.Image->PixelToSkyDeg(doc.Width() / 2, doc.Height() / 2, cRa, cDec);
    // The mount reports right ascension in hours and the image in degrees, hence the factor 15:
    // 5.5 h is 82.5 degrees. The plan receives the mount's position, the point under the pointer
    // and the image centre, and returns hours for GotoRaDec.
    const TCenterMove move = PlanCenterTelescope(mountRa * 15.0, mountDec, pRa, pDec, cRa, cDec);
    if (!move.Near) {
        vcl::AppMessageBox(Translate("Center telescope"),
                           Translate("Telescope is too far") + ":\r\r" +
                               RADecToText(mountRa * 15.0, mountDec),
                           vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    telescope->GotoRaDec(move.RaHours, move.Dec);
    // Withdrawn after each goto; LabStatMouseDown can grant it again.
    doc.CenterAllowed = false;
}

void TMainChild::OpenPalClick()
{
    if (LoadPaletteFile(Document->Image->Visu.Palette)) Document->SetPalette(TAPalette::kFromFile, 0);
}

// Returns true only if a file was chosen and could be read. Execute blocks while the dialog is
// open, and during that time PalDlgSelectionChange may write previews into palette, which is why
// its old value is kept.
bool TMainChild::LoadPaletteFile(TAPalette& palette)
{
    PaletteOnOwn = Document != nullptr && &palette == &Document->Image->Visu.Palette;
    PalTarget = &palette;
    PalPreview.reset();
    // The palette as it was, for a cancelled preview.
    const TAPalette before = palette;
    const QPointer<TMainChild> self(this);
    // Keeps the dialog alive until this method returns, even if the window is destroyed while
    // Execute runs.
    const std::shared_ptr<TOpenPaletteDialog> dialog = PalDlg;
    dialog->Filter =
        Translate("Palette files") + " (*.pal)|*.pal|" + Translate("Text files") + " (*.txt)|*.txt";
    // The dialog starts in the palette folder; the program's own working
    // folder stays where it is.
    dialog->InitialDir = GlobalOptions.PaletteDir();
    dialog->FileName.clear();
    const bool chosen = dialog->Execute();
    // If the window is gone, its members must not be touched any more, nor palette, which may have
    // gone with it.
    if (!self) return false;
    PalTarget = nullptr;
    PalPreview.reset();
    if (!chosen) {
        // A preview changes only the document's own palette, so only then is there something to
        // undo and render.
        if (PaletteOnOwn) {
            palette = before;
            RenderImage();
        }
        return false;
    }
    if (!palette.LoadFromFile(dialog->FileName)) {
        palette = before;
        vcl::ShowErrorBox(Translate("Palette"), Translate("Incompatible file format"));
        return false;
    }
    GlobalOptions.Misc.LastPalette = dialog->FileName;
    if (IMainForm* main = ApplicationMainForm()) main->UpdatePaletteBar();
    return true;
}

void TMainChild::PalDlgSelectionChange()
{
    vcl::TPaintBox& box = PalDlg->PaintBox();
    if (PalTarget == nullptr || box.Width() <= 7 || box.Height() <= 9) return;
    // Loaded into a separate object first, so a file that cannot be read leaves the target as it
    // is.
    auto palette = std::make_unique<TAPalette>();
    if (palette->LoadFromFile(PalDlg->SelectedFile())) {
        if (PaletteOnOwn) {
            *PalTarget = *palette;
            RenderImage();
        }
        PalPreview = std::move(palette);
    } else {
        PalPreview.reset();
    }
    box.Repaint();
}

void TMainChild::PaintPaletteRamp()
{
    vcl::TPaintBox& box = PalDlg->PaintBox();
    vcl::TCanvas& canvas = box.Canvas();
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = vcl::clBtnFace;
    // The background is cleared first, so a selection without a readable palette leaves an empty
    // box and not the last ramp.
    canvas.FillRect({0, 0, box.Width(), box.Height()});
    if (PalPreview) PaintPaletteBands(canvas, box.Width(), box.Height(), *PalPreview);
}

// An image that lies within 0 to 255 gets that full range and mode 0; others get their own
// extremes and keep the display mode. Values from 3 to 200 show as 0 to 255, values from 0 to 4095
// as 0 to 4095.
void TMainChild::LabStatDblClick()
{
    if (Document == nullptr) return;
    TAImage& image = *Document->Image;
    if (image.Maximum <= 255.0f && image.Minimum >= 0.0f)
        Document->SetDisplayRange(0.0f, 255.0f, 0);
    else
        Document->SetDisplayRange(image.Minimum, image.Maximum, Document->DisplayMode());
    Document->UpdateCaption();
    Document->UpdateDisplay();
}

void TMainChild::LabStatMouseDown(vcl::TMouseButton button, vcl::TShiftState shift)
{
    if (Document == nullptr) return;
    // Shift and Ctrl with the left button give back CenterAllowed, which Centertelescope1Click
    // clears.
    if (button == vcl::mbLeft && shift.Contains(vcl::ssShift) && shift.Contains(vcl::ssCtrl))
        Document->CenterAllowed = true;
    if (button == vcl::mbRight && GlobalOptions.TestSwitch1) {
        QFont font = ImPanel->PBox->font();
        font.setPointSize(11);
        ImPanel->PBox->setFont(font);
        DiagnosticValue = Document->Image->ContentSignature();
        RedrawPanel();
    }
}

} // namespace ov
