#include "line_reduction.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kSourceRows = 14, kTargetRows = 8;
// The common split: where each of the 8 runs starts: lines 2-11 (where the
// capitals are) become lines 0-6, the descenders' 12-13 line 7.
constexpr int kCommonStart[kTargetRows] = {0, 3, 4, 6, 8, 9, 11, 12};

int popcount(uint8_t v) {
    int n = 0;
    for (; v; v &= uint8_t(v - 1))
        ++n;
    return n;
}

// What showing lines [from, to) as one line loses: dots of strokes that
// differ (weighted heavily), a gap between strokes closed (inside the run,
// or the blank lines between this run's stroke and a neighbouring run's
// swallowed into this one), and a little for every line beyond two merged.
int run_cost(const uint8_t *lines, int from, int to) {
    uint8_t merged = 0;
    int first_stroke = -1, last_stroke = -1;
    for (int i = from; i < to; ++i) {
        merged |= lines[i];
        if (lines[i]) {
            if (first_stroke < 0)
                first_stroke = i;
            last_stroke = i;
        }
    }
    int cost = 2 * std::max(0, to - from - 2);
    if (first_stroke < 0)
        return cost;
    for (int i = first_stroke; i <= last_stroke; ++i)
        cost += lines[i] ? 10 * popcount(uint8_t(merged ^ lines[i])) : 100;
    if (first_stroke > from && from > 0 && lines[from - 1])
        cost += 40;
    if (last_stroke < to - 1 && to < kSourceRows && lines[to])
        cost += 40;
    return cost;
}

} // namespace

void to_eight_lines(const uint8_t source[14], uint8_t out[8]) {
    // best[k][r]: the least cost of showing source lines [0, r) as k runs.
    constexpr int kInf = std::numeric_limits<int>::max() / 2;
    int best[kTargetRows + 1][kSourceRows + 1];
    int from[kTargetRows + 1][kSourceRows + 1] = {};
    for (auto &row : best)
        for (int &v : row)
            v = kInf;
    best[0][0] = 0;
    for (int k = 1; k <= kTargetRows; ++k)
        for (int r = k; r <= kSourceRows; ++r)
            for (int start = k - 1; start < r; ++start) {
                if (best[k - 1][start] >= kInf)
                    continue;
                int shift = start - kCommonStart[k - 1];
                int cost = best[k - 1][start] + run_cost(source, start, r) + 3 * std::abs(shift);
                if (cost < best[k][r]) {
                    best[k][r] = cost;
                    from[k][r] = start;
                }
            }
    int end = kSourceRows;
    for (int k = kTargetRows; k >= 1; --k) {
        int start = from[k][end];
        uint8_t merged = 0;
        for (int i = start; i < end; ++i)
            merged |= source[i];
        out[k - 1] = merged;
        end = start;
    }
}
