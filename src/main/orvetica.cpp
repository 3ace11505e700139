/*
 * Hands the command line to ProgramMain and returns its result.
 */
#include "app/startup/ProgramMain.h"

int main(int argc, char** argv)
{
    return ov::ProgramMain(argc, argv);
}
