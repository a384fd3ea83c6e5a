// Group records: one per basic group, later one per combination of groups.
#pragma once

#include <string>
#include <vector>

namespace grovet {

struct function_information_structure {
    std::string name;               // function name, "Cluster_<g>" or a combined name
    std::vector<int> basic_groups;  // 1-based, ascending; a basic group lists itself
    int size = 0;                   // membership-column sum, truncated towards zero
};

}  // namespace grovet
