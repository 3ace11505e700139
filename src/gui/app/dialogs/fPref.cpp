/*
 * Lays out the Options dialog, copies GlobalOptions into its controls and writes the controls back
 * when OK is pressed. The constructor places the controls and then wires the handlers; FormCreate
 * fills every page, and FormShow rereads a few values and clears the change flags. Most controls
 * are tied to an option field by tables of pointers, which serve loading, storing and the "Default
 * values" buttons alike. Changes to icons, style, fonts and brightness are previewed at once
 * through the Targets callbacks, and Cancel sends the stored values through the same callbacks.
 * The flags decide which refreshes OK asks for.
 */
#include "app/dialogs/fPref.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/dialogs/ObservatoryFiles.h"
#include "app/dialogs/fWorldMap.h"
#include "app/mainwindow/MainForm.h"
#include "base/LineCodings.h"
#include "base/NumberTexts.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devicewindows/DialogLayout.h"
#include "documents/drawing/RingPreview.h"
#include "documents/forms/IFormChart.h"
#include "platform/Processor.h"
#include "platform/TextFileUTF8.h"
#include "tools/DialogControls.h"
#include "ui/FormHelpers.h"
#include "ui/ListBoxHelpers.h"
#include "ui/Look.h"
#include "ui/OptionsTexts.h"
#include "ui/ScreenFonts.h"
#include "ui/ScreenScale.h"
#include "ui/TranslatedText.h"
#include "vcl/DroppedFiles.h"
#include "vcl/FormRegistry.h"
#include "vcl/LookControl.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtColors.h"
#include "vcl/QtUiServices.h"
#include "vcl/Rounding.h"
#include "vcl/SystemColors.h"
#include "vcl/UiServices.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPalette>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace ov {

namespace {

// Serves both as the form's HelpContext and as the topic of the Help button, so the two open the
// same page.
constexpr int32_t kOptionsHelp = 702;
constexpr int32_t kWindowsDpiHelp = 4042;
// Used when the text of the colour edit is no colour. The colour picker gets it through SwapRB
// while HexColorToInt gets it as it stands, so a new value must be written in the order
// HexColorToInt uses.
constexpr int32_t kMarkerColorFallback = 0x309830;
constexpr int32_t kGridColorFallback = 0x68BA68;
// Caption and pattern pairs, all separated by bars: the text before each bar is shown, the pattern
// after it selects the files.
constexpr const char* kStarDatabaseFilter = "Star database files, *.txt|*.txt|All files, *.*|*.*";

bool FolderExists(const std::string& folder)
{
    // With an error code is_directory does not throw: a folder that cannot be examined, for
    // instance for lack of rights, simply counts as missing. The code itself is not looked at.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

std::string WithTrailingSlash(std::string folder)
{
    // "/data" becomes "/data/", "/data/" stays as it is, and an empty text becomes "/". The folder
    // arrives by value, so the caller's string is untouched.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

QString PrefQ(const std::string& text)
{
    // The option strings are taken as UTF-8, and toStdString gives UTF-8 back when the dialog is
    // stored, so accented names survive the round trip.
    return QString::fromStdString(text);
}

// The text colour of an edit: the window text, or red.
void SetEditTextColor(vcl::TEdit& edit, bool red)
{
    // A copy of the edit's own palette is changed in one role and handed back, which leaves the
    // background set by SetEditBackground alone.
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, red ? QColor(Qt::red) : vcl::ToQColor(vcl::clWindowText));
    edit.setPalette(palette);
}

void SetEditBackground(vcl::TEdit& edit, bool grey)
{
    // Grey here is a look only: the edit stays enabled and can still be typed in. It tells the
    // user that the present choice makes no use of the value.
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, vcl::ToQColor(grey ? vcl::clBtnFace : vcl::clWindow));
    edit.setPalette(palette);
}

} // namespace

TOptionsTargets ProgramOptionsTargets()
{
    // Each callback looks its window up when it is called, not when the targets are made. They can
    // therefore be created before the main window exists, and they do nothing while the window
    // they need is missing.
    TOptionsTargets targets;
    targets.SetIconsMode = [](int32_t mode) {
        if (TMainForm* main = MainForm()) main->SetIconsMode(mode);
    };
    targets.SetButtonsMode = [](int32_t mode) {
        if (TMainForm* main = MainForm()) main->SetButtonsMode(mode);
    };
    targets.SetDesktopBrightness = [](double percent) {
        if (TMainForm* main = MainForm()) main->SetDesktopBrightness(percent);
    };
    // The menu item is found by its component name, so renaming it in the main window would make
    // this callback do nothing, without any error.
    targets.UncheckBlackBorder = [] {
        if (TMainForm* main = MainForm())
            if (vcl::TMenuItem* item = main->FindItem("BlackBorder1")) item->SetChecked(false);
    };
    targets.SetInfoFontAll = [](bool large) {
        if (OVMasterImages != nullptr) OVMasterImages->SetInfoFontAll(large);
    };
    targets.SetTabStyleAll = [](int32_t value) {
        if (OVMasterImages != nullptr) OVMasterImages->SetTabStyleAll(value);
    };
    targets.RedrawAll = [] {
        if (OVMasterImages != nullptr) OVMasterImages->RedrawAll();
    };
    // Called by OK when the observing site was touched. Without a chart there is nothing to
    // update, and the stored options are all that changes.
    targets.SiteChanged = [] {
        if (IFormChart* chart = FormChart()) {
            chart->UpdateEphemerides();
            chart->Recentre();
        }
    };
    return targets;
}

TFormOptions* FormOptions()
{
    // Null when no options form exists; callers must test the result before using it.
    return vcl::FindForm<TFormOptions>();
}

TFormOptions::TFormOptions(QWidget* parent) : vcl::TForm(parent)
{
    // The pages are added and built first, then measured, and only then are the tab control, the
    // default buttons and the dialog buttons placed from the measured width. Handlers are wired
    // last, so that filling combo boxes and placing controls here cannot call them.
    setWindowTitle("Options");
    HelpContext = kOptionsHelp;
    Position = vcl::poMainFormCenter;
    // Only OK and Cancel close the dialog. Set here, never while the dialog
    // is being shown: a change of flags makes the window again, and the
    // window being shown would then stay unpainted and take no input.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // The order of this table is the order of the tabs. TabMain must stay first, because
    // FormCreate and ShowOptions select it by index 0.
    const std::pair<QWidget*, const char*> pages[] = {{&TabMain, "Options"},   {&TSFiles, "Files"},
                                                      {&TabStars, "Stars"},    {&TabObservatory, "Observer"},
                                                      {&TabMPC, "MPC Report"}, {&TabRaw, "RAW images"}};
    for (const auto& [page, caption] : pages)
        PCOptions.addTab(page, caption);
    BuildMainPage();
    BuildFilesPage();
    BuildStarsPage();
    BuildObserverPage();
    BuildMpcPage();
    BuildRawPage();
    // The pages are as wide as the header keyword boxes of the Observer page
    // need in the dialog's font, and never narrower than the other pages.
    int32_t pageWidth = 616;
    // Six pixels are kept free to the right of the widest box. A box at x 350 that needs 300
    // pixels asks for 350 + 300 + 6 = 656, which is more than 616, so the pages widen to 656. It
    // must run after BuildObserverPage, which gives the boxes their final widths.
    for (const TMyChkBox* box : ObserverHeaderBoxes())
        pageWidth = std::max(pageWidth, box->x() + box->width() + 6);
    // With the smallest page width of 616 the dialog is 640 wide and the tab control 628, leaving
    // 6 pixels at each side of it.
    const int32_t width = pageWidth + 24;
    PCOptions.setGeometry(6, 6, width - 12, 452);
    // One button for each page except the MPC Report page, which has its Template button instead.
    // At page width 616 a button runs from 470 to 610, so it follows the right edge when the pages
    // widen.
    for (TXMButton* button :
         {&ButDefaultsOpt, &ButDefaultFiles, &ButDefaultStars, &ButDefaultFITS, &ButDefaultRaw})
        PlaceControl(*button, "Default values", pageWidth - 146, 390, 140, 26);
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 466, width);
    WireHandlers();
}

TFormOptions::~TFormOptions() = default;

void TFormOptions::BuildMainPage()
{
    // The page has three columns, starting at x 8, 215 and 410. PlaceControl is given no parent,
    // so its coordinates count from whatever parent the control already has; that is why the radio
    // buttons below start again at 0, 0.
    QWidget* p = &TabMain;
    AddLabelAt(p, "Duplicate image before", 8, 4);
    const std::pair<TMyChkBox*, const char*> dups[] = {{&CBDupOne, "One-image elaborations"},
                                                       {&CBDupTwo, "Two-images elaborations"},
                                                       {&CBDupRot, "Rotation"},
                                                       {&CBDupResize, "Resize and Binning"},
                                                       {&CBDupCrop, "Crop"}};
    // Five rows of 20 pixels from y 24 end at 124, just above the next heading at 128. A sixth box
    // would run into that heading.
    int32_t y = 24;
    for (const auto& [box, caption] : dups) {
        PlaceControl(*box, caption, 8, y, 190, 20);
        y += 20;
    }
    AddLabelAt(p, "Value outside the image", 8, 128);
    // The edit stands beside "Constant"; "Equal background" goes below it,
    // however tall the font makes it.
    PlaceControl(EdOutside, nullptr, 120, 148, 80);
    // The row is as tall as the edit needs, plus one pixel. For an edit 24 high the row is 25, the
    // panel is 45 high and "Equal background" starts 25 below the panel's top.
    const int32_t outsideRow = std::max({20, EdOutside.height(), EdOutside.MinimumHeight()}) + 1;
    PanOutside.setGeometry(8, 148, 190, outsideRow + 20);
    PlaceControl(RbConstant, "Constant", 0, 0, 100, 20);
    PlaceControl(RbBackground, "Equal background", 0, outsideRow, 140, 20);
    // Moves down only when the panel above needs the room. With a row of 25 the panel ends at 148
    // + 45 = 193, so the box goes to 193; with a row of 21 it would end at 189 and the box stays
    // at 192.
    PlaceControl(CBFracShift, "Fractional alignment", 8, std::max(192, 148 + outsideRow + 20), 190, 20);
    AddLabelAt(p, "Undo levels", 8, 216);
    // The undo captions are members, unlike most labels here, because FormCreate changes their
    // look together with their edits.
    LabUndo32.SetText("32 bit");
    LabUndo32.setGeometry(8, 238, 40, 18);
    PlaceControl(EdUndo32, nullptr, 50, 236, 50);
    LabUndo64.SetText("64 bit");
    LabUndo64.setGeometry(108, 238, 40, 18);
    PlaceControl(EdUndo64, nullptr, 150, 236, 50);
    PlaceControl(CBSSE, "Enable SSE/AVX", 8, 264, 190, 20);
    PlaceControl(CBMT, "Enable Multithreading", 8, 284, 190, 20);
    AddLabelAt(p, "Zoom", 8, 306);
    PlaceControl(CBFitZoom, "Modify window size", 8, 326, 190, 20);
    PlaceControl(CBZoom100, "Always 100% at file opening", 8, 346, 200, 20);

    PlaceControl(CBBigFonts, "Big fonts", 215, 4, 180, 20);
    AddLabelAt(p, "Brightness", 215, 26);
    AddLabelAt(p, "Desktop", 215, 46, 90);
    PlaceControl(EdLumDesktop, nullptr, 308, 46, 60);
    AddLabelAt(p, "%", 372, 46, 20);
    AddLabelAt(p, "Image border", 215, 70, 90);
    PlaceControl(EdLumWindow, nullptr, 308, 70, 60);
    AddLabelAt(p, "%", 372, 70, 20);
    AddLabelAt(p, "Icons", 215, 96, 60);
    PlaceControl(CBIcons, nullptr, 280, 96, 110);
    // The index of the chosen item is what Misc.IconsMode stores. New items belong at the end:
    // inserting one earlier would change the meaning of options already saved.
    for (const char* item : {"Automatic", "20 x 20", "24 x 24", "28 x 28", "36 x 36"})
        CBIcons.AddItem(item);
    AddLabelAt(p, "Style", 215, 122, 60);
    PlaceControl(CBButtons, nullptr, 280, 122, 110);
    // Stored by index in Misc.ButtonsMode, with the same rule about the order of the items.
    for (const char* item : {"Automatic", "Windows 11", "Windows 10", "Classic"})
        CBButtons.AddItem(item);
    AddLabelAt(p, "Mouse wheel", 215, 150);
    PanWheel.setGeometry(215, 170, 180, 40);
    PlaceControl(RBWheelVisu, "Change visualization", 0, 0, 180, 20);
    PlaceControl(RBWheelZoom, "Change zoom", 0, 20, 180, 20);
    PlaceControl(CBZoomWithCTRL, "CTRL to zoom", 230, 212, 160, 20);
    AddLabelAt(p, "Coordinates", 215, 236);
    PlaceControl(CBCoordsHMS, "h , m , s", 215, 256, 90, 20);
    PlaceControl(CBCoordsDegrees, "Degrees", 305, 256, 90, 20);
    PlaceControl(ButWindowsDPI, "Windows DPI scaling", 215, 290, 180, 26);

    AddLabelAt(p, "Orientation marks", 410, 4);
    AddLabelAt(p, "Size", 410, 24, 50);
    PlaceControl(EdMarkerSize, nullptr, 470, 24, 60);
    AddLabelAt(p, "%", 534, 24, 20);
    AddLabelAt(p, "Color", 410, 48, 50);
    PlaceControl(EdMarkerColor, nullptr, 470, 48, 80);
    PlaceControl(ButMarkerColor, "...", 554, 48, 26);
    PlaceControl(CBMarkScale, "Scale", 410, 74, 90, 20);
    PlaceControl(CBMarkSun, "Sun position", 500, 74, 110, 20);
    PlaceControl(CBMarkEQGrid, "Equatorial grid", 410, 96, 130, 20);
    // Set in 15 pixels below "Equatorial grid", because it applies only while that box is checked;
    // EdGridXChange keeps its look in step.
    PlaceControl(CBMarkCoordinates, "Coordinates", 425, 116, 120, 20);
    AddLabelAt(p, "Sections", 410, 138, 60);
    PlaceControl(EdEquGrid, nullptr, 470, 138, 60);
    AddLabelAt(p, "Simple grid", 410, 164);
    AddLabelAt(p, "Sections", 410, 184, 60);
    PlaceControl(EdGridX, nullptr, 470, 184, 56);
    AddLabelAt(p, "x", 528, 184, 10);
    PlaceControl(EdGridY, nullptr, 540, 184, 56);
    AddLabelAt(p, "Color", 410, 210, 50);
    PlaceControl(EdGridColor, nullptr, 470, 210, 80);
    PlaceControl(ButGridColor, "...", 554, 210, 26);
    PlaceControl(CBFontName, nullptr, 410, 238, 130);
    PlaceControl(EdFontSize, nullptr, 544, 238, 50);
    // Placed edge to edge, 410 + 26 = 436, since FormCreate joins the two into one group with
    // JoinButtons.
    PlaceControl(ButFontB, "B", 410, 264, 26);
    PlaceControl(ButFontI, "I", 436, 264, 26);
    PlaceControl(CBMarkSave, "Save into image (JPG, TIF ..)", 410, 294, 200, 20);
    AddLabelAt(p, "Scale", 410, 316, 60);
    PlaceControl(EdMarkerSaveSize, nullptr, 470, 316, 60);
    AddLabelAt(p, "%", 534, 316, 20);
    AddLabelAt(p, "Opacity", 410, 340, 60);
    PlaceControl(EdMarkerSaveOpacity, nullptr, 470, 340, 60);
    AddLabelAt(p, "%", 534, 340, 20);
    // A member rather than a plain label, because FormCreate may hide it and ApplyMarkSaveLook
    // greys it along with its edit.
    LabFade.SetText("Fade");
    LabFade.setGeometry(410, 367, 60, 18);
    PlaceControl(EdMarkerSaveFade, nullptr, 470, 364, 60);
}

void TFormOptions::BuildFilesPage()
{
    QWidget* p = &TSFiles;
    // Each row takes 44 pixels: the caption at Top, the edit and its browse button 20 below. The
    // first two buttons share one handler, while the user files button has its own.
    const std::tuple<const char*, vcl::TEdit*, TXMButton*, int32_t> folders[] = {
        {"Open images", &EdOpenDir, &ButOpenDir, 8},
        {"Save images", &EdSaveDir, &ButSaveDir, 52},
        {"User files (scripts, macros, etc.)", &EdUserFiles, &ButBrowseUserFiles, 96}};
    for (const auto& [caption, edit, button, top] : folders) {
        AddLabelAt(p, caption, 8, top, 300);
        PlaceControl(*edit, nullptr, 8, top + 20, 560);
        PlaceControl(*button, "...", 572, top + 20, 30);
    }
    PlaceControl(CBRememberFolder, "Remember last folder", 8, 144, 250, 20);
    AddLabelAt(p, "JPEG compression", 8, 170, 150);
    PlaceControl(EdCompJpeg, nullptr, 160, 170, 60);
    PlaceControl(CBOpenAsFloat, "Open all images in floating point", 8, 198, 300, 20);
    PlaceControl(CBCompFits, "Save all FITS images compressed", 8, 220, 260, 20);
    // The warning button is visible only while the box to its left is checked; FormShow,
    // CBCompFitsClick and ButDefaultFilesClick each bring it up to date.
    PlaceControl(ButFitsCompress, "!", 272, 218, 24, 22);
    PlaceControl(CBCompExt, "File extension: fits.fz", 300, 220, 200, 20);
    // The box is hidden but still bound to its option: loading and storing carry the value through
    // it, so it must go on holding the stored value.
    CBCompExt.setVisible(false);
    PlaceControl(CBSaveHistory, "Save processing history into FITS header", 8, 242, 320, 20);
    PlaceControl(CBFastSavePNG, "PNG fast compression", 8, 264, 300, 20);
    AddLabelAt(p, "Incompatible FITS", 8, 290, 200);
    PlaceControl(CBRowOrderFits, "Use ROWORDER key for image orientation", 8, 310, 320, 20);
    PlaceControl(CBUnsignedFits, "Convert unsigned data", 8, 332, 320, 20);
    AddLabelAt(p, "Time compensation (hours)", 8, 358, 200);
    PlaceControl(EdFitsTimeOff, nullptr, 210, 358, 60);
}

void TFormOptions::BuildStarsPage()
{
    QWidget* p = &TabStars;
    AddLabelAt(p, "Signal/Noise calculation", 8, 4, 200);
    AddLabelAt(p, "Readout noise", 8, 26, 130);
    PlaceControl(EdReadout, nullptr, 140, 26, 70);
    AddLabelAt(p, "Gain", 8, 50, 60);
    PlaceControl(EdGain, nullptr, 140, 50, 70);
    AddLabelAt(p, "[e/ADU]", 214, 50, 60);
    AddLabelAt(p, "Total dark current", 8, 74, 130);
    PlaceControl(EdDarkCurrent, nullptr, 140, 74, 70);
    AddLabelAt(p, "[e/pixel]", 214, 74, 60);
    PlaceControl(CBReadSNFromObs, "Read from observatory files", 8, 100, 250, 20);

    // The controls of the group count their positions from the group box, not from the page, so
    // moving the box moves them all.
    GBPhotometry.SetText("Photometry");
    GBPhotometry.setGeometry(290, 4, 320, 300);
    AddLabelAt(&GBPhotometry, "Aperture", 10, 20, 80);
    PlaceControl(EdDiameter1, nullptr, 92, 20, 56);
    AddLabelAt(&GBPhotometry, "[pixels]", 152, 20, 60);
    AddLabelAt(&GBPhotometry, "Gap", 10, 44, 80);
    PlaceControl(EdRadius2, nullptr, 92, 44, 56);
    PlaceControl(CBDrawR2, "Draw", 152, 46, 70, 20);
    AddLabelAt(&GBPhotometry, "Background", 10, 68, 80);
    PlaceControl(EdRadius3, nullptr, 92, 68, 56);
    PlaceControl(CBDrawR3, "Draw", 152, 70, 70, 20);
    PlaceControl(CBIterBkg, "Iterative background calculation", 10, 94, 300, 20);
    PlaceControl(CBRingsOnlyZoomed, "Draw rings only when image is zoomed", 10, 114, 300, 20);
    // A first size only: FormCreate rounds width and height down to multiples of 8 and centres the
    // preview in the group.
    PBRing.setGeometry(10, 140, 300, 150);

    AddLabelAt(p, "Star detector", 8, 132, 200);
    const std::pair<const char*, TNumEdit*> detector[] = {
        {"FWHM min.", &EdFwmin}, {"FWHM max.", &EdFwmax}, {"S/N min.", &EdSnMin}, {"PSNR min.", &EdPsnrMin}};
    // Four rows 24 apart, at 154, 178, 202 and 226; the next heading stands at 316.
    int32_t y = 154;
    for (const auto& [caption, edit] : detector) {
        AddLabelAt(p, caption, 8, y, 120);
        PlaceControl(*edit, nullptr, 140, y, 80);
        y += 24;
    }
    AddLabelAt(p, "Photometry database", 8, 316, 200);
    PlaceControl(EdStarDatabase, nullptr, 8, 336, 420);
    PlaceControl(ButOpenDatabase, "...", 432, 336, 30);
    AddLabelAt(p, "Stars missing on the image", 8, 364, 200);
    PlaceControl(CBStarsMissing, nullptr, 210, 364, 160);
    // The item index is stored in Stars.MissingKind, so the order of the three texts is part of
    // the saved format.
    for (const char* item : {"Add annotation", "Add star anyway", "Ignore"})
        CBStarsMissing.AddItem(item);
}

void TFormOptions::BuildObserverPage()
{
    GBObservatory.SetText("Observatory data");
    GBObservatory.setGeometry(8, 4, 330, 380);
    QWidget* g = &GBObservatory;
    const std::pair<const char*, vcl::TEdit*> texts[] = {{"Name", &EdObsOrigin},
                                                         {"Observer", &EdObsObserver},
                                                         {"Longitude", &EdObsLon},
                                                         {"Latitude", &EdObsLat}};
    // The rows fall at 22, 48, 74 and 100. The world map button below relies on it: from 74 it is
    // 48 high and so spans the longitude and latitude rows.
    int32_t y = 22;
    for (const auto& [caption, edit] : texts) {
        AddLabelAt(g, caption, 10, y, 90);
        // The two angle edits are narrower: 100 + 120 ends at 220 and leaves room for the map
        // button at 226.
        PlaceControl(*edit, nullptr, 100, y, edit == &EdObsLon || edit == &EdObsLat ? 120 : 220);
        y += 26;
    }
    PlaceControl(ButWorldMap, "...", 226, 74, 30, 48);
    PlaceControl(CBGeocentric, "Geocentric", 100, 126, 150, 20);
    AddLabelAt(g, "Telescope", 10, 152, 90);
    PlaceControl(EdTeles, nullptr, 100, 152, 220);
    AddLabelAt(g, "Diameter", 10, 178, 90);
    PlaceControl(EdDiameter, nullptr, 100, 178, 70);
    AddLabelAt(g, "mm", 174, 178, 30);
    AddLabelAt(g, "Eq. Focal", 10, 204, 90);
    PlaceControl(EdFocal, nullptr, 100, 204, 90);
    AddLabelAt(g, "CCD Camera", 10, 230, 90);
    PlaceControl(EdCamera, nullptr, 100, 230, 220);
    // The caption is split over two labels here; FormShow joins them into the first once they have
    // been translated.
    LabPixelScale.SetText("Pixel scale");
    LabPixelScale.setGeometry(10, 259, 220, 18);
    LabPixelScale2.SetText("\" / pixel");
    LabPixelScale2.setGeometry(10, 277, 90, 18);
    PlaceControl(EdSX, nullptr, 100, 282, 66);
    PlaceControl(EdSY, nullptr, 170, 282, 66);
    AddLabelAt(g, "Angle", 10, 308, 90);
    PlaceControl(EdSA, nullptr, 100, 308, 66);
    AddLabelAt(g, "°", 170, 308, 20);
    AddLabelAt(g, "Field of view", 10, 334, 90);
    PlaceControl(EdFieldX, nullptr, 100, 334, 66);
    PlaceControl(EdFieldY, nullptr, 170, 334, 66);
    AddLabelAt(g, "'", 240, 334, 20);
    PlaceControl(ButOpenObs, "Open", 250, 280, 70, 26);
    PlaceControl(ButSaveObs, "Save", 250, 308, 70, 26);
    ButOpenObs.SetIconName("01_Open");
    ButSaveObs.SetIconName("01_Save");

    QWidget* p = &TabObservatory;
    AddLabelAt(p, "Imported files", 350, 4, 200);
    PlaceControl(CbImpObs, " Add observatory keywords to header when load", 350, 24, 260, 20);
    PlaceControl(CbImpIns, " Add instrument keywords to header when load", 350, 44, 260, 20);
    AddLabelAt(p, "FITS files", 350, 72, 200);
    const std::pair<TMyChkBox*, const char*> fits[] = {
        {&CBFitsObs, " Add observatory keywords to header when save"},
        {&CBFitsIns, " Add instrument keywords to header when save"},
        {&CBFitsDontOverwrite, " Do not overwrite original keywords"},
        {&CBVisu, " Add visualization keywords when save"},
        {&CBPoly, " Add polynomial keywords after reduction"},
        {&CBFitsCreator, "Add CREATOR keyword"}};
    // Goes on in the right column, under the "FITS files" heading, with one row of 20 pixels for
    // each box.
    y = 92;
    for (const auto& [box, caption] : fits) {
        PlaceControl(*box, caption, 350, y, 260, 20);
        y += 20;
    }
    // The boxes take the width their captions need.
    for (TMyChkBox* box : ObserverHeaderBoxes())
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
}

std::array<TMyChkBox*, 8> TFormOptions::ObserverHeaderBoxes()
{
    // The boxes of the right column, in one place for the two steps that depend on their widths:
    // BuildObserverPage widens them to their captions and the constructor derives the page width
    // from them. A box added to the column must be added here and the array size raised, or its
    // caption could be cut off.
    return {&CbImpObs, &CbImpIns, &CBFitsObs,    &CBFitsIns, &CBFitsDontOverwrite,
            &CBVisu,   &CBPoly,   &CBFitsCreator};
}

void TFormOptions::BuildMpcPage()
{
    PanMpcFormat.setGeometry(8, 4, 300, 24);
    PlaceControl(ButMpc80, "80-COL", 0, 2, 100, 20);
    PlaceControl(ButMpcAdes, "ADES", 110, 2, 100, 20);
    // Both memos take the same rectangle. ButMpcAdesClick shows one and hides the other, so they
    // never overlap on the screen.
    MemoMpc80.setGeometry(8, 32, 604, 340);
    MemoMpcAdes.setGeometry(8, 32, 604, 340);
    // Without wrapping each line of a report header stays one line on the screen, however long it
    // is.
    MemoMpc80.setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMpcAdes.setLineWrapMode(QPlainTextEdit::NoWrap);
    PlaceControl(ButResetMPC, "Template", 8, 390, 120, 26);
}

void TFormOptions::BuildRawPage()
{
    GBRaw.SetText("Custom RAW");
    GBRaw.setGeometry(8, 4, 300, 300);
    QWidget* g = &GBRaw;
    PlaceControl(CBRawEnable, "Enable", 10, 20, 120, 20);
    AddLabelAt(g, "File extension", 10, 46, 168);
    PlaceControl(EdRawExt, nullptr, 180, 46, 114);
    AddLabelAt(g, "Header size (bytes to skip)", 10, 72, 168);
    PlaceControl(EdRawHeader, nullptr, 180, 72, 90);
    AddLabelAt(g, "X, Y", 10, 98, 168);
    PlaceControl(EdRawX, nullptr, 180, 98, 55);
    PlaceControl(EdRawY, nullptr, 239, 98, 55);
    AddLabelAt(g, "Color", 10, 124, 168);
    PlaceControl(CBRawImageKind, nullptr, 180, 124, 114);
    // The index is stored in Raw.ImageKind. FormCreate also rewrites items 1 to 6 by position with
    // translated words, so a change of order here has to be made there too.
    for (const char* item : {"Grayscale", "Color RGB", "Color BGR", "Color RGBa", "Color BGRa",
                             "Color RGB planes", "Color BGR planes"})
        CBRawImageKind.AddItem(item);
    AddLabelAt(g, "Bits", 10, 150, 168);
    PlaceControl(CBRawBits, nullptr, 180, 150, 114);
    // Stored by index in Raw.BitsKind; the order must not change.
    for (const char* item : {"8 Int", "16 Int", "32 Int", "32 Float"})
        CBRawBits.AddItem(item);
    PlaceControl(CBRawWordPC, "PC", 10, 180, 120, 20);
    PlaceControl(CBRawUnsigned, "Unsigned", 10, 200, 120, 20);
    PlaceControl(CBRawFlip, "Flipped", 10, 220, 120, 20);
    PlaceControl(CBRawPriority, "Priority", 10, 240, 120, 20);
    EdRawHeader.setMaxLength(6);
    // Five digits are enough for the largest side that WireHandlers allows, 24000.
    EdRawX.setMaxLength(5);
    EdRawY.setMaxLength(5);

    GBDslr.SetText("DSLR RAW");
    GBDslr.setGeometry(316, 4, 296, 300);
    QWidget* d = &GBDslr;
    AddLabelAt(d, "File extension", 10, 20, 140);
    PlaceControl(EdExtDslr, nullptr, 10, 40, 276);
    // The four boxes under this one are set in by 16 pixels because they depend on it;
    // ApplyDslrLook greys them while it is unchecked.
    PlaceControl(CbDCSynth, "DCRAW demosaic on load", 10, 72, 270, 20);
    PlaceControl(CbDCBin, "Software binning 2 x 2", 26, 94, 260, 20);
    PlaceControl(CbDCHQ, "High quality interpolation (very slow)", 26, 114, 260, 20);
    PlaceControl(CbCameraWB, "Camera white balance", 26, 134, 260, 20);
    PlaceControl(CbSoftwareWB, "Software white balance", 26, 154, 260, 20);
}

namespace {

// Ties a check box to the field it loads from and stores to. Like the other bindings it owns
// nothing: both pointers are good only while the form and the options object they point into
// exist. The rows are filled by position, so the order of the members matters.
struct TPrefCheckBinding
{
    TMyChkBox* Box;
    bool* Field;
};

// Exactly one of Real and Whole is set and the other is null. Readers test Real first and follow
// Whole otherwise, so a row with both null would crash.
struct TPrefNumBinding
{
    TNumEdit* Edit;
    double* Real;
    int32_t* Whole;
};

// The field holds the index of the selected item, not its text.
struct TPrefComboBinding
{
    vcl::TComboBox* Combo;
    int32_t* Field;
};

struct TPrefTextBinding
{
    vcl::TEdit* Edit;
    std::string* Field;
};

// The bindings grouped by kind of control. Loading and storing walk the same lists, so one new row
// is enough to have an option filled, stored and, through its page, reset.
struct TPrefBindings
{
    std::vector<TPrefCheckBinding> Checks;
    std::vector<TPrefNumBinding> Numbers;
    std::vector<TPrefComboBinding> Combos;
    std::vector<TPrefTextBinding> Texts;
};

} // namespace

// The plain bindings of the tables, into the options object O. The ones with
// rules of their own (radio pairs, inverted boxes, the grid pair, colours,
// font, the site, the report memos, SSE) are handled where they are used.
static TPrefBindings PrefBindings(TFormOptions& f, TOVOptions& o)
{
    // The table is built anew for each use. Given GlobalOptions it loads or stores the program's
    // options; given a fresh TOVOptions it shows the default values without touching the stored
    // ones.
    TImageOptions& im = o.Image;
    TMiscOptions& mi = o.Misc;
    TFileOptions& fi = o.Files;
    TStarOptions& st = o.Stars;
    TRawOptions& ra = o.Raw;
    TDslrOptions& ds = o.Dslr;
    TPrefBindings b;
    b.Checks = {{&f.CBDupOne, &im.DuplicateOneOps},
                {&f.CBDupTwo, &im.DuplicateTwoOps},
                {&f.CBDupRot, &im.DuplicateRotation},
                {&f.CBDupResize, &im.DuplicateResizeBinning},
                {&f.CBDupCrop, &im.DuplicateCrop},
                {&f.CBFracShift, &im.FractionalAlign},
                {&f.CBMT, &mi.PermitMT},
                {&f.CBFitZoom, &im.ZoomFitToImage},
                {&f.CBBigFonts, &mi.BigFonts},
                {&f.CBZoomWithCTRL, &mi.ZoomWithCTRL},
                {&f.CBCoordsHMS, &mi.CoordsHMS},
                {&f.CBCoordsDegrees, &mi.CoordsDegrees},
                {&f.CBMarkScale, &im.ScaleMarker},
                {&f.CBMarkSun, &im.SunMarker},
                {&f.CBMarkSave, &fi.SaveMarks},
                {&f.CBRememberFolder, &fi.RememberLastFolder},
                {&f.CBOpenAsFloat, &fi.OpenAsFloat},
                {&f.CBCompFits, &fi.FitsCompress},
                {&f.CBCompExt, &fi.FitsCompExtensionFZ},
                {&f.CBSaveHistory, &fi.SaveHistory},
                {&f.CBFastSavePNG, &fi.FastSavePNG},
                {&f.CBRowOrderFits, &fi.RowOrderFITS},
                {&f.CBUnsignedFits, &fi.AllowUnsignedFITS},
                {&f.CBReadSNFromObs, &st.StarSNFromObservatory},
                {&f.CBIterBkg, &st.IterativeBkg},
                {&f.CBRingsOnlyZoomed, &st.DrawRingsOnlyZoomed},
                {&f.CBDrawR2, &st.DrawR2},
                {&f.CBDrawR3, &st.DrawR3},
                {&f.CbImpObs, &fi.AddObsKeysOnImport},
                {&f.CbImpIns, &fi.AddInsKeysOnImport},
                {&f.CBFitsObs, &fi.AddObsKeysOnSave},
                {&f.CBFitsIns, &fi.AddInsKeysOnSave},
                {&f.CBFitsDontOverwrite, &fi.DontOverwriteKeys},
                {&f.CBVisu, &fi.AddVisuKeys},
                {&f.CBPoly, &fi.AddPolyKeys},
                {&f.CBFitsCreator, &fi.AddCreatorKey},
                {&f.CBRawEnable, &ra.Enabled},
                {&f.CBRawWordPC, &ra.EndianPC},
                {&f.CBRawUnsigned, &ra.UnsignedValues},
                {&f.CBRawFlip, &ra.YFlipped},
                {&f.CBRawPriority, &ra.Priority},
                {&f.CbDCSynth, &ds.DCColorSynthesis},
                {&f.CbDCBin, &ds.Binning2x2},
                {&f.CbDCHQ, &ds.HQInterpolation},
                {&f.CbCameraWB, &ds.CameraWB},
                {&f.CbSoftwareWB, &ds.SoftwareWB}};
    // The column that is filled follows the type of the field, not the look of the edit: EdOutside
    // takes whole numbers only, yet its option is a double and so stands in the Real column.
    b.Numbers = {{&f.EdOutside, &im.OutSideValue, nullptr},
                 {&f.EdUndo32, nullptr, &mi.UndoLevels32},
                 {&f.EdUndo64, nullptr, &mi.UndoLevels64},
                 {&f.EdLumDesktop, &mi.DesktopBrightness, nullptr},
                 {&f.EdLumWindow, &mi.WindowBrightness, nullptr},
                 {&f.EdMarkerSize, nullptr, &im.MarkerSize},
                 {&f.EdEquGrid, &im.GridEqu, nullptr},
                 {&f.EdGridX, &im.GridX, nullptr},
                 {&f.EdGridY, &im.GridY, nullptr},
                 {&f.EdFontSize, nullptr, &im.MarkerFontSize},
                 {&f.EdMarkerSaveSize, nullptr, &im.MarkerSaveSize},
                 {&f.EdMarkerSaveOpacity, nullptr, &im.MarkerSaveOpacity},
                 {&f.EdMarkerSaveFade, nullptr, &im.MarkerSaveFade},
                 {&f.EdCompJpeg, nullptr, &fi.JpegCompress},
                 {&f.EdFitsTimeOff, &fi.FITSTimeOffset, nullptr},
                 {&f.EdReadout, &st.SNReadout, nullptr},
                 {&f.EdGain, &st.SNGain, nullptr},
                 {&f.EdDarkCurrent, &st.SNDarkCurrent, nullptr},
                 {&f.EdDiameter1, nullptr, &st.D_APE},
                 {&f.EdRadius2, nullptr, &st.R_GAP},
                 {&f.EdRadius3, nullptr, &st.R_BKG},
                 {&f.EdFwmin, &st.DetectFWMin, nullptr},
                 {&f.EdFwmax, &st.DetectFWMax, nullptr},
                 {&f.EdSnMin, &st.DetectSNMin, nullptr},
                 {&f.EdPsnrMin, &st.DetectPSNRMin, nullptr},
                 {&f.EdRawHeader, nullptr, &ra.DimHeader},
                 {&f.EdRawX, nullptr, &ra.DimX},
                 {&f.EdRawY, nullptr, &ra.DimY}};
    b.Combos = {{&f.CBIcons, &mi.IconsMode},
                {&f.CBButtons, &mi.ButtonsMode},
                {&f.CBStarsMissing, &st.MissingKind},
                {&f.CBRawImageKind, &ra.ImageKind},
                {&f.CBRawBits, &ra.BitsKind}};
    // Stored just as they are typed, without a check: a folder that does not exist is kept.
    b.Texts = {{&f.EdOpenDir, &fi.OpenDir},        {&f.EdSaveDir, &fi.SaveDir},
               {&f.EdUserFiles, &fi.UserFilesDir}, {&f.EdStarDatabase, &st.Database},
               {&f.EdRawExt, &ra.FileExt},         {&f.EdExtDslr, &ds.FileExtensions}};
    return b;
}

namespace {

// Fills the controls of the bindings that lie on Page (every page when null).
void FillBindings(const TPrefBindings& b, const QWidget* page)
{
    // isAncestorOf looks through every level, so a control inside a group box counts as being on
    // the page that holds the group. The page is found from where the control lies, not from the
    // option group its field belongs to.
    const auto on = [page](const QWidget* control) { return page == nullptr || page->isAncestorOf(control); };
    for (const TPrefCheckBinding& c : b.Checks)
        if (on(c.Box)) c.Box->SetChecked(*c.Field);
    // Filling may raise the change events of the controls. The preview handlers test for the
    // focus, and so do not take such a fill for a change by the user.
    for (const TPrefNumBinding& n : b.Numbers)
        if (on(n.Edit)) n.Edit->SetValue(n.Real != nullptr ? *n.Real : double(*n.Whole));
    for (const TPrefComboBinding& c : b.Combos)
        if (on(c.Combo)) c.Combo->SetIndexClamped(*c.Field);
    for (const TPrefTextBinding& t : b.Texts)
        if (on(t.Edit)) t.Edit->SetText(PrefQ(*t.Field));
}

// One row of the table in WireHandlers, filled by position. Step is what one step up or down
// changes, and Whole limits the edit to whole numbers.
struct TPrefNumSetup
{
    TNumEdit* Edit;
    double Min;
    double Max;
    double Step;
    bool Whole;
    int32_t Decimals;
};

} // namespace

void TFormOptions::WireHandlers()
{
    // The 28 edits of the number bindings and the seven of the Observer page that are copied by
    // hand: diameter, focal length, both scales, the angle and both field sizes. A new numeric
    // edit needs a row here, or it is left without its range.
    const TPrefNumSetup setups[] = {
        {&EdOutside, 0, 999999999, 0.5, true, 0},
        {&EdUndo32, 1, 10, 1, true, 0},
        {&EdUndo64, 1, 10, 1, true, 0},
        {&EdLumDesktop, 0, 100, 5, true, 0},
        {&EdLumWindow, 0, 100, 5, true, 0},
        {&EdMarkerSize, 80, 500, 10, true, 0},
        {&EdEquGrid, 3, 10, 0.5, false, 0},
        {&EdGridX, 2, 200, 1, false, 1},
        {&EdGridY, 2, 200, 1, false, 1},
        {&EdFontSize, 6, 30, 1, true, 0},
        {&EdMarkerSaveSize, 80, 500, 10, true, 0},
        {&EdMarkerSaveOpacity, 10, 100, 10, true, 0},
        {&EdMarkerSaveFade, 0, 100, 10, true, 0},
        {&EdCompJpeg, 1, 100, 1, true, 0},
        {&EdFitsTimeOff, -12, 12, 0.5, false, 0},
        {&EdReadout, 0, 999999, 1, false, 0},
        {&EdGain, 0, 999999, 0.1, false, 0},
        {&EdDarkCurrent, 0, 999999, 0.5, false, 0},
        {&EdDiameter1, 3, 99, 1, true, 0},
        {&EdRadius2, 1, 20, 1, true, 0},
        {&EdRadius3, 1, 99, 1, true, 0},
        {&EdFwmin, 1, 10, 0.1, false, 0},
        {&EdFwmax, 2, 100, 0.5, false, 0},
        {&EdSnMin, 0, 9999999, 0.5, false, 0},
        {&EdPsnrMin, 0, 9999999, 1, true, 0},
        {&EdDiameter, 10, 10000, 0.5, true, 0},
        {&EdFocal, 10, 1000000, 0.5, false, 0},
        {&EdSX, 0.01, 1000, 0.1, false, 1},
        {&EdSY, 0.01, 1000, 0.1, false, 1},
        {&EdSA, -360, 360, 0.5, false, 1},
        {&EdFieldX, 0.01, 3000, 0.1, false, 1},
        {&EdFieldY, 0.01, 3000, 0.1, false, 1},
        {&EdRawHeader, 0, 1000000, 1, true, 0},
        {&EdRawX, 1, 24000, 1, true, 0},
        {&EdRawY, 1, 24000, 1, true, 0},
    };
    // Done before any handler is set, so a value changed by its new range calls nothing. The lower
    // bound goes in a second time as the fifth argument.
    for (const TPrefNumSetup& s : setups)
        SetUpNumEdit(*s.Edit, s.Min, s.Max, s.Step, s.Min, s.Whole, s.Decimals);

    // For handlers that do not need to know who called: the sender is dropped. The action is moved
    // into the event, which then owns it.
    const auto click = [](vcl::TNotifyEvent& event, std::function<void()> action) {
        event = [action = std::move(action)](vcl::TComponent*) { action(); };
    };
    // This one keeps the sender, because EdGridXChange must see whether that control has the focus
    // and whether it is one of the two grid boxes.
    const auto display = [this](vcl::TComponent* sender) { EdGridXChange(sender); };
    // The controls wired to this handler mark the images for a redraw on OK when the user changes
    // them. A new option that alters what is drawn on an image should be wired here too.
    for (TNumEdit* edit :
         {&EdMarkerSize, &EdEquGrid, &EdGridX, &EdGridY, &EdFontSize, &EdReadout, &EdGain, &EdDarkCurrent})
        edit->OnChange = display;
    for (vcl::TEdit* edit : {&EdMarkerColor, &EdGridColor})
        edit->OnChange = display;
    for (TMyChkBox* box : {&CBMarkScale, &CBMarkSun, &CBMarkEQGrid, &CBMarkCoordinates, &CBReadSNFromObs,
                           &CBRingsOnlyZoomed, &CBDrawR2, &CBDrawR3})
        box->OnClick = display;
    CBFontName.OnChange = display;
    // The aperture edits do two things: the preview in the dialog follows at once, while the open
    // images wait for OK.
    for (TNumEdit* edit : {&EdDiameter1, &EdRadius2, &EdRadius3})
        edit->OnChange = [this](vcl::TComponent* sender) {
            EdDiameter1Change();
            EdGridXChange(sender);
        };
    click(CBBigFonts.OnClick, [this] { CBBigFontsClick(); });
    click(CBIcons.OnChange, [this] { CBIconsChange(); });
    click(CBButtons.OnChange, [this] { CBButtonsChange(); });
    click(EdLumDesktop.OnChange, [this] { EdLumDesktopChange(); });
    click(EdLumWindow.OnChange, [this] { EdLumWindowChange(); });
    click(CBMarkSave.OnClick, [this] { CBMarkSaveClick(); });
    click(CBCompFits.OnClick, [this] { CBCompFitsClick(); });
    click(ButFitsCompress.OnClick, [this] { ButFitsCompressClick(); });
    click(CBRawEnable.OnClick, [this] { CBRawEnableClick(); });
    click(CbDCSynth.OnClick, [this] { CbDCSynthClick(); });
    click(CbCameraWB.OnClick, [this] { CbCameraWBClick(); });
    click(CbSoftwareWB.OnClick, [this] { CbSoftwareWBClick(); });
    // Both buttons of the pair call the same handler. It reads the state of the pair instead of
    // the sender, so it does not matter which of the two calls come first.
    click(RbConstant.OnClick, [this] { RbConstantClick(); });
    click(RbBackground.OnClick, [this] { RbConstantClick(); });
    click(RBWheelVisu.OnClick, [this] { RBWheelVisuClick(); });
    click(RBWheelZoom.OnClick, [this] { RBWheelVisuClick(); });
    click(CBGeocentric.OnClick, [this] { CBGeocentricClick(); });
    // Any change of the text marks the site as changed, also one made by the program, such as a
    // place picked on the world map.
    click(EdObsLon.OnChange, [this] { CBObsCoordsClick(); });
    click(EdObsLat.OnChange, [this] { CBObsCoordsClick(); });
    click(ButOpenDir.OnClick, [this] { ButBrowseFolderClick(EdOpenDir); });
    click(ButSaveDir.OnClick, [this] { ButBrowseFolderClick(EdSaveDir); });
    // Has a handler of its own because this folder has a default to fall back on and is shown in
    // red when it is missing.
    click(ButBrowseUserFiles.OnClick, [this] { ButBrowseUserFilesClick(); });
    click(ButWindowsDPI.OnClick, [this] { ButWindowsDPIClick(); });
    click(ButGridColor.OnClick, [this] { ButGridColorClick(); });
    click(ButMarkerColor.OnClick, [this] { ButMarkerColorClick(); });
    click(ButFontB.OnClick, [this] { ButFontBClick(ButFontB); });
    click(ButFontI.OnClick, [this] { ButFontBClick(ButFontI); });
    click(ButMpc80.OnClick, [this] { ButMpcAdesClick(); });
    click(ButMpcAdes.OnClick, [this] { ButMpcAdesClick(); });
    click(MemoMpc80.OnChange, [this] { MemoMpcAdesChange(); });
    click(MemoMpcAdes.OnChange, [this] { MemoMpcAdesChange(); });
    click(ButResetMPC.OnClick, [this] { ButResetMPCClick(); });
    click(ButOpenDatabase.OnClick, [this] { ButOpenDatabaseClick(); });
    click(ButOpenObs.OnClick, [this] { ButOpenObsClick(); });
    click(ButSaveObs.OnClick, [this] { ButSaveObsClick(); });
    click(ButWorldMap.OnClick, [this] { ButWorldMapClick(); });
    click(ButDefaultsOpt.OnClick, [this] { ButDefaultsOptClick(); });
    click(ButDefaultFiles.OnClick, [this] { ButDefaultFilesClick(); });
    click(ButDefaultStars.OnClick, [this] { ButDefaultStarsClick(); });
    click(ButDefaultFITS.OnClick, [this] { ButDefaultFITSClick(); });
    click(ButDefaultRaw.OnClick, [this] { ButDefaultRawClick(); });
    click(ButOk.OnClick, [this] { ButOkClick(); });
    click(ButCa.OnClick, [this] { ButCaClick(); });
    click(ButHe.OnClick, [this] { ButHeClick(); });
    // Only copies the finished picture; the drawing itself is done by DrawRing when a value
    // changes.
    PBRing.OnPaint = [this](vcl::TComponent*) { PBRingPaint(); };
    // Leaving the edit normalises it, however the focus goes.
    EdRawExt.installEventFilter(this);
    // Both extension edits go through the same branch of eventFilter, so raw and DSLR extensions
    // are normalised by the same rule.
    EdExtDslr.installEventFilter(this);
}

void TFormOptions::FormCreate()
{
    // Comes first because later steps build on translated captions: the DPI caption remembered
    // below must already be in the user's language.
    QKLang1.TranslateOwner();
    // The families must be in the list before ResetControls, which selects the saved marker font
    // from it.
    for (const std::string& family : vcl::UiServices().FontFamilies())
        CBFontName.AddItem(PrefQ(family));
    ResetControls();
    const QString color = TranslatedText("Color");
    const QString planes = TranslatedText("planes");
    // The item texts are put together from one translated word and a fixed part. Item 0, the grey
    // one, is left alone, hence i + 1: for i = 2 item 3 becomes the translated "Color" followed by
    // " RGBa".
    const char* kinds[] = {" RGB", " BGR", " RGBa", " BGRa"};
    for (int32_t i = 0; i < 4; ++i)
        CBRawImageKind.SetItem(i + 1, color + kinds[i]);
    CBRawImageKind.SetItem(5, color + " RGB " + planes);
    CBRawImageKind.SetItem(6, color + " BGR " + planes);
    // Only the undo depth that fits this build looks enabled. Both numbers are still loaded and
    // stored, so the other one keeps its value.
    const bool is64 = platform::Is64BitBuild();
    vcl::SetControlsEnabledLook({&LabUndo32, &EdUndo32}, !is64);
    vcl::SetControlsEnabledLook({&LabUndo64, &EdUndo64}, is64);
    // Hiding does not unbind: the fade and the fast PNG option still pass through their hidden
    // controls when OK stores the dialog.
    SetControlsVisible({&EdMarkerSaveFade, &LabFade, &CBFastSavePNG}, GlobalOptions.TestSwitch2);
    PCOptions.SetActivePageIndex(0);
    // The division drops the remainder. A group 320 wide gives 300 / 8 = 37, times 8 = 296; a
    // height of 150 gives 144. The preview then starts at (320 - 296) / 2 = 12, which centres it.
    const int32_t w = (GBPhotometry.width() - 20) / 8 * 8;
    const int32_t h = PBRing.height() / 8 * 8;
    PBRing.setGeometry((GBPhotometry.width() - w) / 2, PBRing.y(), w, h);
    ringSurface_.SetSize(1, 1);
    // The surface must have the size of the paint box, since PBRingPaint draws it at 0, 0 without
    // scaling. The ring drawn during ResetControls came before this size; FormShow draws it again.
    ringSurface_.SetSize(w, h);
    JoinButtons(ButFontB, ButFontI);
    QFont mono(PrefQ(ChooseMonoFont("AUTO")), 10);
    MemoMpc80.setFont(mono);
    MemoMpcAdes.setFont(mono);
    // Keeps the two memos on the same rectangle, so switching the format does not move the text
    // area.
    MemoMpcAdes.setGeometry(MemoMpc80.geometry());
    MemoMpcAdes.setAcceptDrops(true);
    // In a Qt scroll area the mouse and drag events arrive at the viewport, so both the memo and
    // its viewport must accept drops and be watched by eventFilter.
    MemoMpcAdes.viewport()->setAcceptDrops(true);
    MemoMpcAdes.viewport()->installEventFilter(this);
    MemoMpcAdes.installEventFilter(this);
    // The plain caption is kept because FormShow adds the scale to it each time. Adding to the
    // button's present text would make it longer with every showing.
    dpiCaption_ = ButWindowsDPI.Text();
    PrepareLook();
}

void TFormOptions::FormDestroy()
{
    // Undoes what WireHandlers and FormCreate installed, so that no event of these controls
    // reaches eventFilter while the form is being taken down. A filter added there needs its line
    // here.
    EdRawExt.removeEventFilter(this);
    EdExtDslr.removeEventFilter(this);
    MemoMpcAdes.viewport()->removeEventFilter(this);
    MemoMpcAdes.removeEventFilter(this);
    MemoMpcAdes.setAcceptDrops(false);
}

void TFormOptions::FormShow()
{
    // Only some values are read again at each showing. The rest were loaded by FormCreate or by
    // the last Cancel, or still hold what the last OK stored.
    RefreshSharedValues();
    ApplyRawLook();
    ApplyDslrLook();
    // Must come after the fills above. CBObsCoordsClick sets siteChanged_ without asking for the
    // focus, so a flag raised by the fill would otherwise have OK report a new site although the
    // user changed nothing.
    siteChanged_ = displayChanged_ = gridTouched_ = false;
    iconsPreviewed_ = buttonsPreviewed_ = fontsPreviewed_ = brightnessPreviewed_ = false;
    // Done once for the life of the form; the flag keeps a later showing from adding the unit
    // again. The caption becomes "Pixel scale", two spaces and the text of the second label, which
    // is then emptied.
    if (!pixelScaleJoined_ && !LabPixelScale2.Text().isEmpty()) {
        pixelScaleJoined_ = true;
        LabPixelScale.SetText(LabPixelScale.Text() + "  " + LabPixelScale2.Text());
        LabPixelScale2.SetText({});
    }
    // No repaint is asked for, since the form is only now being shown and paints the preview
    // anyway.
    DrawRing(false);
    ApplyMarkSaveLook();
    ButFitsCompress.setVisible(CBCompFits.Checked());
    const int32_t percent = ScreenScalePercent();
    // At 100 percent the caption only gets " ..." after it; at 150 it reads "Windows DPI scaling
    // (150%) ..." in English.
    ButWindowsDPI.SetText(percent == 100 ? dpiCaption_ + " ..."
                                         : dpiCaption_ + " (" + QString::number(percent) + "%) ...");
    const std::string userFiles = EdUserFiles.Text().toStdString();
    // Red marks a folder that is named but missing. An empty text is not an error: browsing then
    // starts from the default user folder.
    SetEditTextColor(EdUserFiles, !userFiles.empty() && !FolderExists(userFiles));
}

vcl::TModalResult TFormOptions::ShowOptions()
{
    // The dialog opens on the page it was left on, except that the RAW page gives way to the first
    // one: that page is opened by ShowRawPage.
    if (PCOptions.currentWidget() == &TabRaw) PCOptions.SetActivePageIndex(0);
    return ShowModal();
}

vcl::TModalResult TFormOptions::ShowRawPage()
{
    // The page is chosen before the modal loop starts, because ShowModal returns only when the
    // dialog closes.
    PCOptions.setCurrentWidget(&TabRaw);
    return ShowModal();
}

vcl::TModalResult TFormOptions::ShowObservatoryPage()
{
    PCOptions.setCurrentWidget(&TabObservatory);
    return ShowModal();
}

void TFormOptions::ResetControls()
{
    // Throws away whatever is in the controls and loads all of them from GlobalOptions. Cancel
    // relies on it: the form can be shown again, and rejected input must not come back with it.
    LoadFromOptions();
    UpdateEditColours();
    ApplyRawLook();
}

void TFormOptions::LoadFromOptions()
{
    TOVOptions& o = GlobalOptions;
    // Null stands for all pages. The lines after it fill the controls the tables leave out, each
    // with a rule of its own.
    FillBindings(PrefBindings(*this, o), nullptr);
    CBSSE.SetChecked(o.Misc.PermitSSE);
    // The two buttons are set from opposite tests, so exactly one is on whatever the stored mode
    // is.
    RbConstant.SetChecked(o.Image.OutSideMode == TOutsideMode::omConstant);
    RbBackground.SetChecked(o.Image.OutSideMode != TOutsideMode::omConstant);
    RBWheelVisu.SetChecked(!o.Misc.ZoomWithWheel);
    RBWheelZoom.SetChecked(o.Misc.ZoomWithWheel);
    // CTRL for zooming is a choice only while the plain wheel does something else; with the wheel
    // on zoom the box is switched off but keeps its check.
    CBZoomWithCTRL.setEnabled(!o.Misc.ZoomWithWheel);
    // The box says the opposite of the option: checked means Autozoom is off. StoreToOptions turns
    // it round again.
    CBZoom100.SetChecked(!o.Files.Autozoom);
    EdMarkerColor.SetText(PrefQ(IntToHexColor(o.Image.MarkerColor)));
    EdGridColor.SetText(PrefQ(IntToHexColor(o.Image.GridColor)));
    // "Tahoma" is the alternative for a saved font that this system's list does not have.
    SelectComboText(CBFontName, PrefQ(o.Image.MarkerFontName), "Tahoma");
    ButFontB.SetDown(o.Image.MarkerBold);
    ButFontI.SetDown(o.Image.MarkerItalic);
    // The two grid boxes are not in the tables because they are stored only under the condition
    // that StoreToOptions checks.
    CBMarkEQGrid.SetChecked(o.Image.GridMarker);
    CBMarkCoordinates.SetChecked(o.Image.GridCoordinates);
    vcl::SetControlEnabledLook(CBMarkCoordinates, CBMarkEQGrid.Checked());
    ObservatoryToControls(o.Observatory);
    // The options keep a report header as one line with its breaks encoded; the memo needs the
    // real line breaks back.
    MemoMpc80.SetText(PrefQ(DecodeLineBreaks(o.Observatory.MPCReport)));
    MemoMpcAdes.SetText(PrefQ(DecodeLineBreaks(o.Observatory.MPCReportAdes)));
    ButMpc80.SetChecked(!o.Observatory.FormatADES);
    ButMpcAdes.SetChecked(o.Observatory.FormatADES);
    // Called directly so that the right memo shows even if setting the buttons raised no click.
    ButMpcAdesClick();
    DrawRing(true);
}

void TFormOptions::StoreToOptions()
{
    TOVOptions& o = GlobalOptions;
    // One of the two ways to write coordinates must be on; with both unchecked h, m, s is taken.
    // It has to happen before the loop below, which stores the boxes as they stand.
    if (!CBCoordsHMS.Checked() && !CBCoordsDegrees.Checked()) CBCoordsHMS.SetChecked(true);
    const TPrefBindings b = PrefBindings(*this, o);
    for (const TPrefCheckBinding& c : b.Checks)
        *c.Field = c.Box->Checked();
    for (const TPrefNumBinding& n : b.Numbers) {
        if (n.Real != nullptr)
            *n.Real = n.Edit->GetValue();
        else
            *n.Whole = n.Edit->GetIntValue();
    }
    // Nothing selected gives an index below 0; the stored choice is then kept.
    for (const TPrefComboBinding& c : b.Combos)
        if (c.Combo->ItemIndex() >= 0) *c.Field = c.Combo->ItemIndex();
    for (const TPrefTextBinding& t : b.Texts)
        *t.Field = t.Edit->Text().toStdString();
    // The option is kept only if the processor has the instructions, so a checked box on an older
    // machine is stored as off.
    o.Misc.PermitSSE = CBSSE.Checked() && platform::SSESupported();
    // The switches of the platform code are set too, since changing the option fields alone would
    // not reach them. They must follow the lines that store the two fields.
    platform::SetPermitSSE(o.Misc.PermitSSE);
    platform::SetPermitMT(o.Misc.PermitMT);
    o.Misc.ZoomWithWheel = RBWheelZoom.Checked();
    // The mode in use follows the stored option, so the wheel changes its meaning as soon as OK is
    // pressed.
    o.WheelZoomMode = o.Misc.ZoomWithWheel;
    o.Image.OutSideMode = RbBackground.Checked() ? TOutsideMode::omBackground : TOutsideMode::omConstant;
    o.Files.Autozoom = !CBZoom100.Checked();
    // A text that is no hexadecimal colour gives the fallback constant, not the colour stored
    // before.
    o.Image.MarkerColor = HexColorToInt(EdMarkerColor.Text().toStdString(), kMarkerColorFallback);
    o.Image.GridColor = HexColorToInt(EdGridColor.Text().toStdString(), kGridColorFallback);
    // With no font in the box the earlier name stays, because an empty one would leave the marks
    // without a font.
    if (!CBFontName.Text().isEmpty()) o.Image.MarkerFontName = CBFontName.Text().toStdString();
    o.Image.MarkerBold = ButFontB.Down();
    o.Image.MarkerItalic = ButFontI.Down();
    // Written only when the user clicked one of the two boxes in this showing. FormShow does not
    // read them again, so they may be older than the options, and storing them untouched would
    // undo a change made elsewhere.
    if (gridTouched_) {
        o.Image.GridMarker = CBMarkEQGrid.Checked();
        o.Image.GridCoordinates = CBMarkCoordinates.Checked();
    }
    o.Observatory.MPCReport = EncodeLineBreaks(MemoMpc80.Text().toStdString());
    o.Observatory.MPCReportAdes = EncodeLineBreaks(MemoMpcAdes.Text().toStdString());
    o.Observatory.FormatADES = ButMpcAdes.Checked();
    // Gain, readout noise and dark current are read here from the same edits the star bindings
    // used above, so after OK the observatory record and the star options agree on them.
    ObservatoryFromControls(o.Observatory);
}

void TFormOptions::RefreshSharedValues()
{
    // These are values that can change outside the dialog between two showings. An option that
    // gets a second place to be edited must be added here, or the next OK would write the old
    // value back.
    TOVOptions& o = GlobalOptions;
    EdCompJpeg.SetValue(o.Files.JpegCompress);
    CBCompFits.SetChecked(o.Files.FitsCompress);
    CBCompExt.SetChecked(o.Files.FitsCompExtensionFZ);
    CBFastSavePNG.SetChecked(o.Files.FastSavePNG);
    EdGain.SetValue(o.Stars.SNGain);
    EdReadout.SetValue(o.Stars.SNReadout);
    EdDarkCurrent.SetValue(o.Stars.SNDarkCurrent);
    ObservatoryToControls(o.Observatory);
}

void TFormOptions::ObservatoryToControls(const TObservatoryOptions& r)
{
    EdObsOrigin.SetText(PrefQ(r.Origin));
    EdObsObserver.SetText(PrefQ(r.Observer));
    // Five decimals of a degree. The text is also what gets stored: ObservatoryFromControls parses
    // it back, so digits beyond the fifth are lost on OK.
    EdObsLon.SetText(PrefQ(FormatSignedFloat(r.Lon, 5)));
    EdObsLat.SetText(PrefQ(FormatSignedFloat(r.Lat, 5)));
    // Reversed: Geocentric is checked when the coordinates are not used for the parallax.
    CBGeocentric.SetChecked(!r.UseCoordinatesParallax);
    EdTeles.SetText(PrefQ(r.Telescope));
    EdDiameter.SetValue(r.Diameter);
    EdFocal.SetValue(r.Focal);
    EdCamera.SetText(PrefQ(r.Camera));
    EdSX.SetValue(r.CCDScaleX);
    EdSY.SetValue(r.CCDScaleY);
    EdSA.SetValue(r.CCDAngle);
    EdFieldX.SetValue(r.CCDFieldX);
    EdFieldY.SetValue(r.CCDFieldY);
    // The check of CBGeocentric may just have changed, and the background of the two angle edits
    // depends on it. The signal and noise values are not filled here; callers that need them set
    // them as well.
    UpdateEditColours();
}

void TFormOptions::ObservatoryFromControls(TObservatoryOptions& r)
{
    r.Origin = EdObsOrigin.Text().toStdString();
    r.Observer = EdObsObserver.Text().toStdString();
    // A text that is no angle at all leaves the record's value.
    double angle = 0.0;
    // Longitude and latitude are judged one by one: a bad longitude keeps its old value while a
    // good latitude is still taken. The angle variable is used only after a successful parse.
    if (ParseSexagesimal(EdObsLon.Text().toStdString(), angle)) r.Lon = angle;
    if (ParseSexagesimal(EdObsLat.Text().toStdString(), angle)) r.Lat = angle;
    r.UseCoordinatesParallax = !CBGeocentric.Checked();
    r.Telescope = EdTeles.Text().toStdString();
    r.Diameter = EdDiameter.GetIntValue();
    r.Focal = EdFocal.GetValue();
    r.Camera = EdCamera.Text().toStdString();
    r.CCDScaleX = EdSX.GetValue();
    r.CCDScaleY = EdSY.GetValue();
    r.CCDAngle = EdSA.GetValue();
    r.CCDFieldX = EdFieldX.GetValue();
    r.CCDFieldY = EdFieldY.GetValue();
    // These three come from the edits of the Stars page, as the Observer page has none of its own.
    r.SNGain = EdGain.GetValue();
    r.SNReadout = EdReadout.GetValue();
    r.SNDarkCurrent = EdDarkCurrent.GetValue();
}

void TFormOptions::UpdateEditColours()
{
    // Greys the values the present choice does not use: the constant when the background is taken
    // instead, the coordinates when the site is geocentric.
    SetEditBackground(EdOutside, RbBackground.Checked());
    SetEditBackground(EdObsLon, CBGeocentric.Checked());
    SetEditBackground(EdObsLat, CBGeocentric.Checked());
}

bool TFormOptions::HasFocus(vcl::TComponent* sender)
{
    // The component is cast across to its widget side. A null sender, or a component that is no
    // widget, gives null and counts as having no focus. Handlers use the focus to tell the user's
    // input from values set by the program.
    const auto* widget = dynamic_cast<QWidget*>(sender);
    return widget != nullptr && widget->hasFocus();
}

void TFormOptions::ButOkClick()
{
    // Storing comes first, because the chart and the images refreshed below work from
    // GlobalOptions and would otherwise show the old values.
    StoreToOptions();
    // The two refreshes run only when something in their field was touched, which spares redrawing
    // all images after an unrelated change. Targets that were not set are skipped.
    if (siteChanged_ && Targets.SiteChanged) Targets.SiteChanged();
    if (displayChanged_ && Targets.RedrawAll) Targets.RedrawAll();
    // The log is set up again because the folder or the switch in the options just stored may
    // differ from before.
    LogSetup(GlobalOptions.LogDir(), GlobalOptions.Camera.WriteLog);
    SetModalResult(vcl::mrOk);
}

void TFormOptions::ButCaClick()
{
    // The previews changed the program's windows but not the option fields behind them. So the
    // stored values can be read here and sent out again, and only for the kinds that were
    // previewed.
    ResetControls();
    const TMiscOptions& misc = GlobalOptions.Misc;
    if (iconsPreviewed_ && Targets.SetIconsMode) Targets.SetIconsMode(misc.IconsMode);
    if (buttonsPreviewed_ && Targets.SetButtonsMode) Targets.SetButtonsMode(misc.ButtonsMode);
    if (fontsPreviewed_ && Targets.SetInfoFontAll) Targets.SetInfoFontAll(misc.BigFonts);
    // One flag stands for both brightness edits, so changing either one restores both.
    if (brightnessPreviewed_) {
        if (Targets.SetDesktopBrightness) Targets.SetDesktopBrightness(misc.DesktopBrightness);
        // The option is a double while the tab style takes a whole number, so the value is rounded
        // first.
        if (Targets.SetTabStyleAll) Targets.SetTabStyleAll(RoundClamped(misc.WindowBrightness));
    }
    SetModalResult(vcl::mrCancel);
}

void TFormOptions::ButHeClick()
{
    ShowHelpContext(kOptionsHelp);
}

void TFormOptions::DrawRing(bool paint)
{
    // Draws into the surface kept in memory, with the numbers as they stand in the edits, stored
    // or not. PBRingPaint can then repaint as often as needed without working the rings out again.
    DrawRingPreview(ringSurface_, EdDiameter1.GetIntValue(), EdRadius2.GetIntValue(), EdRadius3.GetIntValue(),
                    2 * ScaleByDpi(5));
    if (paint) PBRing.update();
}

void TFormOptions::PBRingPaint()
{
    // Until the surface has been given a size there may be no bitmap, and then nothing is painted.
    if (ringSurface_.Bitmap != nullptr) PBRing.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*ringSurface_.Bitmap));
}

void TFormOptions::EdDiameter1Change()
{
    // Shows the new rings at once; the images themselves are redrawn on OK only.
    DrawRing(true);
}

void TFormOptions::EdGridXChange(vcl::TComponent* sender)
{
    // The look of "Coordinates" follows the grid box on every call, also when the program set the
    // box, so this line stands before the focus test.
    vcl::SetControlEnabledLook(CBMarkCoordinates, CBMarkEQGrid.Checked());
    // Fills by the program end here. Without this test, loading the options would look like a
    // change, and OK would redraw every image.
    if (!HasFocus(sender)) return;
    displayChanged_ = true;
    // The grid boxes get a flag of their own on top, which lets StoreToOptions write them.
    if (sender == &CBMarkEQGrid || sender == &CBMarkCoordinates) gridTouched_ = true;
}

void TFormOptions::CBBigFontsClick()
{
    // A live preview, made only when the user works the box. Without the focus test, loading the
    // options would already change the open windows and leave a preview for Cancel to take back.
    if (!CBBigFonts.hasFocus()) return;
    fontsPreviewed_ = true;
    if (Targets.SetInfoFontAll) Targets.SetInfoFontAll(CBBigFonts.Checked());
}

void TFormOptions::CBIconsChange()
{
    if (!CBIcons.hasFocus()) return;
    // Tells Cancel to send the stored icon mode again.
    iconsPreviewed_ = true;
    if (Targets.SetIconsMode) Targets.SetIconsMode(CBIcons.ItemIndex());
}

void TFormOptions::CBButtonsChange()
{
    if (!CBButtons.hasFocus()) return;
    // Tells Cancel to send the stored style again.
    buttonsPreviewed_ = true;
    if (Targets.SetButtonsMode) Targets.SetButtonsMode(CBButtons.ItemIndex());
}

void TFormOptions::EdLumDesktopChange()
{
    if (!EdLumDesktop.hasFocus()) return;
    // Shared with the image border below: Cancel then restores both brightness values.
    brightnessPreviewed_ = true;
    if (Targets.SetDesktopBrightness) Targets.SetDesktopBrightness(EdLumDesktop.GetIntValue());
}

void TFormOptions::EdLumWindowChange()
{
    if (!EdLumWindow.hasFocus()) return;
    brightnessPreviewed_ = true;
    if (Targets.SetTabStyleAll) Targets.SetTabStyleAll(EdLumWindow.GetIntValue());
    // A black border and a chosen brightness exclude each other, so choosing a brightness takes
    // the check off the menu item.
    if (Targets.UncheckBlackBorder) Targets.UncheckBlackBorder();
}

void TFormOptions::ApplyMarkSaveLook()
{
    // Size, opacity and fade have a meaning only while marks are written into saved images.
    vcl::SetControlsEnabledLook({&EdMarkerSaveSize, &EdMarkerSaveOpacity, &EdMarkerSaveFade, &LabFade},
                                CBMarkSave.Checked());
}

void TFormOptions::CBMarkSaveClick()
{
    ApplyMarkSaveLook();
}

void TFormOptions::CBCompFitsClick()
{
    ButFitsCompress.setVisible(CBCompFits.Checked());
}

void TFormOptions::ButFitsCompressClick()
{
    // The caption of the check box is the title of the message, so it appears in the same language
    // as the dialog.
    vcl::ShowWarningBox(
        CBCompFits.Text().toStdString(),
        TranslatedText("Compressed FITS may not be supported by older software.").toStdString());
}

void TFormOptions::EdRawExtExit(vcl::TEdit& edit)
{
    // Called by eventFilter for either extension edit when it loses the focus, so the user sees
    // the normalised text before OK.
    edit.SetText(PrefQ(NormalizeExtensionText(edit.Text().toStdString())));
}

void TFormOptions::ApplyRawLook()
{
    // CBRawEnable is left out of the greying; otherwise the group could not be switched on again.
    GBRaw.SetChildrenEnabledLook(CBRawEnable.Checked(), &CBRawEnable);
}

void TFormOptions::ApplyDslrLook()
{
    vcl::SetControlsEnabledLook({&CbDCBin, &CbDCHQ, &CbCameraWB, &CbSoftwareWB}, CbDCSynth.Checked());
}

void TFormOptions::CBRawEnableClick()
{
    ApplyRawLook();
}

void TFormOptions::CbDCSynthClick()
{
    ApplyDslrLook();
}

void TFormOptions::CbCameraWBClick()
{
    // The two white balances exclude each other, but both may be off. Clearing the other box
    // cannot start a loop: its handler acts only when its own box is checked.
    if (CbCameraWB.Checked()) CbSoftwareWB.SetChecked(false);
}

void TFormOptions::CbSoftwareWBClick()
{
    if (CbSoftwareWB.Checked()) CbCameraWB.SetChecked(false);
}

void TFormOptions::RbConstantClick()
{
    UpdateEditColours();
}

void TFormOptions::RBWheelVisuClick()
{
    // The same rule as in LoadFromOptions, which sets it from the option; here it follows the
    // button.
    CBZoomWithCTRL.setEnabled(RBWheelVisu.Checked());
}

void TFormOptions::CBGeocentricClick()
{
    // The chart has to follow a switch between geocentric and local coordinates just as it follows
    // new coordinates, and the grey of the angle edits changes with it.
    siteChanged_ = true;
    UpdateEditColours();
}

void TFormOptions::CBObsCoordsClick()
{
    // There is no focus test here: coordinates that come from the map or from an observatory file
    // are set by the program, and they must count as a new site too.
    siteChanged_ = true;
}

void TFormOptions::ButBrowseFolderClick(vcl::TEdit& edit)
{
    // The text is trimmed for the search only. If the user cancels, the edit keeps exactly what it
    // held.
    std::string folder = edit.Text().trimmed().toStdString();
    if (!FolderExists(folder)) folder = StandInFolder("C:\\");
    if (!vcl::UiServices().FolderDialog(windowTitle().toStdString(), folder)) return;
    // The chosen folder always ends in a slash, so file names can be appended to it directly.
    edit.SetText(PrefQ(WithTrailingSlash(folder)));
}

void TFormOptions::ButBrowseUserFilesClick()
{
    std::string folder = EdUserFiles.Text().trimmed().toStdString();
    if (!FolderExists(folder)) {
        // The beep is for a folder that was typed but does not exist; an empty text goes to the
        // default folder in silence.
        if (!folder.empty()) vcl::UiServices().Beep();
        // DefaultUserFilesDir creates the folder; a failure leaves the
        // dialog to start where it can.
        folder = GlobalOptions.DefaultUserFilesDir();
    }
    if (!vcl::UiServices().FolderDialog(windowTitle().toStdString(), folder)) return;
    EdUserFiles.SetText(PrefQ(WithTrailingSlash(folder)));
    // The folder was just picked, so the red that FormShow may have set no longer applies.
    SetEditTextColor(EdUserFiles, false);
}

void TFormOptions::ButWindowsDPIClick()
{
    ShowHelpContext(kWindowsDpiHelp);
}

void TFormOptions::ButGridColorClick()
{
    // The flag is set here because the edit does not have the focus while its button is used, so
    // EdGridXChange would pass over the new colour. A cancelled picker changes nothing.
    if (PickColorToEdit(EdGridColor, SwapRB(kGridColorFallback))) displayChanged_ = true;
}

void TFormOptions::ButMarkerColorClick()
{
    if (PickColorToEdit(EdMarkerColor, SwapRB(kMarkerColorFallback))) displayChanged_ = true;
}

void TFormOptions::ButFontBClick(TXMButton& button)
{
    // The button is switched by hand before the shared handler is called with the button itself as
    // the sender.
    button.SetDown(!button.Down());
    EdGridXChange(&button);
}

vcl::TMemo& TFormOptions::VisibleMpcMemo()
{
    // The same test decides in ButMpcAdesClick which memo is shown, so this is the one the user
    // sees.
    return ButMpcAdes.Checked() ? MemoMpcAdes : MemoMpc80;
}

void TFormOptions::ButMpcAdesClick()
{
    MemoMpcAdes.setVisible(ButMpcAdes.Checked());
    MemoMpc80.setVisible(!ButMpcAdes.Checked());
    // The other memo may have a different number of lines, so the Template button is judged again
    // after each switch.
    MemoMpcAdesChange();
}

void TFormOptions::MemoMpcAdesChange()
{
    // The template is offered only for a header of fewer than 4 lines. With 4 or more the button
    // disappears, and a header that has been filled in cannot be replaced by one click.
    ButResetMPC.setVisible(VisibleMpcMemo().LineCount() < 4);
}

void TFormOptions::ButResetMPCClick()
{
    const std::string header = ButMpcAdes.Checked() ? TObservatoryOptions::DefaultADESHeader()
                                                    : TObservatoryOptions::DefaultMPCHeader();
    // Replaces the whole text of the visible memo. The default header carries encoded line breaks
    // like a stored one, so it is decoded in the same way.
    VisibleMpcMemo().SetText(PrefQ(DecodeLineBreaks(header)));
}

void TFormOptions::ButOpenDatabaseClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kStarDatabaseFilter;
    params.InitialDir = GlobalOptions.StarDatabaseDir();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    const std::filesystem::path chosen(params.FileName);
    std::error_code ec;
    // Compares the folders themselves and not their spelling, so a link or a closing slash makes
    // no difference. If the comparison fails, the answer is false and the full path is kept.
    const bool inFolder = std::filesystem::equivalent(chosen.parent_path(), params.InitialDir, ec);
    // A file in the program's own database folder is kept by name alone: "list.txt" picked there
    // is stored as "list.txt", while the same file from another folder keeps its whole path.
    EdStarDatabase.SetText(PrefQ(inFolder ? chosen.filename().string() : params.FileName));
}

void TFormOptions::ShowStarOptions(const TStarOptions& stars)
{
    // Puts star values from the caller into the controls only; they become options when OK stores
    // the dialog.
    EdDiameter1.SetValue(stars.D_APE);
    EdRadius2.SetValue(stars.R_GAP);
    EdRadius3.SetValue(stars.R_BKG);
    EdGain.SetValue(stars.SNGain);
    EdReadout.SetValue(stars.SNReadout);
    EdDarkCurrent.SetValue(stars.SNDarkCurrent);
}

bool TFormOptions::LoadObservatoryFile(TObservatoryOptions& target, bool applyToDialog)
{
    vcl::TFileDialogParams params;
    params.Filter = kObservatoryFileFilter;
    params.InitialDir = GlobalOptions.ObservatoryDir();
    // Cancelling the file dialog is the only way to get false, and the target is then untouched.
    if (!vcl::UiServices().OpenFileDialog(params)) return false;
    ReadObservatoryFile(params.FileName, target);
    if (applyToDialog) {
        ObservatoryToControls(target);
        // Either the stored option or the box as it stands now is enough, so a check made a moment
        // ago already counts before OK.
        if (GlobalOptions.Stars.StarSNFromObservatory || CBReadSNFromObs.Checked()) {
            // Unlike the rest of the dialog this goes into GlobalOptions at once, without waiting
            // for OK. The three edits are set as well, so that a later OK does not write older
            // numbers over it.
            CopySignalNoiseToStars(target, GlobalOptions.Stars);
            EdGain.SetValue(target.SNGain);
            EdReadout.SetValue(target.SNReadout);
            EdDarkCurrent.SetValue(target.SNDarkCurrent);
        }
    }
    return true;
}

void TFormOptions::ButOpenObsClick()
{
    // The record only carries the values from the file to the controls; the observatory options
    // themselves change on OK.
    TObservatoryOptions record;
    LoadObservatoryFile(record, true);
}

void TFormOptions::ButSaveObsClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kObservatoryFileFilter;
    params.DefaultExt = "txt";
    params.OverwritePrompt = true;
    params.InitialDir = GlobalOptions.ObservatoryDir();
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    TObservatoryOptions record;
    // The file gets what the controls show now, stored or not. An angle that cannot be parsed
    // leaves the value a new record starts with.
    ObservatoryFromControls(record);
    if (!SaveObservatoryFile(params.FileName, record))
        vcl::ShowErrorBox("ERROR", "Cannot write file to disk");
}

void TFormOptions::ButWorldMapClick()
{
    // Made on the first use and then kept by the form, so later clicks open the same window.
    if (!worldMap_) worldMap_.reset(vcl::CreateForm<TFormWorldMap>(nullptr));
    double angle = 0.0;
    // The map needs a starting point in any case, so a text that is no angle starts it at 0.
    worldMap_->Longitude = ParseSexagesimal(EdObsLon.Text().toStdString(), angle) ? angle : 0.0;
    worldMap_->Latitude = ParseSexagesimal(EdObsLat.Text().toStdString(), angle) ? angle : 0.0;
    if (worldMap_->ShowModal() != vcl::mrOk) return;
    EdObsLon.SetText(PrefQ(FormatSignedFloat(worldMap_->Longitude, 5)));
    EdObsLat.SetText(PrefQ(FormatSignedFloat(worldMap_->Latitude, 5)));
    // A place picked on the map is meant to be used, so the geocentric setting, which would ignore
    // it, is switched off.
    CBGeocentric.SetChecked(false);
}

void TFormOptions::AdesMemoDrop(const std::vector<std::string>& files)
{
    if (!files.empty()) {
        // Only the first of several dropped files is looked at.
        const std::string& file = files.front();
        std::string ext = std::filesystem::path(file).extension().string();
        // The extension is compared in lower case, so ".PSV" is taken too. The character goes in
        // as unsigned because tolower is undefined for negative values, which bytes of UTF-8 text
        // can have.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The length is that of the whole path in bytes, and 260 is still accepted.
        if (file.size() <= 260 && (ext == ".psv" || ext == ".txt" || ext == ".ini")) {
            if (const auto lines = platform::LoadStringListUTF8(file)) {
                QStringList text;
                for (const std::string& line : *lines)
                    text << PrefQ(line);
                MemoMpcAdes.SetText(text.join('\n'));
                return;
            }
        }
    }
    // Reached when nothing was dropped, when the path or extension does not fit, and when the file
    // cannot be read; the memo keeps its text in all these cases.
    vcl::UiServices().Beep();
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The comparison with the two edits is what makes the cast below correct. The event is not
    // swallowed, so the edit still handles the loss of focus itself.
    if (event->type() == QEvent::FocusOut && (watched == &EdRawExt || watched == &EdExtDslr))
        EdRawExtExit(*static_cast<vcl::TEdit*>(watched));
    if (watched == &MemoMpcAdes || watched == MemoMpcAdes.viewport()) {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Only files are taken over. Dragged text falls through to the memo, which inserts it
            // in its usual way.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasUrls()) {
                const std::vector<std::string> files = vcl::DroppedFiles(*drop->mimeData());
                // The drop is accepted and ends here even if the file is refused, so the memo
                // never inserts the file's address as text.
                AdesMemoDrop(files);
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    return vcl::TForm::eventFilter(watched, event);
}

void TFormOptions::ButDefaultsOptClick()
{
    // Newly made options hold the default values. They must live until the fill is done, because
    // the bindings point into them. Only controls change: Cancel still brings the old values back.
    auto fresh = std::make_unique<TOVOptions>();
    FillBindings(PrefBindings(*this, *fresh), &TabMain);
    // From here on come the controls of the page that the tables leave out, so they have to be
    // reset one by one. SSE is switched on wherever the processor has it.
    CBSSE.SetChecked(platform::SSESupported());
    RbConstant.SetChecked(true);
    RBWheelVisu.SetChecked(true);
    CBZoom100.SetChecked(false);
    EdMarkerColor.SetText(PrefQ(IntToHexColor(fresh->Image.MarkerColor)));
    EdGridColor.SetText(PrefQ(IntToHexColor(fresh->Image.GridColor)));
    SelectComboText(CBFontName, PrefQ(fresh->Image.MarkerFontName), "Tahoma");
    ButFontB.SetDown(false);
    ButFontI.SetDown(false);
    // Greys EdOutside or takes the grey away, to match the choice just reset.
    UpdateEditColours();
}

void TFormOptions::ButDefaultFilesClick()
{
    auto fresh = std::make_unique<TOVOptions>();
    FillBindings(PrefBindings(*this, *fresh), &TSFiles);
    // The box lies on the first page although its option belongs to the file options, so the fill
    // of this page does not reach it.
    CBMarkSave.SetChecked(false);
    EdUserFiles.SetText({});
    SetEditTextColor(EdUserFiles, false);
    // The user cannot see this box, so the fill must not change it: the stored value is put back.
    CBCompExt.SetChecked(GlobalOptions.Files.FitsCompExtensionFZ);
    ButFitsCompress.setVisible(CBCompFits.Checked());
}

void TFormOptions::ButDefaultStarsClick()
{
    auto fresh = std::make_unique<TOVOptions>();
    FillBindings(PrefBindings(*this, *fresh), &TabStars);
    // Set after the fill on purpose: the button gives a background ring of 10, whatever value new
    // options start with.
    EdRadius3.SetValue(10);
}

void TFormOptions::ButDefaultFITSClick()
{
    // Resets the header keyword boxes only; the observatory data on the same page stays as
    // entered.
    const TFileOptions fresh;
    const std::pair<TMyChkBox*, bool> boxes[] = {{&CbImpObs, fresh.AddObsKeysOnImport},
                                                 {&CbImpIns, fresh.AddInsKeysOnImport},
                                                 {&CBFitsObs, fresh.AddObsKeysOnSave},
                                                 {&CBFitsIns, fresh.AddInsKeysOnSave},
                                                 {&CBFitsDontOverwrite, fresh.DontOverwriteKeys},
                                                 {&CBVisu, fresh.AddVisuKeys},
                                                 {&CBPoly, fresh.AddPolyKeys},
                                                 {&CBFitsCreator, fresh.AddCreatorKey}};
    for (const auto& [box, value] : boxes)
        box->SetChecked(value);
}

void TFormOptions::ButDefaultRawClick()
{
    // Switches both features off and restores the two extension lists. The header size,
    // dimensions, colour and bit settings keep their values.
    const TRawOptions raw;
    const TDslrOptions dslr;
    CBRawEnable.SetChecked(false);
    CBRawPriority.SetChecked(false);
    CbDCSynth.SetChecked(false);
    EdRawExt.SetText(PrefQ(raw.FileExt));
    EdExtDslr.SetText(PrefQ(dslr.FileExtensions));
    // The looks are refreshed directly, so they are right even if setting the boxes raised no
    // click.
    ApplyRawLook();
    ApplyDslrLook();
}

} // namespace ov
