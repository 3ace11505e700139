#pragma once

#include "base/history/THistoryItem.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ov {

class TAImage;
class TAstroDocument;

// What reading one filter record found.
enum class TFilterRecordRead
{
    // The record was read to its end (a text length out of range ends it
    // after the length field, the text kept).
    Complete,
    // The first four bytes were not the record's mark: the filter was
    // cleared and only those four bytes were consumed.
    WrongMagic,
    // The bytes ended inside the record; the fields not reached kept their
    // values.
    CutShort,
};

// One image operation in recorded form: an operation code (a filter kind of
// the processing history, 0..107), sixteen numeric parameters, a text and a
// few flags. The menu commands, the macro slots, batch runs, preprocessing,
// scripts and image plug-ins ask, store and replay operations as filters.
//
//   TIPFilter filter;
//   filter.AskParams(image, undo, document, code);   // the prompts
//   if (!filter.Cancelled) {
//       filter.Apply(*document, false);             // in-place and two-image codes
//       filter.ApplyGeometry(*document);            // codes that change the size
//   }
//
// Undo levels and history entries are the caller's.
class TIPFilter
{
public:
    // The largest text a record carries, in UTF-16 code units.
    static constexpr int32_t kMaxTextUnits = 10000;
    // The size of a record without its text.
    static constexpr size_t kRecordHeaderSize = 148;
    // The highest operation code; a record with a higher one reads as
    // kFilterKindOther.
    static constexpr int32_t kMaxCode = 107;

    // Code 0, every parameter 0.0, an empty text, every flag off.
    TIPFilter();
    // As above with the operation Code.
    explicit TIPFilter(int32_t code);
    ~TIPFilter();

    // Scratch entry of HistoryText, made on first use.
    std::unique_ptr<THistoryItem> HistoryItem;
    // The prompts start from the stored parameters (ParamNOr, StringParamOr
    // answer them); otherwise asking starts from cleared parameters.
    bool UseStoredParams = false;
    // 0, or -1 when the parameters are not known: applying asks them first.
    int32_t AskOnApply = 0;
    // The second image's file name, a header card, a formula, a curve;
    // kVoidText when not given.
    std::string TextParam;
    // Parameters 1..16 at [0..15]; kUnsetParam marks one not given.
    std::array<double, THistoryItem::kParamCount> Params{};
    uint8_t Code = 0;
    // The user cancelled a prompt, or the operation reported an interruption.
    bool Cancelled = false;
    // A macro step switched off: neither asked nor applied when played.
    bool Disabled = false;
    // The operation leaves no history item when the menu runs it.
    bool NoHistory = false;

    // Every parameter unset, the text kVoidText, enabled; the code and the
    // other flags stay.
    void Clear();
    // Parameter N (1..16); kUnsetParam for any other N.
    double GetParam(int32_t n) const;
    // Sets parameter N (1..16); any other N changes nothing.
    void SetParam(int32_t n, double value);
    // Copies the parameters, the text, Cancelled, AskOnApply, Code and
    // Disabled into Target (not UseStoredParams nor the history scratch).
    void Assign(TIPFilter& target) const;
    // Parameter 1..6 when UseStoredParams, else Default.
    double Param1Or(double defaultValue) const { return StoredParamOr(1, defaultValue); }
    double Param2Or(double defaultValue) const { return StoredParamOr(2, defaultValue); }
    double Param3Or(double defaultValue) const { return StoredParamOr(3, defaultValue); }
    double Param4Or(double defaultValue) const { return StoredParamOr(4, defaultValue); }
    double Param5Or(double defaultValue) const { return StoredParamOr(5, defaultValue); }
    double Param6Or(double defaultValue) const { return StoredParamOr(6, defaultValue); }
    // Parameter N when UseStoredParams, else Default.
    double StoredParamOr(int32_t n, double defaultValue) const;
    // TextParam when UseStoredParams, else Default.
    std::string StringParamOr(const std::string& defaultValue) const;
    void SetUseStoredParams(bool flag);

    // Asks the parameters of Code with the prompts (any of Image, UndoImage
    // and Document may be null); afterwards Cancelled tells whether the user
    // cancelled and AskOnApply is -1 when the parameters are still missing.
    void AskParams(TAImage* image, TAImage* undoImage, TAstroDocument* document, int32_t code);
    // The one-value prompts of the pixel operations; PointerX, PointerY
    // start the row and column prompts.
    void AskArithmeticParams(TAImage* image, TAstroDocument* document, int32_t pointerX, int32_t pointerY);
    // Picks the second image of a two-image operation into TextParam.
    void ChooseSecondImage();
    // The numeric parameters of the two-image operations that have them.
    void AskMergeParams();

    // Runs the operation in place on the document's image (and the two-image
    // operations through ExecuteDual). With UndoMustEqual the undo image is
    // the source only when its pixels equal the image's. Sets Cancelled;
    // raises the operation's error (codes 21 and 22 without undo image).
    void Apply(TAstroDocument& document, bool undoMustEqual);
    // Replaces the document's image by one of another size (resize, binning,
    // crop, rotation, demosaic, polar transforms, border).
    void ApplyGeometry(TAstroDocument& document);
    // The two-image operations, with the second image named by TextParam.
    void ExecuteDual(TAstroDocument& document);

    // Appends the filter record to Stream.
    void SaveToStream(std::string& stream) const;
    // Reads one filter record from Stream at Position and moves Position past
    // what was consumed; never raises.
    TFilterRecordRead LoadFromStream(std::string_view stream, size_t& position);

    // The description the processing history gives this filter.
    std::string HistoryText();
    // The parameters, the text and the parameters-unknown flag into Item;
    // its code, kind, time and mask flag stay. A null Item is ignored.
    void ToHistoryItem(THistoryItem* item) const;
    // Code, parameters and text from Item; AskOnApply -1 when its parameters
    // are unknown.
    void FromHistoryItem(const THistoryItem& item);
};

// The 32-bit numbers of filter records and macro files, little-endian:
// appended to Stream; read at Position (false, Position kept, when fewer than
// four bytes remain).
void AppendRecordInt32(std::string& stream, int32_t value);
bool ReadRecordInt32(std::string_view stream, size_t& position, int32_t& value);

// A pixel operation (codes 0..5, 7..17, 49, 50, 82..85, 90, 91) on Image with
// the values A and B; codes 0, 2, 3, 49 and 50 keep to the active selection
// mask.
void ApplyPixelOperation(int32_t code, TAImage& image, double a, double b);
void ApplyPixelOperationMasked(int32_t code, TAImage& image, double a, double b);
void ApplyPixelOperationUnmasked(int32_t code, TAImage& image, double a, double b);
// ApplyPixelOperation with Value given twice.
void ApplyPixelOperationValue(int32_t code, TAImage& image, double value);
// Before a pixel operation goes into the history: the values the code does
// not use become kUnsetParam.
void MarkUnusedOperands(int32_t code, double& a, double& b);

// The plain two-image arithmetic of Second on Image: 61 add, 62 subtract, 63
// multiply, 64 divide, 65 minimum, 66 maximum, 67 absolute difference, 68
// average, 70/87/88 normalise like Second, 71 repair the defects Second
// marks, 72 subtract Second as a scaled dark. Other codes do nothing.
void ApplyDualOperation(TAImage& image, TAImage& second, int32_t code);

} // namespace ov
