/*
 * Holds the main menu as constant tables and answers lookups in them by item name. kMainMenuItems
 * describes the tree: each row names its parent, and an empty parent makes a top-level menu. The
 * other tables refer to its rows by name: toolbars list what they show, code tables give an item a
 * number, and the dialog table gives it a TLiveDialog kind. Nothing here changes at run time, so
 * the calls may come in any order and the spans and pointers they return stay valid for the whole
 * run. An item renamed in one table must be renamed in the others.
 */
#include "app/mainwindow/MainMenuItems.h"

#include <algorithm>
#include <array>

namespace ov {

namespace {

// Short names for the flag bits keep a table row on one line. The bits are joined with |, as in C
// | mfChecked for ShowSelection1, which is checkable and starts checked, while Integer1 has C
// alone and starts unchecked.
constexpr uint8_t C = mfCheckable;
// A hidden row is still a full member of the table: FindMainMenuItem finds it and IsInSubmenu
// follows its parents. Pedestal1 is such a row and has a filter code as well.
constexpr uint8_t H = mfHidden;
// The flag belongs to its own row only. PasteIntoSubmenu1 carries it, while the two items below it
// do not.
constexpr uint8_t Dis = mfDisabled;

// clang-format off
constexpr TMainMenuItem kMainMenuItems[] = {
    {"File1", "", "&File "},
    {"New1", "File1", "New"},
    {"Open1", "File1", "Open", "Ctrl+O"},
    {"Reopen1", "File1", "Reopen"},
    {"Browse1", "File1", "Browse"},
    {"N1", "File1", "-"},
    {"Save16bit1", "File1", "Save 16/32 bit", "Ctrl+S"},
    {"SaveView1", "File1", "Save view", "Ctrl+Q"},
    {"OptimizeJPEG1", "File1", "Save optimized JPEG"},
    {"N2", "File1", "-"},
    {"FileClose1", "File1", "Close"},
    {"Closeall1", "File1", "Close all"},
    {"Closeallsave1", "File1", "Close all and save"},
    {"Rename1", "File1", "Rename"},
    {"N3", "File1", "-"},
    {"Print1", "File1", "Print"},
    {"PrinterSetup1", "File1", "Printer setup"},
    {"Import1", "File1", "Configure RAW"},
    {"N4", "File1", "-"},
    {"Exit1", "File1", "Exit"},

    {"Edit1", "", "&Edit"},
    {"Undo1", "Edit1", "Undo/Redo", "F9"},
    {"UndoList1", "Edit1", "Undo ..."},
    {"N5", "Edit1", "-"},
    {"Copy1", "Edit1", "Copy"},
    {"PasteAsNew1", "Edit1", "Paste as new image", {}, 0, 0, "Paste"},
    {"PasteIntoSubmenu1", "Edit1", "Paste into", {}, 0, Dis},
    {"PasteIntoImage1", "PasteIntoSubmenu1", "Image"},
    {"PasteIntoSelection1", "PasteIntoSubmenu1", "Selection"},
    {"Emptyclipboard1", "Edit1", "Empty clipboard"},
    {"N6", "Edit1", "-"},
    {"AnnCreate1", "Edit1", "Annotations", {}, 0, C, "Annotate mode"},
    {"AnnHideAll1", "Edit1", "Hide annotations", {}, 0, C},
    {"AnnFromAtlas1", "Edit1", "Annotate from star atlas"},
    {"AnnCopyTo1", "Edit1", "Copy all"},
    {"AnnDeleteAll1", "Edit1", "Delete all"},
    {"N7", "Edit1", "-"},
    {"EditPixels1", "Edit1", "Pixels", "Ctrl+A"},
    {"DataFormat1", "Edit1", "Data format"},
    {"Integer1", "DataFormat1", "Integer", {}, 0, C},
    {"Floatingpoint1", "DataFormat1", "Floating point", {}, 0, C},
    {"GrayData1", "DataFormat1", "Grayscale", {}, 0, C},
    {"ColorData1", "DataFormat1", "Color", {}, 0, C},
    {"N8", "Edit1", "-"},
    {"Options1", "Edit1", "Options"},
    {"OptionsChart1", "Edit1", "Options, star atlas"},
    {"Theme1", "Edit1", "Theme"},
    {"UINormal1", "Theme1", "Normal", "Ctrl+F5", 0, C},
    {"UIGray1", "Theme1", "Gray 1", {}, 0, C},
    {"UIGray2", "Theme1", "Gray 2", {}, 0, C},
    {"UIRed1", "Theme1", "Red 1", {}, 0, C},
    {"UIRed2", "Theme1", "Red 2", {}, 0, C},
    {"UIDarkest1", "Theme1", "Dark", "Ctrl+F8", 0, C},
    {"UIOrange1", "Theme1", "Orange 1", {}, 0, C},
    {"UIOrange2", "Theme1", "Orange 2", {}, 0, C},
    {"UIRelaxing1", "Theme1", "Relaxing", "Ctrl+F7", 0, C},
    {"UIResetSeparator1", "Theme1", "-", {}, 0, H},
    {"UIReset1", "Theme1", "Reset", {}, 0, H},
    {"RememberTheme1", "Theme1", "Remember theme", {}, 0, C},
    {"language1", "Edit1", "Language"},
    {"English1", "language1", "&English", {}, 0, C},

    {"View1", "", "&View"},
    {"Histogram1", "View1", "Histogram", "Ctrl+H"},
    {"Localzoom1", "View1", "Local zoom"},
    {"ThreeD1", "View1", "3D"},
    {"Statistics1", "View1", "Statistics"},
    {"History1", "View1", "Processing history"},
    {"Header1", "View1", "FITS Header", "Ctrl+F"},
    {"Stars1", "View1", "Stars"},
    {"Profile1", "View1", "Profile"},
    {"ProfileX1", "Profile1", "X Profile"},
    {"ProfileY1", "Profile1", "Y Profile"},
    {"ProfileFree1", "Profile1", "Free", "Ctrl+L", 0, C, "Profile mode"},
    {"N9", "View1", "-"},
    {"Grid1", "View1", "Grid, simple", "Ctrl+J", 0, C},
    {"EquatorialGrid1", "View1", "Grid, equatorial", "Ctrl+K", 0, C},
    {"BlackBorder1", "View1", "Black border", "Ctrl+F11", 0, C},
    {"N10", "View1", "-"},
    {"ZoomMode1", "View1", "Zoom mode", {}, 0, C},
    {"Zoom1", "View1", "Zoom"},
    {"ZN121", "Zoom1", "12 %", {}, 12},
    {"ZN161", "Zoom1", "16 %", {}, 16},
    {"ZN251", "Zoom1", "25 %", {}, 25},
    {"ZN331", "Zoom1", "33 %", {}, 33},
    {"ZN501", "Zoom1", "50 %", {}, 50},
    {"ZN661", "Zoom1", "66 %", {}, 66},
    {"ZN1001", "Zoom1", "100 %", {}, 100},
    {"ZN2001", "Zoom1", "200 %", {}, 200},
    {"ZN3001", "Zoom1", "300 %", {}, 300},
    {"ZN4001", "Zoom1", "400 %", {}, 400},
    {"ZN6001", "Zoom1", "600 %", {}, 600},
    {"ZN8001", "Zoom1", "800 %", {}, 800},
    {"ZN12001", "Zoom1", "1200 %", {}, 1200},
    {"ZN16001", "Zoom1", "1600 %", {}, 1600},
    {"ZoomPlus", "View1", "Zoom +     [ + ]", {}, 0, 0, "Zoom +"},
    {"ZoomMinus", "View1", "Zoom -      [ - ]", {}, 0, 0, "Zoom -"},
    {"N11", "View1", "-"},
    {"Palette1", "View1", "Palette"},
    {"PalGray1", "Palette1", "Gray"},
    {"PalNegative1", "Palette1", "Negative", "F12"},
    {"PalSawTooth1", "Palette1", "SawTooth"},
    {"PalColor1", "Palette1", "Color"},
    {"PalRainbow1", "Palette1", "Rainbow"},
    {"PalFlame1", "Palette1", "Flame"},
    {"PalJazz1", "Palette1", "Jazz"},
    {"PalLast1", "Palette1", "-file-", {}, 0, H},
    {"PalOpen1", "Palette1", "Open ..."},
    {"ViewRange1", "View1", "View range"},
    {"RangeAuto1", "ViewRange1", "Auto ->Auto", "F4"},
    {"RangeMinMax1", "ViewRange1", "Min ->Max", "F3"},
    {"RangeCCD1", "ViewRange1", "CCD Range", "Shift+F3"},
    {"RangeUser1", "ViewRange1", "User defined", "Shift+F4"},
    {"TransferFunction1", "View1", "Transfer function"},
    {"TrLinear1", "TransferFunction1", "Linear", "F8"},
    {"TrAuto1", "TransferFunction1", "Auto", "F7"},
    {"TrLog1", "TransferFunction1", "Logarithmic", "F6"},
    {"Equalized1", "TransferFunction1", "Equalized", "F5"},
    {"Equalized501", "TransferFunction1", "Equalized 50%"},
    {"Gausseq1", "TransferFunction1", "Gauss equalized"},
    {"Gausseq501", "TransferFunction1", "Gauss equalized 50%"},
    {"TrExp1", "TransferFunction1", "Exponential"},
    {"Equalize1", "View1", "Equalize visualization", "Ctrl+E"},
    {"N12", "View1", "-"},
    {"BlinkWindow1", "View1", "Blink"},
    {"Blink2", "View1", "Blink fullscreen", "Shift+F2"},
    {"Blink3", "View1", "Blink and animations"},

    {"Image1", "", "&Image"},
    {"Duplicate1", "Image1", "Duplicate", "F2"},
    {"Select1", "Image1", "Select"},
    {"SelectPoint1", "Select1", "Point", "Ctrl+P"},
    {"SelectRectangle1", "Select1", "Rectangle", "Ctrl+R"},
    {"SelectCoordinates1", "Select1", "Coordinates", "Ctrl+Alt+P"},
    {"SelectImage1", "Select1", "Image", "Ctrl+Alt+J"},
    {"DeselectAll1", "Select1", "Deselect all", "Ctrl+Alt+U"},
    {"N13", "Image1", "-"},
    {"FlipHorizontal1", "Image1", "Flip horizontal", "Shift+F5"},
    {"FlipVertical1", "Image1", "Flip vertical", "Shift+F6"},
    {"FlipBoth1", "Image1", "Flip ..."},
    {"Rotate1", "Image1", "Rotate"},
    {"LeftRot1", "Rotate1", "&90\xC2\xB0 left"},
    {"RightRot1", "Rotate1", "&90\xC2\xB0 right"},
    {"FullRot", "Rotate1", "&180\xC2\xB0", "Shift+F7"},
    {"RotateAngle1", "Rotate1", "Angle", {}, 0, 0, "Rotate"},
    {"RotateCenter1", "Rotate1", "Rotate around point"},
    {"RecttoPolar1", "Rotate1", "Rectangular to polar"},
    {"PolartoRect1", "Rotate1", "Polar to rectangular"},
    {"Resize1", "Image1", "Resize", "Ctrl+W"},
    {"Crop1", "Image1", "Crop"},
    {"Border1", "Image1", "Border", "Ctrl+B"},
    {"Binning1", "Image1", "Binning"},
    {"BinPixel15", "Binning1", "Pixel 1.5 x 1.5", {}, 0, 0, "Binning", " 1.5 x 1.5"},
    {"BinPixel2", "Binning1", "Pixel 2 x 2", {}, 0, 0, "Binning", " 2 x 2"},
    {"BinPixel3", "Binning1", "Pixel 3 x 3", {}, 0, 0, "Binning", " 3 x 3"},
    {"BinPixelN", "Binning1", "Pixel ...", {}, 0, 0, "Binning", " N x N"},
    {"N14", "Binning1", "-"},
    {"XAverage1", "Binning1", "X Average"},
    {"YAverage1", "Binning1", "Y Average"},
    {"XMedian1", "Binning1", "X Median"},
    {"YMedian1", "Binning1", "Y Median"},
    {"N15", "Image1", "-"},
    {"Align1", "Image1", "Align", "Ctrl+Alt+A"},
    {"Alignall1", "Image1", "Align all images"},
    {"Shift1", "Image1", "Shift"},
    {"Coregister1", "Image1", "Coregister"},
    {"Mosaic1", "Image1", "Mosaic", "Ctrl+Alt+M"},
    {"N16", "Image1", "-"},
    {"DefectMap1", "Image1", "Defect map"},
    {"DarkframeOpt1", "Image1", "Scaled dark frame"},
    {"Inside1", "Image1", "Fill", "Ctrl+I"},

    {"Filters1", "", "Filte&rs"},
    {"DDP1", "Filters1", "DDP"},
    {"HistogramStretch1", "Filters1", "Histogram stretch"},
    {"LocalHisto1", "Filters1", "Local histogram equalization"},
    {"RemoveGradient1", "Filters1", "Remove gradient"},
    {"RemGraAdapt1", "RemoveGradient1", "Adaptive", {}, 0, 0, "Remove gradient"},
    {"RemGraPoints1", "RemoveGradient1", "Points"},
    {"RemGraLinear1", "RemoveGradient1", "Linear"},
    {"RemGraLinVig1", "RemoveGradient1", "Linear + Vignetting"},
    {"RemGraVignetting1", "RemoveGradient1", "Vignetting"},
    {"N17", "Filters1", "-"},
    {"Lowpass1", "Filters1", "Low pass"},
    {"Highpass1", "Filters1", "High pass"},
    {"MultiScaleLowpass1", "Filters1", "Multiscale low pass"},
    {"Denoise1", "Filters1", "Denoise"},
    {"MultiScaleDenoise1", "Filters1", "Multiscale denoise"},
    {"HotPixels1", "Filters1", "Hot pixels", "Ctrl+G"},
    {"Gauss1", "Filters1", "Gauss"},
    {"Convolution1", "Filters1", "Convolution"},
    {"MultiScale1", "Filters1", "Multiscale high pass"},
    {"Unsharpmask1", "Filters1", "Unsharp mask"},
    {"Deconvolution1", "Filters1", "Deconvolution"},
    {"Contour1", "Filters1", "Contour"},
    {"Gradient1", "Contour1", "Gradient", "Ctrl+Alt+G"},
    {"IsoPhotes1", "Contour1", "Isophotes", "Ctrl+Alt+I"},
    {"EdgeDetection1", "Contour1", "Edge detection", "Ctrl+Alt+E"},
    {"Comet1", "Filters1", "Comet"},
    {"Comets1", "Comet1", "Divide by model", "Ctrl+Alt+T"},
    {"LarSek1", "Comet1", "Larson-Sekanina", "Ctrl+Alt+L"},
    {"N18", "Filters1", "-"},
    {"CompressStars1", "Filters1", "Compress stars", "Ctrl+Alt+C"},
    {"RemoveStars1", "Filters1", "Remove stars", "Ctrl+Alt+R"},
    {"DebloomingStar1", "Filters1", "Deblooming", "Ctrl+Alt+D"},
    {"Statistical1", "Filters1", "Statistical"},
    {"MedSqrNN1", "Statistical1", "Median square"},
    {"MedCirNN1", "Statistical1", "Median circle"},
    {"Ring1", "Statistical1", "Median ring"},
    {"Med33", "Statistical1", "Median adaptive"},
    {"AverageSqr1", "Statistical1", "Average square"},
    {"AverageCir1", "Statistical1", "Average circle"},
    {"Erosion1", "Statistical1", "Erosion"},
    {"Dilation1", "Statistical1", "Dilation"},
    {"Repair1", "Filters1", "Repair"},
    {"DestripeX1", "Repair1", "Destripe X", "Ctrl+Alt+X"},
    {"DestripeY1", "Repair1", "Destripe Y"},
    {"Deinterlace1", "Repair1", "Deinterlace"},
    {"FlipRows1", "Repair1", "Swap rows"},
    {"Column1", "Repair1", "Repair column"},
    {"Row1", "Repair1", "Repair row"},
    {"RemoveLine1", "Filters1", "Remove line", "Ctrl+Alt+N"},
    {"RemoveSpot1", "Filters1", "Remove spot", "Ctrl+Alt+V"},
    {"RemoveEdge1", "Filters1", "Remove edge"},

    {"Arithmetic1", "", "&Arithmetic"},
    {"Add1", "Arithmetic1", "Add image"},
    {"Subtract1", "Arithmetic1", "Subtract"},
    {"Divide1", "Arithmetic1", "Divide"},
    {"Multiply1", "Arithmetic1", "Multiply"},
    {"Min1", "Arithmetic1", "Min"},
    {"Max1", "Arithmetic1", "Max"},
    {"Distance1", "Arithmetic1", "Distance"},
    {"Average1", "Arithmetic1", "Average"},
    {"Merge1", "Arithmetic1", "Merge"},
    {"Normalization1", "Arithmetic1", "Normalization"},
    {"NormAdd1", "Normalization1", "Add"},
    {"NormMultiply1", "Normalization1", "Multiply"},
    {"NormScale1", "Normalization1", "Scale"},
    {"N19", "Arithmetic1", "-"},
    {"AddOffset1", "Arithmetic1", "Add constant", "Ctrl+N"},
    {"Pedestal1", "Arithmetic1", "Pedestal", {}, 0, H},
    {"Multiply2", "Arithmetic1", "Multiply", "Ctrl+M"},
    {"Divide2", "Arithmetic1", "Divide"},
    {"Formula1", "Arithmetic1", "Formula", "Ctrl+U"},
    {"ClampMin2", "Arithmetic1", "Clamp minimum"},
    {"ClampMax2", "Arithmetic1", "Clamp maximum"},
    {"Scale1", "Arithmetic1", "Scale"},
    {"Linear1", "Scale1", "Linear"},
    {"Logaritmic1", "Scale1", "Logarithmic"},
    {"ScaleTrFnc", "Arithmetic1", "Transfer function"},
    {"N20", "Arithmetic1", "-"},
    {"ImageFFT1", "Arithmetic1", "Image -> FFT"},
    {"FFTImage1", "Arithmetic1", "FFT -> Image"},

    {"Color1", "", "&Color"},
    {"Saturation1", "Color1", "Saturation"},
    {"HueAndSaturation1", "Color1", "Hue and Saturation"},
    {"Balancecolor1", "Color1", "Color balance"},
    {"ColorCurves1", "Color1", "Color curves"},
    {"WhiteBalance1", "Color1", "White balance"},
    {"CorrectChannel1", "Color1", "Attenuate one color"},
    {"ColorFringes1", "Color1", "Reduce color fringes"},
    {"N21", "Color1", "-"},
    {"DemosaicRGB1", "Color1", "Demosaic RGB"},
    {"DemosaicCMY1", "Color1", "Demosaic CMY"},
    {"Trichromy1", "Color1", "Trichromy", "Ctrl+T"},
    {"LRGB1", "Color1", "Combine LRGB"},
    {"AlignRGB1", "Color1", "Align RGB"},
    {"N22", "Color1", "-"},
    {"SeparateRGB1", "Color1", "Split RGB"},
    {"SeparateCMY1", "Color1", "Split CMY"},
    {"Luminance1", "Color1", "Luminance", {}, 0},
    {"Redchannel1", "Color1", "Red channel", {}, 1},
    {"Greenchannel1", "Color1", "Green channel", {}, 2},
    {"Bluechannel1", "Color1", "Blue channel", {}, 3},

    {"Mask1", "", "&Mask"},
    {"MaskCreate1", "Mask1", "Create ..", {}, 0, C, "Mask mode"},
    {"MaskDelete1", "Mask1", "Delete", "Ctrl+D"},
    {"MaskUndo1", "Mask1", "Undo/Redo", "Ctrl+F9"},
    {"N24", "Mask1", "-"},
    {"MaskInvert1", "Mask1", "Invert"},
    {"MaskErosion1", "Mask1", "Erosion"},
    {"MaskDilation1", "Mask1", "Dilation"},
    {"MaskSmooth1", "Mask1", "Smooth"},
    {"MaskFormula1", "Mask1", "Formula"},
    {"N25", "Mask1", "-"},
    {"MaskOpen1", "Mask1", "Open", "Ctrl+Alt+O"},
    {"MaskReopen1", "Mask1", "Reopen"},
    {"MaskSave1", "Mask1", "Save", "Ctrl+Alt+S"},
    {"MaskCopy1", "Mask1", "Copy"},
    {"MaskPaste1", "Mask1", "Paste", {}, 0, Dis},
    {"N26", "Mask1", "-"},
    {"MaskToImage1", "Mask1", "Mask -> Image"},
    {"MaskFromImage1", "Mask1", "Mask <- Image"},
    {"MaskFromStars1", "Mask1", "Create from stars"},
    {"N27", "Mask1", "-"},
    {"ShowSelection1", "Mask1", "Show selection", "Ctrl+Y", 0, C | mfChecked},
    {"ShowLayer1", "Mask1", "Show layer", "Ctrl+Alt+Y", 0, C},
    {"ShowTransparency1", "Mask1", "Show transparency", {}, 0, C},

    {"Groups1", "", "&Tools"},
    {"Starchartshow1", "Groups1", "Star Atlas"},
    {"PreProcess1", "Groups1", "Preprocessing"},
    {"PreprocessingReports1", "Groups1", "Preprocessing reports", {}, 0, Dis},
    {"SurveyDownload1", "Groups1", "Survey download", {}, 0, H},
    {"N28", "Groups1", "-"},
    {"FindCenterPlate1", "Groups1", "Plate solve ..."},
    {"FindCenterPlate2", "Groups1", "Plate solve immediate"},
    {"FindStars1", "Groups1", "Find stars"},
    {"Deletestars1", "Groups1", "Delete stars"},
    {"Astrometry1", "Groups1", "Astrometry", "Ctrl+Shift+F11"},
    {"DeleteAstrometry1", "Groups1", "Delete astrometry"},
    {"CorrectDistortions1", "Groups1", "Correct distortions"},
    {"N29", "Groups1", "-"},
    {"MPCReport1", "Groups1", "MPC Report"},
    {"BatchSaveStars1", "Groups1", "Batch save stars", {}, 0, H},
    {"Photometry1", "Groups1", "Photometry", "Ctrl+Shift+F12"},
    {"DeletePhotometry1", "Groups1", "Delete photometry"},
    {"GrowthCurve1", "Groups1", "Growth curve"},
    {"AperturePhotometry1", "Groups1", "Aperture photometry"},
    {"BatchPhotometry1", "Groups1", "Batch photometry"},
    {"StarDatabase1", "Groups1", "Photometry database"},
    {"BatchPhotometryOpen1", "Groups1", "Open batch photometry", {}, 0, H},
    {"N30", "Groups1", "-"},
    {"Texteditor1", "Groups1", "Text Editor"},

    {"Script1", "", "&Macro"},
    {"DefineMacro1", "Script1", "Define Macro"},
    {"ApMacro1", "Script1", "Apply Macro"},
    {"Macro11", "Script1", "Macro 1", "Shift+F11", 1},
    {"Macro21", "Script1", "Macro 2", "Shift+F12", 2},
    {"Macro31", "Script1", "Macro 3", {}, 3},
    {"Macro41", "Script1", "Macro 4", {}, 4},
    {"Macro51", "Script1", "Macro 5", {}, 5},
    {"Macro61", "Script1", "Macro 6", {}, 6},
    {"Macro71", "Script1", "Macro 7", {}, 7},
    {"Macro81", "Script1", "Macro 8", {}, 8},
    {"N31", "Script1", "-"},
    {"DefineScript1", "Script1", "Define Script"},
    {"ApScript1", "Script1", "Apply Script"},
    {"Script11", "Script1", "Script 1", {}, 1},
    {"Script21", "Script1", "Script 2", {}, 2},
    {"Script31", "Script1", "Script 3", {}, 3},
    {"Script41", "Script1", "Script 4", {}, 4},
    {"Script51", "Script1", "Script 5", {}, 5},
    {"Script61", "Script1", "Script 6", {}, 6},
    {"Script71", "Script1", "Script 7", {}, 7},
    {"Script81", "Script1", "Script 8", {}, 8},

    {"Plugin2", "", "&Plug-in"},
    {"CameraControl9", "Plugin2", "Camera control 9.0"},
    {"CameraControl6", "Plugin2", "Camera control 6.0", {}, 0, H},
    {"NPlugin", "Plugin2", "-", {}, 0, H},

    {"Window1", "", "&Window"},
    {"WindowCascade1", "Window1", "Cascade"},
    {"WindowTileHorizontal1", "Window1", "Tile horizontal"},
    {"WindowTileVertical1", "Window1", "Tile vertical"},
    {"WindowArrange1", "Window1", "Arrange icons"},
    {"WindowMinimize1", "Window1", "Minimize All"},
    {"WindowMaximize1", "Window1", "Maximize All", {}, 0, H},
    {"N32", "Window1", "-"},
    {"Fullscreen1", "Window1", "Full screen", "F11"},
    {"FitToWindow1", "Window1", "Fit to window", "Ctrl+F12"},
    {"FitToImage1", "Window1", "Fit to image"},
    {"N33", "Window1", "-"},
    {"Toolbars1", "Window1", "Toolbars"},
    {"Toolb1", "Toolbars1", "Main", {}, 1, C | mfChecked},
    {"Toolb2", "Toolbars1", "Filters", {}, 2, C | mfChecked},
    {"Toolb3", "Toolbars1", "Macro", {}, 3, C | mfChecked},
    {"Toolb4", "Toolbars1", "Visualization", {}, 4, C | mfChecked},
    {"Toolb5", "Toolbars1", "Status", {}, 5, C | mfChecked},
    {"Toolb6", "Window1", "Side panel", {}, 6},
    {"N23", "Window1", "-"},

    {"Help1", "", "&Help"},
    {"Guide1", "Help1", "Help topics", "F1", 0, 0, "Help"},
    {"Keyw1", "Help1", "Keyword search"},
    {"PDFManual1", "Help1", "PDF manual", {}, 0, H},
    {"AlwaysOnTop1", "Help1", "Always on top", {}, 0, C},
    {"WebSite1", "Help1", "Web site"},
    {"WebSiteMirror1", "Help1", "Web site (mirror)"},
    {"About1", "Help1", "About Orvetica"},
};

// The order here is the order of the buttons, and "-" stands between groups. No menu item is named
// "-", so FindMainMenuItem returns null for it and code that walks a toolbar has to treat it
// before the lookup. Button texts come from the menu rows: PasteAsNew1 shows "Paste" and Guide1
// shows "Help", as both rows have a toolbar caption.
constexpr std::string_view kMainToolbar[] = {
    "Open1", "Browse1", "PreProcess1", "Save16bit1", "SaveView1", "OptimizeJPEG1", "Closeall1", "-",
    "Undo1", "Duplicate1", "Copy1", "PasteAsNew1", "-",
    "Histogram1", "Localzoom1", "Statistics1", "History1", "Header1", "Stars1", "-",
    "BlinkWindow1", "Blink2", "Blink3", "ZoomPlus", "ZoomMinus", "FitToWindow1", "FitToImage1", "Fullscreen1", "Toolb6", "-",
    "CameraControl9", "Starchartshow1", "Guide1",
};

// Neighbours in a group can be found through different tables. In the first group Add1 has a code
// in kDualFilterCodes, AddOffset1 and Multiply2 have one in kFilterCodes, and Average1 and
// Formula1 have an entry in kItemDialogs. Note the choice of Multiply2, since Multiply1 has the
// same caption in the menu.
constexpr std::string_view kSecondToolbar[] = {
    "Add1", "Subtract1", "Divide1", "Distance1", "Average1", "AddOffset1", "Multiply2", "Formula1", "-",
    "DDP1", "HistogramStretch1", "LocalHisto1", "Highpass1", "Lowpass1", "Unsharpmask1", "Convolution1",
    "Deconvolution1", "RemGraAdapt1", "HotPixels1", "Denoise1", "-",
    "FlipVertical1", "FlipHorizontal1", "LeftRot1", "RightRot1", "-",
    "Resize1", "BinPixel2", "Crop1", "-",
    "Align1", "Coregister1", "Mosaic1",
};

// Only the first four of the eight macros have a button. The group from ZoomMode1 to AnnHideAll1
// consists of checkable items. Three of them need a toolbar caption, because a button shows no
// submenu around it: ProfileFree1 is "Free" in the menu and "Profile mode" here.
constexpr std::string_view kThirdToolbar[] = {
    "DefineMacro1", "ApMacro1", "Macro11", "Macro21", "Macro31", "Macro41", "DefineScript1", "ApScript1", "-",
    "FindStars1", "Deletestars1", "FindCenterPlate1", "FindCenterPlate2", "Astrometry1", "Photometry1", "-",
    "ZoomMode1", "ProfileFree1", "MaskCreate1", "AnnCreate1", "AnnHideAll1", "-",
    "DemosaicRGB1", "Trichromy1", "Balancecolor1", "ColorCurves1", "Saturation1",
};

// Numbers for the items that FilterCodeOf looks up. The codes have gaps and need not follow the
// menu's order, so a new row must take its number from the code that interprets it and not from
// its place in the list. No code appears twice, neither here nor in the dual and format tables, so
// a number found in one of the three belongs to one item only.
constexpr TNamedCode kFilterCodes[] = {
    {"AddOffset1", 0}, {"Pedestal1", 1}, {"Multiply2", 2}, {"Divide2", 3}, {"Linear1", 4},
    {"Logaritmic1", 5}, {"Med33", 7}, {"Row1", 8}, {"Column1", 9}, {"Deinterlace1", 13},
    {"MedSqrNN1", 19}, {"MedCirNN1", 20}, {"Dilation1", 21}, {"Erosion1", 22}, {"ColorFringes1", 23},
    {"AverageSqr1", 28}, {"AverageCir1", 29}, {"Ring1", 30}, {"FlipHorizontal1", 31},
    {"FlipVertical1", 32}, {"FlipRows1", 33}, {"RemGraVignetting1", 40}, {"RemGraLinear1", 41},
    {"RemGraLinVig1", 42}, {"XAverage1", 43}, {"YAverage1", 44}, {"XMedian1", 45}, {"YMedian1", 46},
    {"Shift1", 47}, {"ClampMin2", 49}, {"ClampMax2", 50}, {"RotateCenter1", 56}, {"Inside1", 59},
    {"DestripeX1", 90}, {"DestripeY1", 91}, {"AlignRGB1", 101}, {"CorrectDistortions1", 105},
};

// These items have a table of their own because some share a caption with an item of kFilterCodes.
// Multiply1 has code 63 here and Multiply2 has code 2 there, though both read "Multiply" in the
// menu; the same holds for Divide1 with 64 and Divide2 with 3. Only the item name tells them
// apart.
constexpr TNamedCode kDualFilterCodes[] = {
    {"Add1", 61}, {"Subtract1", 62}, {"Multiply1", 63}, {"Divide1", 64}, {"Min1", 65}, {"Max1", 66},
    {"Distance1", 67}, {"NormAdd1", 70}, {"DefectMap1", 71}, {"NormMultiply1", 87}, {"NormScale1", 88},
};

// The four checkable items of the "Data format" submenu. The codes 82 to 85 lie between those of
// the dual table, which jumps from 71 to 87, so the numbers still do not clash.
constexpr TNamedCode kFormatCodes[] = {
    {"Floatingpoint1", 82}, {"Integer1", 83}, {"ColorData1", 84}, {"GrayData1", 85},
};

// The commands these items run have not been built yet: they wait for their
// windows and commands.
constexpr std::string_view kUnwired[] = {
    // Tools
    "BatchPhotometryOpen1",
};
// One entry of kItemDialogs, tying a menu item to the kind of dialog that belongs to it.
struct TItemDialog
{
    // Compared character for character with the name asked for, including its case. If the menu
    // row is renamed and this is not, LiveDialogOfItem returns nothing for the item.
    std::string_view Name;
    // Need not be unique: two items may lead to the same kind.
    TLiveDialog Kind;
};

// Lowpass1 and Highpass1 share TLiveDialog::LowPass, so a kind does not always lead back to one
// item, and code that must tell the two apart has to keep the item name. Names and kinds can also
// look crossed: Saturation1 goes with SatuAdapt, and HueAndSaturation1 with Saturation. The entry
// for the comet model is Comets1, because Comet1 is the submenu that holds it. No item listed here
// has a filter, dual filter or format code.
constexpr TItemDialog kItemDialogs[] = {
    {"DDP1", TLiveDialog::Ddp}, {"HistogramStretch1", TLiveDialog::HistoFilter},
    {"LocalHisto1", TLiveDialog::LocalHisto}, {"RemGraAdapt1", TLiveDialog::RemGradAdapt},
    {"RemGraPoints1", TLiveDialog::RemoveGradient}, {"Lowpass1", TLiveDialog::LowPass},
    {"Highpass1", TLiveDialog::LowPass}, {"MultiScaleLowpass1", TLiveDialog::MultiLowpass},
    {"Denoise1", TLiveDialog::Denoise}, {"MultiScaleDenoise1", TLiveDialog::MultiDenoise},
    {"HotPixels1", TLiveDialog::Hot}, {"Gauss1", TLiveDialog::Gauss}, {"Convolution1", TLiveDialog::Conv},
    {"MultiScale1", TLiveDialog::MultiScaleHP}, {"Unsharpmask1", TLiveDialog::UMask},
    {"Deconvolution1", TLiveDialog::Decoma}, {"Gradient1", TLiveDialog::Gradient},
    {"IsoPhotes1", TLiveDialog::Isoph}, {"EdgeDetection1", TLiveDialog::EdgeDetection},
    {"Comets1", TLiveDialog::Comet}, {"LarSek1", TLiveDialog::LarSek},
    {"CompressStars1", TLiveDialog::Compress}, {"RemoveStars1", TLiveDialog::Remove},
    {"DebloomingStar1", TLiveDialog::Blooming}, {"RemoveSpot1", TLiveDialog::RemoveSpot},
    {"RemoveEdge1", TLiveDialog::RemoveEdge}, {"Average1", TLiveDialog::Average},
    {"Merge1", TLiveDialog::Merge}, {"Formula1", TLiveDialog::Formula},
    {"Saturation1", TLiveDialog::SatuAdapt}, {"HueAndSaturation1", TLiveDialog::Saturation},
    {"CorrectChannel1", TLiveDialog::CorrectChannel}, {"PasteIntoImage1", TLiveDialog::PasteInto},
};

// Items that IsSeamMainMenuItem accepts although they have no entry in kItemDialogs. All eight
// numbered scripts are listed one by one, since the lookup compares whole names and knows no
// ranges or prefixes. A name needs to stand in only one of the two tables, and at present none
// stands in both.
constexpr std::string_view kWindowSeams[] = {
    "Histogram1", "Localzoom1", "ThreeD1", "Header1", "Stars1", "PreProcess1", "BatchPhotometry1",
    "SurveyDownload1", "FindCenterPlate1", "FindCenterPlate2",
    "CameraControl9", "DefineScript1", "Script11", "Script21", "Script31", "Script41",
    "Script51", "Script61", "Script71", "Script81",
    "AperturePhotometry1",
};
// clang-format on

int32_t CodeIn(std::span<const TNamedCode> table, std::string_view name)
{
    // A plain scan from the top, so if a name were entered twice the first entry would win. The
    // tables are short and in no sorted order, which rules out a binary search.
    const auto found = std::find_if(table.begin(), table.end(),
                                    [name](const TNamedCode& entry) { return entry.Name == name; });
    // An unknown name gives 0. In the dual and format tables no item has that code, so there 0
    // means not found. In kFilterCodes it is also the code of AddOffset1, so a 0 from that table
    // does not show by itself whether the name was listed.
    return found == table.end() ? 0 : found->Code;
}

} // namespace

// Gives a view of the table, not a copy. A submenu's row stands above the rows that name it as
// parent, so one pass from top to bottom can build the whole tree; new rows should keep to this.
// The fifth value of a row depends on its group: the percentage under Zoom1, 1 to 8 for macros and
// scripts, 0 to 3 for Luminance1 and the three channels. It has to be read from the row and not
// from the name: ZN1001 is the "100 %" item and holds 100.
std::span<const TMainMenuItem> MainMenuItems()
{
    return kMainMenuItems;
}

// Scans the rows for an exact, case-sensitive match, so "language1" is found and "Language1" is
// not. The pointer leads into the constant table and must not be freed. IsInSubmenu calls this
// once for the item and once more for each level it climbs.
const TMainMenuItem* FindMainMenuItem(std::string_view name)
{
    for (const TMainMenuItem& item : kMainMenuItems)
        if (item.Name == name) return &item;
    // Reached for an unknown name and also for an empty one, since no row has an empty name.
    // Callers must check for null before they use the result.
    return nullptr;
}

// Tells whether an item lies anywhere below another, not just directly below it. For BinPixel2 and
// Image1 the first parent is Binning1, which does not match; the row of Binning1 then names
// Image1, and the answer is true. An item is not inside itself, and an unknown name is inside
// nothing.
bool IsInSubmenu(std::string_view name, std::string_view ancestor)
{
    // The climb stops at a top-level row, before its empty parent is compared, so an empty
    // ancestor never matches. It is sure to end because parents stand above their children in the
    // table; two rows naming each other as parent could make it run forever.
    for (const TMainMenuItem* item = FindMainMenuItem(name); item != nullptr && !item->Parent.empty();
         item = FindMainMenuItem(item->Parent))
        if (item->Parent == ancestor) return true;
    return false;
}

// The index counts from 0 to 2, while the menu rows Toolb1 to Toolb5 carry the numbers 1 to 5, so
// the two must not be mixed up.
std::span<const std::string_view> ToolbarItems(int32_t toolbar)
{
    switch (toolbar) {
    case 0:
        return kMainToolbar;
    case 1:
        return kSecondToolbar;
    case 2:
        return kThirdToolbar;
    // Any other index, negative ones included, gives an empty span, so a loop over the result
    // simply does nothing.
    default:
        return {};
    }
}

// Turns a menu caption into plain text by removing the "&" that marks the accelerator letter:
// "Filte&rs" becomes "Filters". Working byte by byte does no harm to the degree signs in the
// rotation captions, because no byte of a multi-byte UTF-8 character equals "&".
std::string StripAccelerator(std::string_view caption)
{
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A doubled "&&" stands for one real "&". The index moves onto the second one here and
            // the loop steps past it, so "A && B" gives "A & B". A single "&" adds nothing, even
            // as the last character, where the size check prevents a read past the end.
            if (i + 1 < caption.size() && caption[i + 1] == '&') text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    return text;
}

// Chooses the text of a toolbar button. A row's toolbar caption comes first, because some menu
// captions make sense only inside their submenu: RemGraAdapt1 is "Adaptive" there and "Remove
// gradient" on the button. Other rows fall back to the menu caption without its accelerator mark
// and outer spaces.
std::string ToolbarButtonCaption(const TMainMenuItem& item)
{
    // The suffix is used only together with a toolbar caption. It brings its own leading space, so
    // BinPixel2 joins "Binning" and " 2 x 2" to "Binning 2 x 2"; a new suffix needs that space
    // too.
    if (!item.ToolbarCaption.empty())
        return std::string(item.ToolbarCaption) + std::string(item.ToolbarSuffix);
    std::string text = StripAccelerator(item.Caption);
    const size_t first = text.find_first_not_of(' ');
    // Nothing but spaces, or nothing at all, is left of the caption. Without this return, substr
    // would be called with npos as its start and throw.
    if (first == std::string::npos) return {};
    // For "&File " the stripped text is "File ": first is 0 and the last non-space is at 3, so 3 -
    // 0 + 1 = 4 characters remain. Spaces inside the text are kept.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The whole table, for callers that go through all items with a filter code. Unlike FilterCodeOf,
// it also shows whether a name is listed at all, which matters for AddOffset1 with its code 0.
std::span<const TNamedCode> FilterCodeItems()
{
    return kFilterCodes;
}

// Kept apart from FilterCodeItems, so a caller that wants both groups has to go through both
// spans.
std::span<const TNamedCode> DualFilterCodeItems()
{
    return kDualFilterCodes;
}

// Looks in kFilterCodes only: "Multiply2" gives 2, while "Multiply1" gives 0 because its code is
// in the dual table.
int32_t FilterCodeOf(std::string_view name)
{
    return CodeIn(kFilterCodes, name);
}

// A result of 0 means that the item is not in the dual table, as its codes start at 61.
int32_t DualFilterCodeOf(std::string_view name)
{
    return CodeIn(kDualFilterCodes, name);
}

// A result of 0 means that the item sets no data format; the four that do give 82 to 85.
int32_t FormatCodeOf(std::string_view name)
{
    return CodeIn(kFormatCodes, name);
}

// Returns the kind of the first entry with this name. The optional is needed because every value
// of the enumeration might be a real kind, so none can be set aside to mean "no dialog".
std::optional<TLiveDialog> LiveDialogOfItem(std::string_view name)
{
    for (const TItemDialog& entry : kItemDialogs)
        if (entry.Name == name) return entry.Kind;
    // This is also the answer for items that exist in the menu but have no dialog entry, such as
    // AddOffset1, so it does not show that a name is wrong.
    return std::nullopt;
}

// True for an item with a live dialog or a place in kWindowSeams. "Gauss1" passes through the
// first test and "Stars1" through the second, while "AddOffset1" fails both, as it only has a
// filter code. Because the dialog table is consulted directly, an item added there counts at once
// and needs no second entry in kWindowSeams.
bool IsSeamMainMenuItem(std::string_view name)
{
    return LiveDialogOfItem(name).has_value() ||
           std::find(std::begin(kWindowSeams), std::end(kWindowSeams), name) != std::end(kWindowSeams);
}

std::span<const std::string_view> UnwiredMainMenuItems()
{
    return kUnwired;
}

bool IsUnwiredMainMenuItem(std::string_view name)
{
    return std::find(std::begin(kUnwired), std::end(kUnwired), name) != std::end(kUnwired);
}

} // namespace ov
