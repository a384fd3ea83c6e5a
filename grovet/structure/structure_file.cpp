// Reading and writing structure files, through gemmi: the one file that
// sees the library.
#include "structure/structure.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

// The writers are compiled here, once.
#define GEMMI_WRITE_IMPLEMENTATION
#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/model.hpp>
#include <gemmi/pdb.hpp>
#include <gemmi/polyheur.hpp>
#include <gemmi/resinfo.hpp>
#include <gemmi/to_cif.hpp>
#include <gemmi/to_mmcif.hpp>
#include <gemmi/to_pdb.hpp>

#include "seqio/memory.h"

namespace grovet {

struct structure_document {
    gemmi::Structure structure;
};

namespace {

// Parsing takes several times the text; a file is refused before it is
// read whole when the budget cannot hold that.
constexpr std::size_t kParsingFactor = 8;

enum class text_status { ok, not_opened, too_large, truncated };

// The file's bytes, decompressed when it is gzipped (zlib reads a plain
// file as it is).
text_status read_text(const std::string& path, std::string& text) {
    struct stat about;
    if (stat(path.c_str(), &about) != 0 || S_ISDIR(about.st_mode)) return text_status::not_opened;
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return text_status::not_opened;
    std::fclose(probe);
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return text_status::not_opened;
    const std::size_t budget = seqio::memory_available() / kParsingFactor;
    char chunk[1 << 16];
    text_status status = text_status::ok;
    for (;;) {
        const int n = gzread(in, chunk, sizeof chunk);
        if (n < 0) {
            status = text_status::truncated;
            break;
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > budget) {
            status = text_status::too_large;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    // A gzip stream cut short reads as its end; zlib tells it apart.
    int error = Z_OK;
    gzerror(in, &error);
    if (status == text_status::ok && error != Z_OK && error != Z_STREAM_END) status = text_status::truncated;
    gzclose(in);
    return status;
}

bool blank_text(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Text files hold no NUL and hardly any other control character.
bool binary_text(const std::string& text) {
    std::size_t controls = 0;
    for (unsigned char c : text) {
        if (c == 0) return true;
        if (c < 32 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v') ++controls;
    }
    return controls * 100 > text.size();
}

// An mmCIF file opens with "data_", after any comment lines.
bool looks_like_cif(const std::string& text) {
    std::size_t k = 0;
    for (;;) {
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
        if (k < text.size() && text[k] == '#') {
            k = text.find('\n', k);
            if (k == std::string::npos) return false;
            continue;
        }
        break;
    }
    std::string word = text.substr(k, 5);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "data_";
}

// A PDB file cut short ends inside an atom line, before its coordinates.
bool cut_short_pdb(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::string last = text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
    return (last.compare(0, 4, "ATOM") == 0 || last.compare(0, 6, "HETATM") == 0) && last.size() < 54;
}

// gemmi 0.5's PDB reader reads some records (SSBOND among them) up to
// column 78 without checking the line's length: a shorter line is read past
// its end. Every line padded with blanks to 80 columns reads the same, and
// within bounds.
std::string padded_pdb_lines(const std::string& text) {
    constexpr std::size_t kColumns = 80;
    std::string padded;
    padded.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::size_t content = end;
        if (content > start && text[content - 1] == '\r') --content;
        padded.append(text, start, content - start);
        if (content - start < kColumns) padded.append(kColumns - (content - start), ' ');
        padded.append(text, content, end - content);
        if (!last) padded += '\n';
        start = end + 1;
    }
    return padded;
}

gemmi::Structure parse_pdb(const std::string& given, const std::string& path) {
    const std::string text = padded_pdb_lines(given);
    try {
        return gemmi::read_pdb_from_memory(text.data(), text.size(), path);
    } catch (const std::exception&) {
        // Older files number their lines in columns 73-80, where the element
        // and charge now go.
        gemmi::PdbReadOptions options;
        options.max_line_length = 72;
        return gemmi::read_pdb_from_memory(text.data(), text.size(), path, options);
    }
}

bool hydrogen(const gemmi::Atom& a) { return a.element == gemmi::El::H || a.element == gemmi::El::D; }

// The one-letter code of a residue, the parent's for a modified one.
char residue_letter(const std::string& name) {
    const gemmi::ResidueInfo info = gemmi::find_tabulated_residue(name);
    if (!info.is_amino_acid() || info.one_letter_code == ' ') return 'X';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(info.one_letter_code)));
}

bool protein_residue(const gemmi::Residue& r) {
    if (r.entity_type != gemmi::EntityType::Polymer) return false;
    const gemmi::ResidueInfo info = gemmi::find_tabulated_residue(r.name);
    return info.is_amino_acid() || (!info.found() && r.find_atom("CA", '*') != nullptr);
}

// The atoms of the first alternate location (and those without one).
std::vector<const gemmi::Atom*> first_conformer(const gemmi::Residue& r) {
    char first = '\0';
    for (const gemmi::Atom& a : r.atoms)
        if (a.altloc) {
            first = a.altloc;
            break;
        }
    std::vector<const gemmi::Atom*> atoms;
    for (const gemmi::Atom& a : r.atoms)
        if (!a.altloc || a.altloc == first) atoms.push_back(&a);
    return atoms;
}

position position_of(const gemmi::Atom& a) { return {a.pos.x, a.pos.y, a.pos.z}; }

structure_residue residue_of(const gemmi::Residue& r) {
    structure_residue s;
    s.number = r.seqid.num.value;
    s.insertion = r.seqid.icode ? r.seqid.icode : ' ';
    s.name = r.name;
    s.letter = residue_letter(r.name);
    for (const gemmi::Atom* a : first_conformer(r)) {
        if (hydrogen(*a)) continue;
        if (s.heavy_atoms.empty()) s.b_factor = a->b_iso;
        s.heavy_atoms.push_back(position_of(*a));
        if (a->name == "CA" && !s.has_ca) {
            s.has_ca = true;
            s.ca = position_of(*a);
            s.b_factor = a->b_iso;
        }
    }
    return s;
}

// A residue given twice with the same number (a point mutation modelled as
// alternates) counts once, as its first.
bool same_place(const gemmi::Residue& a, const gemmi::Residue& b) { return a.seqid == b.seqid; }

void collect(const gemmi::Model& model, loaded_structure& s) {
    std::map<std::string, std::size_t> chain_index;
    for (const gemmi::Chain& chain : model.chains) {
        const gemmi::Residue* previous = nullptr;
        for (const gemmi::Residue& r : chain.residues) {
            const bool repeat = previous && same_place(*previous, r);
            previous = &r;
            if (repeat || r.atoms.empty()) continue;
            if (protein_residue(r)) {
                structure_residue residue = residue_of(r);
                if (residue.heavy_atoms.empty()) continue;  // hydrogens only: nothing to measure from
                auto [it, added] = chain_index.emplace(chain.name, s.chains.size());
                if (added) s.chains.push_back({chain.name, {}});
                s.chains[it->second].residues.push_back(std::move(residue));
            } else if (r.entity_type == gemmi::EntityType::NonPolymer) {
                for (const gemmi::Atom* a : first_conformer(r))
                    if (!hydrogen(*a)) s.ligand_atoms.push_back(position_of(*a));
                ++s.ligand_residues;
                if (std::find(s.ligand_names.begin(), s.ligand_names.end(), r.name) == s.ligand_names.end())
                    s.ligand_names.push_back(r.name);
            }
        }
    }
}

// gemmi's PDB writer looks the month of the deposition date up in a table
// without checking it: a date that is not YYYY-MM-DD with a month of 01-12
// is left out of the copy written.
void drop_odd_deposition_date(gemmi::Structure& st) {
    const auto date = st.info.find("_pdbx_database_status.recvd_initial_deposition_date");
    if (date == st.info.end()) return;
    const std::string& d = date->second;
    const bool digits = d.size() == 10 && d[4] == '-' && d[7] == '-' &&
                        std::all_of(d.begin(), d.end(), [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); });
    const int month = digits ? (d[5] - '0') * 10 + (d[6] - '0') : 0;
    if (month < 1 || month > 12) st.info.erase(date);
}

// Coordinates beyond this many ångström from the origin are no structure
// (PDB's own columns end at 9999.999); distances from them would be
// infinite or meaningless.
constexpr double kFarthestCoordinate = 100000;

// The first atom of the first model whose coordinates are not finite
// numbers or lie absurdly far, described; empty when there is none.
std::string unusable_coordinates(const gemmi::Model& model) {
    for (const gemmi::Chain& chain : model.chains)
        for (const gemmi::Residue& r : chain.residues)
            for (const gemmi::Atom& a : r.atoms) {
                const double c[3] = {a.pos.x, a.pos.y, a.pos.z};
                bool finite = true, near = true;
                for (double v : c) {
                    finite = finite && std::isfinite(v);
                    near = near && std::fabs(v) <= kFarthestCoordinate;
                }
                if (finite && near) continue;
                std::ostringstream text;
                text << "Atom " << a.name << " of residue " << r.name << " " << r.seqid.num.value
                     << (r.seqid.icode && r.seqid.icode != ' ' ? std::string(1, r.seqid.icode) : std::string())
                     << " in chain " << chain.name << " has the coordinates (" << c[0] << ", " << c[1] << ", " << c[2]
                     << ")" << (finite ? ", farther than 100000 Å from the origin" : ", which are not all numbers")
                     << ": not a usable structure";
                return text.str();
            }
    return std::string();
}

// The columns of an mmCIF atom table without which gemmi 0.5 reads no atom
// (found by taking each out of a complete table); a pair is one column or
// the other.
std::string missing_atom_columns(const gemmi::cif::Document& doc) {
    if (doc.blocks.empty()) return std::string();
    gemmi::cif::Block& block = const_cast<gemmi::cif::Block&>(doc.blocks.front());
    const std::vector<std::string> present = block.get_mmcif_category_names();
    if (std::find(present.begin(), present.end(), "_atom_site.") == present.end())
        return "the file has no _atom_site table";
    const std::vector<std::pair<const char*, const char*>> needed = {
        {"id", nullptr},           {"type_symbol", nullptr},   {"label_atom_id", "auth_atom_id"},
        {"label_alt_id", nullptr}, {"label_comp_id", "auth_comp_id"}, {"label_asym_id", nullptr},
        {"auth_seq_id", nullptr},  {"Cartn_x", nullptr},       {"Cartn_y", nullptr},
        {"Cartn_z", nullptr},      {"occupancy", nullptr},     {"B_iso_or_equiv", nullptr}};
    const auto absent = [&](const char* tag) { return !block.find_values(std::string("_atom_site.") + tag); };
    std::string missing;
    for (const auto& [tag, other] : needed) {
        if (!absent(tag) || (other && !absent(other))) continue;
        missing += std::string(missing.empty() ? "" : ", ") + "_atom_site." + tag;
        if (other) missing += std::string(" (or ") + other + ")";
    }
    return missing.empty() ? std::string() : "its _atom_site table lacks " + missing;
}

// The chains of an mmCIF atom table, counted from its chain column without
// building the structure, which takes time growing with their square.
std::size_t mmcif_chain_count(const gemmi::cif::Document& doc) {
    if (doc.blocks.empty()) return 0;
    gemmi::cif::Block& block = const_cast<gemmi::cif::Block&>(doc.blocks.front());
    gemmi::cif::Column column = block.find_values("_atom_site.auth_asym_id");
    if (!column) column = block.find_values("_atom_site.label_asym_id");
    if (!column) return 0;
    // A chain's atoms come in runs: only where the name changes is it looked up.
    std::unordered_set<std::string> chains;
    const std::string* previous = nullptr;
    for (int k = 0; k < column.length(); ++k) {
        const std::string& id = column[k];
        if (!previous || id != *previous) chains.insert(id);
        previous = &id;
    }
    return chains.size();
}

bool upper_contains(std::string line, const char* word) {
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return line.find(word) != std::string::npos;
}

const char* const kPredictors[] = {"ALPHAFOLD", "COLABFOLD", "ESMFOLD", "ROSETTAFOLD"};

// The predictor a title line names, or null.
const char* predictor_named(const std::string& line) {
    for (const char* predictor : kPredictors)
        if (upper_contains(line, predictor)) return predictor;
    return nullptr;
}

// What says that a file holds a predicted model, or "": ModelCIF's
// model-quality records (_ma_qa_metric, as AlphaFold DB writes them), or a
// title naming a structure predictor (mmCIF's _struct.title; PDB's TITLE,
// or an EXPDTA of a predicted or theoretical model). Other header lines are
// not read: an experimental structure may name a predictor among its
// methods, a model found by molecular replacement.
std::string predicted_model_evidence(const std::string& text, bool pdb) {
    std::istringstream lines(text);
    std::string line, titled;
    while (std::getline(lines, line)) {
        if (pdb) {
            if (line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0 || line.compare(0, 5, "MODEL") == 0)
                break;
            const bool title = line.compare(0, 5, "TITLE") == 0, method = line.compare(0, 6, "EXPDTA") == 0;
            if ((title || method) && predictor_named(line)) return std::string("a title naming ") + predictor_named(line);
            if (method && (upper_contains(line, "PREDICTED") || upper_contains(line, "THEORETICAL MODEL")))
                return "a method line of a predicted model";
        } else {
            if (line.compare(0, 13, "_ma_qa_metric") == 0) return "mmCIF model-quality records";
            if (titled.empty() && line.compare(0, 13, "_struct.title") == 0 && predictor_named(line))
                titled = std::string("a title naming ") + predictor_named(line);
        }
    }
    return titled;
}

std::size_t atom_count(const gemmi::Model& model) {
    std::size_t n = 0;
    for (const gemmi::Chain& chain : model.chains)
        for (const gemmi::Residue& r : chain.residues) n += r.atoms.size();
    return n;
}

}  // namespace

std::string structure_chain::letters() const {
    std::string text;
    for (const structure_residue& r : residues) text += r.letter;
    return text;
}

std::string residue_number_text(int number, char insertion) {
    return std::to_string(number) + (insertion == ' ' ? std::string() : std::string(1, insertion));
}

structure_status read_structure(const std::string& path, loaded_structure& s, std::string& detail) {
    std::string text;
    switch (read_text(path, text)) {
        case text_status::ok: break;
        case text_status::not_opened: detail = "The file cannot be opened"; return structure_status::not_opened;
        case text_status::too_large:
            detail = "The file is too large for the memory available";
            return structure_status::too_large;
        case text_status::truncated:
            detail = "The compressed file is damaged or cut short";
            return structure_status::not_a_structure;
    }
    if (blank_text(text)) {
        detail = "The file is empty";
        return structure_status::empty;
    }
    if (binary_text(text)) {
        detail = "The file is not text: not a PDB or mmCIF file";
        return structure_status::binary;
    }
    auto document = std::make_shared<structure_document>();
    gemmi::Structure& st = document->structure;
    s.pdb_format = !looks_like_cif(text);
    if (s.pdb_format && cut_short_pdb(text)) {
        detail = "The file is cut short: its last atom line ends before the coordinates";
        return structure_status::not_a_structure;
    }
    std::string missing;
    try {
        if (s.pdb_format) {
            st = parse_pdb(text, path);
        } else {
            gemmi::cif::Document doc = gemmi::cif::read_memory(text.data(), text.size(), path.c_str());
            missing = missing_atom_columns(doc);
            if (mmcif_chain_count(doc) > kMostChains) {
                detail = "The structure has more than " + std::to_string(kMostChains) +
                         " chains: more than grovet reads (map a part of it: the chains that match the family)";
                return structure_status::too_large;
            }
            st = gemmi::make_structure(std::move(doc));
        }
        gemmi::setup_entities(st);
    } catch (const std::exception& e) {
        detail = std::string("Not a readable ") + (s.pdb_format ? "PDB" : "mmCIF") + " file (" + e.what() + ")";
        return structure_status::not_a_structure;
    }
    if (st.models.empty() || atom_count(st.models.front()) == 0) {
        detail = std::string("No atoms were found: not a ") + (s.pdb_format ? "PDB" : "mmCIF") + " structure" +
                 (missing.empty() ? std::string() : " (" + missing + ")");
        return structure_status::not_a_structure;
    }
    detail = unusable_coordinates(st.models.front());
    if (!detail.empty()) return structure_status::not_a_structure;
    s.path = path;
    s.predicted_by = predicted_model_evidence(text, s.pdb_format);
    s.predicted = !s.predicted_by.empty();
    collect(st.models.front(), s);
    if (s.chains.empty()) {
        detail = "The first model holds no protein chain";
        return structure_status::no_protein_chain;
    }
    s.document = std::move(document);
    return structure_status::ok;
}

std::string structure_with_b_factors(const loaded_structure& s, const std::vector<residue_b_factor>& values,
                                     bool as_pdb) {
    gemmi::Structure st = s.document->structure;
    drop_odd_deposition_date(st);
    std::map<std::string, std::map<std::pair<int, char>, const residue_b_factor*>> value_of;
    for (const residue_b_factor& v : values) value_of[v.chain][{v.number, v.insertion}] = &v;
    for (gemmi::Model& model : st.models)
        for (gemmi::Chain& chain : model.chains) {
            const auto in_chain = value_of.find(chain.name);
            for (gemmi::Residue& r : chain.residues) {
                const residue_b_factor* found = nullptr;
                if (in_chain != value_of.end() && r.entity_type == gemmi::EntityType::Polymer) {
                    const auto at = in_chain->second.find({r.seqid.num.value, r.seqid.icode ? r.seqid.icode : ' '});
                    if (at != in_chain->second.end()) found = at->second;
                }
                for (gemmi::Atom& a : r.atoms) {
                    a.b_iso = static_cast<float>(found ? found->value : 0.0);
                    a.aniso = {0, 0, 0, 0, 0, 0};
                    if (found && found->low_confidence) a.occ = 0;
                }
            }
        }
    std::ostringstream text;
    try {
        if (as_pdb)
            gemmi::write_pdb(st, text);
        else
            gemmi::cif::write_cif_to_stream(text, gemmi::make_mmcif_document(st));
    } catch (const std::exception& e) {
        // PDB's fixed columns cannot hold every mmCIF structure (long chain names).
        throw std::runtime_error(std::string("the structure cannot be written as ") + (as_pdb ? "PDB" : "mmCIF") +
                                 " (" + e.what() + ")");
    }
    return text.str();
}

std::string first_model_text(const loaded_structure& s, bool& as_pdb) {
    gemmi::Structure st = s.document->structure;
    if (st.models.size() > 1) st.models.erase(st.models.begin() + 1, st.models.end());
    std::ostringstream text;
    try {
        gemmi::write_minimal_pdb(st, text);
        as_pdb = true;
        return text.str();
    } catch (const std::exception&) {
        // Chain names longer than two characters: only mmCIF holds them.
    }
    drop_odd_deposition_date(st);
    std::ostringstream cif;
    gemmi::cif::write_cif_to_stream(cif, gemmi::make_mmcif_document(st));
    as_pdb = false;
    return cif.str();
}

}  // namespace grovet
