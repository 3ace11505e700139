#pragma once

#include "base/Random.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The file name that makes LoadFromFile read the clipboard.
constexpr std::string_view TargetListClipboard = "CLIPBOARD";

// One object of the night's plan.
class TATargetItem
{
public:
    static constexpr uint32_t FlagDynamic = 1; // moving: recomputed before the slew
    static constexpr uint32_t FlagDone = 2;    // skipped by the runner
    static constexpr uint8_t RunPending = 0;
    static constexpr uint8_t RunQueued = 1; // waiting to rise
    static constexpr uint8_t RunFinished = 2;

    int32_t Group = 0; // the hour strip of the last sort, 0..23
    uint32_t Flags = 0;
    std::string Name;
    // The sequence file without folder and ".txt"; empty: the runner's own.
    std::string SequenceName;
    double RA = 0.0; // hours
    double Dec = 0.0;
    uint8_t RunState = RunPending;

    // Fills the target from one line of a target list. False when the
    // quoted name, the coordinates or a quoted part of the comment is
    // missing, and for coordinates that name no place in the sky: a signed
    // right ascension, more than one sign, an exponent, minutes or seconds
    // of 60 or more, beyond 24 h or 90 degrees.
    bool ParseLine(std::string_view line);
    // The line the list file holds for the target.
    std::string ListLine() const;
    // "hh mm ss.s  +dd mm ss".
    std::string CoordinatesText() const;
    bool IsDynamic() const { return (Flags & FlagDynamic) != 0; }
    bool IsDone() const { return (Flags & FlagDone) != 0; }
    void SetDynamic(bool on);
    void SetDone(bool on);
    // The cost of the slew to Other: the larger axis distance grows the
    // cost more than the smaller, and long slews more than in proportion.
    double Distance(const TATargetItem& other) const;
    // Through the hour strips in ascending order, south to north in even
    // strips and north to south in odd ones, when sorted descending.
    double SortKey() const;
    // Group from the hour of RA; a list that wraps through 0 h starts at 12 h.
    void AssignGroup(bool wrap);
};

// A window's virtual list box showing the target list.
class ITargetListView
{
public:
    virtual ~ITargetListView() = default;
    virtual void SetItemCount(int32_t count) = 0;
    virtual void Repaint() = 0;
};

// The program's target list: read and written as text, imported from the
// clipboard, sorted into an observing order, and asked by the target runner
// for its next target. Up to two list boxes show it; the list sets their
// item count when it changes and repaints them.
class TATargetList
{
public:
    static constexpr int32_t kOptimizeTrials = 4000000;
    static constexpr int32_t kNoCurrent = -999;

    // The sequence SetAllSequences gives every target.
    std::string CurrentSequence;
    // Why the last load ended early: "Cannot read line 5:" and the line's
    // text, so the user can find it in the file. Empty when every line was
    // read, and when the text itself could not be read.
    std::string LoadError;

    TATargetList() = default;
    TATargetList(const TATargetList&) = delete;
    TATargetList& operator=(const TATargetList&) = delete;

    // The list boxes (either may be null); they are refreshed at once.
    void SetListBoxes(ITargetListView* first, ITargetListView* second);

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    bool ValidIndex(int32_t index) const { return index >= 0 && index < Count(); }
    // Null for an invalid index.
    TATargetItem* GetItem(int32_t index) const;

    TATargetItem& AddTarget(const std::string& name, const std::string& sequenceName, double raHours,
                            double dec, bool dynamic);
    void AddItem(std::unique_ptr<TATargetItem> item);
    bool Delete(int32_t index);
    void Clear();
    // Exchanges with the neighbour; false unless both indexes are valid.
    bool MoveUp(int32_t index);
    bool MoveDown(int32_t index);
    bool MoveToTop(int32_t index);
    bool MoveToBottom(int32_t index);
    bool MoveTarget(int32_t from, int32_t to);

    void SetCurrent(TATargetItem* item);
    TATargetItem* Current() const { return current_; }
    // kNoCurrent when there is none.
    int32_t CurrentIndex() const;
    // Every target pending again, none current.
    void ResetStates();
    // The first target neither done nor run.
    TATargetItem* NextPending() const;
    // Of the queued targets not done, the one standing highest at the
    // Julian date (now without it); null when none is queued. Altitude is
    // its altitude, -90 without one.
    TATargetItem* BestQueued(double jd, double& altitude) const;
    TATargetItem* BestQueued(double& altitude) const;
    bool IsFinished(int32_t index) const;
    bool HasDynamic() const;
    void SetAllSequences();
    // The first of "Ob001" .. "Ob999" no target bears; "Ob999" when all do.
    std::string NewName() const;

    // Reads the targets of a list file, or of the clipboard for the name
    // TargetListClipboard, after the present ones or in their place. A line
    // that cannot be read ends the load with false and LoadError; the
    // targets before it stay. False, changing nothing, when the file cannot
    // be read.
    bool LoadFromFile(const std::string& fileName, bool replace);
    bool SaveToFile(const std::string& fileName) const;
    // False, with "Sequence not found: " and the file appended to Message,
    // for the first target whose sequence file is missing.
    bool CheckSequences(std::string& message) const;
    // Whether the sequences of the targets not done use the filter wheel or
    // the focuser.
    void SequenceNeeds(bool& needsWheel, bool& needsFocuser) const;

    // Into hour strips; see TATargetItem::SortKey.
    void Sort();
    // Shortens the route within each hour strip of the last sort by random
    // exchanges; the first and last targets stay.
    void OptimizeOrder();
    void OptimizeOrder(TRandom113& random);
    // The route cost from target A to target B + 1, clamped into the list.
    double StretchCost(int32_t a, int32_t b) const;

private:
    void Refresh() const;
    void Repaint() const;

    std::vector<std::unique_ptr<TATargetItem>> items_;
    TATargetItem* current_ = nullptr;
    ITargetListView* views_[2] = {nullptr, nullptr};
};

// The sequence file of a target's sequence name in the sequences folder;
// empty for a name that would lead out of it.
std::string TargetSequenceFile(const std::string& sequenceName);

// Where a target stands for the runner.
struct TTargetAltitude
{
    double Altitude = -90.0; // now
    bool AboveNow = false;   // at least the minimum now
    bool RisesLater = false; // reaches it within the next 9 hours
};

// The altitude of RA (hours) and Dec at the observatory of the options at
// the Julian date (now without it); with LookAhead whether it reaches
// MinAltitude at one of the next nine whole hours.
TTargetAltitude ComputeTargetAltitude(double raHours, double dec, double minAltitude, bool lookAhead,
                                      double jd);
TTargetAltitude ComputeTargetAltitude(double raHours, double dec, double minAltitude, bool lookAhead);
bool TargetUnobservable(const TTargetAltitude& altitude);

} // namespace ov
