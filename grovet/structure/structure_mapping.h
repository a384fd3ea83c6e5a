// The alignment's columns on a structure: a family member's residues
// aligned globally to a protein chain's observed residues.
#pragma once

#include <string>
#include <vector>

#include "structure/structure.h"

namespace grovet {

// One chain's residues per alignment column.
struct chain_mapping {
    int chain = -1;                      // index into loaded_structure::chains
    int identical = 0;                   // identical pairs
    int mapped = 0;                      // residue pairs of the alignment
    std::vector<int> residue_of_column;  // per alignment column: residue index in the chain, or -1

    double identity() const { return mapped ? 100.0 * identical / mapped : 0; }
};

// The chain that matches the family best, and the other chains the same
// member matches as well (the copies of a homo-oligomer).
struct structure_mapping : chain_mapping {
    int member = -1;                     // input sequence aligned to it
    std::vector<chain_mapping> copies;   // in file order; none with --chain
};

enum class mapping_status { ok, chain_missing };

// Below these, a mapping would place columns on residues that only happen to
// line up.
inline constexpr double kLeastIdentity = 30;
inline constexpr int kLeastMappedResidues = 30;

// Whether a mapping places enough residues at enough identity to be used.
inline bool mapping_usable(const chain_mapping& m) {
    return m.identity() >= kLeastIdentity && m.mapped >= kLeastMappedResidues;
}

// Maps the columns of `rows` (aligned, upper case) through `member`, or,
// when it is -1, the member that matches best; on `chain`, or, when it is
// empty, the protein chain that matches best, and then every other protein
// chain that the member maps onto usably as well. Global alignment,
// BLOSUM62, gaps opened at 11 and extended at 1 (BLAST's protein defaults).
mapping_status map_structure(const loaded_structure& s, const std::vector<std::string>& rows, int member,
                             const std::string& chain, structure_mapping& m);

}  // namespace grovet
