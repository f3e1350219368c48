// Writes the hand-built .ico fixture into the fuzzer's corpus folder.
#include "core/testing/IcoFixture.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    auto ico = testing_support::SolidIcoBytes(10, 20, 30);
    std::ofstream out(std::string(argv[1]) + "/solid.ico", std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data()), std::streamsize(ico.size()));
    return out ? 0 : 1;
}
