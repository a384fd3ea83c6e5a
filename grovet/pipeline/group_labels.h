// Groups given as labels (--groups): a list of name<TAB>group lines, as
// people keep them, where a sequence may have no group at all.
#pragma once

#include <string>
#include <vector>

#include "pipeline/groups.h"

namespace grovet {

enum class group_labels_status { ok, cannot_open, no_labelled_sequence };

struct group_labels {
    group_labels_status status = group_labels_status::ok;
    std::vector<std::string> group_names;  // in the order of their first sequence in the file
    std::vector<int> group_of;             // per sequence of the alignment; -1: no group
    std::vector<std::string> unknown_names;  // named in the file, not in the alignment, in file order
};

// Reads FILE for the alignment's sequence names. Lines: "#" comments and
// blank lines are skipped; each other line is a name, a tab and a group
// (fields after the second are ignored); a first line whose name is no
// sequence of the alignment is a header. A name matches a sequence's whole
// name or, failing that, its first word; the first line naming a sequence
// counts. A group "NA" or empty, and a sequence the file does not name,
// mean no group. Groups that no sequence of the alignment has are left out.
group_labels read_group_labels(const std::string& file, const std::vector<std::string>& names);

// The basic groups of the sequences kept by the cleaning (`kept`: input
// index of each row): one record per group, a row of zeros for a sequence
// without one, so that no group's point and no score uses it.
group_set label_groups(const group_labels& labels, const std::vector<int>& kept);

// The first group that no kept sequence has, or -1; `members` then lists
// the sequences the file gives it (all removed by the cleaning).
int group_without_kept_members(const group_labels& labels, const std::vector<int>& kept,
                               const std::vector<std::string>& names, std::vector<std::string>& members);

}  // namespace grovet
