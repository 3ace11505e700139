// The main window's menu bar: the items from the item table, their handlers,
// access keys and states.

#include "app/mainwindow/MainForm.h"

#include "app/browser/fBrowse.h"

#include "app/HelpTopics.h"
#include "app/commands/EditMode.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotations.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterMask.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "app/commands/TOVMasterTool.h"
#include "app/dialogs/fAbout.h"
#include "app/dialogs/fFullScr.h"
#include "app/dialogs/fPref.h"
#include "app/dialogs/fWait.h"
#include "app/filters/BatchScript.h"
#include "app/filters/TAutoProcessor.h"
#include "app/mainwindow/AnnotationMenu.h"
#include "app/mainwindow/MainMenuItems.h"
#include "app/mainwindow/MenuAccelerators.h"
#include "app/mainwindow/OpenCommand.h"
#include "app/mainwindow/ThemeMenu.h"
#include "astrometry/IFormPhotom.h"
#include "astrometry/fAstrom.h"
#include "atlas/fOptionsChart.h"
#include "base/Colors.h"
#include "base/FileNameHelpers.h"
#include "base/image/MaskUndo.h"
#include "base/image/StoredImage.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/ScriptEvents.h"
#include "dialogs/MacroSlots.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormAnnotate.h"
#include "documents/forms/IFormChart.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ChildPopup.h"
#include "documents/view/ZoomTable.h"
#include "documents/view/fChild.h"
#include "imagefiles/fJpeg.h"
#include "platform/Clock.h"
#include "platform/FileServices.h"
#include "platform/ReplacingFile.h"
#include "script/fScript.h"
#include "tools/IFormMask.h"
#include "ui/QKDialogs.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/ControlColors.h"
#include "vcl/Cursors.h"
#include "vcl/EOrvetica.h"
#include "vcl/FileDialogParams.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtUiServices.h"
#include "vcl/TCanvas.h"
#include "vcl/TCheckBox.h"
#include "vcl/TMemo.h"
#include "vcl/TPrinterSetupDialog.h"
#include "vcl/UiServices.h"

#include <QMdiSubWindow>
#include <QMenuBar>

namespace ov {

namespace {

// Click handlers receive a sender and no modifier state, so this asks the UI services for the key
// at the moment of the call. The answer is that of the running handler, not of the earlier mouse
// press: read it before anything that can wait or pump events.
bool KeyDown(int32_t key)
{
    return vcl::UiServices().IsKeyDown(key);
}

// Turns an item name into a call of the matching TOVMasterLiveFilter method, with null as the
// document. WireMenuHandlers sends it the live-dialog items that pass IsLauncherOnly. A new item
// of that kind needs a row here, or else an exclusion there and a handler of its own; a name
// without a row does nothing at all.
void RunLiveFilter(std::string_view name)
{
    if (OVMasterLiveFilter == nullptr) return;
    TOVMasterLiveFilter& f = *OVMasterLiveFilter;
    struct TLaunch
    {
        std::string_view Name;
        void (TOVMasterLiveFilter::*Run)(TAstroDocument*);
    };
    // The rows hold pointers to member functions of one signature, so commands that need a further
    // argument, such as LowPass with its flag, cannot be listed and are wired by hand in
    // WireMenuHandlers.
    static constexpr TLaunch kLaunches[] = {
        {"DDP1", &TOVMasterLiveFilter::DDP},
        {"LocalHisto1", &TOVMasterLiveFilter::LocalHistogram},
        {"RemGraAdapt1", &TOVMasterLiveFilter::RemoveGradientAdaptive},
        {"RemGraPoints1", &TOVMasterLiveFilter::RemoveGradient},
        {"MultiScaleLowpass1", &TOVMasterLiveFilter::MultiscaleLowPass},
        {"Denoise1", &TOVMasterLiveFilter::Denoise},
        {"MultiScaleDenoise1", &TOVMasterLiveFilter::MultiscaleDenoise},
        {"HotPixels1", &TOVMasterLiveFilter::HotPixels},
        {"Gauss1", &TOVMasterLiveFilter::Gauss},
        {"Convolution1", &TOVMasterLiveFilter::Convolution},
        {"MultiScale1", &TOVMasterLiveFilter::MultiscaleHighPass},
        {"Unsharpmask1", &TOVMasterLiveFilter::UnsharpMask},
        {"Deconvolution1", &TOVMasterLiveFilter::Decoma},
        {"Gradient1", &TOVMasterLiveFilter::Gradient},
        {"IsoPhotes1", &TOVMasterLiveFilter::Isophotes},
        {"EdgeDetection1", &TOVMasterLiveFilter::EdgeDetection},
        {"Comets1", &TOVMasterLiveFilter::Comet},
        {"LarSek1", &TOVMasterLiveFilter::LarsonSekanina},
        {"CompressStars1", &TOVMasterLiveFilter::CompressStars},
        {"DebloomingStar1", &TOVMasterLiveFilter::Deblooming},
        {"Formula1", &TOVMasterLiveFilter::Formula},
        {"Saturation1", &TOVMasterLiveFilter::SaturationAdaptive},
        {"HueAndSaturation1", &TOVMasterLiveFilter::Saturation},
        {"CorrectChannel1", &TOVMasterLiveFilter::CorrectChannel},
    };
    // The scan does not stop at a match. It still starts at most one filter because the names in
    // the table are unique; a repeated name would run both rows in turn.
    for (const TLaunch& launch : kLaunches)
        if (launch.Name == name) (f.*launch.Run)(nullptr);
}

// Image windows side by side: rows (horizontal) or columns; minimised ones
// are left to the icon row.
void TileImageWindows(QMdiArea& area, bool horizontal)
{
    // The windows to tile are collected first because their number decides the size of the cells.
    // Hidden and minimised ones would otherwise leave empty cells.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList())
        if (window->isVisible() && !window->isMinimized()) windows.push_back(window);
    if (windows.isEmpty()) return;
    const QSize size = area.viewport()->size();
    const auto n = static_cast<int32_t>(windows.size());
    for (int32_t i = 0; i < n; ++i) {
        // The position is multiplied before it is divided, so rounding does not add up from window
        // to window. With a height of 1000 and three windows the tops are 0, 333 and 666, each 333
        // high, and one pixel row stays free at the bottom.
        if (horizontal)
            windows[i]->setGeometry(0, size.height() * i / n, size.width(), size.height() / n);
        else
            windows[i]->setGeometry(size.width() * i / n, 0, size.width() / n, size.height());
    }
}

// Minimised image windows in a row along the bottom of the workspace.
void ArrangeIcons(QMdiArea& area)
{
    // Left edge of the next icon. It advances by the width of each minimised window, so windows
    // 160 and 200 wide stand at 0 and 160 and a third would start at 360. Windows that are not
    // minimised take no place in the row.
    int32_t x = 0;
    for (QMdiSubWindow* window : area.subWindowList()) {
        if (!window->isMinimized()) continue;
        window->move(x, area.viewport()->height() - window->height());
        x += window->width();
    }
}

// False for the live-dialog items with a handler of their own in WireMenuHandlers, because they
// take extra arguments, look at keys or change the edit mode first. PasteIntoImage1 matters most:
// it is wired before the loop over the live dialogs, so without its exclusion that loop could
// replace its handler by a RunLiveFilter call, which has no row for it.
bool IsLauncherOnly(std::string_view name)
{
    return name != "HistogramStretch1" && name != "Lowpass1" && name != "Highpass1" &&
           name != "RemoveStars1" && name != "RemoveSpot1" && name != "RemoveEdge1" && name != "Average1" &&
           name != "Merge1" && name != "PasteIntoImage1";
}

} // namespace

// The lookup for names that may be absent: it answers null, where Item throws. The map compares
// with std::less<>, so a string_view is looked up without building a string. The pointer stays
// owned by this window, as a member or through ownedItems_.
vcl::TMenuItem* TMainForm::FindItem(std::string_view name) const
{
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second;
}

// For names that must exist. A missing one throws EOrvetica with the name in the message, so a
// caller need not test the result, and a misspelt name shows itself at the first use.
vcl::TMenuItem& TMainForm::Item(std::string_view name) const
{
    vcl::TMenuItem* item = FindItem(name);
    if (item == nullptr) throw EOrvetica("No menu item " + std::string(name));
    return *item;
}

// Not every item has a toolbar button, so callers have to test for null, as UpdateScriptMenu and
// UpdateMacroMenu do before they set a hint.
vcl::TToolbarButton* TMainForm::ButtonOf(std::string_view name) const
{
    const auto found = buttonOf_.find(name);
    return found == buttonOf_.end() ? nullptr : found->second;
}

// Builds the menu tree in two passes: the members are entered in items_ under their names, then
// the item table is walked, which sets up the entries found there and makes the others. It has to
// run before the handlers and access keys are assigned, since both reach the items through Item,
// which throws for a name not yet entered.
void TMainForm::BuildMainMenu()
{
    // Items that other code reaches by member keep their members.
    const std::pair<const char*, vcl::TMenuItem*> members[] = {
        {"File1", &File1},
        {"Reopen1", &Reopen1},
        {"Exit1", &Exit1},
        {"Edit1", &Edit1},
        {"AnnHideAll1", &AnnHideAll1},
        {"AnnCopyTo1", &AnnCopyTo1},
        {"AnnDeleteAll1", &AnnDeleteAll1},
        {"Mask1", &Mask1},
        {"MaskDelete1", &MaskDelete1},
        {"MaskInvert1", &MaskInvert1},
        {"MaskErosion1", &MaskErosion1},
        {"MaskDilation1", &MaskDilation1},
        {"MaskOpen1", &MaskOpen1},
        {"MaskReopen1", &MaskReopen1},
        {"MaskSave1", &MaskSave1},
        {"MaskCopy1", &MaskCopy1},
        {"MaskPaste1", &MaskPaste1},
        {"MaskFromImage1", &MaskFromImage1},
        {"MaskFromStars1", &MaskFromStars1},
        {"Window1", &Window1},
        {"Help1", &Help1},
        {"Guide1", &Guide1},
        {"Keyw1", &Keyw1},
    };
    // Entered before the table is read, so that the lookup below finds the member. Otherwise a
    // second item of the same name would go into the menu, and changes made through the member
    // would never be seen.
    for (const auto& [name, item] : members)
        items_[name] = item;
    for (const TMainMenuItem& def : MainMenuItems()) {
        vcl::TMenuItem* item = FindItem(def.Name);
        if (item == nullptr) {
            // ownedItems_ holds the ownership and items_ a plain pointer. Growth of the vector
            // moves the unique_ptrs but not the items they point to, so the pointers in the map
            // and in the menus stay valid.
            ownedItems_.push_back(std::make_unique<vcl::TMenuItem>(this));
            item = ownedItems_.back().get();
            items_[std::string(def.Name)] = item;
        }
        item->SetCaption(QString::fromStdString(std::string(def.Caption)));
        item->Tag = def.Tag;
        // A caption of "-" is a separator and gets no hint.
        if (def.Caption != "-") item->SetHint(QString::fromStdString(ToolbarButtonCaption(def)));
        if (!def.Key.empty()) item->SetShortCut(QKeySequence(QString::fromStdString(std::string(def.Key))));
        // The flags give the state at the start. mfChecked counts only together with mfCheckable:
        // an item with mfChecked alone is left untouched here.
        if ((def.Flags & mfCheckable) != 0) item->SetChecked((def.Flags & mfChecked) != 0);
        if ((def.Flags & mfHidden) != 0) item->SetVisible(false);
        if ((def.Flags & mfDisabled) != 0) item->SetEnabled(false);
        // An empty parent puts the item on the menu bar itself. Any other parent must already have
        // been entered, as a member or by an earlier row, because Item throws for an unknown name.
        // The order of the table is also the order in which the items are added to their menu.
        if (def.Parent.empty())
            MainMenu1.Items().Add(item);
        else
            Item(def.Parent).Add(item);
    }
    // F1 works wherever the focus is, tool windows included.
    Guide1.Action().setShortcutContext(Qt::ApplicationShortcut);
}

// Copies the captions below each listed bar menu into a tree of plain nodes, lets the free
// function of the same name work on the tree, and writes the captions back by position. The menu
// must not gain or lose items between the two walks, or captions would land on the wrong items.
void TMainForm::AssignMenuAccelerators()
{
    // The Macro and Plug-in menus keep their captions: their items are
    // renamed at run time.
    const std::function<TAcceleratorNode(vcl::TMenuItem&)> toNode = [&](vcl::TMenuItem& item) {
        // The two reopen menus are marked to be skipped: their own captions take part, but their
        // entries are not copied into the tree.
        TAcceleratorNode node{item.Caption().toStdString(), {}, &item == &Reopen1 || &item == &MaskReopen1};
        if (!node.SkipItems)
            for (int32_t i = 0; i < item.Count(); ++i)
                node.Items.push_back(toNode(*item.Items(i)));
        return node;
    };
    // Writes the captions back, depth first. The loop stops at the shorter of the two lists: a
    // skipped menu has entries but an empty node list, so its entries keep their captions.
    const std::function<void(vcl::TMenuItem&, const TAcceleratorNode&)> apply =
        [&](vcl::TMenuItem& item, const TAcceleratorNode& node) {
            item.SetCaption(QString::fromStdString(node.Caption));
            for (int32_t i = 0; i < item.Count() && i < static_cast<int32_t>(node.Items.size()); ++i)
                apply(*item.Items(i), node.Items[static_cast<size_t>(i)]);
        };
    for (const char* menu : {"File1", "Edit1", "View1", "Image1", "Filters1", "Arithmetic1", "Color1",
                             "Mask1", "Groups1", "Window1", "Help1"}) {
        // Only what lies below the bar item is collected; the caption on the bar itself is neither
        // passed on nor changed. Each bar menu is handled in a call of its own.
        vcl::TMenuItem& bar = Item(menu);
        std::vector<TAcceleratorNode> level;
        for (int32_t i = 0; i < bar.Count(); ++i)
            level.push_back(toNode(*bar.Items(i)));
        // The qualifier is needed: inside this method the plain name would find the member
        // function, which hides the one in the namespace.
        ov::AssignMenuAccelerators(level);
        for (int32_t i = 0; i < bar.Count(); ++i)
            apply(*bar.Items(i), level[static_cast<size_t>(i)]);
    }
}

// Gives the items their click handlers. BuildMainMenu must have run. Assigning OnClick replaces a
// handler set before, so where two statements name the same item the later one wins. The handlers
// look up the active document and the command objects when they are clicked, not here, so they
// follow every later change of either and do nothing while the object they need is missing.
void TMainForm::WireMenuHandlers()
{
    // Item throws on an unknown name, so a handler wired to a misspelt item fails while the menus
    // are wired and not silently at the click.
    const auto on = [this](std::string_view name, vcl::TNotifyEvent handler) {
        Item(name).OnClick = std::move(handler);
    };
    // Runs a command on the document that is active at the click, and does nothing without one.
    // The commands passed in can therefore take a reference and skip the null test.
    const auto doc = [](const std::function<void(TAstroDocument&)>& run) {
        if (TAstroDocument* document = ActiveDocument()) run(*document);
    };

    // File
    // The size comes from the new-image dialog; the window opens at 1:1.
    on("New1", [](vcl::TComponent*) {
        if (OVMasterImage != nullptr) OVMasterImage->NewImage(0, 0, false, 0);
    });
    on("Open1", [this](vcl::TComponent*) { Open1Click(); });
    on("Browse1", [this](vcl::TComponent*) { Browse1Click(); });
    on("Save16bit1", [](vcl::TComponent*) {
        if (OVMasterImage != nullptr) OVMasterImage->SaveAsDialog(true, nullptr);
    });
    on("SaveView1", [](vcl::TComponent*) {
        if (OVMasterImage != nullptr) OVMasterImage->SaveAsDialog(false, nullptr);
    });
    on("OptimizeJPEG1", [this](vcl::TComponent*) { OptimizeJPEG1Click(); });
    on("FileClose1", [this](vcl::TComponent*) {
        if (IMainChild* child = ActiveMDIChild()) child->Close();
    });
    // The question comes before the call with true, and any answer but OK leaves the windows
    // alone. Closeallsave1 below passes false and asks nothing here.
    on("Closeall1", [](vcl::TComponent*) {
        if (OVMasterImages == nullptr) return;
        if (vcl::AskOkCancel(Translate("Confirm"), Translate("Close all images ?")) == vcl::IDOK)
            OVMasterImages->CloseAll(true);
    });
    on("Closeallsave1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->CloseAll(false);
    });
    on("Rename1", [](vcl::TComponent*) {
        if (OVMasterImage != nullptr) OVMasterImage->Rename(nullptr);
    });
    on("PrinterSetup1", [this](vcl::TComponent*) { vcl::TPrinterSetupDialog(this).Execute(); });
    on("Exit1", [this](vcl::TComponent*) { Close(); });

    // Edit
    on("Undo1", [this](vcl::TComponent* sender) {
        // Undo and the undo list are refused, with a beep, while a live filter is busy. The test
        // comes first, so nothing has been touched when it refuses.
        if (TOVMasterLiveFilter::IsBusy()) {
            vcl::Beep();
            return;
        }
        if (OVMasterImage == nullptr) return;
        OVMasterImage->Undo(nullptr);
        // Fetched after the undo, so that CanUndo tells what is left to undo now.
        TAstroDocument* document = ActiveDocument();
        const bool again = document != nullptr && document->CanUndo();
        // With more to undo the item is always switched on. With nothing left it is switched off
        // only when the sender counts as this item; a call from elsewhere leaves its state alone.
        if (again || vcl::IsItemSender(sender, Item("Undo1"))) Item("Undo1").SetEnabled(again);
    });
    on("UndoList1", [](vcl::TComponent*) {
        if (TOVMasterLiveFilter::IsBusy()) {
            vcl::Beep();
            return;
        }
        if (OVMasterImage != nullptr) OVMasterImage->UndoList(nullptr);
    });
    on("Copy1", [](vcl::TComponent*) {
        // Must be a named object: it lasts to the end of the handler and covers the copying, where
        // an unnamed temporary would be gone before the next statement.
        const vcl::THourglass wait;
        if (OVMasterImage != nullptr) OVMasterImage->CopyToClipboard(nullptr);
    });
    on("PasteAsNew1", [this](vcl::TComponent*) {
        // The item's state is tested again here, so a handler run by something other than a click
        // on the enabled item still respects it.
        if (Item("PasteAsNew1").Enabled() && OVMasterImage != nullptr) OVMasterImage->PasteAsNew();
    });
    on("PasteIntoImage1", [this](vcl::TComponent*) {
        // Looks at the submenu's state, not the item's own: both commands for pasting into an
        // image follow PasteIntoSubmenu1.
        if (Item("PasteIntoSubmenu1").Enabled() && OVMasterLiveFilter != nullptr)
            OVMasterLiveFilter->PasteInto(-1, -1, nullptr);
    });
    on("PasteIntoSelection1", [this](vcl::TComponent*) {
        if (Item("PasteIntoSubmenu1").Enabled() && OVMasterImage != nullptr)
            OVMasterImage->PasteIntoSelection(nullptr);
    });
    on("Emptyclipboard1", [this](vcl::TComponent*) {
        if (OVMasterImage != nullptr) OVMasterImage->EmptyClipboard();
        // Runs even when there was no command object to empty the clipboard; the paste items are
        // then worked out afresh from what the clipboards hold.
        UpdateClipboardMenus();
    });
    on("AnnCreate1", [](vcl::TComponent*) { SetEditMode(2); });
    on("AnnHideAll1", [this](vcl::TComponent*) {
        AnnHideAllCommand();
        // The tick is the reverse of the option, since the item is about hiding: it is set while
        // AnnotationsVisible is false. It is read after the command, so it shows the outcome.
        Item("AnnHideAll1").SetChecked(!GlobalOptions.AnnotationsVisible);
    });
    on("AnnCopyTo1", [](vcl::TComponent*) { AnnCopyAllCommand(); });
    on("AnnDeleteAll1", [](vcl::TComponent*) { AnnDeleteAllCommand(); });

    // View
    // The menu item draws the profile of a line asked for; the toolbar button
    // switches the mouse to drawing lines.
    on("ProfileFree1", [this](vcl::TComponent* sender) {
        if (sender == &Item("ProfileFree1") && OVMasterImage != nullptr)
            OVMasterImage->FreeProfile(true, nullptr);
        else
            SetEditMode(1);
    });
    on("Grid1", [this](vcl::TComponent*) {
        vcl::TMenuItem& grid = Item("Grid1");
        // The tick is flipped first and the option copied from it, so the two must agree
        // beforehand. ZoomMode1 below works the other way round: the option is flipped and the
        // tick follows it.
        grid.SetChecked(!grid.Checked());
        GlobalOptions.ShowGrid = grid.Checked();
        if (OVMasterImages != nullptr) OVMasterImages->RedrawAll();
    });
    on("EquatorialGrid1", [this](vcl::TComponent* sender) {
        TImageOptions& image = GlobalOptions.Image;
        // A null sender acts like a click with Ctrl held and steps through the combinations of the
        // two options. A plain click only flips GridMarker and leaves GridCoordinates as it was.
        if (sender == nullptr || KeyDown(vcl::VK_CONTROL)) {
            if (image.GridMarker) {
                image.GridMarker = false;
                image.GridCoordinates = false;
            } else {
                // GridMarker takes the old value of GridCoordinates, so this line must come before
                // the next. From both off, the first step gives marker off and coordinates on, the
                // second gives both on, and the third, in the branch above, switches both off
                // again.
                image.GridMarker = image.GridCoordinates;
                image.GridCoordinates = true;
            }
        } else {
            image.GridMarker = !image.GridMarker;
        }
        // The tick follows GridMarker alone, so it stays off in the step where only
        // GridCoordinates is set.
        Item("EquatorialGrid1").SetChecked(image.GridMarker);
        if (OVMasterImages != nullptr) OVMasterImages->RedrawAll();
    });
    on("BlackBorder1", [this](vcl::TComponent*) {
        vcl::TMenuItem& border = Item("BlackBorder1");
        border.SetChecked(!border.Checked());
        GlobalOptions.Misc.BlackBorder = border.Checked();
        if (OVMasterImages != nullptr) OVMasterImages->SetTabStyleAll(-1);
    });
    on("ZoomMode1", [this](vcl::TComponent*) {
        GlobalOptions.WheelZoomMode = !GlobalOptions.WheelZoomMode;
        Item("ZoomMode1").SetChecked(GlobalOptions.WheelZoomMode);
    });
    for (const TMainMenuItem& def : MainMenuItems())
        if (def.Parent == "Zoom1")
            on(def.Name, [this, doc, name = def.Name](vcl::TComponent*) {
                // The item's Tag is a zoom percentage, while the document wants a position in the
                // zoom table, so it is converted at the click. A new level in the Zoom menu needs
                // only its table row with the right Tag.
                const int32_t level = PercentToZoomIndex(Item(name).Tag);
                doc([level](TAstroDocument& d) { d.SetZoomAndFit(level); });
            });
    on("ZoomPlus", [doc](vcl::TComponent*) { doc([](TAstroDocument& d) { d.ZoomIn(); }); });
    on("ZoomMinus", [doc](vcl::TComponent*) { doc([](TAstroDocument& d) { d.ZoomOut(); }); });
    // Palette, view range and transfer function of the active image.
    const std::pair<std::string_view, int32_t> palettes[] = {{"PalGray1", 0},    {"PalNegative1", 1},
                                                             {"PalColor1", 2},   {"PalFlame1", 3},
                                                             {"PalRainbow1", 4}, {"PalJazz1", 5}};
    for (const auto& [name, kind] : palettes)
        on(name,
           [doc, kind](vcl::TComponent*) { doc([kind](TAstroDocument& d) { ApplyPlainPalette(d, kind); }); });
    on("PalSawTooth1", [doc](vcl::TComponent*) { doc(AskSawToothPalette); });
    on("PalLast1", [doc](vcl::TComponent*) { doc(LoadLastPalette); });
    on("PalOpen1", [this](vcl::TComponent*) {
        // Needs the concrete window class, not just the interface. With no active child, or one of
        // another class, the cast gives null and the command does nothing.
        if (auto* child = dynamic_cast<TMainChild*>(ActiveMDIChild())) child->OpenPalClick();
    });
    on("RangeAuto1", [doc](vcl::TComponent*) { doc(DisplayRangeAutoAuto); });
    on("RangeMinMax1", [doc](vcl::TComponent*) { doc(DisplayRangeMinMax); });
    on("RangeCCD1", [doc](vcl::TComponent*) { doc(DisplayRangeCcd); });
    on("RangeUser1", [doc](vcl::TComponent*) { doc(AskUserDisplayRange); });
    // The second value is the code ApplyTransferFunction expects, not a position in the menu, so
    // rows can be reordered freely but the numbers must stay with their names.
    const std::pair<std::string_view, int32_t> transfers[] = {
        {"TrLinear1", 0},       {"TrAuto1", kTransferAuto}, {"TrLog1", -15},      {"Equalized1", 1000},
        {"Equalized501", 1003}, {"Gausseq1", 1001},         {"Gausseq501", 1004}, {"TrExp1", 15}};
    for (const auto& [name, curve] : transfers)
        on(name, [doc, curve](vcl::TComponent*) {
            doc([curve](TAstroDocument& d) { ApplyTransferFunction(d, curve); });
        });
    on("Equalize1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->EqualizeDisplay(nullptr);
    });

    // Image
    on("Duplicate1", [doc](vcl::TComponent*) {
        const vcl::THourglass wait;
        doc([](TAstroDocument& d) { d.Duplicate(); });
    });
    on("SelectImage1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->ChooseAnyImage();
    });
    on("DeselectAll1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->ClearSelectionsAll();
    });
    on("Alignall1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->AlignAllImages(nullptr);
    });

    // Filters, Arithmetic, Color: the live dialogs.
    for (const TMainMenuItem& def : MainMenuItems())
        if (LiveDialogOfItem(def.Name) && IsLauncherOnly(def.Name))
            on(def.Name, [name = def.Name](vcl::TComponent*) { RunLiveFilter(name); });
    on("HistogramStretch1", [this](vcl::TComponent*) {
        if (OVMasterLiveFilter == nullptr) return;
        OVMasterLiveFilter->HistogramStretch(nullptr);
        // Only a window that opened takes the menu bar; it gives it back
        // when it closes.
        if (LiveDialog(TLiveDialog::HistoFilter) != nullptr) SetMenuBarEnabled(false);
    });
    // Low pass and high pass share one method, and the flag picks between them: false here, true
    // for Highpass1.
    on("Lowpass1", [](vcl::TComponent*) {
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->LowPass(nullptr, false);
    });
    on("Highpass1", [](vcl::TComponent*) {
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->LowPass(nullptr, true);
    });
    on("RemoveStars1", [](vcl::TComponent*) {
        // Shift alone removes the found stars at once, without the dialog.
        if (KeyDown(vcl::VK_SHIFT) && !KeyDown(vcl::VK_CONTROL)) {
            if (OVMasterImage != nullptr) OVMasterImage->RemoveStars(nullptr);
            return;
        }
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->RemoveStars(nullptr);
    });
    on("RemoveSpot1", [](vcl::TComponent*) {
        // Modes 1 and 2, which ProfileFree1 and AnnCreate1 switch on, are ended before the dialog
        // opens. Mode 3, set by MaskCreate1, is kept, unlike in RemoveEdge1 below.
        if (GlobalOptions.EditMode == 1 || GlobalOptions.EditMode == 2) SetEditMode(0);
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->RemoveSpot(nullptr);
    });
    on("RemoveEdge1", [](vcl::TComponent*) {
        // Here mode 3 is ended as well, so drawing a mask does not go on beside this dialog. Other
        // modes are left as they are.
        if (GlobalOptions.EditMode >= 1 && GlobalOptions.EditMode <= 3) SetEditMode(0);
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->RemoveEdge(nullptr);
    });
    on("Average1", [](vcl::TComponent*) {
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->WeightedAverage();
    });
    on("Merge1", [](vcl::TComponent*) {
        if (OVMasterLiveFilter != nullptr) OVMasterLiveFilter->Merge();
    });

    // Mask
    const auto mask = [](const std::function<void(TOVMasterMask&)>& run) {
        if (OVMasterMask != nullptr) run(*OVMasterMask);
    };
    on("MaskCreate1", [](vcl::TComponent*) { SetEditMode(3); });
    // The palette need not show: its buttons act on the active image.
    const auto palette = [](void (IFormMask::*click)()) {
        // Makes a handler from a click method of the mask tools. The tools are asked for at the
        // click, and when they cannot be had the command does nothing.
        return [click](vcl::TComponent*) {
            if (IFormMask* tools = CreateMaskTools()) (tools->*click)();
        };
    };
    on("MaskSmooth1", palette(&IFormMask::ClickSmooth));
    on("MaskFormula1", palette(&IFormMask::ClickFormula));
    on("MaskUndo1", palette(&IFormMask::ClickUndoRedo));
    on("MaskDelete1", [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.Clear(true, nullptr); }); });
    on("MaskInvert1", [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.Invert(nullptr); }); });
    on("MaskErosion1",
       [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.ErodeDilate(true, nullptr); }); });
    on("MaskDilation1",
       [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.ErodeDilate(false, nullptr); }); });
    on("MaskOpen1",
       [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.LoadFromFile("", nullptr); }); });
    on("MaskSave1", [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.SaveToFile("", nullptr); }); });
    on("MaskCopy1", [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.CopyToClipboard(nullptr); }); });
    on("MaskPaste1",
       [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.PasteFromClipboard(nullptr); }); });
    on("MaskFromImage1",
       [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.FromOtherImage(nullptr, nullptr); }); });
    on("MaskFromStars1",
       [mask](vcl::TComponent*) { mask([](TOVMasterMask& m) { m.CreateFromStars(nullptr); }); });
    on("ShowSelection1", [this](vcl::TComponent*) {
        vcl::TMenuItem& show = Item("ShowSelection1");
        show.SetChecked(!show.Checked());
        GlobalOptions.ShowSelection = show.Checked();
        if (OVMasterImages != nullptr) OVMasterImages->RedrawAll();
    });
    const auto maskView = [this](uint8_t mode) {
        // Choosing the mode already in use returns to 0, another one replaces it. With 1 in use,
        // Show layer gives 0 and Show transparency gives 2. Both ticks are derived from this one
        // value, so they can never be on together.
        GlobalOptions.MaskLayerView = GlobalOptions.MaskLayerView == mode ? 0 : mode;
        Item("ShowLayer1").SetChecked(GlobalOptions.MaskLayerView == 1);
        Item("ShowTransparency1").SetChecked(GlobalOptions.MaskLayerView == 2);
        if (OVMasterImages != nullptr) OVMasterImages->UpdateAll();
    };
    on("ShowLayer1", [maskView](vcl::TComponent*) { maskView(1); });
    on("ShowTransparency1", [maskView](vcl::TComponent*) { maskView(2); });

    // The docked tool windows (the zoom, header, 3-D and histogram items
    // wait for their windows).
    on("Statistics1", [](vcl::TComponent*) { TOVMasterTool::ShowStatistics(); });
    on("History1", [](vcl::TComponent*) { TOVMasterTool::ShowHistory(); });

    // The operations the filter manager can record and replay.
    for (const TNamedCode& item : FilterCodeItems())
        on(item.Name, [code = item.Code](vcl::TComponent*) {
            // The code was copied into the handler when it was wired, so a click needs no search
            // by name.
            if (OVMasterImage != nullptr) OVMasterImage->RunFilter(code);
        });
    for (const TNamedCode& item : DualFilterCodeItems())
        on(item.Name, [this, item](vcl::TComponent*) {
            if (OVMasterImage == nullptr) return;
            // The caption is read at the click, so the operation is named as the menu shows it at
            // that moment. It may carry an access key mark from AssignMenuAccelerators, which has
            // to come off before it is used as a plain name.
            OVMasterImage->DualFilter(item.Code, StripAccelerator(Item(item.Name).Caption().toStdString()));
        });

    // Tools
    on("FindStars1", [](vcl::TComponent*) {
        TAstroDocument* document = ActiveDocument();
        // Without a document, or when FindStars returns false, the chart is not called.
        if (document == nullptr || !document->FindStars(true, false)) return;
        if (IFormChart* chart = FormChart()) chart->DocumentClosing(document);
    });
    on("Deletestars1", [doc](vcl::TComponent*) { doc([](TAstroDocument& d) { d.ClearFoundStars(); }); });
    on("Astrometry1", [](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) ShowAstrometryDialog(document);
    });
    // The tool, theme, options and help items are wired in a method of their own. It needs the
    // same finished menu as this one.
    WireToolCommandHandlers();

    // The modal processing, composition, blink, print and text-window
    // commands.
    using M = TOVMasterModalCommand;
    // Lambdas that capture nothing fit a plain function pointer, so calls with arguments, such as
    // the Blink rows, share one table with those that have none.
    const std::pair<const char*, void (*)()> modal[] = {
        {"Print1", [] { M::Print(); }},
        {"AnnFromAtlas1", [] { M::AnnotationsFromChart(); }},
        {"EditPixels1", [] { M::EditPixels(); }},
        {"BlinkWindow1", [] { M::Blink(TBlinkWindow::Classic); }},
        {"Blink2", [] { M::Blink(TBlinkWindow::FullScreen); }},
        {"Blink3", [] { M::ChooseAndBlink(); }},
        {"SelectPoint1", [] { M::SelectPointByXY(); }},
        {"SelectRectangle1", [] { M::SelectRectDialog(); }},
        {"SelectCoordinates1", [] { M::FindCoordinates(); }},
        {"Align1", [] { M::AlignTwo(); }},
        {"Mosaic1", [] { M::Mosaic(); }},
        {"Balancecolor1", [] { M::ColorBalance(); }},
        {"ColorCurves1", [] { M::ColorCurves(); }},
        {"WhiteBalance1", [] { M::WhiteBalance(); }},
        {"DemosaicRGB1", [] { M::Demosaic(); }},
        {"DemosaicCMY1", [] { M::CMYSynthesis(); }},
        {"Trichromy1", [] { M::Trichromy(true); }},
        {"LRGB1", [] { M::LRGB(); }},
        {"MPCReport1", [] { M::MPCReportWindow(); }},
        {"StarDatabase1", [] { M::PhotometryDatabase(); }},
        {"Texteditor1", [] { M::TextEditor("", {}); }},
        {"DefineMacro1",
         [] {
             // The one row with a condition: while a live filter is busy the macro window does not
             // open.
             if (!TOVMasterLiveFilter::IsBusy()) M::DefineMacro();
         }},
    };
    for (const auto& [name, run] : modal)
        on(name, [run](vcl::TComponent*) { run(); });
    on("Fullscreen1", [doc](vcl::TComponent*) {
        doc([](TAstroDocument& d) {
            // The centre of the present view is handed over, so the full screen shows the part of
            // the image the user was looking at.
            const TPoint centre = d.GetViewCenter();
            ShowFullScreen(&d, centre.x, centre.y);
        });
    });

    // Geometry, format and repair of the image, profiles and the growth
    // curve.
    const auto image = [](const std::function<void(TOVMasterImage&)>& run) {
        if (OVMasterImage != nullptr) run(*OVMasterImage);
    };
    // A reference to the global options, which outlive this method, so the handlers below may keep
    // it. They read the duplicate settings at each click; a copy would freeze them as they were
    // when the menu was wired.
    const TImageOptions& options = GlobalOptions.Image;
    const std::pair<const char*, std::function<void(TOVMasterImage&)>> geometry[] = {
        {"FlipBoth1", [](TOVMasterImage& c) { c.Flip(nullptr); }},
        {"LeftRot1", [&options](TOVMasterImage& c) { c.Rotate90(true, options.DuplicateRotation); }},
        {"RightRot1", [&options](TOVMasterImage& c) { c.Rotate90(false, options.DuplicateRotation); }},
        {"FullRot", [](TOVMasterImage& c) { c.Rotate180(nullptr); }},
        {"RotateAngle1", [&options](TOVMasterImage& c) { c.Rotate(nullptr, options.DuplicateRotation); }},
        {"RecttoPolar1", [](TOVMasterImage& c) { c.RectToPolar(nullptr); }},
        {"PolartoRect1", [](TOVMasterImage& c) { c.PolarToRect(nullptr); }},
        {"Resize1", [](TOVMasterImage& c) { c.Resample(nullptr); }},
        {"Crop1",
         [&options](TOVMasterImage& c) {
             // Stands for all four edges and tells the method to ask for the rectangle. The other
             // commands that need a value from the user pass kAskValue in the same way.
             const int32_t ask = TOVMasterImage::kAskRectangle;
             c.CropToRect(ask, ask, ask, ask, nullptr, options.DuplicateCrop);
         }},
        {"Border1", [](TOVMasterImage& c) { c.Border(nullptr); }},
        {"BinPixel15",
         [&options](TOVMasterImage& c) { c.Bin(1, nullptr, options.DuplicateResizeBinning, true); }},
        {"BinPixel2",
         [&options](TOVMasterImage& c) { c.Bin(2, nullptr, options.DuplicateResizeBinning, true); }},
        {"BinPixel3",
         [&options](TOVMasterImage& c) { c.Bin(3, nullptr, options.DuplicateResizeBinning, true); }},
        {"BinPixelN",
         [&options](TOVMasterImage& c) { c.Bin(-1, nullptr, options.DuplicateResizeBinning, true); }},
        {"Coregister1", [](TOVMasterImage& c) { c.Coregister(nullptr); }},
        {"DarkframeOpt1", [](TOVMasterImage& c) { c.ScaledDarkFrame(nullptr, nullptr); }},
        {"RemoveLine1", [](TOVMasterImage& c) { c.RemoveLine(nullptr); }},
        {"ScaleTrFnc", [](TOVMasterImage& c) { c.Normalize(TOVMasterImage::kAskValue, nullptr); }},
        {"ImageFFT1", [](TOVMasterImage& c) { c.FFT(nullptr); }},
        {"FFTImage1", [](TOVMasterImage& c) { c.InverseFFT(nullptr); }},
        {"SeparateRGB1", [](TOVMasterImage& c) { c.SplitChannels(false, nullptr); }},
        {"SeparateCMY1", [](TOVMasterImage& c) { c.SplitChannels(true, nullptr); }},
        {"Luminance1", [](TOVMasterImage& c) { c.ExtractChannel(0, nullptr); }},
        {"Redchannel1", [](TOVMasterImage& c) { c.ExtractChannel(1, nullptr); }},
        {"Greenchannel1", [](TOVMasterImage& c) { c.ExtractChannel(2, nullptr); }},
        {"Bluechannel1", [](TOVMasterImage& c) { c.ExtractChannel(3, nullptr); }},
        {"MaskToImage1", [](TOVMasterImage& c) { c.MaskToImage(nullptr); }},
        {"DeleteAstrometry1", [](TOVMasterImage& c) { c.DeleteAstrometry(nullptr); }},
        {"DeletePhotometry1", [](TOVMasterImage& c) { c.DeletePhotometry(nullptr); }},
        {"GrowthCurve1", [](TOVMasterImage& c) { c.GrowthCurve(TOVMasterImage::kAskValue, nullptr); }},
        {"ProfileX1", [](TOVMasterImage& c) { c.XProfile(TOVMasterImage::kAskValue, nullptr); }},
        {"ProfileY1", [](TOVMasterImage& c) { c.YProfile(TOVMasterImage::kAskValue, nullptr); }},
    };
    // Each handler gets its own copy of the function, since the table is local and gone when this
    // method returns.
    for (const auto& [name, run] : geometry)
        on(name, [image, run](vcl::TComponent*) { image(run); });
    // Four items share one handler. The format code is worked out from the name while wiring, so
    // the click only passes it on.
    for (const char* name : {"Floatingpoint1", "Integer1", "ColorData1", "GrayData1"})
        on(name, [image, code = FormatCodeOf(name)](vcl::TComponent*) {
            image([code](TOVMasterImage& c) { c.ConvertFormat(code, nullptr); });
        });

    // Macro: the script window opens beside this one and tells it when a
    // script ends.
    on("DefineScript1", [this](vcl::TComponent*) {
        if (!TOVMasterLiveFilter::IsBusy()) DefineScript();
    });
    // The names are the slot number followed by a fixed 1: slot 1 is "Script11" and slot 8 is
    // "Script81". UpdateScriptMenu builds them in the same way.
    for (int32_t slot = 1; slot <= 8; ++slot)
        on("Script" + std::to_string(slot) + "1", [this, slot](vcl::TComponent*) {
            if (TOVMasterLiveFilter::IsBusy()) return;
            // The script window may not be available, so the slot is loaded only when DefineScript
            // returns one.
            if (TFormScript* script = DefineScript()) script->LoadLibraryScript(slot);
        });
    // The slot is not captured: Macro11Click reads it from the sender's Tag, which also serves a
    // toolbar button made from the item. The Tags in the item table must therefore agree with the
    // names.
    for (int32_t slot = 1; slot <= kMacroSlotCount; ++slot)
        on("Macro" + std::to_string(slot) + "1", [this](vcl::TComponent* sender) { Macro11Click(sender); });
    on("ApMacro1", [this](vcl::TComponent*) { ApMacro1Click(); });
    on("ApScript1", [this](vcl::TComponent*) { ApScript1Click(); });

    // Plug-in
    on("CameraControl9", [this](vcl::TComponent* sender) { CameraControl9Click(sender); });
    on("CameraControl6", [this](vcl::TComponent* sender) { AllPlugins1Click(sender); });

    // Window
    const auto restoreAll = [] {
        // Brings the image windows back to normal size before they are laid out. TileImageWindows
        // passes over minimised windows, so without this step they would be missing from the
        // tiling.
        if (OVMasterImages != nullptr) OVMasterImages->SetWindowStateAll(vcl::TWindowState::wsNormal);
    };
    on("WindowCascade1", [this, restoreAll](vcl::TComponent*) {
        restoreAll();
        MdiArea.cascadeSubWindows();
    });
    on("WindowTileHorizontal1", [this, restoreAll](vcl::TComponent*) {
        restoreAll();
        TileImageWindows(MdiArea, true);
    });
    on("WindowTileVertical1", [this, restoreAll](vcl::TComponent*) {
        restoreAll();
        TileImageWindows(MdiArea, false);
    });
    // No restoring here, unlike the three commands above: this one works on the minimised windows
    // alone.
    on("WindowArrange1", [this](vcl::TComponent*) { ArrangeIcons(MdiArea); });
    on("WindowMinimize1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->SetWindowStateAll(vcl::TWindowState::wsMinimized);
    });
    on("WindowMaximize1", [](vcl::TComponent*) {
        if (OVMasterImages != nullptr) OVMasterImages->SetWindowStateAll(vcl::TWindowState::wsMaximized);
    });
    // The view fits the whole image into the window as it is; the window
    // keeps its size and its rendered picture.
    on("FitToWindow1", [this](vcl::TComponent*) {
        if (IMainChild* child = ActiveMDIChild()) child->ZoomReset();
    });
    on("FitToImage1", [doc](vcl::TComponent*) { doc([](TAstroDocument& d) { d.FitWindowToImage(); }); });
    // The loop only builds the names. Toolb1Click decides by the sender's Tag which bar or panel
    // to switch, so the sender has to be passed through.
    for (int32_t tag = 1; tag <= 6; ++tag)
        on("Toolb" + std::to_string(tag), [this](vcl::TComponent* sender) { Toolb1Click(sender); });
}

// The second half of the wiring, called from WireMenuHandlers. It has its own helper for setting
// handlers because the one there is local to that method.
void TMainForm::WireToolCommandHandlers()
{
    const auto on = [this](std::string_view name, vcl::TNotifyEvent handler) {
        Item(name).OnClick = std::move(handler);
    };
    // Edit: themes (the language items are wired as the menu is built).
    for (const TThemeItem& theme : ThemeItems())
        on(theme.Name, [this](vcl::TComponent* sender) { UIRed2Click(sender); });
    on("RememberTheme1", [this](vcl::TComponent*) { RememberTheme1Click(); });
    on("UIReset1", [this](vcl::TComponent*) { UIReset1Click(); });
    // View: the tool windows bound to the active document.
    on("Histogram1", [](vcl::TComponent*) { TOVMasterTool::ShowHistogram(); });
    // The Show commands are static and need no object, so they have no null test; the commands
    // below that go through OVMasterTool do.
    on("Localzoom1", [](vcl::TComponent*) { TOVMasterTool::ShowZoom(); });
    on("ThreeD1", [](vcl::TComponent*) { TOVMasterTool::Show3D(); });
    on("Header1", [](vcl::TComponent*) { TOVMasterTool::ShowHeader(); });
    on("Stars1", [](vcl::TComponent*) { TOVMasterTool::ShowStars(); });
    // Tools
    on("Starchartshow1", [](vcl::TComponent*) { TOVMasterTool::ShowOnChart(-1, -1); });
    on("PreProcess1", [](vcl::TComponent*) {
        if (OVMasterTool != nullptr) OVMasterTool->RunPreprocessing(true, {});
    });
    on("PreprocessingReports1", [](vcl::TComponent*) {
        if (OVMasterTool != nullptr) OVMasterTool->PreprocessingReports();
    });
    on("SurveyDownload1", [this](vcl::TComponent*) {
        if (OVMasterTool != nullptr) OVMasterTool->SurveyDownload(BinaryDownload());
    });
    // Both items lead to one method, which tells them apart by the sender; passing null instead
    // would lose the difference.
    on("FindCenterPlate1", [this](vcl::TComponent* sender) { FindCenterPlate1Click(sender); });
    on("FindCenterPlate2", [this](vcl::TComponent* sender) { FindCenterPlate1Click(sender); });
    on("BatchSaveStars1", [this](vcl::TComponent*) { BatchSaveStars1Click(); });
    on("Photometry1", [](vcl::TComponent*) {
        if (TAstroDocument* document = ActiveDocument()) ShowPhotometryDialog(document, false);
    });
    on("AperturePhotometry1", [this](vcl::TComponent*) { AperturePhotometry1Click(); });
    on("BatchPhotometry1", [](vcl::TComponent*) {
        if (OVMasterTool != nullptr) OVMasterTool->BatchPhotometry();
    });
    // Help
    on("Guide1", [this](vcl::TComponent*) { Guide1Click(); });
    on("Keyw1", [this](vcl::TComponent*) { Keyw1Click(); });
    on("PDFManual1", [this](vcl::TComponent*) { PDFManual1Click(); });
    on("AlwaysOnTop1", [this](vcl::TComponent*) { AlwaysOnTop1Click(); });
    on("WebSite1", [this](vcl::TComponent*) { WebSite1Click(); });
    on("WebSiteMirror1", [this](vcl::TComponent*) { WebSiteMirror1Click(); });
    on("About1", [](vcl::TComponent*) { About1Click(); });
    on("Options1", [this](vcl::TComponent*) { Options1Click(); });
    on("OptionsChart1", [](vcl::TComponent*) {
        if (TFormOptionsChart* options = FormOptionsChart()) options->ShowModal();
    });
    // The same options dialog as Options1, opened through ShowRawPage.
    on("Import1", [](vcl::TComponent*) {
        if (TFormOptions* options = FormOptions()) options->ShowRawPage();
    });
}

void TMainForm::Options1Click()
{
    TFormOptions* options = FormOptions();
    if (options == nullptr) return;
    options->ShowOptions();
    Item("ZoomMode1").SetChecked(GlobalOptions.WheelZoomMode);
}

void TMainForm::About1Click()
{
    ShowAbout();
}

// Tells ApplyMenuStates whether a command can be carried out at present. The tests run from the
// specific to the general: live dialogs, the camera window, the tool commands, and last the script
// window, which decides for every name the others do not know. A new kind of command must
// therefore be tested before the last line.
bool TMainForm::CommandAnswered(std::string_view name) const
{
    // A live-dialog item depends only on whether a factory for its dialog has been registered; the
    // dialog itself need not exist yet.
    if (const std::optional<TLiveDialog> kind = LiveDialogOfItem(name)) return HasLiveDialogFactory(*kind);
    // It is enough that the camera window exists or that something can make it, since it is made
    // at its first use.
    if (name == "CameraControl9") return FormGUIMain() != nullptr || static_cast<bool>(FormGUIMainMaker());
    // The condition tests whether there is an answer, not what it is. An answer of false ends the
    // search here; only an empty one, for an item that is no tool command, goes on to the script
    // window.
    if (std::optional<bool> answered = ToolCommandAnswered(name)) return *answered;
    return static_cast<bool>(ScriptWindowShower());
}

// Shows the script window and returns it, or null when there is none. It can be called any number
// of times: OnStop is simply set again. The script items, the script slots and the batch command
// all come through here, so whichever opens the window, this form learns when a script ends.
TFormScript* TMainForm::DefineScript()
{
    ShowScriptWindow(this, false);
    TFormScript* script = vcl::FindForm<TFormScript>();
    if (script != nullptr) script->OnStop = [this] { ScriptEnded(); };
    return script;
}

// Takes a snapshot of everything the menu rules look at: windows, options, document and
// clipboards. The rules then work on plain values. The method changes nothing, and its result is
// out of date as soon as any of these change, so each update takes a new one.
TMenuStateInput TMainForm::MenuStateInput(TAstroDocument* document) const
{
    TMenuStateInput input;
    input.ImageCount = MDIChildCount();
    input.ChartExists = FormChart() != nullptr;
    // Slots count from 1 and the arrays from 0: slot 1 fills element 0 and slot 8 element 7.
    for (int32_t slot = 1; slot <= 8; ++slot) {
        input.ScriptSlotSet[static_cast<size_t>(slot - 1)] =
            !GlobalOptions.Filters.GetScriptFile(slot).empty();
        input.MacroSlotFilled[static_cast<size_t>(slot - 1)] = !IsMacroSlotEmpty(slot);
    }
    if (document == nullptr) document = ActiveDocument();
    // A document without image data counts as none. The fields inside this block then keep the
    // defaults of TMenuStateInput, while those outside it are filled in either case.
    if (document != nullptr && document->Image) {
        const TAImage& image = *document->Image;
        input.HasDocument = true;
        input.Calibrated = document->HasAstrometry();
        input.Photometric = document->HasPhotometry();
        input.Distortion = document->CanCorrectDistortions();
        input.FloatData = image.FloatData;
        input.Colour = image.IsColor();
        input.HasMask = image.HasActiveMask();
        input.MaskImage = document->Kind == 3;
        input.CanUndo = document->CanUndo();
        input.HasUndoLevel = document->UndoLevelCount() > 0;
        input.HasAnnotations = document->HasAnnotations();
    }
    input.GridMarker = GlobalOptions.Image.GridMarker;
    input.MaskUndoHolds = MaskUndo().Serial() != 0;
    // The program's own stored image is asked first; the system clipboard is queried only when
    // that holds nothing.
    input.ImageClipboard = StoredImageHasData() || vcl::UiServices().ClipboardHasPicture();
    input.MaskClipboard = MaskClipboard().IsAllocated();
    input.EditMode = GlobalOptions.EditMode;
    return input;
}

// The one place where computed states reach the items. The states come in by reference because
// ApplyCommandSeams may change them, and it has to run before the loop so that a command nobody
// can carry out is not switched on even for a moment.
void TMainForm::ApplyMenuStates(TMenuStates& states)
{
    ApplyCommandSeams([this](std::string_view name) { return CommandAnswered(name); }, states);
    for (const auto& [name, state] : states) {
        vcl::TMenuItem* item = FindItem(name);
        // A name without a menu item is passed over, so the rules may mention items this menu does
        // not have.
        if (item == nullptr) continue;
        // Each of the three tests asks whether the rule said anything, not whether it said yes. A
        // stored false is applied as well; only an empty value leaves the item as it is.
        if (state.Enabled) item->SetEnabled(*state.Enabled);
        if (state.Checked) item->SetChecked(*state.Checked);
        if (state.Visible) item->SetVisible(*state.Visible);
    }
}

// Refreshes the menus, the tool buttons and the palette bar after a change of the active window.
// The general states for the activation are applied first and those of the active document
// afterwards, so where both name an item the document has the last word.
void TMainForm::UpdateImageMenuAndPalette()
{
    // While the wait window shows, a command is at work and nothing is refreshed. The update is
    // dropped here, not put off.
    if (TFormWait* wait = FormWait(); wait != nullptr && wait->isVisible()) return;
    const TMenuStateInput input = MenuStateInput(nullptr);
    // With the last image gone, what was kept across images is dropped: the mask undo and the
    // duplicate names are cleared and the cascade starts again from 0.
    if (input.ImageCount == 0) {
        ClearMaskUndo();
        ClearDuplicateNames();
        GlobalOptions.CascadeIndex = 0;
    }
    TMenuStates states;
    ActivationMenuStates(input, states);
    ApplyMenuStates(states);
    EnableMaskToolsButtons(input.ImageCount > 0);
    UpdateAnnotationEditorButtons(input.ImageCount > 0, ActiveDocument());
    // There may be image windows without an active one. The palette bar and the document's menus
    // are then left as they are; they are refreshed when a window is active, and the palette bar
    // also when no image is left.
    if (input.ImageCount == 0 || ActiveMDIChild() != nullptr) {
        UpdatePaletteBar();
        if (ActiveMDIChild() != nullptr) UpdateImageMenus(nullptr);
    }
}

void TMainForm::ActiveFormChanged()
{
    // An update already waiting in the queue will see this change too, so several changes in a row
    // lead to a single refresh.
    if (menuUpdatePending_) return;
    menuUpdatePending_ = true;
    // The queued call runs when control is back in the event loop. This form is given as its
    // context object, so Qt drops the call if the form is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a change caused by the update itself can queue
            // another one. Cleared afterwards, such a change would be lost.
            menuUpdatePending_ = false;
            UpdateImageMenuAndPalette();
        },
        Qt::QueuedConnection);
}

// Null means the active document. Without any document nothing is applied and the items keep their
// states; UpdateImageMenuAndPalette deals with the case of no image.
void TMainForm::UpdateImageMenus(TAstroDocument* document)
{
    if (document == nullptr) document = ActiveDocument();
    if (document == nullptr) return;
    const TMenuStateInput input = MenuStateInput(document);
    TMenuStates states;
    DocumentMenuStates(input, states);
    ApplyMenuStates(states);
}

// Unlike UpdateImageMenus this goes on without a document: the undo rules then work on the default
// values of the input.
void TMainForm::UpdateUndoMenus(TAstroDocument* document)
{
    if (document == nullptr) document = ActiveDocument();
    TMenuStates states;
    UndoMenuStates(MenuStateInput(document), states);
    ApplyMenuStates(states);
}

void TMainForm::UpdateClipboardMenus()
{
    TMenuStates states;
    // The present state of MaskCreate1 is one of the inputs, so a change to that item has to be
    // applied before this method is called.
    ClipboardMenuStates(MenuStateInput(nullptr), Item("MaskCreate1").Enabled(), states);
    ApplyMenuStates(states);
}

// Needs only the edit mode, so it does without the full snapshot and leaves the document and the
// clipboards unread.
void TMainForm::UpdateToolModeButtons()
{
    TMenuStates states;
    ToolModeMenuStates(GlobalOptions.EditMode, states);
    ApplyMenuStates(states);
}

// Names the script items after their files, or "Script 3" for an empty slot 3, with the word
// translated. The captions have to be set before the loop over the buttons, because the button
// hints are built from them.
void TMainForm::UpdateScriptMenu()
{
    for (int32_t slot = 1; slot <= 8; ++slot) {
        const bool set = !GlobalOptions.Filters.GetScriptFile(slot).empty();
        Item("Script" + std::to_string(slot) + "1")
            .SetCaption(QString::fromStdString(set ? GlobalOptions.Filters.GetScriptName(slot)
                                                   : Translate("Script") + " " + std::to_string(slot)));
    }
    // Two of the slots are looked up as buttons. The text before the bar is the short hint and the
    // text after it the longer one, as VCL hints are written.
    for (const char* name : {"Script11", "Script21"})
        if (vcl::TToolbarButton* button = ButtonOf(name))
            button->SetHint(Item(name).Caption() + "|" + Item(name).Hint());
}

void TMainForm::UpdateMacroMenu()
{
    for (int32_t slot = 1; slot <= kMacroSlotCount; ++slot)
        Item("Macro" + std::to_string(slot) + "1")
            .SetCaption(QString::fromStdString(IsMacroSlotEmpty(slot)
                                                   ? Translate("Macro") + " " + std::to_string(slot)
                                                   : GlobalOptions.Filters.GetMacro(slot)));
    // The two define commands are included although their captions are not changed above; their
    // hints are rebuilt from what the items say now.
    for (const char* name : {"DefineScript1", "DefineMacro1", "Macro11", "Macro21", "Macro31", "Macro41"})
        if (vcl::TToolbarButton* button = ButtonOf(name))
            button->SetHint(Item(name).Caption() + "|" + Item(name).Hint());
}

void TMainForm::ApMacro1Click()
{
    if (TOVMasterLiveFilter::IsBusy()) return;
    // A new processor for each run, so no state of the last run is carried over in it. It is
    // destroyed before the condition is read, which works because ApplyAgain lives outside it.
    do {
        TAutoProcessor processor;
        processor.RunMacro();
    } while (ApplyAgain);
}

void TMainForm::ApScript1Click()
{
    if (TOVMasterLiveFilter::IsBusy()) return;
    // The batch gets a way to fetch the script window rather than a pointer to it, so it asks
    // through DefineScript each time and also gets the end notification set up.
    InstallBatchScript([this] { return DefineScript(); });
    DefineScript();
    // Lets the events queued by opening the script window be handled, followed by a short pause,
    // before the batch takes over.
    vcl::ProcessMessages();
    platform::SleepMs(100);
    do {
        TAutoProcessor processor;
        processor.RunScript();
    } while (ApplyAgain);
}

void TMainForm::Macro11Click(vcl::TComponent* sender)
{
    if (TOVMasterLiveFilter::IsBusy()) return;
    // The slot is the sender's Tag. SenderTag gives 0 for a sender that is neither a menu item nor
    // its button. Whenever PlayMacro returns false the user is told that the macro is empty.
    if (!PlayMacro(ActiveDocument(), SenderTag(sender)))
        vcl::ShowInfoBox(Translate("Macro"), Translate("This Macro is empty."));
}

void TMainForm::AddWindowMenuItem(IMainChild& window)
{
    // Count includes the fixed items of the menu, not just the windows. A window beyond the limit
    // gets no entry, and the two methods below then find nothing for it and do nothing.
    if (Window1.Count() >= kWindowMenuLimit) return;
    auto item = std::make_unique<vcl::TMenuItem>();
    IMainChild* target = &window;
    // The handler keeps a plain pointer to the window, so RemoveWindowMenuItem must be called
    // before the window is gone; a click on an entry left behind would reach a dead object.
    item->OnClick = [target](vcl::TComponent*) { target->BringToFront(); };
    Window1.Add(item.get());
    // The item was made without an owner, so the map owns it. Moving the unique_ptr does not move
    // the item, and the pointer given to the menu stays valid.
    windowItems_[target] = std::move(item);
}

void TMainForm::UpdateWindowMenuItem(IMainChild& window, const std::string& caption)
{
    const auto found = windowItems_.find(&window);
    if (found == windowItems_.end()) return;
    const QString text = QString::fromStdString(caption);
    // In a menu caption a single ampersand marks the access key, so "M81 & M82" has to be written
    // "M81 && M82" to show as it is. The replacement works on a copy because the hint below takes
    // the plain text.
    found->second->SetCaption(QString(text).replace('&', "&&"));
    found->second->SetHint(text);
}

void TMainForm::RemoveWindowMenuItem(IMainChild& window)
{
    // Erasing the entry destroys the item and its handler with it. For a window that never got an
    // entry this does nothing.
    windowItems_.erase(&window);
}

TOpenAstroDialog& TMainForm::OpenDialog()
{
    // The dialog is set up once and kept, so its callbacks are wired a single time. A new
    // selection and a click on the preview box both read the file again; painting only draws what
    // was read. The callbacks use AOpenDlg directly, which is sound because they run only after it
    // exists.
    if (!AOpenDlg) {
        AOpenDlg = std::make_unique<TOpenAstroDialog>();
        AOpenDlg->MultiSelect = true;
        AOpenDlg->DefaultExt = "fit";
        AOpenDlg->OnSelectionChange = [this](vcl::TComponent*) { AOpenDlgSelectionChange(); };
        AOpenDlg->PicturePaintBox().OnPaint = [this](vcl::TComponent*) { ShowOpenPreview(); };
        AOpenDlg->CheckPreview().OnClick = [this](vcl::TComponent*) { AOpenDlgSelectionChange(); };
    }
    return *AOpenDlg;
}

// Prepares the shared dialog, runs it and hands the chosen files to OpenChosenFiles, which reaches
// this window only through the callbacks of the host. The dialog object is reused, so what the
// last showing left in its header text, label and Tag has to be cleared first.
void TMainForm::Open1Click()
{
    TOpenAstroDialog& dialog = OpenDialog();
    vcl::TFileDialogParams initial;
    GlobalOptions.SetDialogInitialDir(initial, false);
    // Replaced only when the options name a folder; otherwise the one kept by AOpenDlgClose stays
    // in force.
    if (!initial.InitialDir.empty()) dialog.InitialDir = initial.InitialDir;
    dialog.Filter = GlobalOptions.ImageFileFilter(false);
    dialog.FITS_Header().SetText(QString());
    dialog.HeaderLabel().SetCaption(QString());
    dialog.CheckPreview().SetCaption(QString::fromStdString(Translate("Preview")));
    dialog.Tag = 0;
    vcl::SetControlFontColor(dialog.FITS_Header(), ColorBlend(vcl::SysColor(vcl::clWindowText),
                                                              vcl::SysColor(vcl::clBtnFace), 188));
    const bool chosen = dialog.Execute();
    // Comes before the test of the result, so the folder is remembered after a Cancel too.
    AOpenDlgClose();
    if (!chosen) return;
    // Read as soon as the dialog closes and before the events are pumped, as the user may let go
    // of the key in the meantime.
    const bool shift = KeyDown(vcl::VK_SHIFT);
    vcl::ProcessMessages();
    // Escape during an earlier opening may have left this set, and the new files would then be
    // skipped. It is cleared after the pumping, so only what happens from here on counts.
    OpenCancelled = false;
    TOpenFilesHost host;
    host.OpenFile = [](const std::string& file, int32_t frame) -> TAstroDocument* {
        if (OVMasterImage == nullptr) return nullptr;
        TAstroDocument* document = OVMasterImage->OpenFile(file, frame, false);
        GlobalOptions.FileDialogUsed = true;
        return document;
    };
    host.AddRecent = [this](const std::string& file, TAstroDocument* document) {
        RecentMng.AddFile(file, {}, document->IconBitmap());
    };
    host.OpenOtherFrames = [](TAstroDocument* document, const std::string& file) {
        if (OVMasterImage != nullptr) OVMasterImage->OpenOtherFrames(document, file);
    };
    // Reads the member at each call, so an Escape that arrives while one file is loading is seen
    // the next time the host is asked.
    host.Cancelled = [this] { return OpenCancelled; };
    OpenChosenFiles(dialog.Files, shift, host);
}

void TMainForm::AOpenDlgSelectionChange()
{
    TOpenAstroDialog& dialog = *AOpenDlg;
    // Tag is the signal to ShowOpenPreview: 1 for a picture to draw, 0 for none. It is cleared
    // first, so a file that cannot be previewed does not leave the last one's picture standing.
    dialog.Tag = 0;
    TOpenPreview preview;
    const std::string& file = dialog.SelectedFile();
    if (dialog.CheckPreview().Checked() && !file.empty() && platform::FileExists(file)) {
        const vcl::TPaintBox& box = dialog.PicturePaintBox();
        // Given the size of the paint box before the file is read, so the reader gets a target
        // that matches the space on screen.
        OpenPreviewBitmap.SetSize(box.Width(), box.Height());
        preview = ReadOpenPreview(file, &OpenPreviewBitmap);
    }
    if (preview.Shown) {
        // While a preview shows, the check box carries the file name; ShowOpenPreview puts the
        // word "Preview" back when there is nothing to draw.
        dialog.CheckPreview().SetCaption(QString::fromStdString(std::string(ExtractFileName(file))));
        dialog.HeaderLabel().SetCaption(QString::fromStdString(preview.Summary));
        QStringList lines;
        for (const std::string& line : preview.HeaderLines)
            lines.push_back(QString::fromStdString(line));
        dialog.FITS_Header().SetText(lines.join('\n'));
        dialog.Tag = 1;
    } else {
        dialog.HeaderLabel().SetCaption(QString());
        dialog.FITS_Header().SetText(QString());
    }
    // Nothing is drawn here. The box is marked for repainting, and its OnPaint then calls
    // ShowOpenPreview with the new Tag and bitmap.
    dialog.PicturePaintBox().Invalidate();
}

void TMainForm::ShowOpenPreview()
{
    TOpenAstroDialog& dialog = *AOpenDlg;
    vcl::TPaintBox& box = dialog.PicturePaintBox();
    vcl::TCanvas& canvas = box.Canvas();
    const int32_t w = box.Width();
    const int32_t h = box.Height();
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Brush.Color = vcl::clBtnFace;
    // The background is filled first because the picture may be smaller than the box and would
    // leave remains of the last one around it.
    canvas.FillRect({0, 0, w, h});
    if (dialog.Tag == 1 && OpenPreviewBitmap.Width() > 0) {
        // Centres the picture: in a box 200 wide a bitmap of 120 starts at (200 - 120) / 2 = 40.
        canvas.Draw((w - OpenPreviewBitmap.Width()) / 2, (h - OpenPreviewBitmap.Height()) / 2,
                    vcl::ImageOfBitmap(OpenPreviewBitmap));
        return;
    }
    // Nothing to show: a crossed frame in light red.
    canvas.Pen.Color = 0x00B8B8EC;
    canvas.Pen.Style = vcl::psSolid;
    // A clear brush keeps the rectangle from being filled with the colour set above, so only the
    // outline is drawn.
    canvas.Brush.Style = vcl::bsClear;
    canvas.Rectangle(1, 1, w - 1, h - 1);
    canvas.MoveTo(1, 1);
    canvas.LineTo(w - 1, h - 1);
    canvas.MoveTo(w - 1, 1);
    canvas.LineTo(1, h - 1);
    dialog.CheckPreview().SetCaption(QString::fromStdString(Translate("Preview")));
}

void TMainForm::AOpenDlgClose()
{
    // The next show starts where the user left it (unless the options name
    // a folder): each show makes a new dialog, which remembers nothing.
    AOpenDlg->InitialDir = AOpenDlg->LastFolder();
}

void TMainForm::OptimizeJPEG1Click()
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr || document->DisplayBitmap() == nullptr) return;
    document->DeselectAnnotations();
    // An existing JPEG window is used again; one is made only when the registry has none.
    TFormJpeg* form = vcl::FindForm<TFormJpeg>();
    if (form == nullptr) form = vcl::CreateForm<TFormJpeg>(nullptr);
    // With the option that saves marks, the grid, compass and scale bar go
    // into the picture; the window leaves them off its own paint meanwhile.
    document->DrawMarksIntoBitmap();
    form->SetBitmap(document->DisplayBitmap());
    // The document can be closed while the modal window runs. The watch notices this, and the
    // pointer must not be used after ShowModal until StillOpen has been asked.
    const TDocumentWatch watch(document);
    // Set for the time of the dialog and taken back right after it. RefreshMarks follows the
    // reset, so the marks are redone under the normal rule, whether the user chose OK or Cancel.
    document->JpegPreviewShown = true;
    const vcl::TModalResult result = form->ShowModal();
    // With the document gone there is no flag to take back and no name to suggest, so the command
    // ends here without saving.
    if (!watch.StillOpen()) return;
    document->JpegPreviewShown = false;
    document->RefreshMarks();
    // The window only compresses: the file the user asked for by OK is
    // written here, whole or not at all.
    if (result != vcl::mrOk || form->JpegBytes.empty()) return;
    vcl::TFileDialogParams dialog;
    dialog.DefaultExt = "jpg";
    dialog.Filter = "JPEG  *.jpg|*.jpg;*.jpeg";
    // Suggests the image's own name without its folder and with the new extension: a path ending
    // in m31.fit gives m31.jpg.
    dialog.FileName = ChangeFileExt(ExtractFileName(document->FilePath), ".jpg");
    dialog.OverwritePrompt = true;
    GlobalOptions.SetDialogInitialDir(dialog, true);
    if (!vcl::UiServices().SaveFileDialog(dialog)) return;
    platform::TReplacingFile file(dialog.FileName);
    // The steps run in this order and the first failure ends the chain, so Commit is reached only
    // after all bytes were written. Whichever step fails, the user sees one error box.
    if (!file.Open() || !file.Write(form->JpegBytes) || !file.Commit(false)) vcl::ShowWriteErrorBox();
}

void TMainForm::Browse1Click()
{
    TFormBrowse* browser = Browser();
    browser->ShowModal();
    vcl::ProcessMessages();
    // Asked for again, because the browser may have gone while the events were handled. This call
    // only finds an existing one, where Browser above supplies one to show.
    browser = ExistingBrowser();
    if (browser == nullptr) return;
    // The windows that take the files pull them from the browser while the
    // action is still set.
    static constexpr std::string_view kReceivers[] = {"PreProcess1", "ApMacro1", "ApScript1"};
    if (browser->Action == TFormBrowse::kActionOpen) {
        browser->OpenChosenFiles();
    } else if (browser->Action >= TFormBrowse::kActionPreprocess &&
               browser->Action <= TFormBrowse::kActionApplyScript) {
        // The action picks the receiver by its distance from kActionPreprocess: 0 is PreProcess1,
        // 1 is ApMacro1 and 2 is ApScript1. The action constants must stay consecutive and in the
        // order of the table.
        vcl::TMenuItem& receiver = Item(kReceivers[browser->Action - TFormBrowse::kActionPreprocess]);
        // Goes through the menu item, so the command runs just as if it had been chosen there,
        // including its own test for a busy live filter where it has one.
        if (receiver.OnClick) receiver.Click();
    }
    // Reset only now, after the receiver has run, since the receiver needs the action while it
    // takes the files. Left set, it would still stand at the next visit to the browser.
    browser->Action = TFormBrowse::kActionNone;
}

} // namespace ov
