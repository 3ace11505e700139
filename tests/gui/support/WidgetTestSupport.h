#pragma once

// Reading back what widgets painted and hold, for widget tests.

#include "vcl/QtColors.h"
#include "vcl/SystemColors.h"
#include "vcl/TListBox.h"

#include <QImage>
#include <QStringList>

#include <cstdint>

namespace ov::test {

// A fill that painting under test must leave wherever it does not draw.
constexpr vcl::TColor kUntouched = 0x123456;

// The colour of one pixel of a painted image.
inline vcl::TColor PixelColor(const QImage& image, int x, int y)
{
    return vcl::FromQRgb(image.pixel(x, y));
}

// The items of a list box, in order.
inline QStringList ListItems(const vcl::TListBox& list)
{
    QStringList items;
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        items << list.Item(i);
    return items;
}

} // namespace ov::test
