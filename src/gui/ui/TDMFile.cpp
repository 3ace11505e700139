/*
 * Holds the pictures and file dialogs that windows share and publishes itself through a pointer
 * that DMFile returns. The constructor loads the pictures, draws the grip and hands out the button
 * glyph strips before it sets that pointer, so callers get null until then. The Execute methods
 * set a dialog's start folder and its other per-call values just before showing it. In the palette
 * dialog a selection change loads the file into preview_ and repaints the box, whose paint handler
 * draws the colour bands from it.
 */
#include "ui/TDMFile.h"

#include "atlas/MilkyWayPicture.h"
#include "base/Colors.h"
#include "base/options/TOVOptions.h"
#include "ui/ButtonGlyphs.h"
#include "ui/CatalogBitmaps.h"
#include "ui/ScreenScale.h"
#include "vcl/QtUiServices.h"
#include "vcl/TCanvas.h"
#include "vcl/TPaintBox.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ov {

namespace {

TDMFile* dataModule = nullptr;

vcl::TBitmap Picture(const char* name)
{
    const std::unique_ptr<vcl::TBitmap> bitmap =
        vcl::BitmapOfImage(QImage(QStringLiteral(":/ui/") + QLatin1String(name) + QStringLiteral(".png")));
    // Without a bitmap from the image the result is an empty one, so a missing picture does not
    // stop the module from being built.
    return bitmap ? std::move(*bitmap) : vcl::TBitmap();
}

} // namespace

TDMFile* DMFile()
{
    return dataModule;
}

void CanvasDot2x2(vcl::TCanvas& canvas, int32_t x, int32_t y, vcl::TColor light, vcl::TColor shadow)
{
    for (const TPoint& p : {TPoint{x, y}, TPoint{x + 1, y}, TPoint{x, y + 1}, TPoint{x + 1, y + 1}})
        canvas.SetPixel(p.x, p.y, light);
    // The shadow wraps the light square at the right and below, filling a 3 x 3 cell except its
    // top right pixel, which keeps its colour.
    for (const TPoint& p :
         {TPoint{x + 2, y + 1}, TPoint{x, y + 2}, TPoint{x + 1, y + 2}, TPoint{x + 2, y + 2}})
        canvas.SetPixel(p.x, p.y, shadow);
}

void PaintPaletteBands(vcl::TCanvas& canvas, int32_t width, int32_t height, const TAPalette& palette)
{
    // Leaves out boxes with no room inside the margins; a height of exactly 9 would also divide by
    // zero below.
    if (width <= 7 || height <= 9) return;
    canvas.Brush.Style = vcl::bsSolid;
    for (int32_t i = 0; i <= height - 9; ++i) {
        // Spreads indices 0 to 255 over the rows from the bottom up. With a height of 109, i = 0
        // is entry 0 at y = 104, i = 50 is entry 127 and i = 100 is entry 255 at y = 4. Taller
        // boxes repeat entries, lower ones skip some.
        const int32_t e = i * 255 / (height - 9);
        if (e >= TAPalette::kEntries) break;
        const TAPalette::TEntry& entry = palette.Entries[static_cast<size_t>(e)];
        canvas.Brush.Color = static_cast<vcl::TColor>(entry.R) | static_cast<vcl::TColor>(entry.G) << 8 |
                             static_cast<vcl::TColor>(entry.B) << 16;
        const int32_t y = height - i - 5;
        canvas.FillRect({4, y, width - 5, y + 1});
    }
}

TDMFile::TDMFile()
    : BMPCatU2(CatalogBitmaps().BMPCatU2), BMPCatACO(CatalogBitmaps().BMPCatACO),
      BMPCatP1(CatalogBitmaps().BMPCatP1), BMPCatP2(CatalogBitmaps().BMPCatP2), BMPMilky(MilkyWayBitmap())
{
    GenOpenDlg.Filter = "Generic data file|*.*";
    GenOpenDlg.MultiSelect = true;
    GenSaveDlg.DefaultExt = "var";
    GenSaveDlg.Filter = "Targa Bitmap (256 gray tones)|*.tga";
    GenSaveDlg.OverwritePrompt = true;
    GenPalDlg.Filter = "Palette files *.pal|*.pal|Text files *.txt|*.txt";
    GenPalDlg.OnSelectionChange = [this](vcl::TComponent* sender) { GenPalDlgSelectionChange(sender); };
    GenPalDlg.PaintBox().OnPaint = [this](vcl::TComponent*) { PaintPalettePreview(); };

    vcl::TBitmap hand = Picture("hand");
    hand.ConvertTo24Bit();
    BMPHand.SetBitmap(hand);
    const std::pair<TBMPDat*, const char*> pictures[] = {{&BMPTitleLockOpen, "title_lockopen"},
                                                         {&BMPTitleLockClosed, "title_lockclosed"},
                                                         {&BMPTitleMinimize, "title_minimize"},
                                                         {&BMPTitleMaximize, "title_maximize"},
                                                         {&BMPTitleClose, "title_close"},
                                                         {&BMPTitleRestore, "title_restore"},
                                                         {&BMPGen16, "gen16"},
                                                         {&BMPGenDark16, "gendark16"},
                                                         {&BMPGen24, "gen24"},
                                                         {&BMPGenDark24, "gendark24"},
                                                         {&BMPGen32, "gen32"},
                                                         {&BMPGenDark32, "gendark32"}};
    for (const auto& [holder, name] : pictures)
        holder->SetBitmap(Picture(name));
    const std::pair<TBMPDat*, const char*> icons[] = {{&BMPIcon20, "icon20"}, {&BMPIconDark20, "icondark20"},
                                                      {&BMPIcon24, "icon24"}, {&BMPIconDark24, "icondark24"},
                                                      {&BMPIcon28, "icon28"}, {&BMPIconDark28, "icondark28"},
                                                      {&BMPIcon36, "icon36"}, {&BMPIconDark36, "icondark36"}};
    for (const auto& [holder, name] : icons)
        holder->SetBitmap(Picture(name));

    grip_ = QImage(16, 16, QImage::Format_RGB32);
    // The grip takes the face colour of this moment and keeps it until DrawGripBitmap runs again.
    DrawGripBitmap();
    const int32_t scale = ScreenScalePercent();
    const TBMPDat* light = &BMPGen16;
    const TBMPDat* dark = &BMPGenDark16;
    // The tests build on each other, so the larger limit must come last: up to 140 percent keeps
    // the 16 strips, 141 to 170 takes the 24 ones and anything above takes the 32 ones.
    if (scale > 140) {
        light = &BMPGen24;
        dark = &BMPGenDark24;
    }
    if (scale > 170) {
        light = &BMPGen32;
        dark = &BMPGenDark32;
    }
    SetButtonGlyphStrips(&light->Bitmap(), &dark->Bitmap());
    dataModule = this;
}

TDMFile::~TDMFile()
{
    // The strips were passed as pointers to bitmaps held by this module, so they are withdrawn
    // before those bitmaps are destroyed.
    SetButtonGlyphStrips(nullptr, nullptr);
    // A module built later has already replaced the pointer, and its entry must stay.
    if (dataModule == this) dataModule = nullptr;
}

void TDMFile::DrawGripBitmap()
{
    vcl::TCanvas canvas(grip_);
    const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = face;
    canvas.FillRect({0, 0, grip_.width(), grip_.height()});
    const vcl::TColor light = ColorAdd(face, 0x101010);
    const vcl::TColor shadow = ColorSub(face, 0x383838);
    // The dots sit on a 4-pixel grid in rows of one, two and three, a triangle filling the lower
    // right corner.
    for (const TPoint& p :
         {TPoint{10, 2}, TPoint{6, 6}, TPoint{10, 6}, TPoint{2, 10}, TPoint{6, 10}, TPoint{10, 10}})
        CanvasDot2x2(canvas, p.x, p.y, light, shadow);
}

void TDMFile::SetStartFolder(vcl::TFileDialogParams& params, bool save, const std::string& initialFolder)
{
    // A folder given by the caller wins; the options are asked only when there is none.
    if (!initialFolder.empty())
        params.InitialDir = initialFolder;
    else
        GlobalOptions.SetDialogInitialDir(params, save);
}

bool TDMFile::ExecuteOpen(const std::string& defaultExt, const std::string& filter,
                          const std::string& initialFolder, bool multiSelect)
{
    // Clears the name left by an earlier call, so the dialog does not start with it.
    GenOpenDlg.FileName.clear();
    GenOpenDlg.MultiSelect = multiSelect;
    SetStartFolder(GenOpenDlg, false, initialFolder);
    GenOpenDlg.DefaultExt = defaultExt;
    GenOpenDlg.Filter = filter;
    const bool chosen = vcl::UiServices().OpenFileDialog(GenOpenDlg);
    // Runs whether or not a file was chosen, so this call's start folder does not carry over to
    // the next use of the dialog.
    GenOpenDlgClose();
    return chosen;
}

bool TDMFile::ExecuteSave(const std::string& fileName, const std::string& defaultExt,
                          const std::string& filter, const std::string& initialFolder)
{
    GenSaveDlg.FileName = fileName;
    SetStartFolder(GenSaveDlg, true, initialFolder);
    GenSaveDlg.DefaultExt = defaultExt;
    GenSaveDlg.Filter = filter;
    return vcl::UiServices().SaveFileDialog(GenSaveDlg);
}

std::string TDMFile::ExecutePalette(const std::string& initialFolder)
{
    // SetStartFolder works on TFileDialogParams, so the folder travels through a temporary one.
    // The dialog's present folder goes in first and stays if no other is set.
    vcl::TFileDialogParams start;
    start.InitialDir = GenPalDlg.InitialDir;
    SetStartFolder(start, false, initialFolder);
    GenPalDlg.InitialDir = start.InitialDir;
    GenPalDlg.FileName.clear();
    // Drops the preview of the previous run, so the box is blank until a palette is selected.
    preview_.reset();
    // An empty result means the dialog was cancelled.
    return GenPalDlg.Execute() ? GenPalDlg.FileName : std::string();
}

void TDMFile::GenOpenDlgClose()
{
    GenOpenDlg.InitialDir.clear();
}

void TDMFile::GenPalDlgSelectionChange(vcl::TComponent*)
{
    vcl::TPaintBox& box = GenPalDlg.PaintBox();
    // The same limits as in PaintPaletteBands: a box too small to show bands does not cause the
    // file to be read.
    if (box.Width() <= 7 || box.Height() <= 9) return;
    TAPalette palette;
    // Loading goes into a local palette, so a file that fails to load clears the preview instead
    // of leaving a partly read or outdated one.
    if (palette.LoadFromFile(GenPalDlg.SelectedFile()))
        preview_ = palette;
    else
        preview_.reset();
    box.Repaint();
}

void TDMFile::PaintPalettePreview()
{
    vcl::TPaintBox& box = GenPalDlg.PaintBox();
    vcl::TCanvas& canvas = box.Canvas();
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = vcl::clBtnFace;
    // The bands leave a margin, and without a preview nothing follows, so the whole box is erased
    // first.
    canvas.FillRect({0, 0, box.Width(), box.Height()});
    if (preview_) PaintPaletteBands(canvas, box.Width(), box.Height(), *preview_);
}

} // namespace ov
