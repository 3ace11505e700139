#pragma once

namespace ov::vcl {

// A function the GUI installs for core to call (a window maker, a chooser):
// one slot per function type, empty until installed. Give each use its own
// type (a std::function of its own signature) so slots never mix.
//
//   using TProfileWindowMaker = std::function<IFormProfile*()>;
//   InstalledFunction<TProfileWindowMaker>() = [] { return new TFormProfile; };
//   if (auto& make = InstalledFunction<TProfileWindowMaker>()) make();
template <class F> F& InstalledFunction()
{
    static F function;
    return function;
}

} // namespace ov::vcl
