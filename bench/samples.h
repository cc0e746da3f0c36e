#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace tolvane::bench {

// The processor time of the calling thread so far, in milliseconds: the work itself, without the
// waits of a machine shared with other programs.
inline double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The times of the runs of one action, in milliseconds: wall-clock time, and the thread's
// processor time beside it.
struct Samples {
    std::vector<double> ms;
    std::vector<double> cpu;

    bool empty() const { return ms.empty(); }
    double median() const { return medianOf(ms); }
    double cpuMedian() const { return medianOf(cpu); }
    static double medianOf(const std::vector<double> &values)
    {
        if (values.empty()) {
            return 0;
        }
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The time one run of an action took.
struct Timing {
    double ms = 0;
    double cpu = 0;
};

template <typename Action> Timing timed(Action &&action)
{
    QElapsedTimer timer;
    const double cpu = threadMilliseconds();
    timer.start();
    action();
    return {double(timer.nsecsElapsed()) / 1e6, threadMilliseconds() - cpu};
}

// One way of doing an action: what sets it up, outside the time, and the timed run itself.
struct Way {
    std::function<void()> prepare;
    std::function<Timing()> run;
};

// One untimed warm-up, then the timed runs. Each run does every way in turn, so that an action
// and its floors meet the same conditions on a machine whose load comes and goes.
inline std::vector<Samples> timeRuns(int runs, const std::vector<Way> &ways)
{
    std::vector<Samples> samples(ways.size());
    for (int run = 0; run <= runs; ++run) {
        for (size_t i = 0; i < ways.size(); ++i) {
            if (ways[i].prepare) {
                ways[i].prepare();
            }
            const Timing timing = ways[i].run();
            if (run > 0) {
                samples[i].ms.push_back(timing.ms);
                samples[i].cpu.push_back(timing.cpu);
            }
        }
    }
    return samples;
}

} // namespace tolvane::bench
