/*
 * Keeps text windows in memory and lets a test inspect them after the commands have run.
 * TRecordingTextWindows installs a maker; each request creates a window, which it owns and hands
 * out as a plain pointer. Windows of two kinds also register themselves in global slots while they
 * live.
 */
#pragma once

// A text window that keeps what the commands put into it, and the maker
// that makes such windows for the commands while a test runs.

#include "astrometry/IFormText.h"

#include <memory>
#include <string>
#include <vector>

namespace ov::test {

class TRecordingTextWindow : public IFormText
{
public:
    explicit TRecordingTextWindow(TTextKind kind) : kind_(kind)
    {
        if (kind_ == TTextKind::MpcReport) MpcReportText() = this;
        if (kind_ == TTextKind::PhotometryDatabase) PhotometryDatabaseText() = this;
    }
    ~TRecordingTextWindow() override
    {
        // Clears a slot only if it still points here. If a second report window has taken the
        // slot, destroying the first leaves the second registered.
        if (MpcReportText() == this) MpcReportText() = nullptr;
        if (PhotometryDatabaseText() == this) PhotometryDatabaseText() = nullptr;
    }

    TTextKind Kind() const override { return kind_; }
    void SetCaption(const std::string& caption) override { Caption = caption; }
    std::vector<std::string> Lines() const override { return Text; }
    void LoadLines(const std::vector<std::string>& lines) override { Text = lines; }
    void AppendLine(const std::string& line) override { Text.push_back(line); }
    // Changes only through SetModified; adding or loading lines does not set it.
    bool Modified() const override { return IsModified; }
    void SetModified(bool modified) override { IsModified = modified; }
    void MoveTo(int32_t left, int32_t top) override
    {
        Left = left;
        Top = top;
    }
    bool IsVisible() const override { return Visible; }
    void Show() override
    {
        Visible = true;
        ++Shows;
    }
    // Replaces the whole text with one line, "COD J95" for the default code.
    void NewMpcReport() override { Text = {"COD " + Code}; }
    std::string GetObservatoryCode() const override { return Code.empty() ? "???" : Code; }
    void AddReportLine(const std::string& line, const std::string& header) override
    {
        // The header is kept only in Reports; Text receives the line alone.
        Reports.push_back({line, header});
        Text.push_back(line);
    }

    std::string Caption;
    std::vector<std::string> Text;
    bool IsModified = false;
    bool Visible = false;
    int32_t Shows = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    std::string Code = "J95";
    struct TReport
    {
        std::string Line;
        std::string Header;
    };
    std::vector<TReport> Reports;

private:
    TTextKind kind_;
};

// Installs a maker of recording windows for its lifetime; the windows live
// as long as it does.
class TRecordingTextWindows
{
public:
    TRecordingTextWindows()
    {
        // The maker captures this object's address, so the object must stay in place; the deleted
        // copy operations ensure that.
        SetTextWindowMaker([this](TTextKind kind) {
            Windows.push_back(std::make_unique<TRecordingTextWindow>(kind));
            // The pointer stays valid when the vector grows, because only the owning pointers
            // move, not the windows.
            return Windows.back().get();
        });
    }
    // The maker is removed before the member Windows is destroyed, so no window can be requested
    // from a dying list.
    ~TRecordingTextWindows() { SetTextWindowMaker(nullptr); }
    TRecordingTextWindows(const TRecordingTextWindows&) = delete;
    TRecordingTextWindows& operator=(const TRecordingTextWindows&) = delete;

    TRecordingTextWindow* Last() const { return Windows.empty() ? nullptr : Windows.back().get(); }

    std::vector<std::unique_ptr<TRecordingTextWindow>> Windows;
};

} // namespace ov::test
