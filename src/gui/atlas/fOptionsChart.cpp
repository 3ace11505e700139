/*
 * Lays out the atlas options dialog in code and moves option values between its controls and
 * GlobalOptions. FormShow loads the controls and records the starting Choice in State, edits while
 * the dialog is visible mark State further, and OK saves the controls and hands State with the new
 * Choice to ApplyOptionsChartOk. Closing in another way reloads the controls and runs
 * ApplyOptionsChartCancel. ValuesToControls and ControlsToValues mirror each other, so a new
 * option needs a line in both. The atlas window is reached through WithAtlas alone, which does
 * nothing when there is none.
 */
#include "atlas/fOptionsChart.h"

#include "app/HelpTopics.h"
#include "atlas/DeepSkyLookup.h"
#include "atlas/IFormOptions.h"
#include "atlas/fChart.h"
#include "base/Colors.h"
#include "base/NumberTexts.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "documents/forms/IFormChart.h"
#include "tools/DialogControls.h"
#include "ui/FormHelpers.h"
#include "ui/ListBoxHelpers.h"
#include "ui/ListPainters.h"
#include "ui/Look.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include "vcl/FormRegistry.h"

#include <QAbstractItemView>
#include <QDir>

#include <algorithm>
#include <tuple>

namespace ov {

namespace {

constexpr int32_t kAtlasHelpTopic = 714;
// Colours of the overlaid images when their text is no colour (RGB order).
constexpr int32_t kDefaultImagesColor = 0xD0D0F0;
constexpr int32_t kDefaultBlinkColor = 0xFFFFFF;

QString OptText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

int32_t IntOf(TNumEdit& edit)
{
    return edit.GetIntValue();
}

// The atlas window's services to the dialog.
class TChartOptionsTarget : public IOptionsChartTarget
{
public:
    // Keeps a plain reference to the window, so an object of this class must not outlive it;
    // WithAtlas makes one for the length of a single call.
    explicit TChartOptionsTarget(TFormChart& chart) : chart_(chart) {}
    bool IsVisible() const override { return chart_.isVisible(); }
    // Making the providers frees the old ones first.
    void RecreateProviders() override { chart_.Engine.CreateProviders(); }
    void ConfigureProviders() override { chart_.Engine.ConfigureProviders(); }
    void ClearMinorPlanets() override { chart_.ClearMinorPlanets(); }
    void UpdateEphemerides() override { chart_.UpdateEphemerides(); }
    void StampSiteHint() override { chart_.StampSiteHint(); }
    void Recentre() override { chart_.Recentre(); }
    void Redraw() override { chart_.Redraw(); }

private:
    TFormChart& chart_;
};

} // namespace

TFormOptionsChart* FormOptionsChart()
{
    return vcl::FindForm<TFormOptionsChart>();
}

// The captions set in the building methods are plain English; FormCreate translates them
// afterwards and then composes the ones made of several parts.
TFormOptionsChart::TFormOptionsChart(QWidget* parent) : TForm(parent)
{
    SetCaption("Star atlas");
    HelpContext = kAtlasHelpTopic;
    // OK and Cancel are the ways out.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    PCOptions.addTab(&TabOpt, "Options");
    PCOptions.addTab(&TabCat, "Catalogs");
    PCOptions.setGeometry(ScaleByDpi(6), ScaleByDpi(6), ScaleByDpi(628), ScaleByDpi(430));
    BuildOptionsTab();
    BuildCatalogsTab();
    const int32_t top = ScaleByDpi(444);
    const std::pair<TXMButton*, const char*> buttons[] = {
        {&ButDefault, "Default values"}, {&ButOk, "OK"}, {&ButCa, "Cancel"}, {&ButHe, "Help"}};
    int32_t x = ScaleByDpi(6);
    // At 100% scale the buttons start at 6, 336, 434 and 532: the gap of 200 after the wide
    // Default button pushes the other three to the right, and the last one ends at 622 of 640.
    for (const auto& [button, caption] : buttons) {
        button->SetCaption(caption);
        button->setGeometry(x, top, ScaleByDpi(button == &ButDefault ? 130 : 90), ScaleByDpi(28));
        x += button->width() + ScaleByDpi(button == &ButDefault ? 200 : 8);
    }
    ButOk.SetDefault(true);
    ButCa.Cancel = true;
    setFixedSize(ScaleByDpi(640), ScaleByDpi(480));
    // Comes last, so that filling and limiting the controls above runs no handler on a half-built
    // dialog.
    WireHandlers();
}

TFormOptionsChart::~TFormOptionsChart() = default;

void TFormOptionsChart::BuildOptionsTab()
{
    const int32_t h = ScaleByDpi(20);
    const auto at = [h](QWidget& w, int32_t x, int32_t y, int32_t width) {
        w.setGeometry(ScaleByDpi(x), ScaleByDpi(y), ScaleByDpi(width), h);
    };
    const auto group = [](vcl::TGroupBox& box, const char* caption, int32_t x, int32_t y, int32_t w,
                          int32_t height) {
        box.SetText(caption);
        box.setGeometry(ScaleByDpi(x), ScaleByDpi(y), ScaleByDpi(w), ScaleByDpi(height));
    };
    group(GBShow, "Show", 6, 6, 190, 200);
    // Eight rows at steps of 22 put the last box at 20 + 7 * 22 = 174; it ends at 194, inside the
    // group's height of 200. A ninth would need a taller group.
    int32_t y = 20;
    for (auto [box, caption] :
         {std::pair{&CBShowGAL, "Galaxies"}, std::pair{&CBShowGC, "Globular clusters"},
          std::pair{&CBShowOC, "Open clusters"}, std::pair{&CBShowPN, "Planetary nebulas"},
          std::pair{&CBShowNEB, "Diffuse nebulas"}, std::pair{&CBShowUN, "Uncertain objects"},
          std::pair{&CBShowAsteroids, "Asteroids"}, std::pair{&CBShowComets, "Comets"}}) {
        box->SetText(caption);
        at(*box, 8, y, 176);
        y += 22;
    }
    group(GBCoordinates, "Coordinates", 6, 212, 190, 48);
    RBCoordHMS.SetText("h , m , s");
    at(RBCoordHMS, 8, 20, 80);
    RBCoordDegrees.SetText("Degrees");
    at(RBCoordDegrees, 96, 20, 86);

    group(GBStars, "Stars", 204, 6, 200, 128);
    CBStarsBayer.SetText("Bayer / Flamsteed");
    at(CBStarsBayer, 8, 20, 180);
    CBStarsColor.SetText("Color");
    at(CBStarsColor, 8, 42, 180);
    // The two edits and the box below them are rows as tall as an edit is
    // in the dialog's font.
    const int32_t editRow = std::max(h, EdStarsHalo.MinimumHeight()) + 1;
    int32_t row = ScaleByDpi(62);
    for (auto [label, edit, caption] : {std::tuple{&LabSaturation, &EdStarsSaturation, "Saturation"},
                                        std::tuple{&LabHalo, &EdStarsHalo, "Halo"}}) {
        label->SetText(caption);
        label->setGeometry(ScaleByDpi(8), row + 2, ScaleByDpi(90), h);
        edit->setGeometry(ScaleByDpi(100), row, ScaleByDpi(60), h);
        row += editRow;
    }
    CBVariableStars.SetText("Variable stars");
    CBVariableStars.setGeometry(ScaleByDpi(8), row, ScaleByDpi(180), h);
    // The group only ever grows: with the box at 112 its end is 112 + 20 + 2 = 134, more than the
    // 128 set above, while edits no taller than 20 leave 128 as it is.
    GBStars.resize(GBStars.width(), std::max(GBStars.height(), row + h + 2));
    SetUpNumEdit(EdStarsSaturation, 0, 100, 5, 0, true, 0);
    SetUpNumEdit(EdStarsHalo, 0, 100, 5, 0, true, 0);

    group(GBImages, "Overlapped images", 204, 140, 200, 120);
    // Moves down when the stars group has grown. With a height of 134 its bottom is 6 + 134 - 1 =
    // 139, so this group starts at 142 instead of 140; with 128 the sum is 136 and 140 stays.
    GBImages.move(GBImages.x(), std::max(GBImages.y(), GBStars.geometry().bottom() + 3));
    at(EdImagesColor, 8, 20, 80);
    ButImagesColor.SetCaption("...");
    at(ButImagesColor, 90, 20, 26);
    at(EdImagesOpacity, 122, 20, 60);
    at(EdBlinkColor, 8, 46, 80);
    ButBlinkColor.SetCaption("...");
    at(ButBlinkColor, 90, 46, 26);
    at(EdBlinkOpacity, 122, 46, 60);
    at(EdBlinkFrequency, 122, 70, 60);
    CBImageColorOnColor.SetText("Apply to color images");
    at(CBImageColorOnColor, 8, 94, 180);
    SetUpNumEdit(EdImagesOpacity, 0, 100, 5, 0, true, 0);
    SetUpNumEdit(EdBlinkOpacity, 0, 100, 5, 0, true, 0);
    SetUpNumEdit(EdBlinkFrequency, 100, 10000, 100, 100, true, 0);

    group(GBObs, "Observatory", 412, 6, 204, 96);
    at(LabName, 8, 20, 188);
    at(LabLon, 8, 42, 188);
    ButSetupObs.SetCaption("...");
    at(ButSetupObs, 8, 66, 60);
    ButOpenObs.SetCaption("Open");
    ButOpenObs.setToolTip("Open");
    at(ButOpenObs, 72, 66, 60);

    group(GBDeep, "Deep sky", 412, 108, 204, 84);
    CBCatPGC.SetText("PGC/LEDA");
    at(CBCatPGC, 8, 20, 180);
    CBCatPK.SetText("PK/PN");
    at(CBCatPK, 8, 40, 180);
    CBCatSharpless.SetText("Sharpless");
    at(CBCatSharpless, 8, 60, 180);
    group(GBNGC, "NGC-IC", 412, 198, 204, 96);
    RBCatOpen.SetText("OpenNGC");
    at(RBCatOpen, 8, 18, 180);
    RBCatOV.SetText("Orvetica 7/8");
    at(RBCatOV, 8, 38, 180);
    // Higher than the other rows and wrapped, because the note can take two lines. It stays hidden
    // until ShowNGCInUse has something to say.
    LabNGCInUse.setGeometry(ScaleByDpi(8), ScaleByDpi(58), ScaleByDpi(188), ScaleByDpi(34));
    LabNGCInUse.setWordWrap(true);
    LabNGCInUse.hide();

    group(GBFont, "Font", 6, 268, 398, 52);
    at(CBFontName, 8, 22, 200);
    at(EdFontSize, 214, 22, 50);
    SetUpNumEdit(EdFontSize, 6, 30, 1, 6, true, 0);
    // The step equals the button width of 26, so the three buttons touch at 272, 298 and 324;
    // FormCreate joins them into one row.
    int32_t x = 272;
    for (auto [button, caption] :
         {std::pair{&ButFontB, "B"}, std::pair{&ButFontI, "I"}, std::pair{&ButFontO, "O"}}) {
        button->SetCaption(QString::fromLatin1(caption));
        at(*button, x, 22, 26);
        x += 26;
    }
    ButPreview.SetCaption("Preview");
    ButPreview.setGeometry(ScaleByDpi(412), ScaleByDpi(300), ScaleByDpi(110), ScaleByDpi(28));
}

void TFormOptionsChart::BuildCatalogsTab()
{
    const int32_t h = ScaleByDpi(20);
    const auto at = [h](QWidget& w, int32_t x, int32_t y, int32_t width) {
        w.setGeometry(ScaleByDpi(x), ScaleByDpi(y), ScaleByDpi(width), h);
    };
    struct TSide
    {
        vcl::TGroupBox* Group;
        vcl::TComboBox* List;
        vcl::TLabel* LabDir;
        vcl::TEdit* Dir;
        TXMButton* Browse;
        vcl::TLabel* LabMag;
        TNumEdit* MagMin;
        TNumEdit* MagMax;
        vcl::TComboBox* Band;
        vcl::TLabel* LabMotion;
        TNumEdit* Motion;
        vcl::TLabel* LabFOV;
        TNumEdit* FOV;
        TMyChkBox* NonStar;
        int32_t List_;
    };
    // Both groups hold the same controls, so one loop lays out both and they cannot drift apart.
    // The order in each entry must follow the struct's fields. The last number tells
    // CatalogItemTexts which of the two lists to fill.
    const TSide sides[] = {
        {&GBCat1, &CBCat1, &LabDir1, &EdCatDir1, &ButBrowseFolder, &LabMag1, &EDMagMin1, &EDMagMax1,
         &CBMagBand1, &LabMotion1, &EDMotion1, &LabFOV1, &EdSwitchFOV1, &CBNonStar1, 1},
        {&GBCat2, &CBCat2, &LabDir2, &EdCatDir2, &ButCat2, &LabMag2, &EDMagMin2, &EDMagMax2, &CBMagBand2,
         &LabMotion2, &EDMotion2, &LabFOV2, &EdSwitchFOV2, &CBNonStar2, 2},
    };
    // The groups start at 6 and 314: a width of 300 and a step of 308 leave 8 between them.
    int32_t left = 6;
    for (const TSide& s : sides) {
        s.Group->setGeometry(ScaleByDpi(left), ScaleByDpi(6), ScaleByDpi(300), ScaleByDpi(196));
        // The position of an item is what ControlsToValues stores as FormatID and ValuesToControls
        // selects again, so reordering these texts would change the meaning of saved options.
        for (std::string_view item : CatalogItemTexts(s.List_))
            s.List->AddItem(QString::fromStdString(std::string(item)));
        at(*s.List, 8, 20, 200);
        s.LabDir->SetText("Folder");
        at(*s.LabDir, 8, 46, 60);
        at(*s.Dir, 70, 44, 190);
        s.Browse->SetCaption("...");
        at(*s.Browse, 264, 44, 26);
        at(*s.LabMag, 8, 72, 280);
        at(*s.MagMin, 8, 92, 60);
        at(*s.MagMax, 72, 92, 60);
        at(*s.Band, 136, 92, 100);
        s.LabMotion->SetText("Proper motion");
        at(*s.LabMotion, 8, 120, 140);
        at(*s.Motion, 150, 118, 80);
        s.LabFOV->SetText("Maximum field of view");
        at(*s.LabFOV, 8, 144, 140);
        at(*s.FOV, 150, 142, 80);
        s.NonStar->SetText("Uncertain objects");
        at(*s.NonStar, 8, 168, 200);
        SetUpNumEdit(*s.MagMin, -2, 25, 0.5, -2, false, 1);
        SetUpNumEdit(*s.MagMax, -2, 25, 0.5, -2, false, 1);
        SetUpNumEdit(*s.Motion, 1900, 2100, 1, 1900, false, 1);
        SetUpNumEdit(*s.FOV, 0, 180, 0.5, 0, false, 1);
        left += 308;
    }
    GBMinorPlanets.SetText("Minor planets");
    GBMinorPlanets.setGeometry(ScaleByDpi(6), ScaleByDpi(208), ScaleByDpi(440), ScaleByDpi(186));
    LabMPCOrb.SetText("MPCOrb");
    at(LabMPCOrb, 8, 22, 60);
    at(EdMPCOrbDir, 70, 20, 300);
    ButCatMP.SetCaption("...");
    at(ButCatMP, 374, 20, 26);
    RBCometEls.SetText("CometEls.txt");
    at(RBCometEls, 8, 48, 120);
    RBCometSoft.SetText("Soft00Cmt.txt");
    at(RBCometSoft, 136, 48, 120);
    GBNameFormat.SetText("Name format");
    GBNameFormat.setGeometry(ScaleByDpi(8), ScaleByDpi(74), ScaleByDpi(250), ScaleByDpi(84));
    for (auto [button, caption, y] :
         {std::tuple{&RBMPNCode, "C/1995 O1", 18}, std::tuple{&RBMPNName, "Morvane", 38},
          std::tuple{&RBMPNCodeName, "C/1995 O1 Morvane", 58}}) {
        button->SetText(caption);
        at(*button, 8, y, 230);
    }
    CBMPNPacked.SetText("Packed format");
    at(CBMPNPacked, 270, 92, 160);
    // The label takes the group's width; its edit goes below it.
    at(LabExtraMag, 270, 118, 160);
    at(EdMPExtraMag, 270, 140, 64);
    SetUpNumEdit(EdMPExtraMag, 0, 10, 0.5, 0, false, 1);
    GBCite.SetText("How to cite");
    GBCite.setGeometry(ScaleByDpi(454), ScaleByDpi(208), ScaleByDpi(160), ScaleByDpi(60));
    ButCite.SetCaption("...");
    at(ButCite, 8, 24, 140);
}

void TFormOptionsChart::WireHandlers()
{
    CBCat1.OnChange = [this](vcl::TComponent* sender) { CBCat1Change(sender); };
    CBCat2.OnChange = [this](vcl::TComponent* sender) { CBCat2Change(sender); };
    // One handler serves all these controls; EdCatDir1Change looks at the sender to find out what
    // kind of edit it was.
    const vcl::TNotifyEvent change = [this](vcl::TComponent* sender) { EdCatDir1Change(sender); };
    for (vcl::TEdit* edit : {&EdCatDir1, &EdCatDir2})
        edit->OnChange = change;
    for (TNumEdit* edit : {&EDMagMin1, &EDMagMax1, &EDMotion1, &EdSwitchFOV1, &EDMagMin2, &EDMagMax2,
                           &EDMotion2, &EdSwitchFOV2})
        edit->OnChange = change;
    CBMagBand1.OnChange = change;
    CBMagBand2.OnChange = change;
    // Variable stars, Bayer labels and the image options are not in this list and mark nothing in
    // State. The orbit folder and the comet file are left out as well; they are part of Choice,
    // which is taken at the start and again at OK.
    for (TMyChkBox* box :
         {&CBShowGAL, &CBShowGC, &CBShowOC, &CBShowPN, &CBShowNEB, &CBShowUN, &CBShowAsteroids, &CBShowComets,
          &CBCatPGC, &CBCatPK, &CBCatSharpless, &CBNonStar1, &CBNonStar2})
        box->OnClick = change;
    for (TMyRadButton* button : {&RBCatOpen, &RBCatOV})
        button->OnClick = [this, change](vcl::TComponent* sender) {
            // Brings the note in line with the newly chosen table before the edit is recorded. The
            // note follows the button even while the dialog is hidden, whereas the recording is
            // skipped then.
            ShowNGCInUse();
            change(sender);
        };
    for (TXMButton* button : {&ButBrowseFolder, &ButCat2, &ButCatMP})
        button->OnClick = [this](vcl::TComponent* sender) { ButBrowseFolderClick(sender); };
    CBStarsColor.OnClick = [this](vcl::TComponent*) { CBStarsColorClick(); };
    CBMPNPacked.OnClick = [this](vcl::TComponent*) { CBMPNPackedClick(); };
    ButOpenObs.OnClick = [this](vcl::TComponent*) { ButOpenObsClick(); };
    ButSetupObs.OnClick = [this](vcl::TComponent*) { ButSetupObsClick(); };
    ButImagesColor.OnClick = [this](vcl::TComponent*) { ButImagesColorClick(); };
    ButBlinkColor.OnClick = [this](vcl::TComponent*) { ButBlinkColorClick(); };
    // The buttons act as switches: a click only flips Down, which is read when Preview, OK or
    // Default collects the values. The pointer is captured by value, as the loop variable does not
    // last.
    for (TXMButton* button : {&ButFontB, &ButFontI, &ButFontO})
        button->OnClick = [button](vcl::TComponent*) { button->SetDown(!button->Down()); };
    CBFontName.OnDrawItem = [this](vcl::TComponent*, int32_t index, const TRect& rect,
                                   vcl::TOwnerDrawState state) {
        DrawFontListItem(CBFontName, index, rect, state, QStringLiteral("Tahoma"), true);
    };
    ButDefault.OnClick = [this](vcl::TComponent*) { ButDefaultClick(); };
    ButPreview.OnClick = [this](vcl::TComponent*) { ButPreviewClick(); };
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    for (TXMButton* button : {&ButHe, &ButCite})
        button->OnClick = [](vcl::TComponent*) { ShowHelpContext(kAtlasHelpTopic); };
}

void TFormOptionsChart::FormCreate()
{
    // Must run before the composed captions below, whose parts are already translated one by one,
    // and before the lower-casing, which works on the translated text.
    QKLang1.TranslateOwner();
    CBCat1.SetItemIndex(1);
    CBCat2.SetItemIndex(1);
    // A sender that is not null selects the first band and applies the catalogue's magnitude
    // preset. As it is the form and not the list, the folder is left alone. The saved options
    // loaded below then replace these starting values.
    CBCat1Change(this);
    CBCat2Change(this);
    // The families must be in the list before LoadAndDefaultFolders, which selects the saved font
    // by its text.
    for (const std::string& family : vcl::UiServices().FontFamilies())
        CBFontName.AddItem(QString::fromStdString(family));
    LoadAndDefaultFolders();
    CBStarsColorClick();
    RBCoordHMS.SetText(RBCoordHMS.Text().toLower());
    LabMag1.SetText(OptText("Magnitude") + QStringLiteral(" ") + OptText("(Min, Max, Band)"));
    LabMag2.SetText(LabMag1.Text());
    const QString stars = OptText("Stars") + QStringLiteral(" - ") + OptText("Catalog");
    GBCat1.SetText(stars + QStringLiteral(" 1"));
    GBCat2.SetText(stars + QStringLiteral(" 2"));
    LabExtraMag.SetText(OptText("Magnitude max") + QStringLiteral(" ") + OptText("Stars") +
                        QStringLiteral(" +"));
    CBFontName.SetOwnerDraw(true);
    CBFontName.SetItemHeight(ScaleByDpi(17));
    // The drop-down is 12 percent wider than the closed box: a box 200 wide opens a list of 224.
    CBFontName.view()->setMinimumWidth(RoundClamped(CBFontName.width() * 1.12));
    JoinButtonRow({&ButFontB, &ButFontI, &ButFontO});
    // The numbers follow the order in which the constructor added the pages: 0 is Options, 1 is
    // Catalogs. ButDefaultClick and FormClose count on the same order.
    PCOptions.SetActivePageIndex(GlobalOptions.Atlas.OptionsPageCatalogs ? 1 : 0);
    PrepareLook();
}

void TFormOptionsChart::FormShow()
{
    // The atlas's own keys change some of these options while the dialog is
    // hidden; OK must not write older values back over them.
    LoadAndDefaultFolders();
    UpdateEnabling();
    // Taken after the load, so that folders filled in by default belong to the starting state and
    // do not look like a choice made by the user.
    State.Begin(Choice());
    // The null sender refreshes the band list and keeps the band and magnitudes just loaded;
    // passing the list itself would reset them as for a new catalogue.
    CBCat1Change(nullptr);
    CBCat2Change(nullptr);
    ShowSite();
    bool shown = false;
    // Without an atlas window the function is not called and shown stays false, so Preview is
    // offered only when there is a visible chart to redraw.
    WithAtlas([&shown](IOptionsChartTarget& atlas) { shown = atlas.IsVisible(); });
    ButPreview.setEnabled(shown);
}

void TFormOptionsChart::FormClose(vcl::TCloseAction&)
{
    // Stored before the test for OK, so the page is remembered after Cancel too.
    GlobalOptions.Atlas.OptionsPageCatalogs = PCOptions.ActivePageIndex() == 1;
    // Every way out but OK (Cancel, Escape, the window manager) cancels.
    if (ModalResult() != vcl::mrOk) CancelEdits();
}

TOptionsChartChoice TFormOptionsChart::Choice() const
{
    // Built from the controls and not from the options, so it describes what the dialog shows at
    // the moment of the call. The values must stand in the order of the struct's fields.
    return {CBCat1.ItemIndex(), CBCat2.ItemIndex(), EdCatDir1.Text().toStdString(),
            EdCatDir2.Text().toStdString(),
            MinorPlanetKey(EdMPCOrbDir.Text().toStdString(), RBCometSoft.Checked())};
}

void TFormOptionsChart::CBCat1Change(vcl::TComponent* sender)
{
    CatalogChange(1, sender);
}

void TFormOptionsChart::CBCat2Change(vcl::TComponent* sender)
{
    CatalogChange(2, sender);
}

// Refills the band list for the selected catalogue. A null sender means a refresh that keeps the
// band; any other sender means a new catalogue, which starts at the first band and takes the
// magnitude preset when there is one above zero.
void TFormOptionsChart::CatalogChange(int32_t list, vcl::TComponent* sender)
{
    vcl::TComboBox& catalog = list == 1 ? CBCat1 : CBCat2;
    vcl::TComboBox& band = list == 1 ? CBMagBand1 : CBMagBand2;
    const int32_t item = catalog.ItemIndex();
    // Read before ClearItems, which would lose it. The new catalogue can have fewer bands, so the
    // index is clamped when it is set again.
    const int32_t kept = sender != nullptr ? 0 : band.ItemIndex();
    const TCatalogBands bands = CatalogBands(list, item);
    band.ClearItems();
    for (std::string_view entry : bands.Entries)
        band.AddItem(QString::fromStdString(std::string(entry)));
    band.SetIndexClamped(kept);
    if (sender != nullptr && bands.MaxMagPreset > 0)
        (list == 1 ? EDMagMax1 : EDMagMax2).SetValue(bands.MaxMagPreset);
    UpdateEnabling();
    // The folder follows only a choice made by hand: the dialog is visible, the list itself sent
    // the event and it has the focus. Without these tests, loading the options or creating the
    // form could overwrite a saved folder.
    if (!isVisible() || sender != &catalog || !catalog.hasFocus()) return;
    const TCatalogOptions& options = list == 1 ? GlobalOptions.Catalog1 : GlobalOptions.Catalog2;
    // The proposal starts from the saved options, not from the folder now in the edit. With no
    // proposal the edit keeps its text.
    if (const std::optional<std::string> folder = FolderForUserChoice(options, list, item))
        (list == 1 ? EdCatDir1 : EdCatDir2).SetText(QString::fromStdString(*folder));
}

void TFormOptionsChart::UpdateEnabling()
{
    const int32_t item1 = CBCat1.ItemIndex();
    const int32_t item2 = CBCat2.ItemIndex();
    // The list number is passed along with the index because the two lists are filled separately,
    // so the same index can mean different catalogues in them. The label is greyed together with
    // its edit.
    vcl::SetControlsEnabledLook({&EDMotion1, &LabMotion1}, ProperMotionEnabled(1, item1));
    vcl::SetControlsEnabledLook({&EDMotion2, &LabMotion2}, ProperMotionEnabled(2, item2));
    vcl::SetControlsEnabledLook({&EdCatDir1, &LabDir1}, CatalogFolderEnabled(1, item1));
    vcl::SetControlsEnabledLook({&EdCatDir2, &LabDir2}, CatalogFolderEnabled(2, item2));
}

void TFormOptionsChart::ShowNGCInUse()
{
    // Looks at the button, not at the saved option, so the note already matches a choice that OK
    // has yet to store. An empty note hides the label.
    const std::string note = NGCTableInUseNote(RBCatOV.Checked());
    LabNGCInUse.SetText(QString::fromStdString(Translate(note)));
    LabNGCInUse.setVisible(!note.empty());
}

void TFormOptionsChart::EdCatDir1Change(vcl::TComponent* sender)
{
    // Values written by code while the dialog is hidden are no edits and must not mark State.
    if (!isVisible()) return;
    TOptionsChartEdit edit = TOptionsChartEdit::Other;
    // The upper magnitude of the second catalogue has a kind of its own, and the band and the
    // "Uncertain objects" box count as decoding of their list. The remaining senders, such as
    // folders, lower magnitudes, EDMagMax1 and the deep-sky boxes, stay Other.
    if (sender == &EDMagMax2)
        edit = TOptionsChartEdit::MagMax2;
    else if (sender == &CBMagBand1 || sender == &CBNonStar1)
        edit = TOptionsChartEdit::Catalog1Decoding;
    else if (sender == &CBMagBand2 || sender == &CBNonStar2)
        edit = TOptionsChartEdit::Catalog2Decoding;
    State.EditChanged(edit);
}

void TFormOptionsChart::ButBrowseFolderClick(vcl::TComponent* sender)
{
    // The two later buttons are named here and the first catalogue's is what remains, so another
    // browse button connected to this handler needs its own case or it would fill EdCatDir1.
    vcl::TEdit& edit = sender == &ButCat2 ? EdCatDir2 : sender == &ButCatMP ? EdMPCOrbDir : EdCatDir1;
    std::string folder = edit.Text().toStdString();
    if (folder.empty() || !QDir(QString::fromStdString(folder)).exists()) folder = StandInFolder("C:\\");
    if (!vcl::UiServices().FolderDialog(windowTitle().toStdString(), folder)) return;
    edit.SetText(QString::fromStdString(AddBackslash(folder)));
}

void TFormOptionsChart::CBStarsColorClick()
{
    // Saturation and halo can be edited only while star colours are on. Their values are kept when
    // greyed and are still saved by OK.
    vcl::SetControlsEnabledLook({&EdStarsSaturation, &LabSaturation, &EdStarsHalo, &LabHalo},
                                CBStarsColor.Checked());
}

void TFormOptionsChart::CBMPNPackedClick()
{
    const QString code = QString::fromStdString(std::string(MinorPlanetCodeCaption(CBMPNPacked.Checked())));
    RBMPNCode.SetText(code);
    // The third caption is the code example, a blank and the name button's own caption, so it must
    // be composed again whenever the code changes between plain and packed.
    RBMPNCodeName.SetText(code + QStringLiteral(" ") + RBMPNName.Text());
}

void TFormOptionsChart::ShowSite()
{
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    LabName.SetText(site.Origin.empty() ? OptText("Name") + QStringLiteral(" ?")
                                        : QString::fromStdString(site.Origin));
    LabLon.SetText(QString::fromStdString(SiteLonLatText(site)));
}

void TFormOptionsChart::ButOpenObsClick()
{
    // The file is loaded straight into GlobalOptions, outside the values that Cancel reloads.
    // SiteChanged records this in State, which both the OK and the Cancel path receive. A load
    // that fails or is given up leaves the flag as it was.
    if (IFormOptions* options = vcl::FindForm<IFormOptions>())
        if (options->LoadObservatoryFile(GlobalOptions.Observatory, false)) State.SiteChanged = true;
    ShowSite();
}

void TFormOptionsChart::ButSetupObsClick()
{
    if (IFormOptions* options = vcl::FindForm<IFormOptions>())
        if (options->ShowObservatoryPage() == vcl::mrOk) State.SiteChanged = true;
    ShowSite();
}

void TFormOptionsChart::ButImagesColorClick()
{
    // The constant is in RGB order, and SwapRB exchanges red and blue for the picker: 0xD0D0F0
    // becomes 0xF0D0D0.
    PickColorToEdit(EdImagesColor, SwapRB(kDefaultImagesColor));
}

void TFormOptionsChart::ButBlinkColorClick()
{
    PickColorToEdit(EdBlinkColor, SwapRB(kDefaultBlinkColor));
}

// Shows a set of values in the controls without touching GlobalOptions, so it serves both for
// loading the saved options and for showing defaults that are not saved yet.
void TFormOptionsChart::ValuesToControls(const TOptionsChartValues& values)
{
    const TAtlasOptions& atlas = values.Atlas;
    struct TSide
    {
        const TCatalogOptions& Options;
        vcl::TComboBox& List;
        vcl::TEdit& Dir;
        TNumEdit& MagMin;
        TNumEdit& MagMax;
        vcl::TComboBox& Band;
        TNumEdit& Motion;
        TNumEdit& FOV;
        TMyChkBox& NonStar;
    };
    const TSide sides[] = {
        {values.Catalog1, CBCat1, EdCatDir1, EDMagMin1, EDMagMax1, CBMagBand1, EDMotion1, EdSwitchFOV1,
         CBNonStar1},
        {values.Catalog2, CBCat2, EdCatDir2, EDMagMin2, EDMagMax2, CBMagBand2, EDMotion2, EdSwitchFOV2,
         CBNonStar2},
    };
    for (const TSide& s : sides) {
        s.List.SetIndexClamped(s.Options.FormatID);
        // The order matters: the format picks the catalogue, this call fills the band list for it,
        // and only then can the saved band be selected. The loop variable is a reference, so its
        // address tells which side it is.
        CatalogChange(&s == &sides[0] ? 1 : 2, nullptr);
        s.Dir.SetText(QString::fromStdString(s.Options.FileDir));
        s.MagMin.SetValue(s.Options.MinMag);
        s.MagMax.SetValue(s.Options.MaxMag);
        s.Band.SetIndexClamped(s.Options.BandCode);
        s.Motion.SetValue(s.Options.ProperMotionEpoch);
        s.FOV.SetValue(s.Options.SwitchFOV);
        s.NonStar.SetChecked(s.Options.ShowNonStars);
    }
    const std::pair<TMyChkBox*, bool> boxes[] = {
        {&CBShowGAL, atlas.ShowGalaxy},
        {&CBShowGC, atlas.ShowGlobular},
        {&CBShowOC, atlas.ShowOpenCluster},
        {&CBShowPN, atlas.ShowPlanetaryNebula},
        {&CBShowNEB, atlas.ShowDiffuseNebula},
        {&CBShowUN, atlas.ShowUncertain},
        {&CBShowAsteroids, atlas.ShowAsteroids},
        {&CBShowComets, atlas.ShowComets},
        {&CBCatPGC, atlas.ShowCatPGC},
        {&CBCatPK, atlas.ShowCatPK},
        {&CBCatSharpless, atlas.ShowCatSharpless},
        {&CBMPNPacked, atlas.MPCPackedFormat},
        {&CBVariableStars, atlas.ShowVST},
        {&CBStarsBayer, atlas.ShowBayerLabel},
        {&CBStarsColor, atlas.StarsColor != 0},
        {&CBImageColorOnColor, atlas.ImagesColorOnColor},
    };
    for (const auto& [box, checked] : boxes)
        box->SetChecked(checked);
    (atlas.OrveticaNGC ? RBCatOV : RBCatOpen).SetChecked(true);
    ShowNGCInUse();
    EdMPCOrbDir.SetText(QString::fromStdString(atlas.MPCOrbDir));
    (atlas.MPCSoft00Cmt ? RBCometSoft : RBCometEls).SetChecked(true);
    EdMPExtraMag.SetValue(atlas.MinorPlanetExtraMag);
    TMyRadButton* names[] = {&RBMPNCode, &RBMPNName, &RBMPNCodeName};
    // The clamp makes sure one of the three buttons is checked: a stored value of 7 becomes 2, the
    // code with the name. The array above has to keep the order of the enumeration's values.
    const auto name = static_cast<size_t>(std::clamp(static_cast<int32_t>(atlas.MinorPlanetName), 0, 2));
    for (size_t i = 0; i < 3; ++i)
        names[i]->SetChecked(i == name);
    EdStarsSaturation.SetValue(atlas.StarsSaturation);
    EdStarsHalo.SetValue(atlas.StarsHalo);
    EdImagesColor.SetText(QString::fromStdString(IntToHexColor(atlas.ImagesColor)));
    EdImagesOpacity.SetValue(atlas.ImagesOpacity);
    EdBlinkColor.SetText(QString::fromStdString(IntToHexColor(atlas.ImagesBlinkColor)));
    EdBlinkOpacity.SetValue(atlas.ImagesBlinkOpacity);
    EdBlinkFrequency.SetValue(atlas.ImagesBlinkTime);
    (atlas.FormatHMS ? RBCoordHMS : RBCoordDegrees).SetChecked(true);
    SelectComboText(CBFontName, QString::fromStdString(atlas.FontName), QStringLiteral("Tahoma"));
    EdFontSize.SetValue(atlas.FontSize);
    ButFontB.SetDown(atlas.FontBold);
    ButFontI.SetDown(atlas.FontItalic);
    ButFontO.SetDown(atlas.FontOutline);
    // Captions and greyed controls that depend on the check boxes are brought up to date by hand,
    // so they are right even if setting a box from code raises no click.
    CBMPNPackedClick();
    CBStarsColorClick();
    UpdateEnabling();
}

void TFormOptionsChart::ControlsToValues(TOptionsChartValues& values)
{
    struct TSide
    {
        TCatalogOptions& Options;
        vcl::TComboBox& List;
        vcl::TEdit& Dir;
        TNumEdit& MagMin;
        TNumEdit& MagMax;
        vcl::TComboBox& Band;
        TNumEdit& Motion;
        TNumEdit& FOV;
        TMyChkBox& NonStar;
    };
    TSide sides[] = {
        {values.Catalog1, CBCat1, EdCatDir1, EDMagMin1, EDMagMax1, CBMagBand1, EDMotion1, EdSwitchFOV1,
         CBNonStar1},
        {values.Catalog2, CBCat2, EdCatDir2, EDMagMin2, EDMagMax2, CBMagBand2, EDMotion2, EdSwitchFOV2,
         CBNonStar2},
    };
    for (TSide& s : sides) {
        s.Options.FormatID = s.List.ItemIndex();
        s.Options.FileDir = s.Dir.Text().toStdString();
        s.Options.MinMag = s.MagMin.GetValue();
        s.Options.MaxMag = s.MagMax.GetValue();
        // The index is -1 when no band is selected, for example with an empty list; it is stored
        // as 0.
        s.Options.BandCode = std::max(0, s.Band.ItemIndex());
        s.Options.ProperMotionEpoch = s.Motion.GetValue();
        s.Options.SwitchFOV = s.FOV.GetValue();
        s.Options.ShowNonStars = s.NonStar.Checked();
    }
    TAtlasOptions& atlas = values.Atlas;
    atlas.ShowGalaxy = CBShowGAL.Checked();
    atlas.ShowGlobular = CBShowGC.Checked();
    atlas.ShowOpenCluster = CBShowOC.Checked();
    atlas.ShowPlanetaryNebula = CBShowPN.Checked();
    atlas.ShowDiffuseNebula = CBShowNEB.Checked();
    atlas.ShowUncertain = CBShowUN.Checked();
    atlas.ShowAsteroids = CBShowAsteroids.Checked();
    atlas.ShowComets = CBShowComets.Checked();
    atlas.ShowCatPGC = CBCatPGC.Checked();
    atlas.ShowCatPK = CBCatPK.Checked();
    atlas.ShowCatSharpless = CBCatSharpless.Checked();
    atlas.OrveticaNGC = RBCatOV.Checked();
    // Blanks around the orbit folder are cut off here, while the two catalogue folders above are
    // stored as typed.
    atlas.MPCOrbDir = EdMPCOrbDir.Text().trimmed().toStdString();
    atlas.MPCSoft00Cmt = RBCometSoft.Checked();
    atlas.MinorPlanetExtraMag = EdMPExtraMag.GetValue();
    // The name alone is the last case, so it is also the result if none of the three buttons is
    // checked.
    atlas.MinorPlanetName = RBMPNCode.Checked()       ? TMinorPlanetName::mpnCode
                            : RBMPNCodeName.Checked() ? TMinorPlanetName::mpnCodeName
                                                      : TMinorPlanetName::mpnName;
    atlas.MPCPackedFormat = CBMPNPacked.Checked();
    atlas.OptionsPageCatalogs = PCOptions.ActivePageIndex() == 1;
    // The display options are written by a method of their own because Preview needs them without
    // the catalogue settings.
    DisplayControlsToOptions(atlas);
}

// Writes only what changes the look of the chart. ButPreviewClick undoes these changes through
// AssignDisplay, so an option added here must be covered there too, or a mere preview would leave
// it altered.
void TFormOptionsChart::DisplayControlsToOptions(TAtlasOptions& atlas)
{
    atlas.ShowVST = CBVariableStars.Checked();
    atlas.ShowBayerLabel = CBStarsBayer.Checked();
    atlas.StarsColor = CBStarsColor.Checked() ? 1 : 0;
    atlas.StarsSaturation = IntOf(EdStarsSaturation);
    atlas.StarsHalo = IntOf(EdStarsHalo);
    // Text that is no colour yields the default and raises no error, so a typing mistake cannot
    // stop OK or Preview.
    atlas.ImagesColor = HexColorToInt(EdImagesColor.Text().toStdString(), kDefaultImagesColor);
    atlas.ImagesOpacity = IntOf(EdImagesOpacity);
    atlas.ImagesBlinkColor = HexColorToInt(EdBlinkColor.Text().toStdString(), kDefaultBlinkColor);
    atlas.ImagesBlinkOpacity = IntOf(EdBlinkOpacity);
    atlas.ImagesBlinkTime = IntOf(EdBlinkFrequency);
    atlas.ImagesColorOnColor = CBImageColorOnColor.Checked();
    atlas.FormatHMS = RBCoordHMS.Checked();
    atlas.FontName = CBFontName.Text().toStdString();
    atlas.FontSize = IntOf(EdFontSize);
    atlas.FontBold = ButFontB.Down();
    atlas.FontItalic = ButFontI.Down();
    atlas.FontOutline = ButFontO.Down();
}

void TFormOptionsChart::LoadFromOptions()
{
    // Edits this makes while the dialog shows mark nothing that counts: the
    // showing's flags start afresh after it (FormShow) or are not read again
    // (Cancel).
    ValuesToControls({GlobalOptions.Atlas, GlobalOptions.Catalog1, GlobalOptions.Catalog2});
}

void TFormOptionsChart::SaveToOptions()
{
    // Starts from copies of the current options, so fields that have no control in this dialog
    // keep their values when the whole structures are written back.
    TOptionsChartValues values{GlobalOptions.Atlas, GlobalOptions.Catalog1, GlobalOptions.Catalog2};
    ControlsToValues(values);
    GlobalOptions.Catalog1 = values.Catalog1;
    GlobalOptions.Catalog2 = values.Catalog2;
    GlobalOptions.Atlas = values.Atlas;
}

void TFormOptionsChart::SaveDisplayToOptions()
{
    DisplayControlsToOptions(GlobalOptions.Atlas);
}

void TFormOptionsChart::LoadAndDefaultFolders()
{
    LoadFromOptions();
    // Fills empty folders in the edits only; the options receive them when OK saves the controls.
    for (vcl::TEdit* edit : {&EdCatDir1, &EdCatDir2, &EdMPCOrbDir})
        if (edit->Text().isEmpty()) edit->SetText(QString::fromStdString(LoadedCatalogFolder("")));
}

void TFormOptionsChart::ButDefaultClick()
{
    // Begins with what the controls show, so unsaved edits that the defaults do not cover survive.
    // Only the visible page picks the set of defaults, and GlobalOptions stays unchanged until OK.
    TOptionsChartValues values{GlobalOptions.Atlas, GlobalOptions.Catalog1, GlobalOptions.Catalog2};
    ControlsToValues(values);
    if (PCOptions.ActivePageIndex() == 1)
        SetCatalogsTabDefaults(values);
    else
        SetOptionsTabDefaults(values);
    ValuesToControls(values);
}

void TFormOptionsChart::ButPreviewClick()
{
    WithAtlas([this](IOptionsChartTarget& atlas) {
        TAtlasOptions kept;
        // AssignDisplay copies from the object it is called on into its argument: the current look
        // is put aside here and copied back after the redraw. Only the display part of kept is
        // filled, so it must not be assigned to the options as a whole.
        GlobalOptions.Atlas.AssignDisplay(kept);
        SaveDisplayToOptions();
        // Has to run between saving and restoring, as the chart takes its look from GlobalOptions.
        // PreviewShown then records that the chart was drawn with values that are not in the
        // options, for the code that handles Cancel.
        atlas.Redraw();
        kept.AssignDisplay(GlobalOptions.Atlas);
        State.PreviewShown = true;
    });
}

void TFormOptionsChart::ButOkClick()
{
    // Saved first, because the call below is given the catalogue options from GlobalOptions and
    // must see the new ones. The options are stored even when no atlas window is open.
    SaveToOptions();
    WithAtlas([this](IOptionsChartTarget& atlas) {
        // A named variable, so the wait cursor lasts to the end of the block; an unnamed object
        // would be gone before the work starts.
        const vcl::THourglass wait;
        ApplyOptionsChartOk(State, Choice(), GlobalOptions.Catalog1, GlobalOptions.Catalog2, atlas);
    });
    SetModalResult(vcl::mrOk);
}

void TFormOptionsChart::WithAtlas(const std::function<void(IOptionsChartTarget&)>& act)
{
    // When AtlasTarget is set it replaces the search for the window altogether: if it returns
    // null, nothing is done and FormChart is not asked.
    if (AtlasTarget) {
        if (IOptionsChartTarget* atlas = AtlasTarget()) act(*atlas);
        return;
    }
    // Looked up at each use: the atlas window may have closed since.
    if (auto* chart = dynamic_cast<TFormChart*>(FormChart())) {
        TChartOptionsTarget atlas(*chart);
        act(atlas);
    }
}

void TFormOptionsChart::CancelEdits()
{
    // Puts the controls back to the saved options before the atlas is told, so a dialog that stays
    // open no longer shows the rejected edits.
    LoadAndDefaultFolders();
    WithAtlas([this](IOptionsChartTarget& atlas) { ApplyOptionsChartCancel(State, atlas); });
}

void TFormOptionsChart::ButCaClick()
{
    // A modal dialog cancels as it closes; see FormClose.
    SetModalResult(vcl::mrCancel);
    // Calling it for a modal dialog as well would cancel twice, since FormClose does the same for
    // any result other than OK.
    if (!Modal()) CancelEdits();
}

} // namespace ov
