#include <cstdio>

int main()
{
    std::printf("Orvetica %s\n", ORVETICA_VERSION);
    return 0;
}
