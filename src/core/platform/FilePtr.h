#pragma once

#include <cstdio>
#include <memory>

namespace ov::platform {

// A C file that is closed when its owner goes out of scope, whatever path
// the reading takes (errors on closing a file read are of no interest).
//
//   const TFilePtr file(std::fopen(name.c_str(), "rb"));
//   if (file == nullptr) return false;
struct TFileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

} // namespace ov::platform
