#pragma once

#include "vcl/KeyCodes.h"

#include <cstdint>
#include <vector>

namespace ov {

// What a key pressed in an image window does, in the order the window
// carries the steps out.
enum class TChildKeyAction : uint8_t
{
    StopRequest,
    ContextMenu,
    // Ctrl + Shift
    HideAnnotations,
    ToggleDetectionMarks,
    Isophotes,
    EditComment,
    GotoDialog,
    AnnotationsFromStars,
    ToggleSunMarker,
    EquatorialGrid,
    Rename,
    ToggleTaskbar,
    AnnotationsFromChart,
    StarsFromDatabase,
    CopyWindow,
    // The Stars window's selection
    StarSelectionForward,
    StarSelectionBack,
    // Ctrl
    Close,
    CloseUnasked,
    SimpleGrid,
    RemoveRect,
    CentredSquare,
    InflateRect,
    DeflateRect,
    DataBounds,
    // Neither Ctrl nor Shift
    MaskClick,
    HideThumbnail,
    ToggleThumbCorner,
    ShowThumbnail,
    CentreHover,
    BlackBorder,
    PrevTab,
    NextTab,
    ToggleMaximised,
    FitWindow,
    ZoomReset,
    ZoomFill,
    ProfileFree,
    ZoomActual,
    RestoreStarSelection,
    FullScreen,
    ZoomFitOrActual,
    // Shift alone
    CopyPaintBox,
    CentreAnnotationOnStar,
    // Ctrl + arrows: Dx, Dy of the plan
    NudgeAnnotations,
    NudgeRect,
    NudgeLine,
    NudgeMask,
    // Every key that got this far
    ScrollDown,
    ScrollUp,
    ScrollRight,
    ScrollLeft,
    ZoomWindowsKey,
    StepDisplayRange,
    ZoomIn,
    ZoomOut,
};

// What the window's state says about a key.
struct TChildKeyState
{
    bool ThumbnailShown = false;
    bool HasRect = false;
    bool HasLine = false;
    int32_t RectWidth = 0;
    int32_t RectHeight = 0;
    bool AnnotationMode = false;
    bool MaskMode = false;
    bool MaskActive = false;
    // No drag tool is active, or a mask-move tool is.
    bool MaskDragFree = true;
    int32_t ZoomPercent = 100;
    bool VBarVisible = false;
    bool HBarVisible = false;
};

struct TChildKeyPlan
{
    std::vector<TChildKeyAction> Actions;
    // The key as the later steps see it (Ctrl turns "5", "=" and "-" into the
    // numeric pad's keys, the pad's 2, 8, 4, 6 scroll as arrows); 0 when
    // the key is consumed.
    int32_t Key = 0;
    // The shift state of the scrolling steps (Shift added for the pad keys).
    vcl::TShiftState Shift;
    // The nudge in image pixels, rows upward.
    int32_t Dx = 0;
    int32_t Dy = 0;
};

// The steps of Key with Shift held in a window in State, in the order the
// cases are tried; a case that applies ends the handling unless it passes
// the key on.
TChildKeyPlan PlanChildKey(int32_t key, vcl::TShiftState shift, const TChildKeyState& state);

// The scroll step of a bar for a key with Shift: a fifth of the paint box
// side plus 4, of its sixth with Ctrl too; 0 (the bar's own step) without
// Shift.
int32_t ScrollKeyStep(int32_t side, vcl::TShiftState shift);

// Half the side of the square selection Ctrl + 5 makes on a W x H image.
int32_t CentredSquareHalfSize(int32_t width, int32_t height);

// What Space does to the mask or selection of a window.
enum class TMaskClickChoice : uint8_t
{
    Nothing,
    ClearMask,
    MaskUndo,
    CopyLastMask,
    RemoveRect,
    RestoreLastRect,
};

struct TMaskClickState
{
    bool ProfileOrAnnotationMode = false;
    bool HasLine = false;
    bool HasRect = false;
    bool MaskMode = false;
    bool MaskOutlineShown = false;
    bool MaskActive = false;
    bool MaskInUndoBuffer = false;
    bool LastMaskDocumentOpen = false;
    // The options' last rectangle is at least 2 x 2 and its first corner
    // lies inside the image.
    bool LastRectUsable = false;
};

TMaskClickChoice ChooseMaskClick(const TMaskClickState& state);

} // namespace ov
