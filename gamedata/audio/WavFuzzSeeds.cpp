// Seeds of the WAV fuzzer: a PCM file and an IMA ADPCM head with a "fact" chunk.
#include "WavFile.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes the two seed files into the folder given as the first argument and returns 1 without one.
// A file that cannot be opened is skipped without any error.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    };
    write("pcm.wav", MakePcmWav(2, 44100, 16, std::vector<std::uint8_t>(64, 3)));
    // A hand-built 64-byte file: RIFF size 56 (64 - 8), a 20-byte "fmt " with cbSize 2 and two
    // extra bytes, a 4-byte "fact", then 4 data bytes.
    std::vector<std::uint8_t> ima = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     20, 0, 0, 0, 0x11, 0, 1, 0, 0x22, 0x56, 0, 0, 0x2F, 0x2B, 0, 0,
                                     0, 1, 4, 0, 2, 0, 0xF9, 1, 'f', 'a', 'c', 't', 4, 0, 0, 0,
                                     0, 1, 0, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    write("ima.wav", ima);
    return 0;
}
