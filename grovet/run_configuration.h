// The settings of one grovet run: command line, build-time settings and the
// fixed analysis settings, read by every phase from this one place. A leaf:
// it includes nothing of grovet's, so that every wing may read it.
#pragma once

#include <string>

namespace grovet {

// The four settings fixed when the program is built; main() supplies them.
struct build_settings {
    const char* tmp_directory;
    const char* exec_directory;  // "" = share/grovet/ beside the executable's folder
    const char* order;
    const char* parameter_list_for_Branvik_Server;
};

enum class classification_mode { unsupervised, supervised };

// The sequence weights of the scores (--weights).
enum class weighting { none, identity, henikoff };

// The column score that --structure-out writes as B-factors.
enum class structure_score_kind { mi_z, specificity_rank, average_rank };

struct run_configuration {
    // From the command line.
    std::string infile;                 // -i
    std::string outfile;                // -o
    std::string function_coding_file;   // -f
    std::string groups_file;            // --groups: name<TAB>group lines, supervised
    classification_mode classification = classification_mode::unsupervised;
    double gap_fraction = 0.1;          // -g, percent / 100
    double similarity_fraction = 0.4;   // -s, percent / 100
    double residue_fraction = 0.1;      // -r, percent / 100
    int average_rank_cutoff = 10;       // -c
    double minimum_group_size = 3;      // -m
    double wilcoxon_cutoff = 0.01;      // -w
    bool wilcoxon_given = false;
    bool axes_fixed = false;            // -x
    int fixed_axes = 0;
    bool groups_fixed = false;          // -k
    int fixed_groups = 0;
    int iterations_option = 0;          // -n; 0 when not given
    int passes_option = 0;              // --passes: passes per k-means call; 0 when not given
    int max_groups_option = 0;          // --max-groups: the largest K searched; 0 when not given
    bool verbose = false;               // -v
    int threads = 0;                    // --threads; 0: the cores the process may run on
    bool seed_given = false;            // --seed
    unsigned seed = 0;
    bool progress_lines = false;        // --progress: a line per K tried, on any standard error
    std::string reference_name;         // --ref; empty: the first sequence
    long reference_start = 1;           // --ref-start: the number of its first residue
    bool reference_start_given = false;  // else a "/start-end" in the reference's name numbers it
    std::string chain = "A";            // --chain, for the structure scripts
    weighting weights = weighting::identity;  // --weights, for the specificity scores
    double weight_identity = 80;        // --weight-identity, percent
    bool weight_identity_given = false;
    int shuffles = 1000;                // --shuffles, of the group labels
    bool chain_given = false;           // with --structure, the best-matching chain otherwise
    std::string tsv_prefix;             // --tsv PREFIX: PREFIX.columns.tsv, .sequences.tsv, .groups.tsv
    std::string jalview_prefix;         // --jalview PREFIX: PREFIX.features, PREFIX.annotations
    std::string pymol_file;             // --pymol FILE
    std::string chimerax_file;          // --chimerax FILE
    std::string html_file;              // --html FILE
    bool html_static = false;           // --html-static: the page without the 3D view's scripts
    std::string structure_file;         // --structure FILE: PDB or mmCIF, gzipped or not
    std::string structure_out_file;     // --structure-out FILE: .pdb, .ent, .cif or .mmcif
    structure_score_kind structure_score = structure_score_kind::mi_z;  // --structure-score
    bool structure_score_given = false;
    std::string command_line;           // the words of the run, for the files' headers

    // Build-time settings; tmp_directory is extended in server mode.
    std::string tmp_directory;
    std::string exec_directory;
    std::string order;
    bool server_mode = false;

    // Fixed analysis settings.
    int conserved_identity = 90;
    std::string clustering_index_name = "CH_Index";
    int kmeans_repeats = 5;
    double minimum_found_fraction = 0.05;
    int wilcoxon_axes = 10;
};

}  // namespace grovet
