// Supervised groups from a function-coding file.
#pragma once

#include <string>
#include <vector>

#include <newmat/newmat.h>

#include "pipeline/groups.h"

namespace grovet {

// How reading a function-coding file ended. When several sequences fail,
// the one named is behind the highest-ranked failure: no function, then sum
// not 1, then not found.
enum class function_coding_status { ok, cannot_open, bad_format, no_function, sum_not_1, not_found };

struct function_coding {
    function_coding_status status = function_coding_status::ok;
    std::string offending_name;              // the sequence behind a named failure
    std::vector<std::string> function_names; // the header's fields
    NEWMAT::Matrix membership;               // sequences x functions, when read
    bool fuzzy = false;                      // some value strictly between 0 and 1
};

// Reads the file: a header of F tab-separated function names, then data
// lines (beginning with a letter, a digit or ">") of a sequence name and F
// membership values in [0, 1] adding up to 1. Fills the n x F membership
// matrix for the given sequences (first data line per name counts).
function_coding loading_supervised_function_coding(const std::string& file, const std::vector<std::string>& names);

// The sequences that the file gives a value above 0 for function `index`
// (0-based), in file order; the first data line of a name counts. Empty when
// the file cannot be read.
std::vector<std::string> function_member_names(const std::string& file, int index);

// The basic groups of the functions: one record per function, its column
// of the membership matrix as the file gives it.
group_set function_groups(function_coding& coding);

// The first function that no sequence of the (cleaned) alignment has, or -1.
int function_without_members(const group_set& groups);

// The functions a function-coding file's header names, or -1 when the file
// cannot be read (the loading then says so).
int header_function_count(const std::string& file);

}  // namespace grovet
