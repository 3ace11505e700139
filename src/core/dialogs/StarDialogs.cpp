/*
 * Holds what the compress and remove star dialogs share, and tells the image window whether to
 * hide the star marks. Each engine enters itself in a table by dialog kind when constructed and
 * leaves it when destroyed, which is how the free functions at the end find it. Bind starts the
 * first preview, and Accept clears the stars if the launcher detected them for this dialog.
 */
#include "dialogs/StarDialogs.h"

#include "dialogs/LiveLastValues.h"
#include "documents/forms/LiveDialogs.h"
#include "documents/uAstroDoc.h"

namespace ov {

namespace {

std::array<const TStarsLiveFrame*, kLiveDialogCount>& StarsFrames()
{
    // One slot per dialog kind, all null at first. The pointers do not own the engines.
    static std::array<const TStarsLiveFrame*, kLiveDialogCount> frames{};
    return frames;
}

bool StarsMarksHidden(TLiveDialog kind, bool lastMark)
{
    const TStarsLiveFrame* frame = TStarsLiveFrame::Current(kind);
    // Marks are hidden only while both the dialog and its engine exist; with either one gone they
    // are drawn.
    if (LiveDialog(kind) == nullptr || frame == nullptr) return false;
    return frame->Bound() ? !frame->MarkStars() : !lastMark;
}

} // namespace

TStarDetectionRecord TStarDetectionRecord::FromLaunch(const TLiveLaunch& launch)
{
    // The order is that of Fields, with the star count first because Detected tests it: a count of
    // 0 means nothing is appended to the history values.
    return {{static_cast<double>(launch.StarCount), launch.SnMin, launch.SnMax, launch.PsnrMin,
             launch.PsnrMax, launch.AduMin, launch.AduMax, launch.FwhmMin, launch.FwhmMax}};
}

std::vector<double> TStarDetectionRecord::Append(std::vector<double> values) const
{
    if (Detected()) values.insert(values.end(), Fields.begin(), Fields.end());
    return values;
}

TStarsLiveFrame::TStarsLiveFrame(TLiveDialog kind, const ILiveDialog* owner, ILiveFilterWindow& window,
                                 const TLiveVariations& variations,
                                 std::span<const TLiveParameter> parameters)
    : TLiveFilterFrame(kind, owner, window, variations, parameters)
{
    StarsFrames()[static_cast<size_t>(kind)] = this;
}

TStarsLiveFrame::~TStarsLiveFrame()
{
    const TStarsLiveFrame*& slot = StarsFrames()[static_cast<size_t>(Kind())];
    // If a newer engine of the same kind has already taken the slot, it must stay there when the
    // older one is destroyed.
    if (slot == this) slot = nullptr;
}

const TStarsLiveFrame* TStarsLiveFrame::Current(TLiveDialog kind)
{
    return StarsFrames()[static_cast<size_t>(kind)];
}

void TStarsLiveFrame::Bind(TAstroDocument* document)
{
    // The click toggles the button, so it is made only when Realtime is still up.
    if (!RealtimeDown()) ButRealtimeClick();
    TLiveFilterFrame::Bind(document);
    Window().ShowCompareButton(true);
    // The preview comes last because it needs the document that the base class has just bound.
    if (document != nullptr) ButPreviewClick();
}

void TStarsLiveFrame::MarkClicked() const
{
    if (Document != nullptr) Document->RedrawView();
}

void TStarsLiveFrame::Accept()
{
    // Stars that were already in the document before the launch are not this dialog's to clear, so
    // they stay.
    if (record_.Detected()) Document->ClearFoundStars();
}

bool CompressStarsMarksHidden()
{
    return StarsMarksHidden(TLiveDialog::Compress, LiveLastValues().Compress.Mark);
}

bool RemoveStarsMarksHidden()
{
    return StarsMarksHidden(TLiveDialog::Remove, LiveLastValues().RemoveStars.Mark);
}

} // namespace ov
