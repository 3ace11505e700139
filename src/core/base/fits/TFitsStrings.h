#pragma once

#include "vcl/TextHelpers.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The FITS header of one image: its 80-column cards as an ordered list of
// lines in file order, the END card last. Every keyword the program reads or
// writes goes through this class.
//
// Keywords are looked up in their 8-column form, case-insensitively, so a
// card is found only when its "=" stands in column 9; the first match wins.
// Writers put the keyword in columns 1-8, "=" in column 9, a blank in column
// 10 and the value from column 11. Cards are not padded to 80 columns here,
// and only the typed writers below keep them within 80. Columns and
// characters count code points from 1 (cards are ASCII, but comments may not
// be).
//
// No operation raises for missing or malformed cards: getters report "not
// found" and give 0, 0.0, an empty text or "?"; every writer leaves an empty
// header empty (SetMinimal or SetImageFormat make a header usable), and the
// float writers leave the header unchanged for NaN and infinities, which a
// FITS header cannot hold.
//
//   TFitsStrings h;
//   h.SetImageFormat(640, 480, 16, false);   // SIMPLE ... NAXIS2, END
//   h.SetFloat("EXPTIME", 30.0, true);       // added just before END
//   bool found;
//   double t = h.GetFloat("exptime", found); // 30.0, found

struct TExposureInfo;

// The keyword padded with blanks, or cut, to eight characters.
std::string FitsKeyword8(std::string_view keyword);

// Value right-aligned in 20 columns ("%20d").
std::string FitsFormatInt(int32_t value);

// Value in 20 columns: from 0.0001 up to below 1e9 in magnitude the fixed
// form with 13 significant digits ("%.13g", 15 from 1e6 on) and ".0" added
// to an integer text, right-aligned; otherwise "%20.13e", thirteen
// significant digits and an exponent of at least three digits
// ("1.000000000000E-005"). Zero gives "0.0". NaN and infinities give "NAN",
// "INF" and "-INF", which no writer of this class puts into a card.
std::string FitsFormatFloat(double value);

// The text from column StartColumn (from 1) on read as a decimal number:
// blanks, sign, digits, point and digits, and an exponent "E" or "D" (either
// case, "D" as old FITS writers use it) with sign and digits. Reading stops at
// the first character that does not fit and keeps the number before it; true
// when there was a number. "  1.5E3 / note" gives 1500 and true; "'M31'",
// "T" and "" give 0.0 and false. A number beyond the range of a double gives
// 0.0 and false.
bool FitsParseNumber(std::string_view text, double& value, int32_t startColumn);

// The line is "END" or begins with "END " or " END ".
bool FitsIsEndCard(std::string_view line);

// The line is empty or holds only characters of codes up to 32.
inline bool IsBlankText(std::string_view line)
{
    return TextIsBlank(line);
}

// Value lowered to Hi when above it, then raised to Lo when below it.
void ClampDouble(double& value, double lo, double hi);

// Value clamped to -2147483647..2147483647 and truncated toward zero; NaN
// gives 0.
int32_t TruncClamped(double value);

class TFitsStrings
{
public:
    // --- The list of lines (indexes from 0) ---
    // A bad index raises EOrvetica("List index out of bounds (N)").

    int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
    const std::string& Get(int32_t index) const;
    const std::string& operator[](int32_t index) const { return Get(index); }
    void Put(int32_t index, std::string line);
    void Add(std::string line);
    // Index may be Count (appends).
    void Insert(int32_t index, std::string line);
    void Delete(int32_t index);
    // The line at CurIndex is taken out and put in again at NewIndex.
    void Move(int32_t curIndex, int32_t newIndex);
    void Clear() { lines_.clear(); }
    // The first line whose text before its first "=" equals Name, ignoring
    // the case of ASCII letters (blanks count); -1 when none does. Lines
    // without "=" have no name.
    int32_t IndexOfName(std::string_view name) const;
    const std::vector<std::string>& Lines() const { return lines_; }

    // --- Reading values ---

    bool HasKey(std::string_view keyword) const;
    // The number from column 10 on; 0.0 when the card is missing or holds no
    // number (a quoted text, T or F). Found tells whether the card exists.
    double GetFloat(std::string_view keyword, bool& found) const;
    // GetFloat rounded, halves to even; 0 when missing.
    int32_t GetInteger(std::string_view keyword) const;
    // Column 12 up to the closing apostrophe (or to column 80), a doubled
    // apostrophe read as one, trailing blanks removed; empty when missing.
    std::string GetString(std::string_view keyword, bool& found) const;
    // Columns 11 to 80 with apostrophes made blanks, trimmed; an inline
    // comment stays part of it.
    std::string GetRawValue(std::string_view keyword, bool& found) const;
    // The card exists, is longer than 11 characters and has an apostrophe in
    // column 11.
    bool IsStringCard(std::string_view keyword) const;
    // The value for display: "?" when missing, the trimmed text of a string
    // card, else the number in its shortest form ("30", "1.5E-7").
    std::string GetValueText(std::string_view keyword) const;

    // --- Writing cards ---
    // A card that exists is replaced in place (with Overwrite, always for
    // the ...Comment forms); a new one is added just before END (AddCard).
    // String values are not filled to eight characters; their apostrophes
    // are doubled, and a value too long for one card is cut so that its
    // closing apostrophe stands within column 80. A comment that does not fit
    // loses its end: these writers never make a card longer than 80 columns.

    // KEYWORD = 'value' with one blank after the closing apostrophe.
    void SetString(std::string_view keyword, std::string_view value, bool overwrite);
    // SetString of the trimmed value, overwriting; nothing when it is empty.
    void SetStringIfAny(std::string_view keyword, std::string_view value);
    // KEYWORD = 'value', padded to 30 characters and " / comment" when there
    // is a comment.
    void SetStringComment(std::string_view keyword, std::string_view value, std::string_view comment);
    void SetInteger(std::string_view keyword, int32_t value, bool overwrite);
    void SetIntegerComment(std::string_view keyword, int32_t value, std::string_view comment);
    void SetFloat(std::string_view keyword, double value, bool overwrite);
    void SetFloatComment(std::string_view keyword, double value, std::string_view comment);
    // The date-time (days since 1899-12-30) as 'yyyy-mm-ddThh:nn:ss.zzz'.
    void SetDateComment(std::string_view keyword, double dateTime, std::string_view comment);
    // DATE-OBS from a Julian date.
    void SetDateObsFromJD(double julianDate, std::string_view comment);

    // --- Whole cards and the list ---

    // Removes one END card and the blank lines then at the end, appends the
    // card and "END". Nothing on an empty list.
    void AddCard(std::string_view card);
    // Replaces the first card named like the card's first eight characters,
    // else AddCard.
    void PutCard(std::string_view card);
    // Removes every END card and the blank lines at the end, appends "END ".
    // Nothing on an empty list.
    void CloseWithEnd();
    // Removes END cards from the last line backwards (only the last one
    // unless All), then blank lines at the end of the list.
    void DeleteEndCards(bool all);
    // Removes every line of length zero.
    void DeleteEmptyLines();
    // Removes the first card with the keyword.
    void DeleteKey(std::string_view keyword);
    // Gives the first card with OldKeyword the new keyword; false when there
    // is none.
    bool RenameKey(std::string_view oldKeyword, std::string_view newKeyword);
    // "COMMENT " / "HISTORY " and the first 72 characters of the text.
    void AddComment(std::string_view text);
    void AddHistory(std::string_view text);

    // --- Structural cards ---

    // SIMPLE, BITPIX 32, NAXIS 2, NAXIS1 0, NAXIS2 0 and END.
    void SetMinimal();
    // Writes BITPIX, NAXIS, NAXIS1, NAXIS2 (and NAXIS3 = 3 for colour) at
    // lines 1 to 5, making the header minimal first when it has fewer than six
    // lines, and removes BZERO, BSCALE and ORIG_CMP.
    void SetImageFormat(int32_t width, int32_t height, int32_t bitpix, bool colour);
    // The image format as read from the cards. BitpixCode: -32 -> 33,
    // -64 -> 65, other negatives -> 99. Naxis is 3 only for a third axis
    // longer than 2. Width, height, axis count and code are limited to
    // 0..99999; missing cards count as 0, BZERO as 0 and BSCALE as 1.
    void GetImageFormat(int32_t& bitpixCode, int32_t& naxis, int32_t& width, int32_t& height, double& bzero,
                        double& bscale) const;
    // BZERO and BSCALE = 1 right after NAXIS2 (after NAXIS3 when present).
    // Nothing on an empty list; a short list gets them at its end.
    void SetBZero(double bzero);

    // --- Texts ---

    // "KEY = value" (a quoted value as a string card, a number as a float
    // card, anything else ignored), or "COMMENT text" / "HISTORY text".
    void SetFromAssignment(std::string_view text);
    // Header text found in other file formats: each line (split at control
    // characters, trimmed, cut to 80 characters) replaces the card with the
    // same first eight characters or is added; COMMENT lines are always
    // added; END lines are skipped, since this header has its own.
    void AddFromText(std::string_view text);
    // The header stored in a PNG text chunk: the image format, then the
    // chunk's lines (split at line feeds) except the structural ones, and END.
    void ImportText(std::string_view text, int32_t width, int32_t height, int32_t bitpix, bool colour);

    // --- Reading the header out of a FITS file ---

    // Fills the list from the FITS file File, open for reading at its start,
    // and tells where the data begin: at BlockCount x 2880 bytes. Cards are
    // read as Latin-1 with their trailing blanks removed; in a header with
    // data a run of blank cards becomes one empty line. An OVIM_CNT card of
    // the file is dropped. When the primary header declares no data (NAXIS
    // or NAXIS1 written as a fixed-format 0 among the first ten cards of a
    // block), image extension number ImageIndex (0 and 1 both mean the
    // first; extensions declaring no data are passed over) is taken and
    // merged with the primary header (MakePrimaryHeader); Compressed then
    // tells whether it is a tile-compressed image, whose image keywords
    // replace the table's (DeleteCompressionKeys). A file whose primary
    // header declares no data and holds no such extension gives its primary
    // header (without its blank cards past the first block).
    // False, with an empty list and BlockCount 1, when the file holds no
    // complete header: it ends before the END card, or a header runs past
    // 200 blocks. The file is left just after the last block looked at,
    // which is at BlockCount x 2880 unless a primary header was given for
    // want of an image. A read error of the file raises EOrvetica.
    //
    //   std::FILE* f = std::fopen(name, "rb");
    //   int64_t blocks; bool compressed;
    //   if (f && header.LoadFromFitsFile(f, 0, blocks, compressed)) ... // read the data from here
    bool LoadFromFitsFile(std::FILE* file, int32_t imageIndex, int64_t& blockCount, bool& compressed);
    // Turns a primary header without data followed by an image extension's
    // header into one primary header: "SIMPLE = T", the extension's cards
    // without XTENSION, EXTEND, PCOUNT and GCOUNT, the primary's other cards
    // (without its BZERO, BSCALE and BLANK, which belong to its own data),
    // one END; then OVIM_CNT (the file's image-extension count, counted
    // through File, for the first image of a file with several) and OVIM_IDX
    // (ImageIndex, at least 1). Nothing unless there is an XTENSION card and
    // the first NAXIS reads 0 or NAXIS1 reads 0 or less.
    void MakePrimaryHeader(std::FILE* file, int32_t imageIndex);
    // Removes the table and compression cards of a tile-compressed image and
    // OVIM_IDX, gives NAXIS, NAXIS1-3 and BITPIX the values of ZNAXIS,
    // ZNAXIS1-3 and ZBITPIX, and keeps ZCMPTYPE as ORIG_CMP.
    void DeleteCompressionKeys();
    // Bytes of the data unit the cards describe: NAXIS1 x |BITPIX|/8, times
    // NAXIS2 when above 0, times NAXIS3 when above 0 and not ignored, plus
    // PCOUNT (the heap) when there is a ZIMAGE card. 0 when NAXIS1 or
    // |BITPIX|/8 is not above 0; -1 without a NAXIS card, for a negative
    // PCOUNT, and when a value or the size does not fit in 64 bits.
    int64_t DataUnitSize(bool ignoreThirdAxis) const;
    // ROWORDER is 'TOP-DOWN', in any case: the first row stored is the top.
    bool IsTopDown() const;
    // OVIM_CNT rounded, 1 without it: the images of a multi-image file.
    int32_t ImageCount() const;

    // --- Display, astrometry and photometry key groups ---

    // AVISUMIN, AVISUMAX and AVISUTYP as float cards.
    void SetDisplayLevels(float black, float white, float type);
    // Removes AVISUMIN, AVISUMAX, AVISUTYP and AVISUCRV.
    void DeleteDisplayLevels();
    // The display levels, the transfer type and the curve text; true when
    // both levels are present.
    bool GetDisplayLevels(double& black, double& white, int32_t& type, std::string& curve) const;
    // At least two of: CTYPE1 'RA---TAN-SIP', an A_ORDER card, an A_2_0
    // card; an A_ORDER above 4.9 rules it out.
    bool HasSipSolution() const;
    // Removes the world-coordinate, astrometric polynomial and SIP cards.
    void DeleteWcsKeys();
    // Removes the SIP coefficient cards (A_i_j, B_i_j, AP_i_j, BP_i_j with
    // one-digit i and j and "=" in column 9) and the four order cards.
    void DeleteSipKeys();
    // Removes PPOLY0 and PPOLY1.
    void DeletePhotometryPoly();

    // --- History and annotation cards (HistoryCards.cpp) ---
    // The processing history and the annotations travel as HISTORY and
    // COMMENT cards that other FITS software shows as plain text, with marks
    // of the program's own that put long texts back together. An item card
    // is "HISTORY " + 68 characters of a history line + its code "Annn",
    // exactly 80 characters; the rest of a longer line follows in
    // continuation cards "HISTORY   {_" + up to 68 characters. An annotation
    // is cut into cards "COMMENT {ANNOTATE " + up to 61 characters, blank
    // filled to column 79, with "_" in column 80 when the text goes on and
    // "}" on its last card.
    //
    //   std::vector<std::string> lines;
    //   image.History.SaveToStrings(lines);
    //   image.Header.DeleteHistoryItems();
    //   image.Header.StoreHistoryItems(lines);      // when saving
    //   if (header.HasHistoryItems()) {
    //       header.ExtractHistoryItems(lines);      // when opening
    //       history.LoadFromStrings(lines);
    //   }

    // Some line is an item card (FitsIsHistoryItemCard).
    bool HasHistoryItems() const;
    // Removes every item card and every continuation card.
    void DeleteHistoryItems();
    // Cuts every item card to 76 characters, without its code, for display.
    void TrimHistoryItemCards();
    // Appends the cards of each history line (AddCard). Lines of 71
    // characters or fewer, and lines whose fourth character from the end is
    // not "A" (the two header lines of a history text), are skipped; of a
    // long line at most 20 pieces of 68 characters (1360) are kept.
    void StoreHistoryItems(const std::vector<std::string>& lines);
    // The history lines the cards hold, one per item card in header order,
    // its continuations put back; continuation cards that follow no item card
    // are dropped.
    void ExtractHistoryItems(std::vector<std::string>& lines) const;
    // Removes every annotation card; then, when Annotations is given, adds
    // the cards of each annotation text.
    void StoreAnnotations(const std::vector<std::string>* annotations);

    // --- Observation keywords (texts in ObservationKeys.h) ---

    // SITELONG and SITELAT as signed degrees, minutes and seconds.
    void SetSite(double longitude, double latitude, bool overwrite);
    // RA (hours, from degrees) and DEC as sexagesimal texts with blanks.
    void SetRaDec(double raDegrees, double decDegrees, bool overwrite);
    // The cards of a captured frame, in this order and each only when its
    // value is given: EXPTIME, TEMPERAT, AMBTEMP, GAIN and OFFSET, DATE-OBS,
    // JD and DATE-LOC (start + shutter delay), OBJECT, FILTER, FOCUSPOS,
    // XPIXSZ and YPIXSZ (binned), a COMMENT, RA, DEC, OBJCTRA and OBJCTDEC,
    // SITELONG and SITELAT.
    void SetExposureInfo(const TExposureInfo& info);
    // DATE-OBS and JD from the camera's own clock (a reduced Julian date,
    // JD - 2400000) and DATE-LOC from the computer's clock plus the shutter
    // delay (seconds).
    void SetCameraClockDates(double cameraDate, double localStart, double shutterDelay);
    // OBJCTAZ and OBJCTALT ("%4.3f" degrees), AIRMASS and ST.
    void SetHorizontalInfo(double azimuth, double altitude, double airmass,
                           std::string_view siderealTimeText);
    // Multiplies XPIXSZ and YPIXSZ by the factor when both exist.
    void ScalePixelSize(double factor);
    // NCOMBINE, MCOMBINE and TCOMBINE (when TotalExposure > 0) of a stack of
    // Count frames; when Averaged, DATE-OBS and JD become the mean of the
    // frames' Julian dates and DATE-LOC and TIME-OBS go. Nothing for a Count
    // of 1 or less.
    void SetCombineInfo(int32_t count, double julianDateSum, bool averaged, std::string_view method,
                        double totalExposure);

    // --- Observation values and texts for display ---

    // EXPTIME, else EXPOSURE.
    double GetExposure(bool& found) const;
    // TEMPERAT, else CCD-TEMP.
    double GetTemperature(bool& found) const;
    // Half the exposure in days: the offset from start to mid-exposure.
    double HalfExposureDays() const;
    // DATE-OBS (its raw value when it is not a string card) and TIME-OBS
    // (else UT).
    void GetDateTimeText(std::string& date, std::string& time) const;
    // The pointing as texts from RA/DEC string cards, else OBJCTRA/OBJCTDEC,
    // else SCOPEPOS; true when both are non-empty.
    bool GetRaDecText(std::string& ra, std::string& dec) const;
    // The numeric RA and DEC cards; true when both exist and are not both 0.
    bool GetRaDecValues(double& ra, double& dec) const;
    // The pointing in degrees from sexagesimal texts (RA in hours), else from
    // the numeric cards; both -1 and false when neither gives it.
    bool GetRaDecParsed(double& raDegrees, double& decDegrees) const;

    // Date and time of the observation, "yyyy-mm-dd hh:nn:ss...".
    std::string GetObservationTime() const;
    // "  30s" and Blanks blanks; empty without an exposure.
    std::string ExposureText(int32_t blanks) const;
    // "-10.0°" and Blanks blanks; empty without a temperature.
    std::string TemperatureText(int32_t blanks) const;
    // Observation time (whole seconds), exposure and temperature.
    std::string InfoText() const;
    // "width x height x bitpix".
    std::string FormatText() const;
    // InfoText and FormatText.
    std::string SummaryText() const;
    // The cards a person wants to see in a preview: no structural or display
    // cards, no inline comments, COMMENT and HISTORY without their keyword,
    // DATE-OBS, TIME-OBS, EXPOSURE and FILTER first.
    void ListUserCards(std::vector<std::string>& lines) const;
    // Every "%KEYWORD" (upper-case letters, digits, "_" and "-") replaced by
    // GetValueText of the keyword: "%OBJECT is %EXPTIME s" -> "M31 is 30 s".
    std::string ExpandPercentMacros(std::string_view text) const;

private:
    // MakePrimaryHeader up to the closing END; false, changing nothing, when
    // the header is no primary without data and an extension's.
    bool MergeExtensionHeader();
    // The rest of MakePrimaryHeader: OVIM_CNT (ImageCount, for the first
    // image of a file with several) and OVIM_IDX.
    void SetImageKeys(int32_t imageCount, int32_t imageIndex);
    int32_t FindKey(std::string_view keyword) const;
    // Replaces the card at Index when Index >= 0 and Overwrite, else adds it.
    void StoreCard(int32_t index, std::string card, bool overwrite);
    void CheckIndex(int32_t index, int32_t limit) const;

    std::vector<std::string> lines_;
};

} // namespace ov
