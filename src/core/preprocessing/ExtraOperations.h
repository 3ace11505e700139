#pragma once

#include "preprocessing/FilterList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

// The extra image operations a preprocessing run applies to every light
// frame: what is offered, and how rows are asked and added.
//
//   std::vector<TFilterListRow>& rows = PreprocSession().OperaLV;
//   AddExtraOperations(rows, {7, 12}, true, AskExtraOperationParams);

// The applied list holds at most this many rows.
inline constexpr int32_t kMaxExtraOperations = 100;

// An operation on offer: its code and translated name.
struct TOfferedOperation
{
    int32_t Code = 0;
    std::string Caption;
};

// The operations offered in preprocessing, in code order.
std::vector<TOfferedOperation> OfferedOperations();

// Asks the parameters of operation Code with its own prompts (starting from
// the values last used); true with the row's value text, false when the
// user cancelled.
using TAskExtraOperation = std::function<bool(int32_t code, std::string& value)>;
bool AskExtraOperationParams(int32_t code, std::string& value);
// A row's value text: the first parameter in plain number format, or a
// single blank when it is not set.
std::string ExtraOperationValueText(double firstParam);
// Asks each of Codes in order while Rows has fewer than the maximum, and
// adds a row for each one not cancelled (After: after the calibration).
// The number of rows added.
int32_t AddExtraOperations(std::vector<TFilterListRow>& rows, const std::vector<int32_t>& codes, bool after,
                           const TAskExtraOperation& ask);

// "OVPreOpera90.ini" in the configuration folder.
std::string ExtraOperationsFileName();

} // namespace ov
