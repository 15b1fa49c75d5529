// "Did you mean ...?" for a mistyped name: the nearest of the names known.
#pragma once

#include <string>
#include <vector>

namespace frontend {

// The known name nearest to `word` (letter case aside), counting letters
// put in, left out, changed or swapped, when it is near enough to be what
// was meant; else "".
std::string nearest_name(const std::string &word, const std::vector<std::string> &names);

// "; did you mean --machine?" or "".
std::string did_you_mean(const std::string &word, const std::vector<std::string> &names);

} // namespace frontend
