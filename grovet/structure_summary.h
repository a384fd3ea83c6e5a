// What the outputs show of a structure: each column's residue, its
// distances, and whether the predictions sit together. Typed values; the
// writers format them.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "structure.h"
#include "structure_geometry.h"

namespace grovet {

struct column_row;
struct run_summary;
struct run_configuration;
struct run_findings;

struct structure_column {
    bool mapped = false;
    int number = 0;                 // the structure's own residue number ...
    char insertion = ' ';           // ... and insertion code
    std::string name;               // three letters, e.g. "MSE"
    char letter = 'X';
    double ligand_distance = NAN;   // Å; NaN: no ligand, or not mapped
    double nearest_sdp_distance = NAN;  // Å to the nearest other SDP on the structure; NaN: none
};

// Whether a set of columns sits together; absent when fewer than two of
// them are on the structure.
struct clustering_result {
    bool tested = false;
    int columns = 0;            // columns in the set, mapped or not
    std::vector<int> set;       // the set's columns, 1-based
    clustering_test test;
};

struct structure_summary {
    bool present = false;
    std::string file;
    std::string chain;
    std::string member_name;   // the family member the mapping goes through
    double identity = 0;       // percent, over the mapped residues
    int mapped = 0;
    int chain_residues = 0;    // observed protein residues of the chain
    std::vector<std::string> ligand_names;
    std::vector<structure_column> columns;  // per input column
    int draws = 0;
    unsigned seed = 0;
    clustering_result sdps;
    clustering_result top_columns;  // by specificity rank, as many as the SDPs and at least 5
    std::shared_ptr<const loaded_structure> structure;
};

// Draws of the clustering test.
constexpr int kClusteringDraws = 10000;

// The structure's part of the summary: empty unless the run read one.
// `s` holds the columns, SDPs and scores already.
structure_summary summarise_structure(const run_configuration& c, const run_findings& f, const run_summary& s);

// "184A", or "" when the column is not on the structure.
std::string structure_residue_text(const structure_column& c);

}  // namespace grovet
