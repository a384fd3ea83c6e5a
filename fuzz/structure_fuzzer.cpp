// Fuzzes grovet's structure reading path: a PDB or mmCIF text (or a
// gzipped one) read, mapped onto a small family and written back.
#include <cmath>
#include <string>
#include <vector>

#include "common.h"
#include "structure/structure.h"
#include "structure/structure_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFile input(data, size);
    grovet::loaded_structure s;
    std::string detail;
    const grovet::structure_status status = grovet::read_structure(input.path(), s, detail);
    if (status == grovet::structure_status::not_opened) fuzz::finding("an existing file was not opened");
    if (status != grovet::structure_status::ok) {
        if (detail.empty()) fuzz::finding("a refusal without a reason");
        return 0;
    }
    if (s.chains.empty()) fuzz::finding("read without a protein chain");
    for (const grovet::structure_chain& chain : s.chains) {
        if (chain.residues.empty()) fuzz::finding("a chain without residues");
        for (const grovet::structure_residue& r : chain.residues) {
            if (r.heavy_atoms.empty()) fuzz::finding("a residue without heavy atoms");
            if (r.letter < 'A' || r.letter > 'Z') fuzz::finding("a residue letter outside A-Z");
        }
    }
    // A family of two rows: every mapped residue is a residue of the chain.
    const std::vector<std::string> rows{"MKTAYIAKQRQ-SFVKSHFSRQ", "MKSAYIAKERQISFVK-HFSRQ"};
    grovet::structure_mapping m;
    if (grovet::map_structure(s, rows, -1, "", m) != grovet::mapping_status::ok) fuzz::finding("no chain mapped");
    // The chain's mapping, then each copy's (a homo-oligomer's other chains).
    std::vector<const grovet::chain_mapping*> mappings{&m};
    for (const grovet::chain_mapping& copy : m.copies) mappings.push_back(&copy);
    for (const grovet::chain_mapping* one : mappings) {
        if (one->residue_of_column.size() != rows[0].size()) fuzz::finding("mapping of another length");
        if (one != &m && one->chain == m.chain) fuzz::finding("a copy on the mapped chain itself");
        const auto& residues = s.chains[static_cast<std::size_t>(one->chain)].residues;
        int previous = -1;
        for (int r : one->residue_of_column) {
            if (r < -1 || r >= static_cast<int>(residues.size())) fuzz::finding("a column mapped outside the chain");
            if (r >= 0) {
                if (r <= previous) fuzz::finding("the mapping goes backwards");
                previous = r;
            }
        }
        if (one->identical > one->mapped) fuzz::finding("more identical pairs than pairs");
    }
    const std::string pdb = grovet::structure_with_b_factors(s, {}, true);
    const std::string cif = grovet::structure_with_b_factors(s, {}, false);
    if (pdb.empty() || cif.empty()) fuzz::finding("an empty structure written");
    // The first model as the page's 3D view inlines it.
    bool as_pdb = false;
    if (grovet::first_model_text(s, as_pdb).empty()) fuzz::finding("an empty model for the page");
    return 0;
}
