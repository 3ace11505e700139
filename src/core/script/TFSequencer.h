#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The seam between the sequencer functions of scripts and the camera
// window's sequence, its Sequence page and the sequencer window: class
// methods without state. The changes are refused (false) while the
// sequence runs.
class TFSequencer
{
public:
    // After OpenCameraControlWindow.
    static bool SequenceWindowExists();
    // Message: "OK" or the camera window's refusal.
    static bool Start(std::string& message);
    // A running target list first, then the sequence.
    static void Stop();
    static bool Clear();
    static bool Repeat(int32_t n);
    // The first unticked row: the first frame kind whose lower case begins
    // with Kind, Count frames of Seconds, binning list index Binning - 1,
    // the focus text (empty: none).
    static bool Add(const std::string& kind, int32_t count, double seconds, int32_t binning,
                    const std::string& focus);
    // A bare name is completed with ".txt" and the sequence folder.
    static bool Open(const std::string& file);
    static bool Active();
    static int32_t Index();
    static int32_t Count();
    static bool IsLast();
    static void AutoSave(bool on);
    static void NewWindow(bool on);
    // Autosave on with Name in Folder (empty: the page's folder); an error
    // text, empty on success.
    static std::string AutoSaveName(const std::string& name, const std::string& folder);
    // The pause flag cleared before a sequence wait.
    static void PrepareWait();
    // The file a script's sequence name stands for.
    static std::string SequenceFileName(const std::string& file);
};

} // namespace ov
