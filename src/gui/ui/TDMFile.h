#pragma once

#include "base/display/TAPalette.h"
#include "ui/QKDataHold.h"
#include "ui/QKDialogs.h"
#include "vcl/FileDialogParams.h"
#include "vcl/SystemColors.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace ov {

namespace vcl {
class TCanvas;
}

// The program's single data module, made at start right after the main
// window (DMFile() finds it): the shared open, save and palette dialogs that
// windows of every area run through its methods, and the pictures the
// program keeps: caption glyphs, button glyph strips, icon strips, image
// lists and the data blocks of the atlas catalogues (ReadBitmapPayload).
//
//   if (DMFile()->ExecuteOpen("fit", "FITS files|*.fit;*.fits", folder, false))
//       Open(DMFile()->OpenFileName());
//
// The dialogs set their own starting folder and never the process's current
// folder, which worker threads read meanwhile.
class TDMFile
{
public:
    // DataModuleCreate: the grip bitmap and the glyph strips of the screen
    // scale (16, 24 above 140 %, 32 above 170 %).
    TDMFile();
    // DataModuleDestroy: the glyph strips are taken back from the buttons.
    ~TDMFile();
    TDMFile(const TDMFile&) = delete;
    TDMFile& operator=(const TDMFile&) = delete;

    // The generic open dialog: "Generic data file|*.*", several files, each
    // must exist.
    vcl::TFileDialogParams GenOpenDlg;
    // The generic save dialog: default extension "var", overwrite prompt.
    vcl::TFileDialogParams GenSaveDlg;
    TBMPDat BMPHand;
    TOpenPaletteDialog GenPalDlg;
    // Data blocks of the atlas catalogues: the very bitmaps core reads them
    // from (CatalogBitmaps), so the lookups run without the data module.
    vcl::TBitmap& BMPCatU2;
    vcl::TBitmap& BMPCatACO;
    vcl::TBitmap& BMPCatP1;
    vcl::TBitmap& BMPCatP2;
    // The atlas's Milky Way picture, compiled into core (MilkyWayBitmap).
    const vcl::TBitmap& BMPMilky;
    // Caption glyphs of the tool windows: 24 x 18 grey masks (255 = background).
    TBMPDat BMPTitleLockOpen, BMPTitleLockClosed, BMPTitleMinimize, BMPTitleMaximize, BMPTitleClose,
        BMPTitleRestore;
    // Toolbar icon strips of 100 square icons, light and dark.
    TBMPDat BMPIcon20, BMPIconDark20, BMPIcon24, BMPIconDark24, BMPIcon28, BMPIconDark28, BMPIcon36,
        BMPIconDark36;
    // Button glyph strips of 100 square glyphs, light and dark.
    TBMPDat BMPGen16, BMPGenDark16, BMPGen24, BMPGenDark24, BMPGen32, BMPGenDark32;
    // Image lists of the figure and text tools, empty until their windows
    // bring them.
    TBMPDat IMLFigure16, IMLFigure32, IMLFigure16Dark, IMLFigure32Dark, IMLText16, IMLText32;

    // The 16 x 16 size grip of the status bar.
    const QImage& GripBitmap() const { return grip_; }
    // Draws the grip in the current button face: six embossed dots. The main
    // window calls it again after a colour scheme change.
    void DrawGripBitmap();

    // Runs the open dialog with the default extension and filter, starting in
    // InitialFolder (empty: the folder of the file options); the file name
    // is cleared first. True when a file was chosen.
    bool ExecuteOpen(const std::string& defaultExt, const std::string& filter,
                     const std::string& initialFolder, bool multiSelect);
    // The chosen file, and every chosen file of a multiple selection.
    const std::string& OpenFileName() const { return GenOpenDlg.FileName; }
    const std::vector<std::string>& OpenFiles() const { return GenOpenDlg.Files; }
    // Runs the save dialog with FileName proposed; true when confirmed.
    bool ExecuteSave(const std::string& fileName, const std::string& defaultExt, const std::string& filter,
                     const std::string& initialFolder);
    const std::string& SaveFileName() const { return GenSaveDlg.FileName; }
    // Runs the palette dialog with its preview; the chosen file, or empty.
    std::string ExecutePalette(const std::string& initialFolder);

    // The selection handler of the palette dialog: paints the selected
    // palette file's colours as bands on the preview (entry 0 at the
    // bottom), or clears it when the file is no palette.
    void GenPalDlgSelectionChange(vcl::TComponent* sender);
    // The close handler of the open dialog: its starting folder is cleared.
    void GenOpenDlgClose();

private:
    // Step 1 of running a shared dialog: its starting folder, InitialFolder
    // when given, else the one of the file options.
    static void SetStartFolder(vcl::TFileDialogParams& params, bool save, const std::string& initialFolder);
    void PaintPalettePreview();

    QImage grip_;
    std::optional<TAPalette> preview_;
};

// The data module; null before it is made and after it is gone.
TDMFile* DMFile();

// Six embossed pixels of a 2 x 2 dot at (X, Y): light at the top left,
// shadow at the bottom right; pixels outside the canvas are left out.
void CanvasDot2x2(vcl::TCanvas& canvas, int32_t x, int32_t y, vcl::TColor light, vcl::TColor shadow);

// Paints the bands of Palette on a Width x Height area: for i = 0 .. Height
// - 9 a line in entry trunc(i x 255 / (Height - 9)) from x 4 to Width - 6 on
// row Height - i - 5, so entry 0 is at the bottom. Nothing unless Width > 7
// and Height > 9.
void PaintPaletteBands(vcl::TCanvas& canvas, int32_t width, int32_t height, const TAPalette& palette);

} // namespace ov
