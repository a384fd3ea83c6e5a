#!/bin/sh
# Stands in for R: ignores the script on standard input and writes fixed
# p-values into the exchange directory, its last argument, one fewer than
# the axes of its input, as R does. The third p-value is the last one below
# 0.01, so 4 axes are selected.
for last; do :; done
cat >/dev/null
axes=$(awk -F'\t' 'NR == 1 {print NF}' "${last}tmp_Wilcoxon_test_input.txt")
printf 'axis\tp.value\n' >"${last}tmp_Wilcoxon_test_output.txt"
printf '1\t0.001\n2\t0.2\n3\t0.004\n4\t0.5\n5\t0.3\n6\t0.6\n7\t0.7\n8\t0.8\n9\t0.9\n' |
    head -n $((axes - 1)) >>"${last}tmp_Wilcoxon_test_output.txt"
