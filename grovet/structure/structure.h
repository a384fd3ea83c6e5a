// A protein structure as the outputs need it: the protein chains of the
// first model (first alternate location, modified residues as their parent
// amino acid), the heavy atoms of its ligands, and the file itself for
// writing it back with other B-factors. Reading and writing go through
// gemmi; nothing outside structure_file.cpp sees it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace grovet {

struct position {
    double x = 0, y = 0, z = 0;
};

struct structure_residue {
    int number = 0;         // the author's residue number
    char insertion = ' ';   // its insertion code; ' ' for none
    std::string name;       // three letters as in the file, e.g. "MSE"
    char letter = 'X';      // one-letter code, of the parent for a modified residue
    bool has_ca = false;
    position ca;
    double b_factor = 0;    // the Cα's, else the first heavy atom's: pLDDT in a predicted model
    std::vector<position> heavy_atoms;
};

struct structure_chain {
    std::string name;  // the author's chain name
    std::vector<structure_residue> residues;  // the protein residues with atoms, in file order
    std::string letters() const;
};

struct structure_document;  // the file as the library holds it

struct loaded_structure {
    std::string path;
    bool pdb_format = false;                 // read as PDB (else mmCIF)
    std::vector<structure_chain> chains;     // protein chains of the first model, in file order
    std::vector<position> ligand_atoms;      // heavy atoms of the non-polymer residues other than water
    std::vector<std::string> ligand_names;   // their residue names, each once, in file order
    bool predicted = false;                  // a predicted model: its B-factors are the confidence (pLDDT) ...
    std::string predicted_by;                // ... as this says: "mmCIF model-quality records", "a title naming ALPHAFOLD"
    int ligand_residues = 0;                 // the ligands themselves, copies counted
    std::shared_ptr<const structure_document> document;
};

// The most chains an mmCIF structure may have: building one takes time
// growing with the square of its chains (100,000 take minutes), and the
// largest assemblies of the PDB have a few thousand.
constexpr std::size_t kMostChains = 20000;

enum class structure_status { ok, not_opened, empty, too_large, binary, not_a_structure, no_protein_chain };

// Reads the first model of a PDB or mmCIF file, gzipped or not. On failure
// `detail` says why in a few words.
structure_status read_structure(const std::string& path, loaded_structure& s, std::string& detail);

// A residue's number as people write it: "184A", "-5".
std::string residue_number_text(int number, char insertion);

// The B-factor of every atom of one residue.
struct residue_b_factor {
    std::string chain;
    int number = 0;
    char insertion = ' ';
    double value = 0;
    bool low_confidence = false;  // written with occupancy 0, to stay apart from the others
};

// The whole structure, every atom's B-factor set to its residue's value in
// `values` (0 for a residue not there), the atoms of low-confidence
// residues with occupancy 0, as PDB or as mmCIF. Throws
// std::runtime_error, saying why, when the format cannot hold it.
std::string structure_with_b_factors(const loaded_structure& s, const std::vector<residue_b_factor>& values,
                                     bool as_pdb);

// The first model as a viewer reads it: PDB text with the file's own
// B-factors, or mmCIF when PDB's fixed columns cannot hold the structure
// (`as_pdb` says which).
std::string first_model_text(const loaded_structure& s, bool& as_pdb);

}  // namespace grovet
