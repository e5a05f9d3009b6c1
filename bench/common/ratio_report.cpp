/*
 * Keeps the real time of each successful benchmark run while the normal console table is printed,
 * then turns these times into ratios and percentages. ReportRuns files them by row count and base
 * name, and Finalize reads that map once the runs are over. Names given in a Ratio or Share must
 * therefore equal the registered names without their row count.
 */
#include "ratio_report.h"

#include <cmath>
#include <iostream>
#include <utility>

namespace benchreport {

RatioReporter::RatioReporter(std::string heading, std::vector<Ratio> ratios, std::string sharesHeading,
                             std::vector<Share> shares)
    : ConsoleReporter(OO_Tabular),
      heading_(std::move(heading)),
      ratios_(std::move(ratios)),
      sharesHeading_(std::move(sharesHeading)),
      shares_(std::move(shares))
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.iterations == 0)
            continue;
        std::string name = run.benchmark_name();
        size_t slash = name.find('/');
        if (slash == std::string::npos)
            continue;
        // "BM_Sqlite3Step/10000" is filed under 10000 and "BM_Sqlite3Step". The time is per
        // iteration in the benchmark's own unit, so benchmarks that are compared must share one
        // unit.
        times_[std::stol(name.substr(slash + 1))][name.substr(0, slash)] = run.GetAdjustedRealTime();
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::cout << "\n" << heading_ << "\n";
    for (auto& [rows, byName] : times_) {
        std::cout << "  " << rows << ":";
        const char* separator = " ";
        for (const Ratio& ratio : ratios_) {
            auto numerator = byName.find(ratio.numerator), denominator = byName.find(ratio.denominator);
            if (numerator == byName.end() || denominator == byName.end() || denominator->second <= 0)
                continue;
            std::cout << separator << ratio.label << " " << numerator->second / denominator->second << "x";
            separator = ", ";
        }
        std::cout << "\n";
    }
    if (shares_.empty())
        return;
    std::cout << "\n" << sharesHeading_ << "\n";
    for (auto& [rows, byName] : times_) {
        std::cout << "  " << rows << ":";
        const char* separator = " ";
        for (const Share& share : shares_) {
            auto part = byName.find(share.part), whole = byName.find(share.whole);
            auto less = share.less.empty() ? byName.end() : byName.find(share.less);
            // An empty `less` subtracts nothing, but a named one without a time drops the share.
            if (part == byName.end() || whole == byName.end() || whole->second <= 0 ||
                (!share.less.empty() && less == byName.end()))
                continue;
            // With part 30, less 10 and whole 40 this prints 50%.
            double time = part->second - (less == byName.end() ? 0 : less->second);
            std::cout << separator << share.label << " " << std::lround(100 * time / whole->second) << "%";
            separator = ", ";
        }
        std::cout << "\n";
    }
}

int runReported(int argc, char** argv, RatioReporter& reporter)
{
    // Initialize reads the flags, such as the filter, that decide what the next call runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchreport
