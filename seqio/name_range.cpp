// The "/start-end" range at the end of a name's first word.
#include "seqio/name_range.h"

#include <climits>
#include <cstdlib>

namespace seqio {

namespace {

// Splits a name such as "P1/5-9" into an id and a range, working from the end of its first word.
// The range is taken only if both numbers pass the checks; otherwise the whole word stays as the
// id and present is not set.
bool all_digits(const std::string& text) {
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Java's trim, then the word up to the first blank.
std::string first_word(const std::string& name) {
    std::string::size_type first = 0, end = name.size();
    while (first < end && static_cast<unsigned char>(name[first]) <= ' ') ++first;
    while (end > first && static_cast<unsigned char>(name[end - 1]) <= ' ') --end;
    const std::string trimmed = name.substr(first, end - first);
    return trimmed.substr(0, trimmed.find(' '));
}

}  // namespace

NameRange name_range(const std::string& name) {
    NameRange r;
    const std::string word = first_word(name);
    r.id = word;
    const std::string::size_type dash = word.rfind('-');
    // Searching back from the last dash lets the id hold slashes: "P1/2/5-9" gives the id "P1/2"
    // and the range 5 to 9.
    const std::string::size_type slash = dash == std::string::npos ? dash : word.rfind('/', dash);
    if (slash == std::string::npos) return r;
    const std::string from = word.substr(slash + 1, dash - slash - 1), to = word.substr(dash + 1);
    if (!all_digits(from) || !all_digits(to)) return r;
    // all_digits admits at most ten digits, so neither conversion can overflow.
    const long long a = std::strtoll(from.c_str(), nullptr, 10), b = std::strtoll(to.c_str(), nullptr, 10);
    if (a < 1 || a > b || b > INT_MAX) return r;
    r.present = true;
    r.id = word.substr(0, slash);
    r.start = static_cast<long>(a);
    r.end = static_cast<long>(b);
    return r;
}

}  // namespace seqio
