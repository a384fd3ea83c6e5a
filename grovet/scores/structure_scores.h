// The scores on a structure: each column's residue, its distances, and
// whether the predictions sit together.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scores/group_separation.h"
#include "structure/structure.h"
#include "structure/structure_geometry.h"
#include "structure/structure_mapping.h"

namespace grovet {

// A column's residue on a copy of the chain (a homo-oligomer's other chains).
struct copy_residue {
    std::string chain;
    int number = 0;
    char insertion = ' ';
};

struct structure_column {
    bool mapped = false;
    int number = 0;                 // the structure's own residue number ...
    char insertion = ' ';           // ... and insertion code
    std::string name;               // three letters, e.g. "MSE"
    char letter = 'X';
    double ligand_distance = NAN;   // Å, from this residue or its copies; NaN: no ligand, or not mapped
    std::vector<copy_residue> copies;  // the same column on the copies that map it
    double nearest_sdp_distance = NAN;  // Å to the nearest other SDP on the structure; NaN: none
    double confidence = NAN;        // pLDDT of a predicted model's residue; NaN: not a model, or not mapped
};

// Below this pLDDT a predicted residue's place means little: it is marked,
// and left out of the clustering tests.
constexpr double kLowConfidence = 70;

inline bool low_confidence(const structure_column& c) { return c.confidence < kLowConfidence; }

// Whether a set of columns sits together; absent when fewer than two of
// them are on the structure.
struct clustering_result {
    bool tested = false;
    int columns = 0;            // columns in the set, mapped or not
    std::vector<int> set;       // the set's columns, 1-based
    int low_confidence = 0;     // of them on the structure, left out as of low confidence
    clustering_test test;
};

struct structure_scores {
    bool present = false;
    std::string file;
    std::string chain;
    std::string member_name;   // the family member the mapping goes through
    double identity = 0;       // percent, over the mapped residues
    int mapped = 0;
    int chain_residues = 0;    // observed protein residues of the chain
    std::vector<std::string> ligand_names;
    bool predicted = false;    // a predicted model, its B-factors read as pLDDT ...
    std::string predicted_by;  // ... as this says
    int low_confidence = 0;    // mapped residues below kLowConfidence
    int ligand_residues = 0;   // the ligands, copies counted
    struct copy_chain {
        std::string chain;
        double identity = 0;
        int mapped = 0;
    };
    std::vector<copy_chain> copies;  // the other chains the mapping's member maps onto
    std::vector<structure_column> columns;  // per input column
    int draws = 0;
    unsigned seed = 0;
    clustering_result sdps;
    clustering_result top_columns;  // by specificity rank, as many as the SDPs and at least 5
    std::shared_ptr<const loaded_structure> structure;
};

// The SDPs, then the top columns that are not SDPs: the columns the
// outputs mark on the structure.
std::vector<int> marked_columns(const structure_scores& x);

// Draws of the clustering test.
constexpr int kClusteringDraws = 10000;

// The scores of the columns on the structure that `mapping` places them
// on: none (present false) without a structure. `sdp_columns` are 1-based;
// the clustering tests draw from `seed`.
structure_scores score_structure(const std::shared_ptr<const loaded_structure>& structure,
                                 const structure_mapping& mapping, const std::vector<std::string>& input_names,
                                 const std::vector<int>& sdp_columns,
                                 const std::vector<specificity_scores>& specificity, unsigned seed);

}  // namespace grovet
