#pragma once
// Prints the benchmarks as usual, then, for each pair named at construction, the ratio of the
// first one's median real time to the second one's, and of the medians of every counter both
// report: how far the engine stays from a bare client doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each pair: (measured, reference) by benchmark function name.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.counters};
        ConsoleReporter::ReportRuns(reports);
    }

    void Finalize() override {
        for (const auto& [measured, reference] : pairs_) {
            const auto m = medians_.find(measured);
            const auto r = medians_.find(reference);
            if (m == medians_.end() && r == medians_.end())
                continue; // neither was run (a filter left them out)
            if (m == medians_.end() || r == medians_.end() || r->second.realTime <= 0) {
                std::printf("%s / %s: no ratio (a median is missing)\n", measured.c_str(), reference.c_str());
                continue;
            }
            std::printf("%s / %s: medians %.3f / %.3f, ratio %.2f\n", measured.c_str(), reference.c_str(),
                        m->second.realTime, r->second.realTime, m->second.realTime / r->second.realTime);
            for (const auto& [name, counter] : m->second.counters) {
                const auto other = r->second.counters.find(name);
                if (other != r->second.counters.end() && other->second.value > 0)
                    std::printf("  %s: medians %.3f / %.3f, ratio %.2f\n", name.c_str(), counter.value,
                                other->second.value, counter.value / other->second.value);
            }
        }
        ConsoleReporter::Finalize();
    }

private:
    struct Medians {
        double realTime = 0;
        benchmark::UserCounters counters;
    };

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, Medians> medians_;
};

// main() of a benchmark program that reports `pairs` as ratios.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
