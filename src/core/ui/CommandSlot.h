#pragma once

namespace ov {

// What a lower layer asks of the command layer goes through an interface I:
// each command object that implements one fills its slot while it lives, so
// the slot is null outside InitializeCommands .. FinalizeCommands.
//
//   if (IOVMasterImages* images = CommandSlot<IOVMasterImages>()) images->ZoomAll(zoom, document, false);
template <class I> I*& CommandSlot()
{
    static I* commands = nullptr;
    return commands;
}

// Fills the slot of I with Commands for its own lifetime and then puts back
// what was there before, unless someone else has taken the slot meanwhile.
template <class I> class TCommandSlotFill
{
public:
    explicit TCommandSlotFill(I* commands) : commands_(commands), previous_(CommandSlot<I>())
    {
        CommandSlot<I>() = commands;
    }
    ~TCommandSlotFill()
    {
        if (CommandSlot<I>() == commands_) CommandSlot<I>() = previous_;
    }
    TCommandSlotFill(const TCommandSlotFill&) = delete;
    TCommandSlotFill& operator=(const TCommandSlotFill&) = delete;

private:
    I* commands_;
    I* previous_;
};

} // namespace ov
