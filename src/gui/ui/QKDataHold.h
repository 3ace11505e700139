#pragma once

#include "vcl/TBitmap.h"
#include "vcl/TComponent.h"

#include <QStringList>

namespace ov {

// Components that only carry data kept with a form: a list of text lines or
// a bitmap. The data module keeps its icon strips, caption glyphs and data
// blocks in TBMPDat holders.
//
//   TBMPDat strip{form};
//   strip.SetBitmap(LoadPicture(":/ui/gen16.png"));

// A list of text lines, owned; the setter copies.
class TTXTDat : public vcl::TComponent
{
public:
    explicit TTXTDat(vcl::TCustomForm* owner = nullptr) : vcl::TComponent(owner) {}

    const QStringList& Lines() const { return lines_; }
    void SetLines(const QStringList& lines) { lines_ = lines; }

private:
    QStringList lines_;
};

// A bitmap, owned; the setter copies.
class TBMPDat : public vcl::TComponent
{
public:
    explicit TBMPDat(vcl::TCustomForm* owner = nullptr) : vcl::TComponent(owner) {}

    const vcl::TBitmap& Bitmap() const { return bitmap_; }
    vcl::TBitmap& Bitmap() { return bitmap_; }
    void SetBitmap(const vcl::TBitmap& bitmap) { bitmap_ = bitmap; }

private:
    vcl::TBitmap bitmap_;
};

} // namespace ov
