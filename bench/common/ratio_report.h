// The report the access benchmarks print after their runs: for each row count, the real time of
// chosen benchmarks as ratios of others' (such as the library's to sqlite3_step's).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchreport {

// A benchmark of a program beside the baselines, shown in the ratios under `label`.
struct LabelledBenchmark {
    const char* name;
    void (*run)(benchmark::State&);
    const char* label;
};

// "label: numerator's time / denominator's time", benchmarks named without their row count.
struct Ratio {
    std::string label;
    std::string numerator;
    std::string denominator;
};

// "label: (part's time - less's time) / whole's time" in percent, less "" for nothing: what share
// of a benchmark's time a layer takes, from benchmarks that run without the layers above it.
struct Share {
    std::string label;
    std::string part;
    std::string less;
    std::string whole;
};

// The console output, then a heading and one line of ratios per row count (benchmarks registered
// as "<name>/<rows>"), and a line of shares per row count when some are given. A ratio or share
// whose benchmarks did not run is left out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string heading, std::vector<Ratio> ratios, std::string sharesHeading = "",
                  std::vector<Share> shares = {});

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::string heading_;
    std::vector<Ratio> ratios_;
    std::string sharesHeading_;
    std::vector<Share> shares_;
    std::map<long, std::map<std::string, double>> times_;
};

// Runs the registered benchmarks that the command line selects, reporting through `reporter`.
// Returns the program's exit code.
int runReported(int argc, char** argv, RatioReporter& reporter);

}  // namespace benchreport
