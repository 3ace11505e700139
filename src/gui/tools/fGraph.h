#pragma once

#include "tools/IFormProfile.h"
#include "tools/WindowPlacement.h"
#include "ui/TQKLang.h"
#include "vcl/TButton.h"
#include "vcl/TChart.h"
#include "vcl/TForm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TAstroDocument;

// "Profile": the pixel values along a row, a column or a free line of a
// document as a line chart, saved as a text graph or a picture, copied,
// printed and zoomed; a line profile's line can be edited afterwards with
// the chart following live. A new window per command; it frees itself when
// closed.
class TFormProfile : public vcl::TForm, public IFormProfile
{
public:
    explicit TFormProfile(QWidget* parent = nullptr);

    void SetCaption(const std::string& caption) override;
    void ShowXProfile(TAstroDocument* document, int32_t row) override;
    void ShowYProfile(TAstroDocument* document, int32_t column) override;
    void ShowLineProfile(TAstroDocument* document, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void ShowPlaced() override;
    // The line dialog's live update: the profile of the line on the
    // window's document.
    void UpdateLineProfile(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Where the last profile window was left (shared by all).
    static TPlacementMemory& LastPlacement();

    // The profiled values, in order.
    std::vector<double> Values() const;
    // The document profiled, while it is still the one open at its address.
    TAstroDocument* LiveDocument() const;

    TAstroDocument* Document = nullptr;
    int32_t X1 = 0;
    int32_t X2 = 0;
    int32_t Y1 = 0;
    int32_t Y2 = 0;
    bool SaveAsText = true;

    vcl::TChart Chart1{this};
    QWidget Panel1{this};
    vcl::TButton ButSave{&Panel1};
    vcl::TButton ButCopy{&Panel1};
    vcl::TButton ButPrint{&Panel1};
    vcl::TButton ButChange{&Panel1};
    vcl::TButton ButHelp{&Panel1};
    TQKLang QKLang1{this};

    void ButSaveClick();
    void ButCopyClick();
    void ButPrintClick();
    void ButChangeClick();
    // Key Z: each unit of the bottom axis takes 2 z pixels.
    void ZoomToUnits();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void wheelEvent(QWheelEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetDocumentOf(TAstroDocument* document);
    void ShowValues(const std::vector<double>& values, const std::string& title);
    void FollowTheme();

    uint32_t documentSerial_ = 0;
};

void InstallProfileWindow();

} // namespace ov
