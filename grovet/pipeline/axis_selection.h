// Choice of the number of axes: fixed with -x, or by Wilcoxon tests run in R.
#pragma once

#include <string>
#include <vector>

#include <newmat/newmat.h>

namespace grovet {

enum class wilcoxon_status {
    ok,
    not_run,            // R could not be started, failed, or wrote no answer
    exchange_failed,    // the exchange files could not be written
    answer_unusable,    // R's answer is not the p-values asked for
};

struct wilcoxon_answer {
    wilcoxon_status status = wilcoxon_status::not_run;
    std::vector<double> p_values;  // one fewer than the axes written
    std::string cause;             // what went wrong, naming the file or the program
};

// Runs the R script on the running sums of squared sequence coordinates over
// axes 1..tested_axes (or as many as X has) and reads back its p-values. The
// exchange files live in a folder of their own, made under tmp_directory for
// this run and removed on every path (an interruption included). R runs
// without a shell, in a process group of its own, reading no workspace or
// profile of the user's, with its own temporary folder inside the exchange
// folder.
wilcoxon_answer Wilcoxon_test(const NEWMAT::Matrix& X, const std::string& tmp_directory,
                              const std::string& exec_directory, const std::string& order, int tested_axes);

// R's answer as read from `text` (the output file of `file`): a header line,
// then exactly `expected` lines "k<TAB>p" for k = 1.., each p a finite
// number in [0, 1]. On anything else, status answer_unusable and the cause.
wilcoxon_answer read_wilcoxon_answer(const std::string& text, const std::string& file, int expected);

// One more than the last k (1-based) whose p-value is strictly below the
// cut-off; 1 when none is.
int select_axes(const std::vector<double>& p_values, double cutoff);

// R's arguments: no saved workspace restored or written, no profile or
// environment file read, the exchange folder last (the script finds its
// files there).
std::vector<std::string> wilcoxon_arguments(const std::string& order, const std::string& exchange_directory);

}  // namespace grovet
