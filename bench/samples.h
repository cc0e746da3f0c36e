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

// One untimed warm-up, then the timed runs; prepare runs before each of them, outside the time.
inline Samples timeRuns(int runs, const std::function<void()> &prepare, const std::function<void()> &action)
{
    Samples samples;
    for (int run = 0; run <= runs; ++run) {
        prepare();
        QElapsedTimer timer;
        const double cpu = threadMilliseconds();
        timer.start();
        action();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (run > 0) {
            samples.ms.push_back(ms);
            samples.cpu.push_back(threadMilliseconds() - cpu);
        }
    }
    return samples;
}

} // namespace tolvane::bench
