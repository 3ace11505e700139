#include "dialogs/MacroSlots.h"

#include "base/history/HistoryCodes.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/FileDescriptor.h"
#include "platform/FileServices.h"
#include "platform/ReplacingFile.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/Cursors.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <utility>

namespace ov {

bool MacrosChanged = false;

namespace {

constexpr int32_t kMacroStatusMs = 4000;
// The most a slot can hold in a file: its count and 99 records of the
// longest text. Nothing past this is ever read.
constexpr int64_t kMacroSlotMaxBytes =
    4 + static_cast<int64_t>(TMacroSlot::kMaxSteps) *
            static_cast<int64_t>(TIPFilter::kRecordHeaderSize + 2 * TIPFilter::kMaxTextUnits);

std::array<std::unique_ptr<TMacroSlot>, kMacroSlotCount>& SlotStore()
{
    static std::array<std::unique_ptr<TMacroSlot>, kMacroSlotCount> slots;
    return slots;
}

// At most MaxBytes from the start of the regular file Name; false when it
// cannot be opened or read.
bool ReadMacroBytes(const std::string& name, int64_t maxBytes, std::string& bytes)
{
    const platform::TFd fd(platform::OpenRegularFileForReading(name));
    if (fd.Get() < 0) return false;
    bytes.clear();
    constexpr int64_t kChunk = 1 << 16;
    std::string chunk(static_cast<size_t>(kChunk), '\0');
    for (int64_t offset = 0; offset < maxBytes;) {
        const int64_t got =
            platform::ReadAt(fd.Get(), chunk.data(), std::min(kChunk, maxBytes - offset), offset);
        if (got < 0) return false;
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<size_t>(got));
        offset += got;
    }
    return true;
}

bool WriteMacroBytes(const std::string& name, std::string_view bytes)
{
    platform::TReplacingFile out(name);
    return out.Open() && out.Write(bytes) && out.Commit(false);
}

// The application cursor shows the program at work while a macro plays.
class TMacroCursor
{
public:
    TMacroCursor() { vcl::CursorAppStart(); }
    ~TMacroCursor() { vcl::CursorDefault(); }
    TMacroCursor(const TMacroCursor&) = delete;
    TMacroCursor& operator=(const TMacroCursor&) = delete;
};

// Whether the first undo level the macro takes holds the image as it was
// before the macro and is still there after the last step: every step that
// runs takes its level before it changes anything (no display step without
// a level, no operation with a second image), and the undo depth keeps all
// the levels the macro takes.
bool FirstLevelKeepsTheStart(const TMacroSlot& steps, int32_t depth)
{
    int32_t levels = 0;
    for (size_t i = 0; i < steps.Count(); ++i) {
        const TIPFilter& step = steps.Step(i);
        if (step.Disabled) continue;
        if (!FilterKindIsRepeatable(step.Code) || FilterKindIsImageOperation(step.Code)) return false;
        ++levels;
    }
    return levels <= depth;
}

} // namespace

void ShowMacroStepStatus(size_t number, size_t count, TIPFilter& step)
{
    IMainForm* main = ApplicationMainForm();
    if (main == nullptr) return;
    const std::string text = std::to_string(number) + " / " + std::to_string(count) + "   " +
                             Translate(FilterKindName(step.Code)) + " " + step.HistoryText();
    main->ShowStatusMessage(text, 1, false, kMacroStatusMs);
}

TMacroDocumentHold::TMacroDocumentHold(TAstroDocument& document) : document_(document)
{
    document_.Hold();
}

TMacroDocumentHold::~TMacroDocumentHold()
{
    document_.ReleaseHold();
}

bool TMacroSlot::Add(std::unique_ptr<TIPFilter> step)
{
    return Insert(steps_.size(), std::move(step));
}

bool TMacroSlot::Insert(size_t index, std::unique_ptr<TIPFilter> step)
{
    if (!step || steps_.size() >= kMaxSteps) return false;
    steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(std::min(index, steps_.size())),
                  std::move(step));
    return true;
}

void TMacroSlot::Delete(size_t index)
{
    if (index < steps_.size()) steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TMacroSlot::SaveToStream(std::string& stream) const
{
    AppendRecordInt32(stream, static_cast<int32_t>(steps_.size()));
    for (const std::unique_ptr<TIPFilter>& step : steps_)
        step->SaveToStream(stream);
}

bool TMacroSlot::LoadFromStream(std::string_view stream, size_t& position)
{
    Clear();
    int32_t count = 0;
    if (!ReadRecordInt32(stream, position, count)) {
        position = stream.size();
        return false;
    }
    if (count < 1 || count > static_cast<int32_t>(kMaxSteps)) return true;
    for (int32_t i = 0; i < count; ++i) {
        auto step = std::make_unique<TIPFilter>();
        // A record without its mark costs only its four bytes and leaves a
        // cleared step in its place, so the steps and slots after it are
        // still read; a stream that ends inside a record holds nothing more.
        if (step->LoadFromStream(stream, position) == TFilterRecordRead::CutShort) return false;
        steps_.push_back(std::move(step));
    }
    return true;
}

TMacroSlot* MacroSlots(int32_t slot)
{
    if (slot < 1 || slot > kMacroSlotCount) return nullptr;
    return SlotStore()[static_cast<size_t>(slot - 1)].get();
}

void CreateMacroSlots()
{
    for (std::unique_ptr<TMacroSlot>& slot : SlotStore())
        slot = std::make_unique<TMacroSlot>();
}

void FreeMacroSlots()
{
    for (std::unique_ptr<TMacroSlot>& slot : SlotStore())
        slot.reset();
}

std::string MacroFilePath()
{
    return GlobalOptions.ConfigDir() + kMacroFileName;
}

void LoadMacros()
{
    const std::string path = MacroFilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        MacrosChanged = true;
        return;
    }
    std::string bytes;
    const bool read = ReadMacroBytes(path, kMacroSlotCount * kMacroSlotMaxBytes, bytes);
    size_t position = 0;
    bool intact = read;
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        TMacroSlot* slot = MacroSlots(n);
        if (slot == nullptr) continue;
        if (!intact) {
            slot->Clear();
            continue;
        }
        intact = slot->LoadFromStream(bytes, position);
    }
    // A file that exists but cannot be read is not overwritten by the empty
    // slots at the next save, unless the user edits a macro.
    MacrosChanged = false;
}

void SaveMacros()
{
    if (!MacrosChanged) return;
    std::string bytes;
    for (int32_t n = 1; n <= kMacroSlotCount; ++n) {
        if (const TMacroSlot* slot = MacroSlots(n))
            slot->SaveToStream(bytes);
        else
            AppendRecordInt32(bytes, 0);
    }
    if (WriteMacroBytes(MacroFilePath(), bytes)) MacrosChanged = false;
}

bool IsMacroSlotEmpty(int32_t slot)
{
    const TMacroSlot* steps = MacroSlots(slot);
    return steps == nullptr || steps->Empty();
}

void ExportMacro(int32_t slot, const std::string& fileName)
{
    const TMacroSlot* steps = MacroSlots(slot);
    if (steps == nullptr) return;
    std::string bytes;
    steps->SaveToStream(bytes);
    if (!WriteMacroBytes(fileName, bytes)) throw EOrvetica("Cannot create file " + fileName);
}

void ImportMacro(int32_t slot, const std::string& fileName)
{
    TMacroSlot* steps = MacroSlots(slot);
    if (steps == nullptr) return;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) return;
    std::string bytes;
    if (!ReadMacroBytes(fileName, kMacroSlotMaxBytes, bytes)) throw EOrvetica("Cannot open file " + fileName);
    size_t position = 0;
    steps->LoadFromStream(bytes, position);
}

bool PlayMacro(TAstroDocument* document, int32_t slot)
{
    const TMacroSlot* steps = MacroSlots(slot);
    if (document == nullptr || steps == nullptr || steps->Empty()) return false;
    const TMacroCursor cursor;
    const TMacroDocumentHold hold(*document);
    bool edgeOperatorRan = false;
    bool gradientOrCometRan = false;
    const size_t count = steps->Count();
    // One undo then returns to the image as it was before the macro. The
    // macro's first level holds that image already unless a step changes the
    // image before it or the depth drops it; only then is a copy kept aside.
    const bool startInFirstLevel = FirstLevelKeepsTheStart(*steps, GlobalOptions.Misc.UndoLevels());
    std::unique_ptr<TAImage> backup;
    if (count >= 2 && !startInFirstLevel) backup = document->Image->CreateLike(true, true);
    int32_t levels = 0;
    TIPFilter work;
    for (size_t i = 0; i < count && i < steps->Count() && !work.Cancelled; ++i) {
        // The stored step never changes while it plays.
        steps->Step(i).Assign(work);
        const bool enabled = !work.Disabled;
        if (enabled) ShowMacroStepStatus(i + 1, count, work);
        if (enabled && FilterKindIsRepeatable(work.Code)) {
            document->PrepareUndo();
            ++levels;
            if (THistoryItem* item =
                    document->History().AddFilter(work.Code, document->Image->HasActiveMask())) {
                item->Replayed = true;
                work.ToHistoryItem(item);
            }
        }
        work.Apply(*document, false);
        work.ApplyGeometry(*document);
        if (enabled && FilterKindIsEdgeOperator(work.Code)) edgeOperatorRan = true;
        if (enabled && FilterKindIsGradientOrComet(work.Code)) gradientOrCometRan = true;
    }
    if (count >= 2 && levels >= 2) {
        // Levels are pushed at the front: the macro's first is the oldest of its own.
        const TAImage* start = backup ? backup.get() : document->UndoList.Item(levels - 1);
        TAImage* newest = document->UndoList.Newest();
        if (start != nullptr && newest != nullptr) start->CopyTo(*newest);
    }
    backup.reset();
    // Without any undo image there is nothing to compare the size with.
    const TAImage* undo = document->CanUndo() ? document->GetUndoImage() : nullptr;
    const bool resized = undo != nullptr && !undo->HasSize(document->Width(), document->Height());
    IMainForm* main = ApplicationMainForm();
    if (work.Cancelled && levels > 0) {
        document->RestoreUndoAndFree();
        if (main != nullptr) main->UpdateUndoMenus(document);
    } else {
        TAImage& image = *document->Image;
        if (edgeOperatorRan && !image.HasActiveMask()) image.SetBlackLevel(0.0f);
        if (gradientOrCometRan && !image.HasActiveMask()) image.SetSymmetricLevels();
        document->ImageChanged();
        document->NotifyHistoryWindows();
        document->UpdateMainMenu();
        if (main != nullptr && levels > 0) main->UpdateUndoMenus(document);
    }
    if (resized) document->FitWindowToImage();
    return true;
}

} // namespace ov
