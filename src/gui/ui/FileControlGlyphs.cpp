/*
 * Supplies the 16 x 16 icons of the drive, folder and file lists from letter pictures held in the
 * source, so no image files are needed. Each picture becomes an ARGB image by looking up its
 * letters one at a time. The finished images sit in a table indexed by the glyph enumeration,
 * which is built at the first request and kept until the program ends.
 */
#include "ui/FileSystemControls.h"

#include <QColor>

#include <array>

namespace ov {

namespace {

// The glyphs as rows of colour letters; "." is the transparent colour.
using TGlyphRows = std::array<const char*, 16>;

// A row needs 16 characters and a picture 16 rows: the conversion reads columns 0 to 15 without a
// length check, and a row left out would be a null pointer.
constexpr TGlyphRows kClosedFolder = {
    "................", "................", "..kkkkk.........", ".kYYYYYk........",
    ".kyyyyyykkkkkkk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.", ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.", ".kkkkkkkkkkkkkk.", "................", "................"};
constexpr TGlyphRows kOpenFolder = {
    "................", "................", "..kkkkk.........", ".kYYYYYk........",
    ".kyyyyyykkkkkk..", ".kyyyyyyyyyyyk..", ".kyykkkkkkkkkkkk", ".kyykYYYYYYYYYYk",
    ".kykYYYYYYYYYYk.", ".kykYYYYYYYYYYk.", ".kkYYYYYYYYYYk..", ".kkYYYYYYYYYYk..",
    ".kYYYYYYYYYYk...", ".kkkkkkkkkkkk...", "................", "................"};
constexpr TGlyphRows kRemovable = {
    "................", "................", "....kkkkkkk.....", "....kwwwwwk.....",
    "....kwkwkwk.....", "...kkkkkkkkk....", "...kgggggggk....", "...kgggggggk....",
    "...kgbbbbbgk....", "...kgbwwwbgk....", "...kgbbbbbgk....", "...kgggggggk....",
    "...kgggggggk....", "...kddddddGk....", "...kkkkkkkkk....", "................"};
constexpr TGlyphRows kOptical = {
    "................", ".....kkkkkk.....", "...kkwwwwwwkk...", "..kwwbbwwwwwwk..",
    "..kwbbwwwwwwwk..", ".kwwbwwwwwwwwwk.", ".kwwwwwkkwwwwwk.", ".kwwwwk..kwwwwk.",
    ".kwwwwk..kwwwwk.", ".kwwwwwkkwwwwwk.", ".kwwwwwwwwwbwwk.", "..kwwwwwwwbbwk..",
    "..kwwwwwwbbwwk..", "...kkwwwwwwkk...", ".....kkkkkk.....", "................"};
constexpr TGlyphRows kFixed = {
    "................", "................", "................", "................",
    "................", "..kkkkkkkkkkkk..", ".kwwwwwwwwwwwwk.", ".kggggggggggggk.",
    ".kggggggggggGgk.", ".kddddddddddddk.", "..kkkkkkkkkkkk..", "................",
    "................", "................", "................", "................"};
constexpr TGlyphRows kNetwork = {
    "................", "................", "................", "..kkkkkkkkkkkk..",
    ".kwwwwwwwwwwwwk.", ".kggggggggggggk.", ".kggggggggggGgk.", ".kddddddddddddk.",
    "..kkkkkkkkkkkk..", ".......kk.......", ".......kk.......", "..kkkkkkkkkkkk..",
    "..k..........k..", "..k..........k..", ".kkk........kkk.", "................"};
constexpr TGlyphRows kUnknownFile = {
    "................", "...kkkkkkk......", "...kwwwwwkk.....", "...kwwwwwkwk....",
    "...kwwwwwkkkk...", "...kwwwwwwwwk...", "...kwddddddwk...", "...kwwwwwwwwk...",
    "...kwddddddwk...", "...kwwwwwwwwk...", "...kwddddddwk...", "...kwwwwwwwwk...",
    "...kwddddddwk...", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................"};

// qRgb returns an opaque colour, while the plain 0 of the default has alpha 0, so an unlisted
// letter gives a transparent pixel and no error. Case counts: 'g' is grey and 'G' is green.
QRgb ColourOf(char letter)
{
    switch (letter) {
    case 'k':
        return qRgb(0x40, 0x40, 0x40);
    case 'y':
        return qRgb(0xF0, 0xC8, 0x40);
    case 'Y':
        return qRgb(0xF8, 0xE0, 0x88);
    case 'w':
        return qRgb(0xFC, 0xFC, 0xFC);
    case 'g':
        return qRgb(0xC0, 0xC0, 0xC0);
    case 'd':
        return qRgb(0x80, 0x80, 0x80);
    case 'b':
        return qRgb(0x40, 0x70, 0xD0);
    case 'G':
        return qRgb(0x20, 0xD0, 0x40);
    default:
        return 0;
    }
}

QImage ImageOfRows(const TGlyphRows& rows)
{
    // This constructor leaves the pixels uninitialised, so the loops write all 256 of them, the
    // transparent ones too.
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(
                x, y,
                rows[static_cast<size_t>(y)][x] == '.' ? 0u : ColourOf(rows[static_cast<size_t>(y)][x]));
    return image;
}

} // namespace

const QImage& FileControlGlyph(TFileGlyph glyph)
{
    // The order has to match TFileGlyph, because the enumerator's value is the index: Removable is
    // 2 and takes the third picture. A new enumerator needs its picture at the same place, since
    // the index is not checked.
    static const std::array<QImage, 7> glyphs = {
        ImageOfRows(kClosedFolder), ImageOfRows(kOpenFolder), ImageOfRows(kRemovable),  ImageOfRows(kOptical),
        ImageOfRows(kFixed),        ImageOfRows(kNetwork),    ImageOfRows(kUnknownFile)};
    return glyphs[static_cast<size_t>(glyph)];
}

} // namespace ov
