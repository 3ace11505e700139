// The camera plug-in host: runs one camera plug-in in a process of its own and
// serves the program's mailbox, so that a plug-in that crashes or hangs never
// takes the program down. Started by the program as
//   tesmond <mailbox name> <plug-in file name>
// and loads the plug-in from its own folder.

#include "base/options/ProgramFolders.h"
#include "devices/RemoteHost.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tesmond <mailbox name> <plug-in file name>\n");
        return 1;
    }
    return ov::RunCameraHost(ov::ExecutableFolder(), argv[1], argv[2]);
}
