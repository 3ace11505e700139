// Filter records and the macro file on any bytes, for libFuzzer. Besides what
// the sanitizers catch, a broken promise stops the run: a record read never
// runs past the bytes, every step read is complete and within the limits,
// and the slots written back read again to the same file.

#include "FuzzSupport.h"

#include "base/options/TOVOptions.h"
#include "dialogs/MacroSlots.h"
#include "vcl/Utf8.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using ov::fuzz::Check;

std::string ReadMacroFile()
{
    std::ifstream in(ov::MacroFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckRecordReads(std::string_view bytes)
{
    size_t position = 0;
    while (position < bytes.size()) {
        ov::TIPFilter filter;
        const size_t start = position;
        const ov::TFilterRecordRead read = filter.LoadFromStream(bytes, position);
        Check(position <= bytes.size());
        if (read == ov::TFilterRecordRead::WrongMagic) Check(position == start + 4);
        if (read == ov::TFilterRecordRead::CutShort)
            Check(position == bytes.size() || position - start < 148);
        if (read == ov::TFilterRecordRead::Complete)
            Check(position >= start + ov::TIPFilter::kRecordHeaderSize);
        if (read == ov::TFilterRecordRead::CutShort) break;
        Check(filter.Code <= ov::TIPFilter::kMaxCode);
    }
}

void CheckSlots()
{
    for (int32_t n = 1; n <= ov::kMacroSlotCount; ++n) {
        const ov::TMacroSlot& slot = *ov::MacroSlots(n);
        Check(slot.Count() <= ov::TMacroSlot::kMaxSteps);
        for (size_t i = 0; i < slot.Count(); ++i) {
            Check(slot.Step(i).Code <= ov::TIPFilter::kMaxCode);
            Check(ov::Utf16Length(slot.Step(i).TextParam) <= ov::TIPFilter::kMaxTextUnits);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = ov::fuzz::FreshInputPath(ov::kMacroFileName);
    ov::GlobalOptions.ConfigFolderCache =
        input.substr(0, input.size() - std::string(ov::kMacroFileName).size());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckRecordReads(bytes);

    Check(ov::fuzz::WriteInput(input, data, size));
    ov::CreateMacroSlots();
    ov::LoadMacros();
    Check(!ov::MacrosChanged);
    CheckSlots();
    ov::MacrosChanged = true;
    ov::SaveMacros();
    Check(!ov::MacrosChanged);
    const std::string written = ReadMacroFile();
    ov::LoadMacros();
    ov::MacrosChanged = true;
    ov::SaveMacros();
    Check(ReadMacroFile() == written);
    ov::FreeMacroSlots();
    return 0;
}
