#pragma once

#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>

namespace ov {

// The filter-wheel window as the rest of the program reaches it: the camera
// window, the sequence runner, the autofocus run and the scripts move the
// wheel only through these operations. The window registers its engine with
// SetFormGUIWheel while it lives.
class IFormGUIWheel
{
public:
    virtual ~IFormGUIWheel() = default;
    virtual bool IsConnected() const = 0;
    // Connects without asking the user, when not connected.
    virtual void ConnectIfNeeded() = 0;
    virtual void DisconnectIfConnected() = 0;
    // The filters used ("Filters used") when connected, else 0.
    virtual int32_t FilterCount() const = 0;
    // The driver's position when connected, else 0.
    virtual int32_t GetPosition() const = 0;
    // The wheel still turns (false when it is not connected).
    virtual bool IsMoving() const = 0;
    // Moves to filter N (1..12); nothing unless connected and N > 0. Whether
    // filter N is now known to be in place (false when the driver refused
    // the move or could not be asked).
    virtual bool GotoFilter(int32_t n) = 0;
    // GotoFilter of the filter FindFilterByLetter gives; whether that filter
    // is now known to be in place (false when no filter bears the letter,
    // the wheel is not connected or the driver refused the move).
    virtual bool GotoFilterLetter(char32_t letter) = 0;
    // The lowest filter 1..12 whose letter is Letter (a-z taken upper-case),
    // or -1.
    virtual int32_t FindFilterByLetter(char32_t letter) const = 0;
    // 'X' for N <= 0 or an empty name, else the name's first character
    // (FilterInitial).
    virtual char32_t FilterLetter(int32_t n) const = 0;
    // The name of filter N, N clamped to 1..12.
    virtual std::string FilterName(int32_t n) const = 0;
    // The name of the filter in place for the frame's header: upper-case,
    // cut before its first blank; empty without a wheel or a known filter.
    virtual std::string CurrentFilterName() const = 0;
};

inline IFormGUIWheel* FormGUIWheel()
{
    return vcl::WindowSlot<IFormGUIWheel>();
}
inline void SetFormGUIWheel(IFormGUIWheel* window)
{
    vcl::WindowSlot<IFormGUIWheel>() = window;
}

} // namespace ov
