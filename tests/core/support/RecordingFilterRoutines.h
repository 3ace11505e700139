#pragma once

#include "app/filters/FilterRoutines.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// The routines table a test installs for its life: every call is recorded
// (name, numbers, text) and answers Succeed; routines named in PassThrough
// run for real as well.
//
//   TRecordingFilterRoutines routines;
//   filter.Apply(document, false);
//   EXPECT_EQ(routines.Calls[0].Name, "GaussFilter");
class TRecordingFilterRoutines : public IFilterRoutines
{
public:
    struct TCall
    {
        std::string Name;
        std::vector<double> Args;
        std::string Text;
        bool HadSource = false;
    };
    std::vector<TCall> Calls;
    bool Succeed = true;
    std::set<std::string, std::less<>> PassThrough;

    TRecordingFilterRoutines() { SetFilterRoutines(this); }
    ~TRecordingFilterRoutines() override { SetFilterRoutines(nullptr); }
    TRecordingFilterRoutines(const TRecordingFilterRoutines&) = delete;
    TRecordingFilterRoutines& operator=(const TRecordingFilterRoutines&) = delete;

    bool Call(std::string_view name, TRoutineCall& call) override
    {
        Calls.push_back({std::string(name), call.Args, call.Text, call.Source != nullptr});
        if (PassThrough.contains(name)) return TImageRoutines().Call(name, call) && Succeed;
        return Succeed;
    }
};

} // namespace ov::test
