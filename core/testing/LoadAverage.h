// The machine's load average for benchmark output: ratios measured on a busy machine swing,
// and the reader of the figures needs to know how busy it was. Linux's /proc, also reached
// from a program under wine through its Z: drive; "unknown" elsewhere.
#pragma once

#include <cstdio>
#include <string>

namespace bench_support {

inline std::string LoadAverageText()
{
    for (const char* path : {"/proc/loadavg", "Z:\\proc\\loadavg"}) {
        if (std::FILE* f = std::fopen(path, "r")) {
            double one = 0, five = 0, fifteen = 0;
            const int got = std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen);
            std::fclose(f);
            if (got == 3) {
                char text[64];
                std::snprintf(text, sizeof text, "load average %.2f, %.2f, %.2f", one, five, fifteen);
                return text;
            }
        }
    }
    return "load average unknown";
}

} // namespace bench_support
