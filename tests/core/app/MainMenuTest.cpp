/*
 * Checks the tables behind the main menu and the toolbars, and the functions that work out
 * accelerators, item states, sizes and docking positions from plain values. Menu items are known
 * by name throughout: the toolbars, the glyph cells, the command codes and the state map all refer
 * to the names in the menu table. The state functions read a TMenuStateInput and write entries
 * into a TMenuStates map that the caller owns. They add to what the map already holds, so a test
 * that needs a fresh result clears the map or makes a new one.
 */
#include "app/mainwindow/MainMenuItems.h"
#include "app/mainwindow/MainWindowLayout.h"
#include "app/mainwindow/MenuAccelerators.h"
#include "app/mainwindow/MenuStates.h"
#include "app/mainwindow/ToolbarGlyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace ov::test {

namespace main_menu_test {

// Builds one menu level without submenus. A test that needs depth assigns a second level to Items
// afterwards.
std::vector<TAcceleratorNode> Level(std::initializer_list<const char*> captions)
{
    std::vector<TAcceleratorNode> level;
    for (const char* caption : captions)
        level.push_back({caption, {}, false});
    return level;
}

// Reads this level alone; the captions of a submenu are fetched by passing its Items.
std::vector<std::string> Captions(const std::vector<TAcceleratorNode>& level)
{
    std::vector<std::string> captions;
    for (const TAcceleratorNode& node : level)
        captions.push_back(node.Caption);
    return captions;
}

// A name without an entry fails the test, so expecting false cannot pass by a misspelt name. An
// entry that leaves Enabled unset, for instance one that only sets Checked, counts as enabled.
bool Enabled(const TMenuStates& states, const std::string& name)
{
    const auto found = states.find(name);
    EXPECT_NE(found, states.end()) << name;
    return found != states.end() && found->second.Enabled.value_or(true);
}

// Stands for a screen scale of 100 percent where DockPanelWidth wants a function that scales
// pixels.
int32_t Identity(int32_t pixels)
{
    return pixels;
}

} // namespace main_menu_test

using namespace main_menu_test;

TEST(MainMenuTest, AcceleratorsTakeTheFirstFreeCharacterOfEachLevel)
{
    struct Case
    {
        std::vector<TAcceleratorNode> In;
        std::vector<std::string> Out;
    };
    // In the first row Copy takes c. Close finds c taken and gets l, and Cut finds c taken and
    // gets u.
    const Case cases[] = {
        {Level({"Copy", "Close", "Cut"}), {"&Copy", "C&lose", "C&ut"}},
        // A written mark stays and leaves its letter to the others.
        {Level({"E&xit", "Exit"}), {"E&xit", "&Exit"}},
        // Upper and lower case are one character; blanks are never taken.
        {Level({"a b", "A B"}), {"&a b", "A &B"}},
        // All characters taken: the last one.
        {Level({"ab", "ab", "ab"}), {"&ab", "a&b", "a&b"}},
        // Separators and one-character captions are skipped.
        {Level({"-", "x", "xy"}), {"-", "x", "&xy"}},
        // A multi-byte character is never split: the last plain one serves.
        {Level({"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}), {"\xC3\xA9&t\xC3\xA9", "\xC3\xA9&t\xC3\xA9"}},
    };
    // Takes a copy because AssignMenuAccelerators writes the marks into the captions it is given.
    for (Case c : cases) {
        AssignMenuAccelerators(c.In);
        EXPECT_EQ(Captions(c.In), c.Out);
    }
}

TEST(MainMenuTest, AcceleratorsStartAFreshTableInEachSubmenu)
{
    // On the bar File takes f, so Fit falls back to i. In the submenu of File both letters are
    // free again: Fit gets f and Find gets i.
    std::vector<TAcceleratorNode> bar = Level({"File", "Fit"});
    bar[0].Items = Level({"Fit", "Find"});
    bar[1].Items = Level({"Zoom"});
    // SkipItems protects the submenu only: Zoom stays unmarked while the caption Fit above it
    // still gets its mark.
    bar[1].SkipItems = true;
    AssignMenuAccelerators(bar);
    EXPECT_EQ(Captions(bar), (std::vector<std::string>{"&File", "F&it"}));
    EXPECT_EQ(Captions(bar[0].Items), (std::vector<std::string>{"&Fit", "F&ind"}));
    EXPECT_EQ(Captions(bar[1].Items), (std::vector<std::string>{"Zoom"}));
}

TEST(MainMenuTest, TableIsWholeAndConsistent)
{
    std::set<std::string_view> names;
    for (const TMainMenuItem& item : MainMenuItems()) {
        // Names are the keys for lookups and states, so a second item of the same name could not
        // be told from the first. insert reports false for a duplicate.
        EXPECT_TRUE(names.insert(item.Name).second) << "twice: " << item.Name;
        // An empty parent means that the item stands on the menu bar itself. Any other parent must
        // be an item of the same table.
        if (!item.Parent.empty()) {
            EXPECT_NE(FindMainMenuItem(item.Parent), nullptr) << item.Name;
        }
        EXPECT_FALSE(item.Caption.empty()) << item.Name;
    }
    int32_t bar = 0;
    for (const TMainMenuItem& item : MainMenuItems())
        bar += item.Parent.empty() ? 1 : 0;
    EXPECT_EQ(bar, 13);
    for (int32_t t = 0; t < kToolbarCount; ++t) {
        for (std::string_view name : ToolbarItems(t)) {
            // A dash is a separator on a toolbar and needs no menu item.
            EXPECT_TRUE(name == "-" || FindMainMenuItem(name) != nullptr) << name;
        }
    }
    for (std::string_view name : UnwiredMainMenuItems())
        EXPECT_NE(FindMainMenuItem(name), nullptr) << name;
    // The table keeps captions as written, with the accelerator mark, the trailing blank and the
    // key hint padded with blanks. ToolbarButtonCaption removes these for the buttons.
    EXPECT_EQ(FindMainMenuItem("File1")->Caption, "&File ");
    EXPECT_EQ(FindMainMenuItem("ZoomPlus")->Caption, "Zoom +     [ + ]");
    EXPECT_EQ(FindMainMenuItem("ZoomMinus")->Caption, "Zoom -      [ - ]");
    EXPECT_EQ(FindMainMenuItem("Macro11")->Key, "Shift+F11");
    EXPECT_EQ(FindMainMenuItem("Macro21")->Key, "Shift+F12");
    // The Window menu's fixed part is what the image items are counted on.
    int32_t windowItems = 0;
    // Adding an item to or removing one from Window1 means changing kWindowMenuFixedItems with it.
    for (const TMainMenuItem& item : MainMenuItems())
        windowItems += item.Parent == "Window1" ? 1 : 0;
    EXPECT_EQ(windowItems, kWindowMenuFixedItems);
}

// Each button takes its own cell of the strips, and the strips hold no cell
// for a name no toolbar shows (the drawing script takes its order from here).
TEST(MainMenuTest, EveryToolbarButtonHasItsOwnGlyphCell)
{
    std::set<int32_t> cells;
    std::set<std::string_view> buttons;
    for (int32_t t = 0; t < kToolbarCount; ++t)
        for (std::string_view name : ToolbarItems(t)) {
            if (name == "-") continue;
            buttons.insert(name);
            const int32_t cell = ToolbarGlyphIndex(name);
            EXPECT_GE(cell, 0) << name;
            EXPECT_LT(cell, 100) << name;
            // The set refuses a cell that is already there. This also fails for a name placed on
            // two toolbars, since both places would give the same cell.
            EXPECT_TRUE(cells.insert(cell).second) << "shared cell: " << name;
        }
    for (std::string_view name : ToolbarGlyphNames())
        EXPECT_TRUE(buttons.contains(name)) << "no button: " << name;
    // The loop above shows that each glyph name has a button. Equal sizes then leave no button
    // without a glyph, provided that the list of glyph names has no duplicates.
    EXPECT_EQ(ToolbarGlyphNames().size(), buttons.size());
    EXPECT_EQ(ToolbarGlyphIndex("Open1"), 0);
    // A name without a cell gives -1, which a caller has to test for before using it as a position
    // in the strips.
    EXPECT_EQ(ToolbarGlyphIndex("Exit1"), -1);
}

TEST(MainMenuTest, CodeTablesAndToolbarCaptions)
{
    struct Case
    {
        const char* Name;
        int32_t Filter, Dual, Format;
    };
    // No row has more than one code other than 0, so an item belongs to one of the three tables at
    // most. A result of 0 does not show that an item is a command of that kind: Open1 gives 0 in
    // all three.
    const Case cases[] = {
        {"AddOffset1", 0, 0, 0},  {"Med33", 7, 0, 0},
        {"DestripeY1", 91, 0, 0}, {"CorrectDistortions1", 105, 0, 0},
        {"Open1", 0, 0, 0},       {"Divide1", 0, 64, 0},
        {"Multiply1", 0, 63, 0},  {"NormScale1", 0, 88, 0},
        {"DefectMap1", 0, 71, 0}, {"Floatingpoint1", 0, 0, 82},
        {"Integer1", 0, 0, 83},   {"ColorData1", 0, 0, 84},
        {"GrayData1", 0, 0, 85},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterCodeOf(c.Name), c.Filter) << c.Name;
        EXPECT_EQ(DualFilterCodeOf(c.Name), c.Dual) << c.Name;
        EXPECT_EQ(FormatCodeOf(c.Name), c.Format) << c.Name;
    }
    // The menu caption "Zoom +     [ + ]" loses its key hint and the blanks before it, and "&File
    // " loses the mark and the trailing blank.
    const std::pair<const char*, const char*> captions[] = {
        {"PasteAsNew1", "Paste"}, {"BinPixel15", "Binning 1.5 x 1.5"}, {"ProfileFree1", "Profile mode"},
        {"ZoomPlus", "Zoom +"},   {"LeftRot1", "90\xC2\xB0 left"},     {"Open1", "Open"},
        {"File1", "File"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(ToolbarButtonCaption(*FindMainMenuItem(name)), caption) << name;
    // A doubled ampersand stands for a real one and leaves a single character; a lone one is the
    // mark and disappears.
    EXPECT_EQ(StripAccelerator("Save && &Load"), "Save & Load");
    // Highpass1 shares the live dialog of the low pass. Items without a live dialog give an empty
    // optional, not a default value.
    EXPECT_EQ(LiveDialogOfItem("Highpass1"), TLiveDialog::LowPass);
    EXPECT_EQ(LiveDialogOfItem("Open1"), std::nullopt);
}

TEST(MainMenuTest, StatesFollowTheImagesOpen)
{
    TMenuStateInput none;
    TMenuStates states;
    ActivationMenuStates(none, states);
    // Every direct item of the image submenus is off, save those always
    // available.
    for (const char* name :
         {"Undo1", "Histogram1", "Duplicate1", "DDP1", "Add1", "Saturation1", "MaskDelete1", "WindowCascade1",
          "Save16bit1", "FileClose1", "Astrometry1", "SelectImage1"})
        EXPECT_FALSE(Enabled(states, name)) << name;
    for (const char* name : {"ZoomMode1", "Toolbars1", "Toolb6", "MaskCreate1", "AnnCreate1", "AnnHideAll1",
                             "Options1", "Theme1", "language1", "DefineMacro1", "ApScript1", "ProfileFree1"})
        EXPECT_TRUE(Enabled(states, name)) << name;
    // N23 is hidden rather than disabled while no image is open, and shows again once there are
    // two.
    EXPECT_FALSE(states["N23"].Visible.value());
    EXPECT_FALSE(Enabled(states, "Macro11"));

    TMenuStateInput two;
    two.ImageCount = 2;
    // The arrays count from 0 and the item names from 1: index 1 is the slot of Macro21, and index
    // 7 that of Script81.
    two.MacroSlotFilled[1] = true;
    two.ScriptSlotSet[7] = true;
    // Removes the entries of the run without images, so that what follows can only come from the
    // second call.
    states.clear();
    ActivationMenuStates(two, states);
    EXPECT_TRUE(Enabled(states, "Histogram1"));
    EXPECT_TRUE(Enabled(states, "SelectImage1"));
    // Open images alone are not enough for this item, unlike Histogram1.
    EXPECT_FALSE(Enabled(states, "AnnFromAtlas1"));
    EXPECT_FALSE(Enabled(states, "Macro11"));
    EXPECT_TRUE(Enabled(states, "Macro21"));
    EXPECT_TRUE(Enabled(states, "Script81"));
    EXPECT_TRUE(states["N23"].Visible.value());
}

TEST(MainMenuTest, DocumentStatesFollowColourMaskAndCalibration)
{
    struct Case
    {
        bool Colour, Mask, MaskImage, Calibrated, GridMarker;
        int32_t Images;
    };
    // The rows separate conditions that are easily confused: a grid marker without calibration,
    // calibration without the marker, and two images where the document is itself a mask image.
    const Case cases[] = {
        {true, false, false, false, true, 1},
        {false, true, false, true, true, 2},
        {false, true, true, true, false, 2},
    };
    for (const Case& c : cases) {
        TMenuStateInput input;
        input.HasDocument = true;
        input.ImageCount = c.Images;
        input.Colour = c.Colour;
        input.HasMask = c.Mask;
        input.MaskImage = c.MaskImage;
        input.Calibrated = c.Calibrated;
        input.GridMarker = c.GridMarker;
        // A new map for each row, so no state is carried over from the row before.
        TMenuStates states;
        DocumentMenuStates(input, states);
        EXPECT_EQ(Enabled(states, "SeparateRGB1"), c.Colour);
        EXPECT_EQ(Enabled(states, "DemosaicRGB1"), !c.Colour);
        EXPECT_EQ(states["ColorData1"].Checked.value(), c.Colour);
        EXPECT_EQ(states["GrayData1"].Checked.value(), !c.Colour);
        EXPECT_EQ(Enabled(states, "MaskInvert1"), c.Mask);
        EXPECT_EQ(Enabled(states, "MaskUndo1"), c.Mask);
        // Needs a second image to take the mask from, and a document that is not a mask image. Of
        // the three rows only the second meets both: the first has one image, the third is a mask
        // image.
        EXPECT_EQ(Enabled(states, "MaskFromImage1"), c.Images >= 2 && !c.MaskImage);
        EXPECT_EQ(Enabled(states, "EquatorialGrid1"), c.Calibrated);
        // The check mark needs both conditions. In the first row the marker is set but the image
        // is not calibrated, so the item is disabled and unchecked.
        EXPECT_EQ(states["EquatorialGrid1"].Checked.value(), c.Calibrated && c.GridMarker);
        EXPECT_FALSE(Enabled(states, "Undo1"));
    }
}

TEST(MainMenuTest, ClipboardAndSeamStates)
{
    TMenuStateInput input;
    input.ImageClipboard = true;
    TMenuStates states;
    ClipboardMenuStates(input, true, states);
    EXPECT_TRUE(Enabled(states, "PasteAsNew1"));
    EXPECT_FALSE(Enabled(states, "PasteIntoSelection1"));
    // Emptying is offered when either clipboard holds something: here the image clipboard, further
    // down the mask clipboard alone.
    EXPECT_TRUE(Enabled(states, "Emptyclipboard1"));
    input.ImageClipboard = false;
    input.MaskClipboard = true;
    // The map is deliberately not cleared: the call has to write false over the earlier true of
    // PasteAsNew1, not merely leave the item out.
    ClipboardMenuStates(input, false, states);
    EXPECT_FALSE(Enabled(states, "PasteAsNew1"));
    EXPECT_TRUE(Enabled(states, "Emptyclipboard1"));
    EXPECT_FALSE(Enabled(states, "MaskPaste1"));

    states.clear();
    states["DDP1"].Enabled = true;
    states["Gauss1"].Enabled = true;
    states["Open1"].Enabled = true;
    // The function passed in accepts Gauss1 alone. DDP1 is switched off, and Histogram1 gets a
    // disabled entry that was not there before. Open1 stays enabled although it is refused too, so
    // the rule does not reach every item.
    ApplyCommandSeams([](std::string_view name) { return name == "Gauss1"; }, states);
    EXPECT_FALSE(Enabled(states, "DDP1"));
    EXPECT_TRUE(Enabled(states, "Gauss1"));
    EXPECT_TRUE(Enabled(states, "Open1"));
    EXPECT_FALSE(Enabled(states, "Histogram1"));
    // Uses count because states["Add1"] would create the entry whose absence is being checked.
    EXPECT_EQ(states.count("Add1"), 0u);

    // Choosing a mode must also uncheck the other tools. value() throws if MaskCreate1 was left
    // without a Checked state.
    ToolModeMenuStates(2, states);
    EXPECT_TRUE(states["AnnCreate1"].Checked.value());
    EXPECT_FALSE(states["MaskCreate1"].Checked.value());
}

TEST(MainMenuTest, IconSizesBrightnessAndPanelWidth)
{
    struct Case
    {
        int32_t Mode, Scale, W, H, Glyph;
    };
    // Mode 0 chooses by screen: a scale of 150 gives 28 pixels, while at 100 the resolution
    // decides, with 24 for 1920 x 1080 and 20 for 1280 x 800. Mode 3 gives 28 whatever the screen,
    // and the out-of-range modes 9 and -2 end at 36 and 20.
    const Case cases[] = {
        {0, 150, 1280, 800, 28}, {0, 100, 1920, 1080, 24}, {0, 100, 1280, 800, 20}, {0, 175, 800, 600, 36},
        {0, 115, 800, 600, 24},  {3, 100, 800, 600, 28},   {9, 100, 800, 600, 36},  {-2, 100, 800, 600, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphSizeOfIconsMode(IconsModeFor(c.Mode, c.Scale, c.W, c.H)), c.Glyph) << c.Scale;
    EXPECT_EQ(LookBuildOfButtonsMode(1), 25000);
    EXPECT_EQ(LookBuildOfButtonsMode(3), 5000);

    const TDesktopColors half = DesktopColorsFor(50, 0xABABAB, 0xF0F0F0);
    // Half of 0xAB (171) is 85.5, cut down to 85, which is 0x55.
    EXPECT_EQ(half.Workspace, 0x555555u);
    EXPECT_EQ(half.Panel, 0x767676u); // (0x55 * 200 + 0xF0 * 56) / 256
    EXPECT_EQ(DesktopColorsFor(100, 0xABABAB, 0xF0F0F0).Workspace, 0xABABABu);
    // A brightness above 100 does not dim, and one below 0 counts as 0 and gives black.
    EXPECT_FALSE(DesktopColorsFor(140, 0xABABAB, 0xF0F0F0).Dimmed);
    EXPECT_EQ(DesktopColorsFor(-5, 0xABABAB, 0xF0F0F0).Workspace, 0u);

    // The width is the old one plus the drag, held within limits: 280 + 1000 stops at 600, 280 -
    // 100 stops at 265, and 280 + 20 passes as 300.
    EXPECT_EQ(DockPanelWidth(280, 1000, 900, Identity), 600);
    EXPECT_EQ(DockPanelWidth(280, -100, 900, Identity), 265);
    EXPECT_EQ(DockPanelWidth(280, 20, 900, Identity), 300);
    // The limits go through the scaling function, so the upper one doubles to 1200 and the third
    // argument, 900, becomes the tighter bound.
    EXPECT_EQ(DockPanelWidth(280, 1000, 900, [](int32_t p) { return p * 2; }), 900);
    // A difference of ten pixels still counts as carried, eleven no longer does.
    EXPECT_TRUE(CarriedByDock(510, 500));
    EXPECT_FALSE(CarriedByDock(511, 500));
}

TEST(MainMenuTest, SnappingOntoTheSidePanel)
{
    TDockSnapScene scene;
    scene.Panel = {1000, 100, 1300, 900};
    scene.Snap = 50;
    scene.OnPanel = [](int32_t, int32_t) { return true; };
    const TRect upper{1000, 102, 1250, 302};
    // Plays the desktop with a single window on it. The right and bottom edges lie outside the
    // window, and frame is written only when the point hits it.
    scene.WindowAt = [&upper](int32_t x, int32_t y, TRect& frame) {
        if (x < upper.Left || x >= upper.Right || y < upper.Top || y >= upper.Bottom) return false;
        frame = upper;
        return true;
    };

    // The right edge at 700 is 300 pixels from the panel, far more than the snap distance of 50.
    // The function returns false and leaves the rectangle alone.
    TRect far{500, 300, 700, 400};
    EXPECT_FALSE(SnapBoundsToDock(far, false, scene));
    EXPECT_EQ(far.Left, 500);

    // Near the top: two pixels below the panel's top; borderless takes its width.
    TRect top{1030, 120, 1230, 220};
    // The rectangle is changed in place. The height of 100 is kept, so the bottom follows the top
    // to 202.
    EXPECT_TRUE(SnapBoundsToDock(top, true, scene));
    EXPECT_EQ(top.Left, 1000);
    EXPECT_EQ(top.Right, 1300);
    EXPECT_EQ(top.Top, 102);
    EXPECT_EQ(top.Bottom, 202);

    // Below another window: stacked under it.
    TRect under{980, 330, 1180, 430};
    // The left edge is 20 pixels outside the panel and the top 28 below the other window, both
    // within 50. With a border the width of 200 stays.
    EXPECT_TRUE(SnapBoundsToDock(under, false, scene));
    EXPECT_EQ(under.Left, 1000);
    EXPECT_EQ(under.Right, 1200);
    EXPECT_EQ(under.Top, 302);

    // Far above the panel: only moved sideways.
    TRect above{1010, -100, 1210, 0};
    // The bottom edge at 0 is 100 pixels above the panel, beyond the snap distance, so the
    // vertical position is kept. The result is still true because the left edge snapped.
    EXPECT_TRUE(SnapBoundsToDock(above, false, scene));
    EXPECT_EQ(above.Left, 1000);
    EXPECT_EQ(above.Top, -100);
}

} // namespace ov::test
