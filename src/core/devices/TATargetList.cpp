/*
 * Holds an ordered list of targets, reads and writes it as text lines, picks the target to observe
 * next and orders the list into a short path over the sky. The list owns its items and current_
 * merely points at one, so code that removes items must also clear that pointer. The attached
 * views get Refresh when the number of items may have changed and Repaint when just order or state
 * did. OptimizeOrder compares the groups that Sort assigns, so Sort belongs before it.
 */
#include "devices/TATargetList.h"

#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "base/options/TOVOptions.h"
#include "devices/TASequence.h"
#include "platform/TextFileUTF8.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"
#include "vcl/UiServices.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <span>

namespace ov {

namespace {

// Each line starts with "/", so loading skips them as comments.
constexpr const char* kHeaderLines[] = {"// Orvetica target list", "// Name, Ra, Dec, [ Sequence, Flags ]",
                                        "// "};
constexpr std::string_view kDynamicMark = " dynamic";
// A "//" this early after the name belongs to the coordinates.
constexpr size_t kFirstCommentPos = 4;
constexpr int32_t kHourGroups = 24;
// Hours of right ascension. A list with one target above the high and one below the low value is
// taken to cross 0 h.
constexpr float kWrapHighRA = 18.5f;
constexpr float kWrapLowRA = 5.5f;
// Far larger than any declination, so the group decides first and declination orders the targets
// within it.
constexpr double kGroupKeyStep = 10000.0;
constexpr int32_t kLookAheadHours = 9;
// The most characters of a refused line the error repeats.
constexpr size_t kShownLineChars = 120;

bool IsTargetCommentLine(std::string_view line)
{
    // The empty test must come first, as the others read line[0].
    return line.empty() || line[0] == '/' || line[0] == ';' || line[0] == '#';
}

// The whole trimmed text as an integer; 0 when it is not one.
int32_t IntOrZero(std::string_view text)
{
    text = TrimText(text);
    int32_t value = 0;
    // from_chars stops at the first foreign character, so the end is compared too: "2" gives 2,
    // while "2x" and a number too large for 32 bits give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The numbers after the first of one coordinate (minutes and seconds) lie
// in 0 .. below 60; at most three numbers.
bool AreSexagesimalParts(std::span<const double> numbers)
{
    // The first number has no limit here; the range check in ReadTargetPosition covers it.
    // Refusing an empty span also keeps begin() + 1 valid.
    if (numbers.empty() || numbers.size() > 3) return false;
    return std::all_of(numbers.begin() + 1, numbers.end(), [](double v) { return v >= 0.0 && v < 60.0; });
}

// Coordinates that name a place in the sky. The coordinate reader takes
// whatever digits it finds ("-1 -1 -1  -1 -1 -1" reads as 1 h, "1e308" as
// 1 and 308), so a list line must also hold an unsigned right ascension, at
// most one sign (the declination's), no exponent, minutes and seconds below
// 60, and stay within 24 h and 90 degrees.
bool ReadTargetPosition(std::string_view text, double& ra, double& dec)
{
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    size_t signAt = std::string_view::npos;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == 'e' || c == 'E') && IsAsciiDigit(text[i - 1])) return false;
        if (c != '+' && c != '-') continue;
        if (signAt != std::string_view::npos) return false;
        signAt = i;
    }
    if (!ParseRADecText(text, ra, dec, false)) return false;
    // The right ascension is in degrees at this point, hence 360. Written as a negated range test
    // so that NaN is refused as well.
    if (!(ra >= 0.0 && ra <= 360.0 && dec >= -90.0 && dec <= 90.0)) return false;
    // One place more than the six numbers of a full position, so that a surplus number shows in
    // the count.
    std::array<double, 7> v{};
    // The sign marks where the declination starts: "5 35 17 -5 23 28" is checked as 5 35 17 and as
    // 5 23 28.
    if (signAt != std::string_view::npos) {
        const int32_t raCount = ParseNumbers(text.substr(0, signAt), v, false, false);
        if (!AreSexagesimalParts(std::span<const double>(v.data(), static_cast<size_t>(raCount))))
            return false;
        const int32_t decCount = ParseNumbers(text.substr(signAt + 1), v, false, false);
        return AreSexagesimalParts(std::span<const double>(v.data(), static_cast<size_t>(decCount)));
    }
    // Without a sign the reader splits four numbers 2 + 2, five 3 + 2 and
    // six 3 + 3.
    const auto count = static_cast<size_t>(ParseNumbers(text, v, false, false));
    if (count < 4 || count > 6) return false;
    const size_t raCount = count == 4 ? 2 : 3;
    return AreSexagesimalParts(std::span<const double>(v.data(), raCount)) &&
           AreSexagesimalParts(std::span<const double>(v.data() + raCount, count - raCount));
}

// The error naming a line the reader refused: its number in the file
// (from 1) and its text, cut short so that a long line stays readable.
std::string RefusedLineText(size_t index, std::string_view line)
{
    // The limit counts characters, while the result is used as a byte position in the line.
    const size_t cut = Utf8Offset(line, kShownLineChars);
    std::string text =
        "Cannot read line " + std::to_string(index + 1) + ":\r" + std::string(line.substr(0, cut));
    if (cut < line.size()) text += "...";
    return text;
}

// Uniform in 0 .. N - 1.
int32_t RandomBelow(TRandom113& random, int32_t n)
{
    if (n <= 1) return 0;
    // The product may round up to N, which min brings back to N - 1. For N of 1 or less no random
    // number is drawn.
    return std::min(static_cast<int32_t>(random.NextFloat() * n), n - 1);
}

} // namespace

// --- One target ---

bool TATargetItem::ParseLine(std::string_view line)
{
    // Takes the line apart step by step: the dynamic mark is cut off first, then the quoted name,
    // then the coordinates are parted from what follows "//". Fields are filled along the way, so
    // after a false result the item is partly changed and should be dropped, as LoadFromFile does.
    std::string rest(TrimText(line));
    Flags = 0;
    SequenceName.clear();
    const size_t dynamic = rest.find(kDynamicMark);
    if (dynamic != std::string::npos && dynamic >= 1) {
        Flags = FlagDynamic;
        // Whatever stands behind the mark is dropped with it.
        rest.resize(dynamic);
    }
    // The name is taken out of rest, which then begins with the coordinates.
    if (!ExtractQuoted(rest, Name)) return false;

    std::string coordinates = rest;
    std::string comment;
    const size_t slashes = rest.find("//");
    const bool hasComment = slashes != std::string::npos && slashes >= kFirstCommentPos;
    if (hasComment) {
        coordinates = rest.substr(0, slashes);
        comment = rest.substr(slashes + 2);
    }
    coordinates = std::string(TrimText(coordinates));
    const size_t comma = coordinates.find(',');
    // Commas turn into blanks, so "5 35 17, -5 23 28" reads like the form without a comma.
    if (comma != std::string::npos && comma >= 1)
        std::replace(coordinates.begin(), coordinates.end(), ',', ' ');
    double ra = 0.0;
    double dec = 0.0;
    if (!ReadTargetPosition(coordinates, ra, dec)) return false;
    // The reader gives degrees, the item keeps hours: 90 becomes 6.
    RA = ra / 15.0;
    Dec = dec;

    if (hasComment) {
        std::string flags;
        // Behind "//" both quoted texts are required, even if empty, which is how ListLine writes
        // them.
        if (!ExtractQuoted(comment, SequenceName) || !ExtractQuoted(comment, flags)) return false;
        // Added to the flags rather than assigned, so that a dynamic bit set by the mark above
        // survives.
        Flags |= static_cast<uint32_t>(IntOrZero(flags));
    }
    return true;
}

std::string TATargetItem::ListLine() const
{
    const std::string quoted = "\"" + Name + "\"";
    // A plain target needs no second part. Otherwise both texts are written, and the dynamic state
    // goes out within the number, not as the word.
    if (SequenceName.empty() && Flags == 0) return vcl::Format("%-12s %-12s", {quoted, CoordinatesText()});
    return vcl::Format("%-12s %-12s  //  \"%s\" \"%s\"",
                       {quoted, CoordinatesText(), SequenceName, std::to_string(Flags)});
}

std::string TATargetItem::CoordinatesText() const
{
    return RADecToText(RA * 15.0, Dec);
}

void TATargetItem::SetDynamic(bool on)
{
    Flags = on ? Flags | FlagDynamic : Flags & ~FlagDynamic;
}

void TATargetItem::SetDone(bool on)
{
    Flags = on ? Flags | FlagDone : Flags & ~FlagDone;
}

double TATargetItem::Distance(const TATargetItem& other) const
{
    const double dDec = std::fabs(Dec - other.Dec);
    double dRA = std::fabs(RA - other.RA) * 15.0;
    // Takes the shorter way round: 23 h and 1 h differ by 330 degrees, which becomes 30.
    if (dRA > 180.0) dRA = 360.0 - dRA;
    const double big = std::max(dDec, dRA);
    const double small = std::min(dDec, dRA);
    const double f = big + 0.125 * small;
    return f + 0.125 * f * f;
}

double TATargetItem::SortKey() const
{
    // Sort puts the largest key first, so group 0 leads. The sign of the declination alternates,
    // which makes the path run up one strip and down the next: even groups go from low to high
    // declination, odd ones from high to low. Group must have been set by AssignGroup.
    const double strip = (23 - Group) * kGroupKeyStep;
    return Group % 2 != 0 ? strip + Dec : strip - Dec;
}

void TATargetItem::AssignGroup(bool wrap)
{
    // The clamp puts exactly 24 h into group 23 and keeps odd values within the groups.
    Group = std::clamp(TruncSafe(RA), 0, kHourGroups - 1);
    // Turned by half a day, 23 h becomes group 11 and 1 h group 13, so targets on both sides of 0
    // h become neighbours.
    if (wrap) Group = (Group + kHourGroups / 2) % kHourGroups;
}

// --- The list ---

void TATargetList::SetListBoxes(ITargetListView* first, ITargetListView* second)
{
    // Either view may be null. Later changes call into these pointers, so a view has to be taken
    // out here before it is destroyed.
    views_[0] = first;
    views_[1] = second;
    Refresh();
}

void TATargetList::Refresh() const
{
    for (ITargetListView* view : views_)
        if (view) {
            // The count goes first, so that the repaint does not ask for rows that are gone.
            view->SetItemCount(Count());
            view->Repaint();
        }
}

void TATargetList::Repaint() const
{
    for (ITargetListView* view : views_)
        if (view) view->Repaint();
}

TATargetItem* TATargetList::GetItem(int32_t index) const
{
    // The list keeps ownership. The pointer stays good through moves and sorting, which shift the
    // unique_ptr and not the item, but not through Delete, Clear or a replacing load.
    return ValidIndex(index) ? items_[static_cast<size_t>(index)].get() : nullptr;
}

TATargetItem& TATargetList::AddTarget(const std::string& name, const std::string& sequenceName,
                                      double raHours, double dec, bool dynamic)
{
    auto item = std::make_unique<TATargetItem>();
    item->Name = name;
    item->SequenceName = sequenceName;
    item->RA = raHours;
    item->Dec = dec;
    item->SetDynamic(dynamic);
    // Taken before the move empties item. It refers to the heap object, so it stays valid when
    // items_ grows.
    TATargetItem& added = *item;
    items_.push_back(std::move(item));
    Refresh();
    return added;
}

void TATargetList::AddItem(std::unique_ptr<TATargetItem> item)
{
    // The loops over the list use each item without a null test, so a null must not get in.
    if (!item) return;
    items_.push_back(std::move(item));
    Refresh();
}

bool TATargetList::Delete(int32_t index)
{
    if (!ValidIndex(index)) return false;
    // The current target must not outlive its item.
    if (items_[static_cast<size_t>(index)].get() == current_) current_ = nullptr;
    items_.erase(items_.begin() + index);
    Refresh();
    return true;
}

void TATargetList::Clear()
{
    items_.clear();
    current_ = nullptr;
    Refresh();
}

bool TATargetList::MoveUp(int32_t index)
{
    if (!ValidIndex(index) || !ValidIndex(index - 1)) return false;
    // Just the pointers change places, so current_ still points at the same target.
    std::swap(items_[static_cast<size_t>(index)], items_[static_cast<size_t>(index - 1)]);
    Repaint();
    return true;
}

bool TATargetList::MoveDown(int32_t index)
{
    if (!ValidIndex(index) || !ValidIndex(index + 1)) return false;
    std::swap(items_[static_cast<size_t>(index)], items_[static_cast<size_t>(index + 1)]);
    Repaint();
    return true;
}

bool TATargetList::MoveToTop(int32_t index)
{
    return MoveTarget(index, 0);
}

bool TATargetList::MoveToBottom(int32_t index)
{
    // In an empty list the goal is -1, which MoveTarget refuses.
    return MoveTarget(index, Count() - 1);
}

bool TATargetList::MoveTarget(int32_t from, int32_t to)
{
    if (!ValidIndex(from) || !ValidIndex(to)) return false;
    const auto first = items_.begin();
    // The items in between shift by one and keep their order: moving 1 to 3 turns A B C D E into A
    // C D B E. Equal places take the second branch and change nothing.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    Repaint();
    return true;
}

void TATargetList::SetCurrent(TATargetItem* item)
{
    if (item == current_) return;
    current_ = item;
    Repaint();
}

int32_t TATargetList::CurrentIndex() const
{
    // Found by address, since the place in the list changes with each move or sort.
    if (!current_) return kNoCurrent;
    for (int32_t k = 0; k < Count(); ++k)
        if (items_[static_cast<size_t>(k)].get() == current_) return k;
    return kNoCurrent;
}

void TATargetList::ResetStates()
{
    // The done flag is not touched, so NextPending and BestQueued still pass over targets that
    // carry it.
    for (const auto& item : items_)
        item->RunState = TATargetItem::RunPending;
    current_ = nullptr;
    Repaint();
}

TATargetItem* TATargetList::NextPending() const
{
    // The first match in list order wins, so sorting and moving decide what comes next.
    for (const auto& item : items_)
        if (!item->IsDone() && item->RunState == TATargetItem::RunPending) return item.get();
    return nullptr;
}

TATargetItem* TATargetList::BestQueued(double jd, double& altitude) const
{
    TATargetItem* best = nullptr;
    // Without a queued target the result is null and the altitude stays at -90. A target below the
    // horizon can still win, so the caller has to judge the altitude.
    altitude = -90.0;
    for (const auto& item : items_) {
        if (item->IsDone() || item->RunState != TATargetItem::RunQueued) continue;
        const double now = ComputeTargetAltitude(item->RA, item->Dec, 0.0, false, jd).Altitude;
        // On equal altitudes the earlier target in the list stays the best.
        if (now > altitude) {
            altitude = now;
            best = item.get();
        }
    }
    return best;
}

TATargetItem* TATargetList::BestQueued(double& altitude) const
{
    // The clock is read once, so all targets are compared for the same moment.
    return BestQueued(NowUTCJulian(), altitude);
}

bool TATargetList::IsFinished(int32_t index) const
{
    return ValidIndex(index) && items_[static_cast<size_t>(index)]->RunState == TATargetItem::RunFinished;
}

bool TATargetList::HasDynamic() const
{
    return std::any_of(items_.begin(), items_.end(), [](const auto& item) { return item->IsDynamic(); });
}

void TATargetList::SetAllSequences()
{
    for (const auto& item : items_)
        item->SequenceName = CurrentSequence;
}

std::string TATargetList::NewName() const
{
    // Fills the first gap: with Ob001 and Ob003 present the result is Ob002. Once all 999 are in
    // use, Ob999 is given again.
    for (int32_t n = 1; n <= 999; ++n) {
        std::string name = vcl::Format("Ob%.3d", {n});
        if (std::none_of(items_.begin(), items_.end(),
                         [&name](const auto& item) { return item->Name == name; }))
            return name;
    }
    return "Ob999";
}

bool TATargetList::LoadFromFile(const std::string& fileName, bool replace)
{
    LoadError.clear();
    std::vector<std::string> lines;
    if (fileName == TargetListClipboard) {
        lines = platform::SplitLines(vcl::UiServices().ClipboardText());
    } else {
        auto read = platform::LoadStringListUTF8(fileName);
        // Leaves before anything is cleared, so the old list survives. LoadError stays empty,
        // which tells this failure from a refused line.
        if (!read) return false;
        lines = std::move(*read);
    }
    if (replace) {
        items_.clear();
        current_ = nullptr;
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string_view text = TrimText(lines[k]);
        if (IsTargetCommentLine(text)) continue;
        auto item = std::make_unique<TATargetItem>();
        // Loading stops at the first refused line; the targets read before it stay in the list.
        if (!item->ParseLine(text)) {
            LoadError = RefusedLineText(k, text);
            break;
        }
        items_.push_back(std::move(item));
    }
    // One refresh for the whole load, also after a refused line, since items may have been added
    // or cleared by then.
    Refresh();
    return LoadError.empty();
}

bool TATargetList::SaveToFile(const std::string& fileName) const
{
    std::vector<std::string> lines(std::begin(kHeaderLines), std::end(kHeaderLines));
    // A list line holds name, position, sequence and flags, so the run states are not kept.
    for (const auto& item : items_)
        lines.push_back(item->ListLine());
    return platform::SaveStringListUTF8(fileName, lines, false);
}

bool TATargetList::CheckSequences(std::string& message) const
{
    for (const auto& item : items_) {
        if (item->SequenceName.empty()) continue;
        const std::string file = TargetSequenceFile(item->SequenceName);
        std::error_code error;
        // With the error argument a failed lookup counts as not found instead of throwing. An
        // empty path, from a name TargetSequenceFile refuses, is reported the same way.
        if (!file.empty() && std::filesystem::is_regular_file(file, error)) continue;
        // Appended to what the caller already has in message. The check ends at the first missing
        // file.
        message += "Sequence not found: " + GlobalOptions.SequenceDir() + item->SequenceName + ".txt\r";
        return false;
    }
    return true;
}

void TATargetList::SequenceNeeds(bool& needsWheel, bool& needsFocuser) const
{
    needsWheel = false;
    needsFocuser = false;
    std::vector<std::string> asked;
    for (const auto& item : items_) {
        if (item->IsDone() || item->SequenceName.empty()) continue;
        const std::string& name = item->SequenceName;
        // Many targets may share a sequence, so each name is looked up once, whatever its case.
        if (std::any_of(asked.begin(), asked.end(),
                        [&name](const std::string& seen) { return SameTextIgnoringCase(seen, name); }))
            continue;
        asked.push_back(name);
        const std::string file = TargetSequenceFile(name);
        if (file.empty()) continue;
        // ReadSequenceNeeds resets both arguments, so each file gets its own pair; passing the
        // totals would lose the earlier answers.
        bool wheel = false;
        bool focuser = false;
        ReadSequenceNeeds(file, wheel, focuser);
        needsWheel = needsWheel || wheel;
        needsFocuser = needsFocuser || focuser;
    }
}

void TATargetList::Sort()
{
    if (Count() < 2) return;
    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    for (const auto& item : items_) {
        const float ra = static_cast<float>(item->RA);
        lowest = std::min(lowest, ra);
        highest = std::max(highest, ra);
    }
    // With targets at 23 h and 1 h, plain hours would put them at opposite ends of the list.
    const bool wrap = highest > kWrapHighRA && lowest < kWrapLowRA;
    // Keys are computed once and stored beside their items. From the moves below until the last
    // loop, items_ holds null pointers, so nothing may read the list or repaint a view in between.
    std::vector<std::pair<double, std::unique_ptr<TATargetItem>>> keyed;
    keyed.reserve(items_.size());
    for (auto& item : items_) {
        item->AssignGroup(wrap);
        const double key = item->SortKey();
        // A target without a usable declination goes last rather than
        // breaking the order of the others.
        keyed.emplace_back(std::isnan(key) ? -std::numeric_limits<double>::infinity() : key, std::move(item));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; k < keyed.size(); ++k)
        items_[k] = std::move(keyed[k].second);
    Repaint();
}

double TATargetList::StretchCost(int32_t a, int32_t b) const
{
    // Adds up the legs from each item to its successor. The last item has none, so the range is
    // cut: with 10 items a b of 9 becomes 8.
    a = std::max(a, 0);
    b = std::min(b, Count() - 2);
    double cost = 0.0;
    for (int32_t k = a; k <= b; ++k)
        cost += items_[static_cast<size_t>(k)]->Distance(*items_[static_cast<size_t>(k + 1)]);
    return cost;
}

void TATargetList::OptimizeOrder()
{
    // A fresh seed may lead to another order on each call; the overload below repeats its result
    // for a generator in the same state and an equal list.
    TRandom113 random;
    random.Seed(static_cast<int32_t>(std::random_device()()));
    OptimizeOrder(random);
}

void TATargetList::OptimizeOrder(TRandom113& random)
{
    const int32_t count = Count();
    // Both ends stay fixed, so with fewer than four targets there is no pair to swap.
    if (count < 4) return;
    for (int32_t trial = 0; trial < kOptimizeTrials; ++trial) {
        // Draws a target after the first and a partner at the same place or a little further on:
        // with 40 targets at most 40 / 8 + 3 = 8 places.
        const int32_t i = 1 + RandomBelow(random, count - 1);
        const int32_t j = i + RandomBelow(random, count / 8 + 4);
        // Keeps the last target in its place. As j is not below i, this also keeps i off the end.
        if (j >= count - 1) continue;
        auto& first = items_[static_cast<size_t>(i)];
        auto& second = items_[static_cast<size_t>(j)];
        // Swapping across groups would undo the hour strips that Sort laid out.
        if (first->Group != second->Group) continue;
        // The stretch covers the legs on both sides of the two places, so the swap changes nothing
        // outside it and the whole path need not be summed.
        const double before = StretchCost(i - 1, j + 1);
        std::swap(first, second);
        // A swap that makes the path longer is taken back; one of equal cost stays.
        if (StretchCost(i - 1, j + 1) > before) std::swap(first, second);
    }
    Repaint();
}

// --- Sequence files and altitudes ---

std::string TargetSequenceFile(const std::string& sequenceName)
{
    // A slash would lead out of the sequence folder, and a zero byte would end the path early in
    // system calls. Callers treat the empty result as no file.
    if (sequenceName.find('/') != std::string::npos || sequenceName.find('\0') != std::string::npos)
        return {};
    return GlobalOptions.SequenceDir() + sequenceName + ".txt";
}

TTargetAltitude ComputeTargetAltitude(double raHours, double dec, double minAltitude, bool lookAhead,
                                      double jd)
{
    const double longitude = GlobalOptions.Observatory.Lon;
    const double latitude = GlobalOptions.Observatory.Lat;
    TTargetAltitude result;
    double azimuth = 0.0;
    EquToHor(raHours * 15.0, dec, longitude, latitude, jd, azimuth, result.Altitude);
    result.AboveNow = result.Altitude >= minAltitude;
    // Later hours matter just for a target that is too low now, so RisesLater stays false for one
    // that is already up.
    if (result.AboveNow || !lookAhead) return result;
    for (int32_t hour = 1; hour <= kLookAheadHours; ++hour) {
        double altitude = 0.0;
        // Julian dates count days, so an hour is 1 / 24; the 24.0 avoids an integer division that
        // would give 0.
        EquToHor(raHours * 15.0, dec, longitude, latitude, jd + hour / 24.0, azimuth, altitude);
        if (altitude >= minAltitude) {
            result.RisesLater = true;
            break;
        }
    }
    return result;
}

TTargetAltitude ComputeTargetAltitude(double raHours, double dec, double minAltitude, bool lookAhead)
{
    return ComputeTargetAltitude(raHours, dec, minAltitude, lookAhead, NowUTCJulian());
}

bool TargetUnobservable(const TTargetAltitude& altitude)
{
    // For a result computed without lookAhead, RisesLater is false, so this then means no more
    // than too low now.
    return !altitude.AboveNow && !altitude.RisesLater;
}

} // namespace ov
