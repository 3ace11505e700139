#pragma once

#include "vcl/TControl.h"

#include <QTabWidget>

#include <cstdint>

namespace ov {

// The page control of the program's forms: Qt's tab widget whose tabs and
// frame are drawn as shaded strips and flat lines (PaintPageControl) while
// TMiscOptions.SkinPages is on and its Tag is not 999. Tag 10 leaves the
// side lines out, Tag 15 the bottom line as well.
class TPageControl : public QTabWidget, public vcl::TControl
{
public:
    explicit TPageControl(QWidget* parent = nullptr);

    int32_t PageCount() const { return count(); }
    int32_t ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int32_t index) { setCurrentIndex(index); }

    // The arrows that scroll the tabs are shown (the tabs do not all fit).
    bool TabScrollerVisible() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ov
