// Sequence logos of the groups at chosen columns: each residue's share of a
// group's weighted residues times the information the column carries in
// that group, in bits, with the small-sample correction of Schneider et al.
// (1986) for the group's effective number of sequences.
#pragma once

#include <string>
#include <vector>

namespace grovet {

struct logo_letter {
    char letter = 'X';
    double bits = 0;  // the letter's height
};

struct group_logo {
    double sequences = 0;    // the weight of the group's rows with a residue here
    double gaps = 0;         // ... and with a gap or any other character
    double information = 0;  // bits: log2(20) - (entropy + correction), at least 0
    std::vector<logo_letter> letters;  // lowest first, as a logo stacks them (ties in letter order)
};

struct column_logo {
    int column = 0;                  // 1-based
    std::vector<group_logo> groups;  // per basic group
};

// The logo of the rows of `group` at `column` (0-based) of `letters`
// (upper-case residues; anything but the twenty amino acids is a gap),
// each row counting with its weight. The correction is 19 / (2 ln 2 n) for
// n, the group's weight of residues at the column; a group without residue
// there has an empty logo.
group_logo logo_of_group(const std::vector<std::string>& letters, const std::vector<int>& group_of,
                         const std::vector<double>& weights, std::size_t column, int group);

// The logos of `columns` (1-based) for groups 0..groups-1.
std::vector<column_logo> logos_of_columns(const std::vector<std::string>& letters, const std::vector<int>& group_of,
                                          const std::vector<double>& weights, const std::vector<int>& columns,
                                          int groups);

}  // namespace grovet
