#include "host/suggestion.h"

#include <algorithm>
#include <cctype>

namespace frontend {
namespace {

std::string folded(const std::string &text) {
    std::string out;
    for (char c : text)
        out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits from a to b: insertions, deletions, changes and swaps of two
// neighbours (the optimal string alignment distance).
size_t edits(const std::string &a, const std::string &b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::string nearest_name(const std::string &word, const std::vector<std::string> &names) {
    // Words of a few letters are near to too much: one edit in three letters.
    std::string given = folded(word);
    size_t allowed = std::max<size_t>(1, std::min<size_t>(3, given.size() / 3));
    std::string best;
    size_t best_edits = allowed + 1;
    for (const std::string &name : names) {
        size_t n = edits(given, folded(name));
        if (n < best_edits) {
            best_edits = n;
            best = name;
        }
    }
    return best;
}

std::string did_you_mean(const std::string &word, const std::vector<std::string> &names) {
    std::string name = nearest_name(word, names);
    return name.empty() ? "" : "; did you mean " + name + "?";
}

} // namespace frontend
