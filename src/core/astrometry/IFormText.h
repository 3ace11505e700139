#pragma once

#include "vcl/InstalledFunction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ov {

// What a text window holds: its kind decides what its menus offer and how
// it saves.
enum class TTextKind : int32_t
{
    Editor = 0,
    MpcReport = 1,
    AlignmentLog = 2,
    PhotometryDatabase = 3,
};

// A text window as the commands reach it. Made by the maker the GUI
// installs (owner the application, which frees it when it closes); the MPC
// report and the photometry database exist once each and store themselves
// in their slots while they live.
class IFormText
{
public:
    virtual ~IFormText() = default;

    virtual TTextKind Kind() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::vector<std::string> Lines() const = 0;
    virtual void LoadLines(const std::vector<std::string>& lines) = 0;
    // Appends one line at the end and scrolls there.
    virtual void AppendLine(const std::string& line) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Top-left corner in screen pixels.
    virtual void MoveTo(int32_t left, int32_t top) = 0;
    virtual bool IsVisible() const = 0;
    // Shows the window and brings it to the front.
    virtual void Show() = 0;

    // --- MPC report ---
    // Starts a new report from the options' header template.
    virtual void NewMpcReport() = 0;
    // The code of a "COD " line, or of a "! mpccode " line, within the
    // first 11 lines; "???" when none.
    virtual std::string GetObservatoryCode() const = 0;
    // Line goes under the last line equal to Header (added at the end when
    // missing).
    virtual void AddReportLine(const std::string& line, const std::string& header) = 0;
};

// Makes a new, hidden text window of a kind; null when none can be made.
using TTextWindowMaker = std::function<IFormText*(TTextKind kind)>;
inline void SetTextWindowMaker(TTextWindowMaker maker)
{
    vcl::InstalledFunction<TTextWindowMaker>() = std::move(maker);
}
// A window from the installed maker; null without one.
inline IFormText* NewTextWindow(TTextKind kind)
{
    const TTextWindowMaker& make = vcl::InstalledFunction<TTextWindowMaker>();
    return make ? make(kind) : nullptr;
}

// The MPC report window and the photometry database window; null while
// they do not exist.
inline IFormText*& MpcReportText()
{
    static IFormText* window = nullptr;
    return window;
}
inline IFormText*& PhotometryDatabaseText()
{
    static IFormText* window = nullptr;
    return window;
}

} // namespace ov
