#pragma once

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
};

} // namespace ov
