#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TASequence;

// The sequencer window as the sequence runner reaches it: whether its rows
// make a sequence and need devices, the steps it appends, and its running
// look and log.
class IFormGUISeq
{
public:
    virtual ~IFormGUISeq() = default;

    virtual bool IsEmpty() const = 0;
    virtual bool UsesFilterWheel() const = 0;
    virtual bool UsesFocuser() const = 0;
    // Appends its rows as steps and fills the script hook.
    virtual void BuildSequence(TASequence& sequence) = 0;
    virtual void ShowScriptPage() = 0;
    virtual void SetRunning(bool running) = 0;
    // A log line ("<reset>" clears the log; empty only refreshes the counter).
    virtual void ShowProgress(const std::string& text, const TASequence& sequence) = 0;

    // --- Scripts: the rows changed as the window's controls would ---
    // Fills the first unticked row (TSequencerModel::AddRow, Binning 1-based);
    // false when none is free or no frame kind begins with FilterText.
    virtual bool AddRow(const std::string& /*filterText*/, int32_t /*count*/, double /*exposure*/,
                        int32_t /*binning*/, const std::string& /*focusText*/)
    {
        return false;
    }
    // Unticks every row and the repeat.
    virtual void ClearRows() {}
    // "Repeat everything" from 2 on, the count kept within 2..999.
    virtual void SetRepeat(int32_t /*n*/) {}
    // Loads a sequence file; false when it is missing or malformed.
    virtual bool LoadFromFile(const std::string& /*fileName*/) { return false; }
};

} // namespace ov
