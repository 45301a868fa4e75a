/*
 * Turns paired send and handling times into absolute interval errors, then sorts them once so that
 * the percentiles and the maximum are read from one ordered list.
 */
#include "interval_fidelity.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

std::int64_t NearestRank(std::span<const std::int64_t> sortedAscending, int percent)
{
    if (sortedAscending.empty() || percent <= 0 || percent > 100)
        throw std::invalid_argument("a percentile needs values and 0 < percent <= 100");
    // Rank ceil(percent * n / 100), counted from one.
    const std::size_t n = sortedAscending.size();
    // Adding 99 before the division rounds up: 5 values at 50 percent give (250 + 99) / 100 = 3,
    // the middle one. With percent at least 1 the rank is never 0, so rank - 1 cannot wrap.
    const std::size_t rank = (static_cast<std::size_t>(percent) * n + 99) / 100;
    return sortedAscending[rank - 1];
}

IntervalFidelity MeasureIntervalFidelity(std::span<const std::int64_t> sent,
                                         std::span<const std::int64_t> handled)
{
    if (sent.size() != handled.size())
        throw std::invalid_argument("every sent move needs its handled time");
    if (sent.size() < 2)
        throw std::invalid_argument("an interval needs two moves");
    if (std::find(handled.begin(), handled.end(), 0) != handled.end())
        throw std::invalid_argument("a handled time was not recorded");

    std::vector<std::int64_t> errors;
    errors.reserve(sent.size() - 1);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        // A constant delay cancels out: sent 0 and 100, handled 30 and 150, give 120 - 100 = 20.
        const std::int64_t error = (handled[i] - handled[i - 1]) - (sent[i] - sent[i - 1]);
        errors.push_back(error < 0 ? -error : error);
    }
    std::sort(errors.begin(), errors.end());
    return {errors.size(), NearestRank(errors, 50), NearestRank(errors, 90), NearestRank(errors, 99),
            errors.back()};
}
