// The main window's Language menu, colour themes and Help menu.

#include "app/mainwindow/MainForm.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "app/mainwindow/HelpMenu.h"
#include "app/mainwindow/LanguageMenu.h"
#include "app/mainwindow/ThemeMenu.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/TRegyData.h"
#include "base/options/TOVOptions.h"
#include "ui/ColorSchemes.h"
#include "ui/Look.h"
#include "ui/MenuHelpers.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TCustomForm.h"
#include "vcl/UiServices.h"

#include <cmath>

namespace ov {

// The check mark shows the stored language, read fresh from the settings, not the one the program
// is running in: a choice made by English1Click takes effect at the next start.
void TMainForm::BuildLanguageMenu()
{
    TRegyData data;
    data.Load();
    vcl::TMenuItem& english = Item("English1");
    english.SetHint("EN - English");
    english.SetChecked(data.Language == "EN");
    english.OnClick = [this](vcl::TComponent* sender) { English1Click(sender); };
    for (const TLanguageItem& language : LanguageMenuItems(GlobalOptions.LanguageDir())) {
        auto item = std::make_unique<vcl::TMenuItem>(this);
        item->SetCaption(QString::fromStdString(language.Caption));
        item->SetHint(QString::fromStdString(language.Hint));
        item->SetChecked(language.Code == data.Language);
        item->OnClick = [this](vcl::TComponent* sender) { English1Click(sender); };
        // The submenu gets a plain pointer while languageItems_ owns the item, so the item must
        // stay in languageItems_ as long as the menu uses it.
        Item("language1").Add(item.get());
        languageItems_.push_back(std::move(item));
    }
}

// Shared by the English item and the items made from the language folder. The sender's hint, such
// as "EN - English", is both shown in the question and turned into the code to store.
void TMainForm::English1Click(vcl::TComponent* sender)
{
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (item == nullptr) return;
    const std::string hint = item->Hint().toStdString();
    if (vcl::AskOkCancel(Translate("Confirm"), Translate("New language (next session) : ") + hint) !=
        vcl::IDOK)
        return;
    CheckOnlyMenuItem(Item("language1"), item);
    // The stored record is loaded before it is saved, so that just Language changes and the other
    // settings go back as they were read.
    TRegyData data;
    data.Load();
    data.Language = LanguageCodeOfHint(hint);
    data.Save(GlobalOptions.ProgramFolder);
}

// Handler of all theme items. The sender tells which theme is meant; a sender that is no theme
// item changes nothing.
void TMainForm::UIRed2Click(vcl::TComponent* sender)
{
    const TThemeItem* theme = nullptr;
    // The pointer outlives this loop and is compared by address below, so ThemeItems() has to hand
    // out the same lasting storage at each call. The null test keeps a null sender from matching
    // an item that FindItem does not find.
    for (const TThemeItem& candidate : ThemeItems())
        if (sender != nullptr && sender == FindItem(candidate.Name)) theme = &candidate;
    if (theme == nullptr) return;
    ApplySysColorScheme(theme->Scheme);
    for (const TThemeItem& other : ThemeItems())
        Item(other.Name).SetChecked(&other == theme);
    // The tag records whether a scheme other than 0 is in force. StoreThemeAtClose reads it to
    // decide whether there are colours to put back.
    Item("UINormal1").Tag = theme->Scheme == 0 ? 0 : 1;
    // From here on the parts that derive their look from the system colours are redone, so these
    // calls must follow ApplySysColorScheme.
    UpdateDisplayBar();
    SetDesktopBrightness(GlobalOptions.Misc.DesktopBrightness);
    if (OVMasterImages != nullptr)
        OVMasterImages->SetTabStyleAll(
            static_cast<int32_t>(std::nearbyint(GlobalOptions.Misc.WindowBrightness)));
    SetIconsMode(GlobalOptions.Misc.IconsMode);
    vcl::SetAllFormsDarkTitleBar(theme->DarkTitleBars);
}

void TMainForm::RememberTheme1Click()
{
    vcl::TMenuItem& item = Item("RememberTheme1");
    item.SetChecked(!item.Checked());
}

void TMainForm::UIReset1Click()
{
    RestoreSysColorTable();
    // Going through the normal click path also brings the check marks, bars, icons and title bars
    // in line with the restored colours.
    UIRed2Click(&Item("UINormal1"));
    Item("UIReset1").SetEnabled(false);
}

// Has to run before ApplyRememberedTheme, which reads the outcome from the menu items: theme items
// disabled, or the reset item visible.
void TMainForm::PrepareThemes()
{
    BuildSysColorSchemes();
    if (InstanceMode == InstanceSecond) {
        // The colours belong to the first instance.
        for (const TThemeItem& theme : ThemeItems())
            Item(theme.Name).SetEnabled(false);
    } else if (IsProgramSysColorScheme()) {
        Item("UIReset1").SetVisible(true);
        Item("UIResetSeparator1").SetVisible(true);
    }
}

void TMainForm::ApplyRememberedTheme()
{
    const TMiscOptions& misc = GlobalOptions.Misc;
    // A visible reset item means that program colours were already in place at the start, and a
    // disabled theme item that this is a second instance. In both cases the remembered theme is
    // left alone.
    if (!Item("UIReset1").Visible() && Item("UIDarkest1").Enabled() && misc.LastTheme > 0 &&
        misc.RememberTheme)
        if (const TThemeItem* theme = ThemeItemOfScheme(misc.LastTheme)) UIRed2Click(&Item(theme->Name));
    Item("RememberTheme1").SetChecked(misc.RememberTheme);
}

void TMainForm::StoreThemeAtClose()
{
    TMiscOptions& misc = GlobalOptions.Misc;
    // 0 stands for no theme to bring back. With scheme 3 checked and remembering switched on, the
    // loop below stores 3, and ApplyRememberedTheme picks it up through its test for a value above
    // 0.
    misc.LastTheme = 0;
    misc.RememberTheme = Item("RememberTheme1").Checked();
    const bool applied = Item("UINormal1").Tag != 0;
    if (applied && misc.RememberTheme)
        for (const TThemeItem& theme : ThemeItems())
            if (theme.Scheme > 0 && Item(theme.Name).Checked()) misc.LastTheme = theme.Scheme;
    // The system colours are put back just when this window has changed them, so closing an
    // untouched instance does not disturb them.
    if (applied) ApplySysColorScheme(0);
}

void TMainForm::Guide1Click()
{
    HelpHandler(HelpCommandContext, 0);
}

void TMainForm::Keyw1Click()
{
    HelpHandler(HelpCommandContext, HelpDataIndex);
}

void TMainForm::PDFManual1Click()
{
    OpenPdfManual();
}

void TMainForm::AlwaysOnTop1Click()
{
    GlobalOptions.Misc.GuideOnTop = !GlobalOptions.Misc.GuideOnTop;
    Item("AlwaysOnTop1").SetChecked(GlobalOptions.Misc.GuideOnTop);
}

void TMainForm::WebSite1Click()
{
    OpenWebSite(false);
}

void TMainForm::WebSiteMirror1Click()
{
    OpenWebSite(true);
}

} // namespace ov
