#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The two code tables that name image operations throughout the program.
// A filter kind (0..107) names an image operation; a history kind (0..29)
// names the kind of a history entry. An entry is either a filter entry
// (history kind kHistoryKindFilter, filter kind = the operation) or an event
// entry (filter kind kFilterKindOther, history kind = the event).

inline constexpr int32_t kFilterKindCount = 108;
inline constexpr int32_t kHistoryKindCount = 30;

// "<Other>": no operation; marks an entry that is not a filter.
inline constexpr uint8_t kFilterKindOther = 60;
// "<Filter>": the entry is a filter entry.
inline constexpr uint8_t kHistoryKindFilter = 1;
// "Plugin": an operation done by an image plug-in.
inline constexpr uint8_t kHistoryKindPlugin = 7;

// The English name of a filter kind, empty for codes without one.
std::string FilterKindName(int32_t code);
// The English name of a history kind, empty for codes without one.
std::string HistoryKindName(int32_t code);

// Operations that combine the image with a second image; the entry's text
// holds that image's file name.
bool FilterKindIsImageOperation(int32_t code);
// Two-image operations that also keep numeric parameters.
bool FilterKindDualHasParams(int32_t code);
// Two-image operations that accept a second image of another size.
bool FilterKindAllowsOtherSize(int32_t code);
// Image arithmetic, "Add image" to "Average".
bool FilterKindIsImageArithmetic(int32_t code);
// The N-th image-arithmetic code (from 0), clamped to the first and the last.
uint8_t FilterKindByIndex(int32_t n);
// Operations offered as extra steps of preprocessing.
bool FilterKindIsPreprocessing(int32_t code);
// Replaying a recorded operation adds a history entry only for these.
bool FilterKindIsRepeatable(int32_t code);
// Sobel, Prewitt, Freeman and Kirsch.
bool FilterKindIsEdgeOperator(int32_t code);
// The gradient and Larson-Sekanina operations.
bool FilterKindIsGradientOrComet(int32_t code);

// The parameter index at which the description of an operation starts its
// second group of parameters (set off by two more blanks).
int32_t HistoryParamGroupStart(int32_t code);

} // namespace ov
