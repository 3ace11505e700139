#pragma once

#include "script/TFuncParams.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov {

// The conversions and file helpers the generic built-in functions share.

// A count, position or code argument: clamped to +-2,000,000,000, then
// truncated toward zero (NaN gives 0).
int32_t ScriptToInt(double x);
// X clamped to Lo..Hi (the lower bound tested first), then rounded, halves to
// even.
int32_t ScriptClampRound(double x, int32_t lo, int32_t hi);
// A focuser target or step count: X truncated toward zero, or rounded halves
// to even, as far as 32 bits go (NaN gives 0). Unlike ScriptToInt it does not
// cut at +-2,000,000,000: the focuser clamps to its own range.
int32_t ScriptTruncInt32(double x);
int32_t ScriptRoundInt32(double x);
// The number of lines of a text as ScriptTextLine counts them: 1 plus the
// number of breaks, 1 for an empty text.
int32_t ScriptTextLineCount(std::u16string_view text);
inline double ScriptBoolToNumber(bool flag)
{
    return flag ? 1.0 : 0.0;
}

// At most this many bytes of a text file are read.
inline constexpr uint64_t kMaxScriptFileBytes = 68000000;

// The text of a file: a byte-order mark names the encoding, else UTF-8 with
// bytes that are not well-formed taken as Latin-1; at most
// kMaxScriptFileBytes bytes. Nothing when it cannot be read.
std::optional<std::string> ReadScriptTextFile(const std::string& path);
// The same, but nothing for a file longer than kMaxScriptFileBytes: for
// files written back whole, where a cut text would lose their end.
std::optional<std::string> ReadWholeScriptTextFile(const std::string& path);
// After a failed read: whether the file is there but marked as an encoding
// no reader takes, so that the failure can say so instead of "not found".
bool ScriptFileEncodingRefused(const std::string& path);
// Writes Text (UTF-8, no byte-order mark) as the whole file, through a
// temporary file beside it that then replaces it. False on failure.
bool WriteScriptTextFile(const std::string& path, std::string_view text);
// Adds Text at the end of the file in place, in the encoding its byte-order
// mark names (UTF-16 in either byte order, else the text's UTF-8 as it is; a
// missing file is created; an empty text leaves an existing file alone).
// False on failure.
bool AppendScriptTextFile(const std::string& path, std::string_view text);

// The script's "\" and "/" both separate folders.
std::string ScriptPath(std::string_view path);

// Result helpers of the routines.
inline void SetNone(TFuncParams& params)
{
    params.Result->SetNoValue();
}
inline void SetBool(TFuncParams& params, bool flag)
{
    params.Result->SetBoolean(flag);
}

} // namespace ov
