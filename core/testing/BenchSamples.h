// Timing for benchmark programs under Windows (or wine): a measure and its limit taken in
// turns over several rounds, the thread's CPU time beside the clock, min and median. A busy
// machine stretches the clock of either side unevenly; the CPU time and the minimum swing less.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench_support {

// CPU time of this thread and the time on the clock, in seconds.
struct Clock {
    double cpu = 0, wall = 0;
    static Clock Now()
    {
        FILETIME created{}, ended{}, kernel{}, user{};
        GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
        auto seconds = [](FILETIME t) {
            return double(ULARGE_INTEGER{{t.dwLowDateTime, t.dwHighDateTime}}.QuadPart) / 1e7;
        };
        return {seconds(kernel) + seconds(user),
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
    }
};

// The times of one measure over the rounds.
struct Samples {
    std::vector<double> cpu, wall;
    template <class F> void Time(F&& work)
    {
        const Clock start = Clock::Now();
        work();
        const Clock end = Clock::Now();
        cpu.push_back(end.cpu - start.cpu);
        wall.push_back(end.wall - start.wall);
    }
    static double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Which ratios decide a target: the thread's CPU time, or the clock where work outside the
// thread (wine's server, the X server) is part of what a user waits for.
enum class Decide { ByCpu, ByClock };

// Prints one measure against its limit (CPU min and median, clock min and median); true when
// both ratios that decide are within it.
inline bool Report(const char* what, const Samples& ours, const char* limitWhat, const Samples& limit, double most,
                   Decide decide = Decide::ByCpu)
{
    const std::vector<double>& o = decide == Decide::ByCpu ? ours.cpu : ours.wall;
    const std::vector<double>& l = decide == Decide::ByCpu ? limit.cpu : limit.wall;
    const double minRatio = Samples::Min(o) / Samples::Min(l);
    const double medianRatio = Samples::Median(o) / Samples::Median(l);
    const bool met = minRatio <= most && medianRatio <= most;
    std::printf("%s: CPU %.3f / %.3f s (min / median), clock %.3f / %.3f s\n"
                "  against %s: CPU %.3f / %.3f s, clock %.3f / %.3f s\n"
                "  ratio CPU %.2f / %.2f, clock %.2f / %.2f; limit %.0fx by %s: %s\n",
                what, Samples::Min(ours.cpu), Samples::Median(ours.cpu), Samples::Min(ours.wall),
                Samples::Median(ours.wall), limitWhat, Samples::Min(limit.cpu), Samples::Median(limit.cpu),
                Samples::Min(limit.wall), Samples::Median(limit.wall),
                Samples::Min(ours.cpu) / Samples::Min(limit.cpu), Samples::Median(ours.cpu) / Samples::Median(limit.cpu),
                Samples::Min(ours.wall) / Samples::Min(limit.wall), Samples::Median(ours.wall) / Samples::Median(limit.wall),
                most, decide == Decide::ByCpu ? "CPU" : "clock", met ? "met" : "MISSED");
    return met;
}

} // namespace bench_support
#endif
