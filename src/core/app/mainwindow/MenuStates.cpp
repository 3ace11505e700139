/*
 * Turns a snapshot of the program's state into menu item states, written by item name into a map
 * the caller owns. The functions only write to that map and never read it, so where two of them
 * set the same item, the later call decides. ActivationMenuStates gives the broad states that
 * follow from the open images, and DocumentMenuStates then narrows some of them for the active
 * document. ApplyCommandSeams can only switch items off, so it has to run after whatever might
 * enable the same items. The undo, clipboard and tool mode functions can also be called alone to
 * refresh just their own items.
 */
#include "app/mainwindow/MenuStates.h"

#include "app/mainwindow/MainMenuItems.h"

#include <initializer_list>

namespace ov {

namespace {

// The index operator creates a missing entry, and only Enabled is assigned, so the item's Checked
// and Visible stay unset or keep what an earlier call gave them.
void SetEnabled(TMenuStates& states, std::initializer_list<std::string_view> names, bool on)
{
    for (std::string_view name : names)
        states[std::string(name)].Enabled = on;
}

void SetChecked(TMenuStates& states, std::string_view name, bool on)
{
    states[std::string(name)].Checked = on;
}

// Submenus whose items all follow "an image is open".
constexpr std::string_view kImageSubmenus[] = {"Edit1",       "View1",  "Image1", "Filters1",
                                               "Arithmetic1", "Color1", "Mask1",  "Window1"};

} // namespace

// Goes from the general to the particular: the image-dependent items first, then the ones that are
// always on, then those with a condition of their own. Keep that order, because a name that occurs
// in two steps takes the value of the later one.
void ActivationMenuStates(const TMenuStateInput& input, TMenuStates& states)
{
    const bool images = input.ImageCount > 0;
    SetEnabled(states, {"Astrometry1",       "Photometry1",
                        "FindStars1",        "MPCReport1",
                        "GrowthCurve1",      "FindCenterPlate1",
                        "FindCenterPlate2",  "AperturePhotometry1",
                        "DeleteAstrometry1", "CorrectDistortions1",
                        "BatchPhotometry1",  "DeletePhotometry1",
                        "Deletestars1",      "FileClose1",
                        "Closeall1",         "Closeallsave1",
                        "Save16bit1",        "SaveView1",
                        "OptimizeJPEG1",     "Rename1",
                        "ZoomPlus",          "ZoomMinus",
                        "ProfileFree1",      "BinPixel15",
                        "BinPixel2",         "BinPixel3",
                        "RemGraAdapt1",      "Deconvolution1",
                        "Multiply2",         "Divide2",
                        "RotateAngle1",      "LeftRot1",
                        "RightRot1",         "Print1",
                        "PrinterSetup1"},
               images);
    // A disabled submenu cannot open, so its direct items are enough.
    for (const TMainMenuItem& item : MainMenuItems())
        for (std::string_view submenu : kImageSubmenus)
            if (item.Parent == submenu) states[std::string(item.Name)].Enabled = images;
    // Must stay below the image-dependent list: ProfileFree1 stands in both, and this write leaves
    // it enabled even with no image open.
    SetEnabled(states,
               {"ApMacro1", "DefineMacro1", "Options1", "OptionsChart1", "ZoomMode1", "MaskCreate1",
                "AnnCreate1", "AnnHideAll1", "ProfileFree1", "language1", "Toolbars1", "Toolb6", "ApScript1",
                "DefineScript1", "Theme1"},
               true);
    states["AnnFromAtlas1"].Enabled = images && input.ChartExists;
    // Choosing between images needs at least two, so a single open image leaves this off.
    states["SelectImage1"].Enabled = input.ImageCount > 1;
    states["N23"].Visible = images;
    // Slots count from 0 but the item names from 1, with a fixed "1" at the end: slot 0 drives
    // "Macro11" and "Script11", slot 7 "Macro81" and "Script81". A macro also needs an open image,
    // a script only a filled slot.
    for (size_t i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        states["Macro" + n + "1"].Enabled = images && input.MacroSlotFilled[i];
        states["Script" + n + "1"].Enabled = input.ScriptSlotSet[i];
    }
    // The true stands for MaskCreate1, which was enabled unconditionally above, so here MaskPaste1
    // depends on the mask clipboard alone.
    ClipboardMenuStates(input, true, states);
}

void DocumentMenuStates(const TMenuStateInput& input, TMenuStates& states)
{
    // Without a document the other fields mean nothing, so the states already in the map are left
    // as they are.
    if (!input.HasDocument) return;
    // DeleteAstrometry1, and DeletePhotometry1 and CorrectDistortions1 below, were enabled by
    // activation for any open image. These writes narrow them to what the document really has, so
    // this function has to come after ActivationMenuStates.
    SetEnabled(states, {"DeleteAstrometry1", "SelectCoordinates1", "EquatorialGrid1"}, input.Calibrated);
    SetChecked(states, "EquatorialGrid1", input.Calibrated && input.GridMarker);
    states["DeletePhotometry1"].Enabled = input.Photometric;
    states["CorrectDistortions1"].Enabled = input.Distortion;
    // The float and integer marks are written as opposites, as are the colour and gray ones below,
    // so each pair always shows exactly one mark.
    SetChecked(states, "Floatingpoint1", input.FloatData);
    SetChecked(states, "Integer1", !input.FloatData);
    SetChecked(states, "ColorData1", input.Colour);
    SetChecked(states, "GrayData1", !input.Colour);
    SetEnabled(states,
               {"Balancecolor1", "WhiteBalance1", "ColorFringes1", "ColorCurves1", "Saturation1",
                "HueAndSaturation1", "CorrectChannel1", "AlignRGB1", "SeparateRGB1", "SeparateCMY1",
                "Luminance1", "Redchannel1", "Greenchannel1", "Bluechannel1", "LRGB1"},
               input.Colour);
    SetEnabled(states, {"DemosaicRGB1", "DemosaicCMY1"}, !input.Colour);
    SetEnabled(states,
               {"MaskSave1", "MaskInvert1", "MaskErosion1", "MaskDilation1", "MaskDelete1", "MaskSmooth1",
                "MaskCopy1", "MaskToImage1"},
               input.HasMask);
    states["MaskPaste1"].Enabled = input.MaskClipboard;
    // Undo stays available after the mask itself is gone, as long as the undo buffer still holds
    // one.
    states["MaskUndo1"].Enabled = input.HasMask || input.MaskUndoHolds;
    // The mask is made from another image, so two must be open, and a document that is itself a
    // mask image is excluded.
    states["MaskFromImage1"].Enabled = input.ImageCount >= 2 && !input.MaskImage;
    SetEnabled(states, {"AnnCopyTo1", "AnnDeleteAll1"}, input.HasAnnotations);
    UndoMenuStates(input, states);
}

void UndoMenuStates(const TMenuStateInput& input, TMenuStates& states)
{
    // The two items use separate flags because CanUndo is also true when there is only a redo
    // image, while the list needs a real undo level.
    states["Undo1"].Enabled = input.CanUndo;
    states["UndoList1"].Enabled = input.HasUndoLevel;
}

void ClipboardMenuStates(const TMenuStateInput& input, bool maskCreateEnabled, TMenuStates& states)
{
    const bool has = input.ImageClipboard;
    states["PasteAsNew1"].Enabled = has;
    // Pasting into something needs an open image as its target, whereas PasteAsNew1 above needs
    // only the picture.
    SetEnabled(states, {"PasteIntoSubmenu1", "PasteIntoImage1", "PasteIntoSelection1"},
               has && input.ImageCount > 0);
    states["Emptyclipboard1"].Enabled = has || input.MaskClipboard;
    states["MaskPaste1"].Enabled = maskCreateEnabled && input.MaskClipboard;
}

void ToolModeMenuStates(int32_t editMode, TMenuStates& states)
{
    // At most one of the three is checked; a mode other than 1, 2 or 3, such as 0, clears them
    // all.
    SetChecked(states, "MaskCreate1", editMode == 3);
    SetChecked(states, "AnnCreate1", editMode == 2);
    SetChecked(states, "ProfileFree1", editMode == 1);
}

// Writes nothing but false, so an item whose command is answered keeps the state it had. An empty
// Answered function counts as "no" for every seam item, and it is tested before the call because
// calling an empty std::function throws.
void ApplyCommandSeams(const std::function<bool(std::string_view)>& answered, TMenuStates& states)
{
    for (const TMainMenuItem& item : MainMenuItems()) {
        const bool closed = IsUnwiredMainMenuItem(item.Name) ||
                            (IsSeamMainMenuItem(item.Name) && !(answered && answered(item.Name)));
        if (closed) states[std::string(item.Name)].Enabled = false;
    }
}

} // namespace ov
