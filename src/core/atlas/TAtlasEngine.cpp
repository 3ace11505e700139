#include "atlas/TAtlasEngine.h"

#include "atlas/GSCRegionIndex.h"
#include "atlas/IAtlasView.h"
#include "atlas/MilkyWayPicture.h"
#include "atlas/MissingCatalogNotes.h"
#include "atlas/OptionsChartRules.h"
#include "atlas/TApassProvider.h"
#include "atlas/TBrightStarProvider.h"
#include "atlas/TDeepProvider.h"
#include "atlas/TGSCProviders.h"
#include "atlas/TGaiaCompProvider.h"
#include "atlas/TGrappa3Provider.h"
#include "atlas/THttpText.h"
#include "atlas/TMinorPlanetsProvider.h"
#include "atlas/TSolarSystem.h"
#include "atlas/TSolarSystemProvider.h"
#include "atlas/TStarNamesProvider.h"
#include "atlas/TUcac23Provider.h"
#include "atlas/TUcac4CompProvider.h"
#include "atlas/TUcac4Provider.h"
#include "atlas/TUcac5Provider.h"
#include "atlas/TUsnoAProvider.h"
#include "atlas/TVariableStarsProvider.h"
#include "atlas/TWebFieldProvider.h"
#include "atlas/VizierAnswer.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg8.h"
#include "platform/Clock.h"
#include "ui/Translate.h"
#include "vcl/TBitmap.h"

#include <span>

namespace ov {

namespace {

// The last entry a query may write, and the room it shares out.
constexpr int32_t kLastRefIndex = TAtlasEngine::kRefCount - 1;
constexpr int32_t kRefRoom = TAtlasEngine::kRefCount - 2;
constexpr double kBrightMagWithOldUcac = 8.5;
constexpr double kOldUcacBrightField = 3.0;
constexpr double kBrightestQueried = -99.0;
constexpr int32_t kInitialBitmapSide = 16;
constexpr const char* kNeedDownload = "NEED_DOWNLOAD";

// A catalogue's options with the folder its files are looked for in: one
// that names none is looked for in the folder the options page shows for it
// (and stores with OK), so that the atlas and the page speak of one folder.
TCatalogOptions InUse(const TCatalogOptions& options)
{
    TCatalogOptions inUse = options;
    inUse.FileDir = LoadedCatalogFolder(options.FileDir);
    return inUse;
}

// The first catalogue's provider for its FormatID, with the caption of its
// button; null (and the caption unchanged) for an unknown format.
std::unique_ptr<TSkyProvider> MakeCatalog1(TCatalogOptions& options, std::string& caption)
{
    const std::string folder = InUse(options).FileDir;
    switch (options.FormatID) {
    case 1:
        caption = "GSC";
        return CreateGSCProvider(folder);
    case 2:
        caption = "UCAC";
        return std::make_unique<TUcac23Provider>();
    case 3: {
        caption = "UCAC4";
        std::unique_ptr<TSkyProvider> provider = CreateUcac4Provider(folder);
        if (dynamic_cast<TUcac4CompProvider*>(provider.get()) != nullptr) options.BandCode = 1;
        return provider;
    }
    case 4:
        caption = "GAIA2";
        return std::make_unique<TGaiaCompProvider>();
    case 5:
        caption = "UCAC5";
        return std::make_unique<TUcac5Provider>();
    default:
        return nullptr;
    }
}

std::unique_ptr<TSkyProvider> MakeCatalog2(int32_t formatId, std::string& caption)
{
    switch (formatId) {
    case 1:
        caption = "GAIA3";
        return std::make_unique<TGrappa3Provider>();
    case 2:
        caption = "USNO";
        return std::make_unique<TUsnoAProvider>();
    case 3:
        caption = "USNOB";
        return std::make_unique<TWebUProvider>();
    case 4:
    case 5: {
        caption = formatId == 4 ? "GAIA2" : "GAIA3";
        auto provider = std::make_unique<TWebGaiaProvider>();
        provider->SetDR2(formatId == 4);
        return provider;
    }
    case 6:
        caption = "APASS";
        return std::make_unique<TApassProvider>();
    default:
        return nullptr;
    }
}

} // namespace

TAtlasEngine::TAtlasEngine()
    : Chart(std::make_unique<TAChart>()), Refs(kRefCount), ObjectRefs(kObjectRefCount),
      StarRefs(kStarRefCount)
{
}

TAtlasEngine::~TAtlasEngine()
{
    FreeProviders();
}

void TAtlasEngine::Create()
{
    const TAtlasOptions& atlas = GlobalOptions.Atlas;
    Downloader = std::make_unique<THttpText>();
    for (std::string& name : SkyItemKindNames)
        name = Translate(name);
    for (int32_t i = 0; i < kSolarSystemBodies; ++i)
        SolarSystemNames[i] = Translate(SolarSystemNamesEnglish[i]);

    MappedImages.Clear();
    Chart = std::make_unique<TAChart>();
    Chart->SetField(atlas.LastFOV);
    Chart->SetCentre(atlas.LastRA, atlas.LastDe);
    Chart->SetCompassLabels(Translate("N,NE,E,SE,S,SW,W,NW"));
    Chart->SetPlanetLabels(Translate("MO,ME,VE,SU,MA,JU,SA,UR,NE,PL"));
    if (atlas.LastJD != 0) Chart->SetDate(atlas.LastJD);

    CreateProviders();
    CatalogButtons[0].Down = atlas.Cat1Active;
    // An online second catalogue would download at once: only the local
    // Grappa3 catalogue starts switched on.
    CatalogButtons[1].Down = atlas.Cat2Active && GlobalOptions.Catalog2.FormatID == 1;
    if (View != nullptr) View->CatalogButtonsChanged();

    ChartBitmap =
        std::make_unique<vcl::TBitmap>(kInitialBitmapSide, kInitialBitmapSide, vcl::TPixelFormat::pf32bit);
    MilkyWay = std::make_unique<TImg8>();
    LoadMilkyWayPicture(*MilkyWay);

    MosaicVisible = false;
    MosaicCols = MosaicRows = 3;
    FrameAngle = GlobalOptions.Observatory.CCDAngle;
    MosaicOverlap = 0.1;
    ImagesVisible = RotatorVisible = false;
    RotatorDelta = 0.0;
    TelescopeRA = SecondRA = -1.0;
    TelescopeTick = SecondTick = 0;
    TelescopeOnChart = SecondOnChart = false;
    ObjectCount = 0;
    ZoomStep = 1.0;
    ManualRefDocument = RefStarsDocument = FieldDocument = nullptr;
    SiteHintTime = ModeHintTime = FrameHintTime = 0.0;
    FrameChoice = 0;
    CentreInfoPending = ReportCatalogError = true;
    Dragging = Downloading = ShowSelStarMark = false;

    Chart->AltAzMode = atlas.ShowAltazMode && atlas.ShowTimePanel;
    HorizonAutoOn = Chart->AltAzMode;
}

void TAtlasEngine::Destroy()
{
    FreeProviders();
}

void TAtlasEngine::CreateProviders()
{
    FreeProviders();
    Providers[kSlotDeepSky] = std::make_unique<TDeepProvider>();
    Providers[kSlotBrightStars] = std::make_unique<TBrightStarProvider>();
    Providers[kSlotMinorPlanets] = std::make_unique<TMinorPlanetsProvider>();
    Providers[kSlotSolarSystem] = std::make_unique<TSolarSystemProvider>();
    Providers[kSlotStarNames] = std::make_unique<TStarNamesProvider>();
    Providers[kSlotVariableStars] = std::make_unique<TVariableStarsProvider>();
    // A provider that cannot open stays in its slot and answers nothing; the
    // first to say why is told in the message label.
    OpenFailureText.clear();
    for (const std::unique_ptr<TSkyProvider>& provider : Providers)
        if (provider) OpenProvider(*provider);
    GlobalSolarSystem.ComputeAll(Chart->GetDate());

    const std::string catalog = Translate("Catalog");
    CatalogButtons[0].Hint = catalog + " 1";
    CatalogButtons[1].Hint = catalog + " 2";
    CatalogButtons[0].Visible = CatalogButtons[1].Visible = true;

    TCatalogOptions& first = GlobalOptions.Catalog1;
    if (first.FormatID == 0) CatalogButtons[0].Visible = false;
    Providers[kSlotCatalog1] = MakeCatalog1(first, CatalogButtons[0].Caption);
    if (dynamic_cast<TNewGSCProvider*>(Providers[kSlotCatalog1].get()) != nullptr) {
        // The compressed GSC is found through a region index made once from
        // the user's copy.
        std::string error;
        if (!EnsureGSCRegionIndex(InUse(first).FileDir, error) && OpenFailureText.empty())
            OpenFailureText = error;
    }
    if (Providers[kSlotCatalog1]) OpenProvider(*Providers[kSlotCatalog1]);

    const int32_t second = GlobalOptions.Catalog2.FormatID;
    if (second == 0) CatalogButtons[1].Visible = false;
    Providers[kSlotCatalog2] = MakeCatalog2(second, CatalogButtons[1].Caption);
    if (Providers[kSlotCatalog2]) OpenProvider(*Providers[kSlotCatalog2]);

    ConfigureProviders();
    if (View != nullptr) View->CatalogButtonsChanged();
}

void TAtlasEngine::OpenProvider(TSkyProvider& provider)
{
    // A provider that fails names its table in its status text.
    if ((!provider.Open() || !provider.StatusText.empty()) && OpenFailureText.empty())
        OpenFailureText = provider.StatusText;
}

void TAtlasEngine::ConfigureProviders()
{
    if (Providers[kSlotBrightStars]) Providers[kSlotBrightStars]->MaxMag = GlobalOptions.Catalog1.MaxMag;
    if (TSkyProvider* first = Providers[kSlotCatalog1].get()) {
        if (dynamic_cast<TUcac4CompProvider*>(first) != nullptr) GlobalOptions.Catalog1.BandCode = 1;
        first->Configure(InUse(GlobalOptions.Catalog1));
        first->Prepare();
    }
    if (TSkyProvider* second = Providers[kSlotCatalog2].get()) {
        second->Configure(InUse(GlobalOptions.Catalog2));
        second->Prepare();
    }
    Downloading = false;
    SiteHintTime = FrameHintTime = platform::MsClock();
}

void TAtlasEngine::FreeProviders()
{
    for (std::unique_ptr<TSkyProvider>& provider : Providers) {
        if (!provider) continue;
        provider->Close();
        provider.reset();
    }
}

void TAtlasEngine::QueryProviders(double ra, double dec, double field)
{
    const bool ucacOld = dynamic_cast<TUcac23Provider*>(Providers[kSlotCatalog1].get()) != nullptr;
    const bool show1 = CatalogButtons[0].Down;
    const bool show2 = CatalogButtons[1].Down;
    const double switch1 = GlobalOptions.Catalog1.SwitchFOV;
    const double switch2 = GlobalOptions.Catalog2.SwitchFOV;
    const double chartField = Chart->Field;
    int32_t count = 0;
    const auto query = [&](int32_t slot) {
        double faint = Chart->LimitMag;
        if (slot == kSlotBrightStars && ucacOld && chartField < kOldUcacBrightField)
            faint = kBrightMagWithOldUcac;
        if (slot == kSlotDeepSky || slot == kSlotMinorPlanets || slot == kSlotVariableStars)
            faint += Chart->MagOffset;
        const int32_t n =
            Providers[slot]->Query(ra, dec, field, kBrightestQueried, faint, std::span<TSkyItemRef>(Refs),
                                   kLastRefIndex, count, (kRefRoom - count) * 3 / 5);
        count += n;
        return n;
    };
    // Which catalogue slots the field asks; one that answers nothing with a
    // failure has no stars to give here.
    std::array<bool, 2> asked{};
    std::array<bool, 2> missing{};
    bool brightDeferred = false;
    for (int32_t slot = 0; slot < kProviderSlots; ++slot) {
        if (slot == kSlotMinorPlanets && brightDeferred && asked[0] == missing[0] && asked[1] == missing[1])
            query(kSlotBrightStars);
        TSkyProvider* provider = Providers[slot].get();
        if (provider == nullptr) continue;
        // Below its switch field a shown catalogue replaces the bright stars;
        // they are asked after the catalogues in case none can stand in.
        if (slot == kSlotBrightStars && !ucacOld &&
            ((show1 && switch1 > chartField) || (show2 && switch2 > chartField))) {
            brightDeferred = true;
            continue;
        }
        if (slot == kSlotCatalog1 && !(show1 && chartField < switch1)) continue;
        if (slot == kSlotCatalog2 && !(show2 && chartField < switch2)) continue;
        const int32_t n = query(slot);
        if (slot == kSlotCatalog1 || slot == kSlotCatalog2) {
            const size_t which = slot == kSlotCatalog1 ? 0 : 1;
            asked[which] = true;
            missing[which] = n == 0 && !provider->StatusText.empty() && provider->StatusText != kNeedDownload;
        }
    }

    // A catalogue speaks of the field it was asked for: one not asked here
    // (the field is beyond its switch field) still holds what it met at
    // another, which is no news of this chart.
    std::string text1;
    std::string text2;
    if (Providers[kSlotCatalog1] && show1 && asked[0]) text1 = Providers[kSlotCatalog1]->StatusText;
    if (Providers[kSlotCatalog2] && show2 && asked[1] && !Downloading)
        text2 = Providers[kSlotCatalog2]->StatusText;
    // A catalogue with no stars here is told once in this run of the
    // program, in words, and the bright stars stand in for it; once told,
    // it says nothing more until its settings change.
    std::string notice;
    for (size_t which = 0; which < 2; ++which) {
        const TSkyProvider* provider = Providers[which == 0 ? kSlotCatalog1 : kSlotCatalog2].get();
        if (provider == nullptr) continue;
        if (missing[which])
            notice += MissingCatalogNotice(which, provider->CatalogDir);
        else
            MissingCatalogNotes().End(which);
        if (MissingCatalogNotes().Told(which, CatalogButtons[which].Caption + " " + provider->CatalogDir))
            (which == 0 ? text1 : text2).clear();
    }
    if (!Downloading) {
        if (text1.empty() && text2.empty() && !OpenFailureText.empty()) {
            MessageText = " " + Translate("Not found") + " - " + OpenFailureText + " ";
            MessageVisible = true;
        } else if (text1.empty() && text2.empty()) {
            MessageVisible = false;
        } else {
            if (text2 == kNeedDownload) {
                text1.clear();
                text2 = " " + Translate("Download ...");
                DownloadRA = ra;
                DownloadDec = dec;
                // Set before Get: a download that ends at once finds it.
                Downloading = true;
                Downloader->Get(Providers[kSlotCatalog2]->GetQueryText(ra, dec),
                                [this](THttpText& sender) { DownloadDone(sender); });
            } else {
                text1 = " " + Translate("Not found") + " - " + text1;
            }
            MessageText = text1 + text2 + " ";
            MessageVisible = true;
        }
        if (!notice.empty()) {
            if (!MessageVisible) MessageText.clear();
            MessageText += notice;
            MessageVisible = true;
        }
        // What the deep-sky layer met loading its table follows the
        // catalogues' own news.
        if (Providers[kSlotDeepSky] && !Providers[kSlotDeepSky]->StatusText.empty()) {
            if (!MessageVisible) MessageText.clear();
            MessageText += " " + Providers[kSlotDeepSky]->StatusText + " ";
            MessageVisible = true;
        }
        if (View != nullptr) View->MessageLabelChanged();
    }
    for (int32_t i = count; i < kRefCount; ++i)
        Refs[i].Provider = nullptr;
}

std::string TAtlasEngine::MissingCatalogNotice(size_t which, const std::string& folder)
{
    // Said for a short while from the first time, not at every query after.
    const std::string& name = CatalogButtons[which].Caption;
    if (!MissingCatalogNotes().Say(which, name + " " + folder, platform::MsClock())) return {};
    return " " + name + " " + Translate("not found in") + " " + folder + ". " +
           Translate("The bright stars are shown instead") + "; " + Translate("its folder is set in") + " " +
           Translate("Edit") + " > " + Translate("Options, star atlas") + " > " + Translate("Catalogs") +
           ". ";
}

void TAtlasEngine::DownloadDone(THttpText& sender)
{
    // A download given up when the window closed or the catalogues changed
    // reports nothing.
    if (!Downloading) return;
    Downloading = false;
    if (sender.Failed()) {
        MessageText = " " + Translate("No internet connection") + " ";
        MessageVisible = true;
        WebCatalogAnswer.Clear();
        if (View != nullptr) View->MessageLabelChanged();
        return;
    }
    WebCatalogAnswer.Text = sender.Text;
    WebCatalogAnswer.RA = DownloadRA;
    WebCatalogAnswer.Dec = DownloadDec;
    Recentre();
}

void TAtlasEngine::CancelDownload()
{
    if (!Downloading) return;
    WebCatalogAnswer.Clear();
    Downloading = false;
    Downloader->Cancel();
}

void TAtlasEngine::PaintChart()
{
    if (View != nullptr) View->PaintChart();
}

} // namespace ov
