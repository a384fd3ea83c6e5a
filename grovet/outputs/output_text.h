// The formats grovet's result files share: a result file's text, the
// reference residue of a column, the words of an outcome, a sequence's
// groups, the residues of a group at a column, the header of each file.
#pragma once

#include <string>
#include <vector>

#include "outputs/summary.h"
#include "run_configuration.h"
#include "seqio/result_text.h"

namespace grovet {

// A result file: its text under its name, written whole by the caller.
struct output_file {
    std::string path;
    std::string text;
};

// "SDPs predicted", "no SDP predicted", "no stable groups", "not enough
// group diversity": the "# outcome:" line of the tables, read by scripts.
const char* outcome_words(run_outcome o);

// The residue at a column of the reference, with its number: "D189", or "-".
std::string reference_label(const column_row& r);

// How the reference is numbered: "residues numbered from 25 (the range
// 25-272 in its name)"; "residues numbered from 1" without a range or
// --ref-start.
std::string reference_numbering_text(const run_summary& s);

// "16 of 38 sequences (42.1 %) were removed as outliers (below 40 %
// identity with every other); -s 29 keeps 90 % (35 of 38)": the cleaning's
// line on standard error and in the "#" lines.
std::string outlier_share_text(const outlier_share& o);

// "Cluster_1(rank:3) Cluster_2_3(rank:1)", or "-" when no group selected it.
std::string partition_text(const run_summary& s, const column_row& r);

// "D:41,N:2,-:1", or "-" for an empty group.
std::string residue_counts_text(const std::vector<residue_count>& counts);

// A sequence's groups: "outlier"; "-" in a run without groups; "NA" for a
// sequence that --groups leaves without one; the names of
// the groups it belongs to, each fraction below 1 in brackets:
// "kinase,hydrolase(0.4)".
std::string membership_text(const run_summary& s, const sequence_row& r);

// The sequence weights of the scores in words: "identity (1 / the
// sequences at or above 80 % identity over the analysed columns)".
std::string weights_text(const weight_settings& w);

// What the shuffles moved: "shuffles move 193 identity clusters of 234
// sequences (clusters at 80 % identity, within groups)".
std::string shuffled_units_text(const run_summary& s);

// Whether the units are too few for any column to reach q <= 0.05: a
// q-value is never below the least P-value of the columns.
bool significance_unreachable(const run_summary& s);

// When they are, why, in words ("too few for any column to reach
// q <= 0.05: ..."); else "".
std::string unreachable_significance_text(const run_summary& s);

// The fields that open grovet's tables and viewer files: program, command,
// the search's seed when there was one, date.
std::vector<seqio::header_field> grovet_fields(const run_configuration& c, const run_summary& s);

// ---- Structures ----

// "184A", or "" when the column is not on the structure.
std::string structure_residue_text(const structure_column& c);

// A distance in Å with two decimals, or "NA".
std::string distance_text(double angstroms);

// "1hpv.pdb, chain A, through seq3: 94.9 % identity, 99 of its 99 residues mapped".
std::string structure_mapping_text(const structure_scores& x);

// "a predicted model (mmCIF model-quality records): B-factors read as
// pLDDT; 9 of 44 mapped residues below 70, marked and left out of the
// clustering tests".
std::string structure_confidence_text(const structure_scores& x);

// "chain B (100.0 % identity, 99 residues mapped); ligand distances to the
// nearest copy, ...": the other chains the family maps onto.
std::string copies_text(const structure_scores& x);

// "7 columns, 6 on the structure: mean CA distance 12.34 Å (P = 0.0123),
// mean ligand distance 5.67 Å (P = 0.0012)", or why there was no test.
std::string clustering_text(const clustering_result& r);

// The "#" lines of a run with a structure: the mapping, the ligands and
// the two clustering tests.
std::vector<seqio::header_field> structure_fields(const structure_scores& x);

}  // namespace grovet
