// Writes the image reader's fuzz seeds: the test fixtures in both formats.
#include "PeImageFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

// Writes one seed file per fixture, named seed-pe-0 to seed-pe-3, into the directory given as the
// only argument; any other argument count returns 2. The fixtures mix PE32 and PE32+, empty export
// and import lists, and ordinal imports written as "#n".
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const PeImageFixture fixtures[] = {
        {false, "a.dll", {"One", "Two"}, {{"KERNEL32.dll", {"GetTickCount", "#7"}}}},
        {true, "b.dll", {"One"}, {{"KERNEL32.dll", {"Sleep"}}, {"USER32.dll", {"#3", "MessageBoxW"}}}},
        {false, "c.dll", {}, {{"X.dll", {"F"}}}},
        {true, "d.dll", {"Only"}, {}},
    };
    int n = 0;
    for (const auto& f : fixtures) {
        auto img = BuildPeImage(f);
        std::ofstream out(std::filesystem::path(argv[1]) / ("seed-pe-" + std::to_string(n++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(img.bytes.data()), std::streamsize(img.bytes.size()));
    }
    return 0;
}
