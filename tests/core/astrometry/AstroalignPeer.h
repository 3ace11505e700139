#pragma once

// Runs astroalign.find_transform (tests/peers/astroalign_find_transform.py)
// on point-list pairs, for the tests and benchmarks that compare the star
// pattern matching with it.

#include "base/stars/TStarList.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ov::test {

struct TPeerCase
{
    std::string Name;
    const TStarList* Source;
    const TStarList* Target;
};

struct TPeerResult
{
    bool Ok = false;
    double M[6] = {}; // x' = M0 x + M1 y + M2, y' = M3 x + M4 y + M5
    double Seconds = 0.0;
};

// Whether Python can import astroalign.
inline bool AstroalignAvailable(const std::string& python)
{
    const std::string command = python + " -c 'import astroalign' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The results by case name; empty when the peer could not be run. With
// Repeats > 0 each case is also timed over that many calls.
inline std::map<std::string, TPeerResult> RunAstroalign(const std::string& python, const std::string& script,
                                                        const std::vector<TPeerCase>& cases,
                                                        int32_t repeats = 0)
{
    std::map<std::string, TPeerResult> results;
    char path[] = "/tmp/orvetica_astroalign_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return results;
    close(fd);
    {
        std::ofstream out(path);
        out.imbue(std::locale::classic());
        out.precision(10);
        const auto write = [&](const char* tag, const TStarList& list) {
            out << tag << ' ' << list.Count();
            for (const TStarItem& s : list.Items())
                out << ' ' << s.Xc << ' ' << s.Yc;
            out << '\n';
        };
        for (const TPeerCase& c : cases) {
            out << "case " << c.Name << '\n';
            write("a", *c.Source);
            write("b", *c.Target);
        }
    }
    const std::string command =
        python + " " + script + " " + path + " " + std::to_string(repeats) + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::istringstream in(line);
            in.imbue(std::locale::classic());
            std::string name, status;
            in >> name >> status;
            TPeerResult r;
            r.Ok = status == "ok";
            if (r.Ok)
                for (double& m : r.M)
                    in >> m;
            else
                in >> status;
            if (repeats > 0) in >> r.Seconds;
            results[name] = r;
        }
        pclose(pipe);
    }
    std::remove(path);
    return results;
}

} // namespace ov::test
