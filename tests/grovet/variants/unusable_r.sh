#!/bin/sh
# Stands in for an R whose answer is not p-values (a damaged installation,
# a workspace of the user's redefining the test): "abc" for the first axis.
for last; do :; done
cat >/dev/null
printf 'axis\tp.value\n1\tabc\n' >"${last}tmp_Wilcoxon_test_output.txt"
