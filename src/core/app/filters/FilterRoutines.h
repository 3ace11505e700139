#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TAImage;
class TAstroDocument;

// One call of an image routine as a recorded operation makes it: the image,
// the source (may be none), the second image of a two-image operation, the
// document where the routine needs its stars or points, the numbers in the
// routine's own order (integers already rounded, flags 0 or 1) and a text.
struct TRoutineCall
{
    TAImage* Image = nullptr;
    TAImage* Source = nullptr;
    TAImage* Second = nullptr;
    TAstroDocument* Document = nullptr;
    std::vector<double> Args;
    std::string Text;
};

// Every routine a recorded operation reaches, by its name. Tests install a
// recording table to see which routine an operation calls with which numbers.
class IFilterRoutines
{
public:
    virtual ~IFilterRoutines() = default;
    // False when the routine reports that it did not complete.
    virtual bool Call(std::string_view name, TRoutineCall& call) = 0;
};

// The routines table in use: the installed one, else the program's own.
IFilterRoutines& FilterRoutines();
// Installs Routines (nullptr: back to the program's own); the caller keeps
// ownership and uninstalls before freeing it.
void SetFilterRoutines(IFilterRoutines* routines);

// The program's own table; raises for a name it does not hold.
class TImageRoutines : public IFilterRoutines
{
public:
    bool Call(std::string_view name, TRoutineCall& call) override;
    // Every name the table holds, in order.
    static std::vector<std::string_view> Names();
};

} // namespace ov
