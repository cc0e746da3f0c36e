#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace tolvane::bench {

// The times of the runs of one action, in milliseconds.
struct Samples {
    std::vector<double> ms;

    bool empty() const { return ms.empty(); }
    double median() const
    {
        if (ms.empty()) {
            return 0;
        }
        std::vector<double> sorted = ms;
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
        timer.start();
        action();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (run > 0) {
            samples.ms.push_back(ms);
        }
    }
    return samples;
}

} // namespace tolvane::bench
