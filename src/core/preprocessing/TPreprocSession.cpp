/*
 * Holds the set-up of a preprocessing run, its file lists and options, and translates it to and
 * from a "Key=value" session text. SaveSession writes the fields as lines; LoadSession clears the
 * lists, checks the first line and hands the plain option keys to small actions from one table,
 * while lists, filters and alignment are read in its own loop. Choices are written from 1 and kept
 * from 0. PreprocSession hands out one shared set-up, built from the global options on first use
 * and replaced by ResetPreprocSession. The automatic alignment settings live outside it, in
 * GlobalAlign.
 */
#include "preprocessing/TPreprocSession.h"

#include "base/FileNameHelpers.h"
#include "base/TextParsers.h"
#include "base/image/TAImage.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "dialogs/AlignEngine.h"
#include "documents/IOVMasterImages.h"
#include "documents/uAstroDoc.h"
#include "platform/FileServices.h"
#include "platform/TextFileUTF8.h"
#include "ui/CommandSlot.h"
#include "ui/ListHelpers.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace ov {

namespace {

constexpr std::string_view kSessionFirstLine = "#PREPROCESSING";
constexpr size_t kMaxSessionCharacters = 1000000;
constexpr int32_t kMaxMissingNames = 10;
constexpr size_t kMaxMasterEntries = 100;

// Indexed by list kind: SaveSession picks the key by the kind and LoadSession turns the position
// found back into the kind, so the order must follow the kList constants.
constexpr std::array<std::string_view, kPreprocListCount> kSessionListKeys = {"Image",  "Dark", "Flat",
                                                                              "F.Dark", "Bias", "Defect"};
// Indexed by ImagesMode. The order fixes what a stored CombineMethod means, so a new name belongs
// at the end, with the counts of 8 below raised to match.
constexpr std::array<std::string_view, 8> kImagesModeNames = {"Average",   "Sum",     "Median", "Sigma",
                                                              "Sigma+Sum", "Maximum", "None",   "Minimum"};

// The normalisation rows in the order the keys name them.
struct TNormalizeRow
{
    std::string_view Name;
    int32_t Kind;
};
constexpr std::array<TNormalizeRow, 4> kNormalizeRows = {
    {{"Images", kListImages}, {"Flats", kListFlat}, {"Darks", kListDark}, {"Bias", kListBias}}};

// A text that is a whole number as the edits read one: blanks around it and a
// sign allowed.
std::optional<int64_t> SessionWholeNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // At most 12 characters after the sign keep the sum below within int64_t; a lone sign, a blank
    // text or a longer number counts as no number.
    if (text.empty() || text.size() > 12) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::string SessionNumberText(double value)
{
    return vcl::Format("%.6g", {value});
}

std::string SessionFlagText(bool on)
{
    return on ? "1" : "0";
}

// A number edit: the value within its range (none when Lo equals Hi), whole
// when the edit shows no decimals.
struct TNumberEdit
{
    double TPreprocSession::*Field;
    double Lo;
    double Hi;
};
struct TWholeEdit
{
    int32_t TPreprocSession::*Field;
    int32_t Lo;
    int32_t Hi;
};

double SessionEditValue(double value, double lo, double hi, bool whole)
{
    // A non-finite value has to go before the clamp, which cannot order a NaN; with a range of 1.5
    // to 9.5 it ends as 1.5.
    if (!std::isfinite(value)) value = 0.0;
    if (whole) value = std::nearbyint(value);
    if (lo < hi) value = std::clamp(value, lo, hi);
    return value;
}

size_t Utf8Characters(std::string_view text)
{
    // Counts the bytes that start a character: UTF-8 continuation bytes have the top bits 10 and
    // are passed over, so the two bytes C3 A9 count as one.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool HasVideoExtension(const std::string& entry, std::string_view ext)
{
    // The size test keeps the substr below from starting before the text. An entry beginning with
    // '#' is not taken for a video, whatever its ending.
    if (entry.empty() || entry.front() == '#' || entry.size() < ext.size()) return false;
    std::string tail = entry.substr(entry.size() - ext.size());
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ext;
}

// An open-image entry names a file only while its document is open.
bool SessionEntryPresent(const std::string& value)
{
    // Separators name no file, so they must pass here, or a list with several sessions would be
    // reported as having missing files.
    if (IsListSeparator(value)) return true;
    if (IsDocumentEntry(value))
        return CommandSlot<IOVMasterImages>() != nullptr &&
               CommandSlot<IOVMasterImages>()->FindByDisplayName(DocumentEntryText(value)) != nullptr;
    return !value.empty() && platform::FileExists(value);
}

} // namespace

// --- Lists ---

int32_t TPreprocSession::ListCount(int32_t kind) const
{
    // An unknown kind counts as an empty list, which also keeps the loops that run up to ListCount
    // from indexing outside Lists.
    if (kind < 0 || kind >= kPreprocListCount) return 0;
    return static_cast<int32_t>(Lists[static_cast<size_t>(kind)].size());
}

int32_t TPreprocSession::FileCount(int32_t kind) const
{
    if (kind < 0 || kind >= kPreprocListCount) return 0;
    const auto& list = Lists[static_cast<size_t>(kind)];
    return static_cast<int32_t>(
        std::count_if(list.begin(), list.end(), [](const std::string& e) { return !IsListSeparator(e); }));
}

int32_t TPreprocSession::SessionCount(int32_t kind) const
{
    // Entries less files leaves the separators, and each of them starts another session: 5 entries
    // with 4 files give 2, and an empty list still gives 1.
    return 1 + ListCount(kind) - FileCount(kind);
}

int32_t TPreprocSession::FileCountOfSession(int32_t kind, int32_t n) const
{
    if (n <= 1) return ListCount(kind);
    // Entries before the first separator belong to session 1, those after it to session 2 and so
    // on. For A, B, separator, C, session 2 has one file; an n past the last session gives 0.
    int32_t session = 1;
    int32_t count = 0;
    for (int32_t i = 0; i < ListCount(kind); ++i) {
        const std::string& entry = Lists[static_cast<size_t>(kind)][static_cast<size_t>(i)];
        if (IsListSeparator(entry))
            ++session;
        else if (session == n)
            ++count;
    }
    return count;
}

std::string TPreprocSession::ListItem(int32_t kind, int32_t index) const
{
    if (index < 0 || index >= ListCount(kind)) return {};
    const std::string& entry = Lists[static_cast<size_t>(kind)][static_cast<size_t>(index)];
    return IsDocumentEntry(entry) ? DocumentEntryText(entry) : entry;
}

bool TPreprocSession::AddEntry(int32_t kind, const std::string& entry)
{
    if (kind < 0 || kind >= kPreprocListCount || entry.empty()) return false;
    auto& list = Lists[static_cast<size_t>(kind)];
    const bool avi = HasVideoExtension(entry, ".avi");
    const bool ser = HasVideoExtension(entry, ".ser");
    // Videos go in the image list alone. This test precedes the clearing of the defect list, so a
    // refused video leaves the chosen defect map in place.
    if ((avi || ser) && kind != kListImages) return false;
    // The defect list holds one map at most: emptying it first lets the new entry replace the old
    // one, and choosing the same map again passes the duplicate test below.
    if (kind == kListDefect) list.clear();
    if (std::find(list.begin(), list.end(), entry) != list.end()) return false;
    if (kind != kListImages && kind != kListDefect && list.size() >= kMaxMasterEntries) return false;
    if (avi || ser) {
        // The list grows only when its first entry is a video of the same type; otherwise the new
        // video replaces what is there. Adding b.ser to a list that begins with a.avi leaves only
        // b.ser.
        const bool sameKind = !list.empty() && HasVideoExtension(list.front(), avi ? ".avi" : ".ser");
        if (!sameKind) list.clear();
    }
    list.push_back(entry);
    return true;
}

void TPreprocSession::ClearLists()
{
    for (auto& list : Lists)
        list.clear();
}

bool TPreprocSession::FirstImageIsAvi() const
{
    return !Lists[kListImages].empty() && HasVideoExtension(Lists[kListImages].front(), ".avi");
}

bool TPreprocSession::FirstImageIsSer() const
{
    return !Lists[kListImages].empty() && HasVideoExtension(Lists[kListImages].front(), ".ser");
}

bool TPreprocSession::FirstImageIsRaw() const
{
    if (Lists[kListImages].empty()) return false;
    const std::string ext = LowerCaseFileExt(Lists[kListImages].front());
    // An empty extension is turned away first, as find would report it at position 0 of whatever
    // the options hold.
    return !ext.empty() && LowerCaseAscii(GlobalOptions.Dslr.FileExtensions).find(ext) != std::string::npos;
}

bool TPreprocSession::HasFrames() const
{
    return ListCount(kListImages) + ListCount(kListDark) + ListCount(kListFlat) + ListCount(kListFDark) > 0;
}

// --- What a run reads ---

std::string TPreprocSession::ImagesCombineModeName() const
{
    // The double modulo brings a negative mode into 0..7 before it indexes the names: -1 gives 7,
    // Minimum.
    return std::string(kImagesModeNames[static_cast<size_t>(((ImagesMode % 8) + 8) % 8)]);
}

int32_t TPreprocSession::NormalizeMethodOf(int32_t kind) const
{
    if (kind != kListImages && kind != kListDark && kind != kListFlat && kind != kListBias) return 0;
    const auto k = static_cast<size_t>(kind);
    return CBNormalize[k] ? CBNormalizeMethod[k] + 1 : 0;
}

bool TPreprocSession::GetCutBorders(int32_t& up, int32_t& down, int32_t& left, int32_t& right) const
{
    up = EdBU;
    down = EdBD;
    left = EdBL;
    right = EdBR;
    // The four widths are handed out whether or not the box is on, so the result decides if they
    // apply; four zeros give false even with the box on.
    return CBImCutBorders && up + down + left + right != 0;
}

std::string TPreprocSession::TempFolder() const
{
    std::error_code error;
    if (!EdTempDir.empty() && std::filesystem::is_directory(EdTempDir, error))
        return EdTempDir.back() == '/' ? EdTempDir : EdTempDir + "/";
    // A non-empty result ends in '/', so a file name can be appended directly; an empty folder
    // from the options stays empty.
    std::string folder = GlobalOptions.TempDir();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Yields the motion along x and y by one of three routes: mode 2 takes both components as entered,
// mode 1 takes the scale and the north angle from the image's WCS, and otherwise the entered scale
// and angle are used. Mode 1 without an image also ends in the entered values.
void TPreprocSession::MotionForImage(const TAImage* image, double& x, double& y) const
{
    if (CBFollowMode == 2) {
        x = EdMotX;
        y = EdMotY;
        return;
    }
    double angle = EdSA;
    double sx = EdSX;
    double sy = EdSY;
    if (CBFollowMode == 1 && image) {
        x = 0.0;
        y = 0.0;
        // An image without WCS gives no scale to work with, so the motion stays 0 instead of
        // falling back to the entered scale.
        if (!image->HasWcs) return;
        if (CBMotFlipped) {
            image->SkyDirectionOffset(EdMa, EdMm, x, y);
            return;
        }
        constexpr double kRadToArcsec = 57.29577951308232 * 3600.0;
        angle = image->NorthAngle();
        // The field in radians over the width in pixels gives arc seconds per pixel: 0.01 rad
        // across 2000 pixels is about 1.03.
        sx = image->FieldWidth() / image->Width() * kRadToArcsec;
        sy = image->FieldHeight() / image->Height() * kRadToArcsec;
    }
    // Turns the summed direction into an angle for cos and sin, in radians. A sum of 0 gives 450
    // degrees, where the cosine is 0 and the sine 1, so the motion is all in y; a sum of 90 gives
    // 360 degrees and x = -EdMm / sx.
    const double a = (450.0 - (EdMa + angle)) * 0.017453292519943295;
    x = sx != 0.0 ? -EdMm * std::cos(a) / sx : 0.0;
    y = sy != 0.0 ? EdMm * std::sin(a) / sy : 0.0;
}

void TPreprocSession::AddFiltersToLog(std::vector<std::string>& log) const
{
    if (CBOpera) FilterListLogLines(OperaLV, log);
}

// --- Session text ---

void TPreprocSession::SaveSession(std::vector<std::string>& lines) const
{
    lines.clear();
    auto add = [&lines](std::string_view key, const std::string& value) {
        lines.push_back(std::string(key) + "=" + value);
    };
    auto number = [&](std::string_view key, double value) { add(key, SessionNumberText(value)); };
    auto flag = [&](std::string_view key, bool on) { add(key, SessionFlagText(on)); };

    lines.emplace_back(kSessionFirstLine);
    for (size_t kind = 0; kind < Lists.size(); ++kind)
        for (const std::string& entry : Lists[kind])
            add(kSessionListKeys[kind], entry);

    add("CombineMethod", std::to_string(ImagesMode + 1));
    add("CombineDark", std::to_string(MasterMode[kListDark] + 1));
    add("CombineFlat", std::to_string(MasterMode[kListFlat] + 1));
    add("CombineF.Dark", std::to_string(MasterMode[kListFDark] + 1));
    add("CombineBias", std::to_string(MasterMode[kListBias] + 1));

    flag("ScaledDarksImages", CBDfoIm);
    flag("ScaledDarksFlats", CBDfoFl);
    flag("DefectMapImages", CBDmapIm);
    flag("DefectMapFlats", CBDmapFl);
    if (CBDmapIm || CBDmapFl) add("DefectMapMode", std::to_string(CBDefectMapMode + 1));
    if (CBDfoAdu) number("ScaledDarksBiasADU", EdDfoAdu);

    if (AlignMode == kAlignNone) add("AlignMethod", "0");
    if (AlignMode == kAlignAuto) add("AlignMethod", GlobalAlign().GetSettingsText());
    // Manual alignment has a key of its own; AlignMethod is left out then, as reading it would
    // select none or automatic.
    if (AlignMode == kAlignManual) add("ManualAlign", "1");
    if (AlignMode != kAlignNone) {
        flag("AlignCopyBorders", CBCopyMissingBorders);
        flag("AlignCutBorders", CBCutMissingBorders);
    }

    flag("FollowMP", CBMinorPn);
    if (CBMinorPn) {
        add("ModeMP", std::to_string(CBFollowMode + 1));
        if (CBFollowMode == 2) {
            number("XMotionMP", EdMotX);
            number("YMotionMP", EdMotY);
        } else {
            number("MotionMP", EdMm);
            number("AngleMP", EdMa);
            number("XFieldMP", EdSX);
            number("YFieldMP", EdSY);
            number("AngleFieldMP", EdSA);
            flag("FlippedMP", CBMotFlipped);
        }
    }

    flag("DemosaicRGB", CBDemosaicRGB);
    flag("DemosaicRGBFlatField", CBFlatDemosaic);
    flag("DemosaicCMY", CBDemosaicCMY);
    flag("RemoveNegative", CBRemoveNegative);
    flag("Result16bit", CBResult16bit);
    flag("ResultFloat", CBResultFloat);
    for (const TNormalizeRow& row : kNormalizeRows)
        flag("Normalize" + std::string(row.Name), CBNormalize[static_cast<size_t>(row.Kind)]);
    for (const TNormalizeRow& row : kNormalizeRows)
        add("NormalizeMethod" + std::string(row.Name),
            std::to_string(CBNormalizeMethod[static_cast<size_t>(row.Kind)] + 1));
    for (const TNormalizeRow& row : kNormalizeRows)
        number("Sigma" + std::string(row.Name), EdSigma[static_cast<size_t>(row.Kind)]);
    flag("ConfirmAll", CBAsk);
    flag("ShowMasters", CBShowMasters);
    flag("CreateReport", CBReport);
    flag("StarStatistics", CBStarStats);
    flag("Multithreading", CBMT);
    // From here to RejectBackground a key carries its box by being there: an unticked box writes
    // nothing, and LoadSession turns these boxes off before it reads, so the gap restores them.
    if (CBWeightSN) number("WeighPSNR", EdWeightSN);
    if (CBWeightRoun) number("WeighRoundness", EdWeightRoun);
    if (CBWeightFWHM) number("WeighFWHM", EdWeightFWHM);
    if (CBRjRound) number("RejectRoundness", EdRjRound);
    if (CBRjFwhm) number("RejectFWHM", EdRjFwhm);
    if (CBRjPSNR) number("RejectPSNR", EdRjPSNR);
    if (CBRjPla) number("RejectPlanet", EdRjPla);
    if (CBRjBackground) number("RejectBackground", EdRjBackground);
    flag("Resize", CBImResize);
    // With Resize off the sizes and the drizzle boxes are not written, and a later load leaves
    // them as the set-up has them.
    if (CBImResize) {
        number("ResizeX", EdResizeX);
        number("ResizeY", EdResizeY);
        flag("Drizzle", CBImDrizzle);
        flag("DrizzleLowPass", CBDrizzleLowPass);
    }
    flag("ExtraFilters", CBOpera);
    if (CBOpera) {
        for (const TFilterListRow& row : OperaLV)
            add("Filter", FilterListItemText(row));
        flag("RemoveStars", CBRemoveStars);
    }
}

namespace {

// How the reader takes each key but the lists, the filters and the
// alignment: lower-cased key -> action on the set-up and the value.
using TSessionKeyAction = std::function<void(TPreprocSession&, std::string_view)>;

// Only a whole 0 or 1 changes the box; other values leave it as it was, since an empty optional
// equals neither.
TSessionKeyAction FlagKey(bool TPreprocSession::*field)
{
    return [field](TPreprocSession& s, std::string_view value) {
        const std::optional<int64_t> n = SessionWholeNumber(value);
        if (n == 0) s.*field = false;
        if (n == 1) s.*field = true;
    };
}

// The range is applied on reading, so a hand-edited text cannot bring in a value outside it:
// AngleFieldMP=400 becomes 360.
TSessionKeyAction NumberKey(TNumberEdit edit, bool whole = false)
{
    return [edit, whole](TPreprocSession& s, std::string_view value) {
        s.*edit.Field = SessionEditValue(TextToFloatLenient(value), edit.Lo, edit.Hi, whole);
    };
}

TSessionKeyAction WholeKey(TWholeEdit edit)
{
    return [edit](TPreprocSession& s, std::string_view value) {
        s.*edit.Field =
            static_cast<int32_t>(SessionEditValue(TextToFloatLenient(value), edit.Lo, edit.Hi, true));
    };
}

// A box switched on by the presence of its key, then its number.
TSessionKeyAction BoxNumberKey(bool TPreprocSession::*box, TNumberEdit edit, bool whole = false)
{
    TSessionKeyAction store = NumberKey(edit, whole);
    return [box, store](TPreprocSession& s, std::string_view value) {
        // The box goes on whatever the value says, so WeighPSNR=0 still ticks it, with a weight of
        // 0.
        s.*box = true;
        store(s, value);
    };
}

// A combo box of Count items: a whole number 1 .. Count chooses item n - 1.
TSessionKeyAction IndexKey(std::function<int32_t&(TPreprocSession&)> field, int32_t count)
{
    return [field, count](TPreprocSession& s, std::string_view value) {
        const std::optional<int64_t> n = SessionWholeNumber(value);
        // A number outside the list leaves the choice alone, unlike ModeKey, which clamps:
        // ModeMP=7 changes nothing.
        if (n && *n >= 1 && *n <= count) field(s) = static_cast<int32_t>(*n - 1);
    };
}

// A mode button: not a whole number gives 1, then clamped into 1 .. Count.
TSessionKeyAction ModeKey(std::function<int32_t&(TPreprocSession&)> field, int32_t count)
{
    return [field, count](TPreprocSession& s, std::string_view value) {
        // The clamp runs on the 64-bit number, before the cast: CombineDark=9 gives 4 and so item
        // 3, while "x" gives item 0.
        const int64_t n = SessionWholeNumber(value).value_or(1);
        field(s) = static_cast<int32_t>(std::clamp<int64_t>(n, 1, count) - 1);
    };
}

// Pairs key names with their actions. The names must be lower case, as LoadSession lowers the key
// before it compares. Master modes go through a function because a pointer to member cannot name
// an array element.
const std::vector<std::pair<std::string, TSessionKeyAction>>& SessionKeyActions()
{
    using S = TPreprocSession;
    // Built once, on the first call, and shared by later loads, so the actions take the set-up as
    // an argument and keep no reference to one.
    static const std::vector<std::pair<std::string, TSessionKeyAction>> actions = [] {
        std::vector<std::pair<std::string, TSessionKeyAction>> a = {
            {"combinemethod", ModeKey([](S& s) -> int32_t& { return s.ImagesMode; }, 8)},
            {"combinedark", ModeKey([](S& s) -> int32_t& { return s.MasterMode[kListDark]; }, 4)},
            {"combineflat", ModeKey([](S& s) -> int32_t& { return s.MasterMode[kListFlat]; }, 4)},
            {"combinef.dark", ModeKey([](S& s) -> int32_t& { return s.MasterMode[kListFDark]; }, 4)},
            {"combinebias", ModeKey([](S& s) -> int32_t& { return s.MasterMode[kListBias]; }, 4)},
            {"scaleddarksimages", FlagKey(&S::CBDfoIm)},
            {"scaleddarksflats", FlagKey(&S::CBDfoFl)},
            {"defectmapimages", FlagKey(&S::CBDmapIm)},
            {"defectmapflats", FlagKey(&S::CBDmapFl)},
            {"defectmapmode", IndexKey([](S& s) -> int32_t& { return s.CBDefectMapMode; }, 3)},
            {"scaleddarksbiasadu", BoxNumberKey(&S::CBDfoAdu, {&S::EdDfoAdu, 0.0, 1e15})},
            {"aligncopyborders", FlagKey(&S::CBCopyMissingBorders)},
            {"aligncutborders", FlagKey(&S::CBCutMissingBorders)},
            {"followmp", FlagKey(&S::CBMinorPn)},
            {"modemp", IndexKey([](S& s) -> int32_t& { return s.CBFollowMode; }, 3)},
            {"xmotionmp", NumberKey({&S::EdMotX, -1000.0, 1000.0})},
            {"ymotionmp", NumberKey({&S::EdMotY, -1000.0, 1000.0})},
            {"motionmp", NumberKey({&S::EdMm, -1000.0, 1000.0})},
            {"anglemp", NumberKey({&S::EdMa, -1000.0, 1000.0})},
            {"xfieldmp", NumberKey({&S::EdSX, 0.01, 1000.0})},
            {"yfieldmp", NumberKey({&S::EdSY, 0.01, 1000.0})},
            {"anglefieldmp", NumberKey({&S::EdSA, -360.0, 360.0})},
            {"flippedmp", FlagKey(&S::CBMotFlipped)},
            {"demosaicrgb", FlagKey(&S::CBDemosaicRGB)},
            {"demosaicrgbflatfield", FlagKey(&S::CBFlatDemosaic)},
            {"demosaiccmy", FlagKey(&S::CBDemosaicCMY)},
            {"removenegative", FlagKey(&S::CBRemoveNegative)},
            {"result16bit", FlagKey(&S::CBResult16bit)},
            {"resultfloat", FlagKey(&S::CBResultFloat)},
            {"confirmall", FlagKey(&S::CBAsk)},
            {"showmasters", FlagKey(&S::CBShowMasters)},
            {"createreport", FlagKey(&S::CBReport)},
            {"createlog", FlagKey(&S::CBReport)},
            {"starstatistics", FlagKey(&S::CBStarStats)},
            {"multithreading", FlagKey(&S::CBMT)},
            {"weighpsnr", BoxNumberKey(&S::CBWeightSN, {&S::EdWeightSN, 0.0, 200.0}, true)},
            {"weighroundness", BoxNumberKey(&S::CBWeightRoun, {&S::EdWeightRoun, 5.0, 200.0}, true)},
            {"weighfwhm", BoxNumberKey(&S::CBWeightFWHM, {&S::EdWeightFWHM, 0.0, 200.0}, true)},
            {"rejectroundness", BoxNumberKey(&S::CBRjRound, {&S::EdRjRound, 0.2, 1.0})},
            {"rejectfwhm", BoxNumberKey(&S::CBRjFwhm, {&S::EdRjFwhm, 1.5, 15.0})},
            {"rejectpsnr", BoxNumberKey(&S::CBRjPSNR, {&S::EdRjPSNR, 20.0, 100.0})},
            {"rejectplanet", BoxNumberKey(&S::CBRjPla, {&S::EdRjPla, 1.0, 100.0}, true)},
            {"rejectbackground", BoxNumberKey(&S::CBRjBackground, {&S::EdRjBackground, 0.0, 0.0})},
            {"resize", FlagKey(&S::CBImResize)},
            {"resizex", WholeKey({&S::EdResizeX, 1, 24000})},
            {"resizey", WholeKey({&S::EdResizeY, 1, 24000})},
            {"drizzle", FlagKey(&S::CBImDrizzle)},
            {"drizzlelowpass", FlagKey(&S::CBDrizzleLowPass)},
            {"extrafilters", FlagKey(&S::CBOpera)},
            {"removestars", FlagKey(&S::CBRemoveStars)},
            {"saveallimages", FlagKey(&S::CBSave)},
            {"cutborders", FlagKey(&S::CBImCutBorders)},
            {"savedirectory", [](S& s, std::string_view value) { s.EdSaveDir = std::string(value); }},
        };
        for (const TNormalizeRow& row : kNormalizeRows) {
            std::string name(row.Name);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // Captured by value below, as the actions are called after this loop has ended.
            const auto k = static_cast<size_t>(row.Kind);
            a.emplace_back("normalize" + name, [k](S& s, std::string_view value) {
                const std::optional<int64_t> n = SessionWholeNumber(value);
                if (n == 0) s.CBNormalize[k] = false;
                if (n == 1) s.CBNormalize[k] = true;
            });
            a.emplace_back("normalizemethod" + name,
                           IndexKey([k](S& s) -> int32_t& { return s.CBNormalizeMethod[k]; }, 3));
            TSessionKeyAction kappa = [k](S& s, std::string_view value) {
                s.EdSigma[k] = SessionEditValue(TextToFloatLenient(value), 1.5, 9.5, false);
            };
            a.emplace_back("sigma" + name, kappa);
            // A bare Sigma key is read as the images' value.
            if (row.Kind == kListImages) a.emplace_back("sigma", kappa);
        }
        return a;
    }();
    return actions;
}

} // namespace

// Fills the set-up from session text and returns false for a text it does not take. A rejected
// text can still change the set-up: the lists are cleared before the first line is checked, and
// without a missing vector an absent file stops the load midway. With the vector, absent names are
// collected and loading goes on.
bool TPreprocSession::LoadSession(std::string_view text, std::vector<std::string>* missing)
{
    if (text.empty() || text.front() != '#' || Utf8Characters(text) > kMaxSessionCharacters) return false;
    ClearLists();

    std::vector<std::string> lines = platform::SplitLines(text);
    auto skipped = [](const std::string& line) { return line.empty() || line.front() == ';'; };
    auto it = std::find_if_not(lines.begin(), lines.end(), skipped);
    if (it == lines.end() || *it != kSessionFirstLine) return false;
    CBDfoAdu = false;
    CBKeep = false;
    CBSave = false;
    CBRjRound = CBRjFwhm = CBRjPSNR = CBRjPla = CBRjBackground = false;
    CBWeightSN = CBWeightRoun = CBWeightFWHM = false;

    bool filtersSeen = false;
    for (++it; it != lines.end(); ++it) {
        if (skipped(*it)) continue;
        const size_t eq = it->find('=');
        if (eq == std::string::npos || eq < 1) continue;
        std::string key = it->substr(0, eq);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        // Just the first '=' splits the line, so a path that contains one is kept whole.
        const std::string value = it->substr(eq + 1);

        const auto listKey =
            std::find_if(kSessionListKeys.begin(), kSessionListKeys.end(), [&](std::string_view k) {
                std::string lower(k);
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                return lower == key;
            });
        if (listKey != kSessionListKeys.end()) {
            if (!SessionEntryPresent(value)) {
                if (!missing) return false;
                if (static_cast<int32_t>(missing->size()) < kMaxMissingNames) missing->push_back(value);
            }
            // An absent entry is added too, so the list keeps what the text says. The result is
            // ignored, because a duplicate or a full list simply adds nothing.
            AddEntry(static_cast<int32_t>(listKey - kSessionListKeys.begin()), value);
            continue;
        }
        if (key == "alignmethod") {
            // A whole 0 selects no alignment. Other values go to GlobalAlign as its settings text
            // and change that shared object, even if the load fails at a later line.
            if (SessionWholeNumber(value) == 0) {
                AlignMode = kAlignNone;
            } else {
                GlobalAlign().SetSettingsText(value);
                AlignMode = kAlignAuto;
            }
            continue;
        }
        if (key == "manualalign") {
            if (SessionWholeNumber(value) != 0) AlignMode = kAlignManual;
            continue;
        }
        if (key == "filter") {
            // The first Filter line drops the rows already there and the following ones append, so
            // a text without filters leaves the present rows alone.
            if (!filtersSeen) OperaLV.clear();
            filtersSeen = true;
            ParseFilterListItem(value, OperaLV);
            continue;
        }
        // An unknown key matches no action and is ignored, so a text with extra keys still loads.
        for (const auto& [name, action] : SessionKeyActions())
            if (name == key) {
                action(*this, value);
                break;
            }
    }
    return true;
}

bool TPreprocSession::LoadSessionFile(const std::string& fileName, std::vector<std::string>& missing)
{
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(fileName);
    // When no lines come back, LoadSession is not reached and the present set-up stays as it is.
    if (!lines) return false;
    std::string text;
    for (const std::string& line : *lines)
        text += line + "\r\n";
    return LoadSession(text, &missing);
}

bool TPreprocSession::SaveSessionFile(const std::string& fileName) const
{
    std::vector<std::string> lines;
    SaveSession(lines);
    return platform::SaveStringListUTF8(fileName, lines, false);
}

std::string MissingFilesText(const std::vector<std::string>& missing)
{
    std::string text = Translate("Cannot find file");
    for (const std::string& name : missing)
        text += "\n" + name;
    if (missing.size() > 8) text += "\n...";
    return text;
}

namespace {

// A set-up as the window starts: the fractional alignment, the defect map
// and its method from the options.
std::unique_ptr<TPreprocSession> NewPreprocSession()
{
    auto session = std::make_unique<TPreprocSession>();
    const TPreprocessingOptions& options = GlobalOptions.Preprocessing;
    session->CBFractional = options.FractionalAlign;
    if (!options.DefectMap.empty()) session->Lists[kListDefect] = {options.DefectMap};
    // Keeps the option within the three choices that the session text allows for DefectMapMode, so
    // 7 becomes 2.
    session->CBDefectMapMode = std::clamp(options.DefectMapMode, 0, 2);
    return session;
}

std::unique_ptr<TPreprocSession>& PreprocSessionSlot()
{
    // The first call reads the options, so they have to be loaded by then; later changes to them
    // show up here only after ResetPreprocSession.
    static std::unique_ptr<TPreprocSession> session = NewPreprocSession();
    return session;
}

} // namespace

// The reference holds until the next ResetPreprocSession, which destroys the object behind it;
// fetch it again afterwards.
TPreprocSession& PreprocSession()
{
    return *PreprocSessionSlot();
}

void ResetPreprocSession()
{
    // Swaps in a new object, so lists and settings that were not saved are gone; the settings held
    // by GlobalAlign are not reset here.
    PreprocSessionSlot() = NewPreprocSession();
}

} // namespace ov
