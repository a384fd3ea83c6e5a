// Supervised groups from a function-coding file.
#pragma once

#include <string>
#include <vector>

#include <newmat/newmat.h>

namespace grovet {

// What went wrong with a function-coding file; all 0 on success. `fuzzy` is
// information, not a failure.
struct function_coding_status {
    int cannot_open = 0;
    int bad_format = 0;
    int not_found = 0;
    int no_function = 0;
    int sum_not_1 = 0;
    int fuzzy = 0;
};

// Reads the file: a header of F tab-separated function names, then data
// lines (beginning with a letter, a digit or ">") of a sequence name and F
// membership values in [0, 1] adding up to 1. Fills the n x F membership
// matrix for the given sequences (first data line per name counts) and the
// function names. `offending_name` is the sequence behind the
// highest-ranked failure (no function, then sum not 1, then not found).
void loading_supervised_function_coding(const std::string& file, std::vector<std::string> names,
                                        NEWMAT::Matrix& membership,
                                        std::vector<std::string>& function_names, int& F,
                                        function_coding_status& status, std::string& offending_name);

}  // namespace grovet
