// The table of output kinds and the writing of every opt-in output.
#include "outputs/outputs.h"

#include "outputs/html_page.h"
#include "outputs/structure_output.h"
#include "outputs/tables.h"
#include "outputs/viewers.h"

#include <stdexcept>

#include "seqio/output_file.h"

namespace grovet {

const std::vector<output_kind>& output_kinds() {
    static const std::vector<output_kind> kinds = {
        {"--tsv", "a file name prefix for the tables (e.g. --tsv results/family)", &run_configuration::tsv_prefix,
         {".columns.tsv", ".sequences.tsv", ".groups.tsv"}, tsv_tables},
        {"--jalview", "a file name prefix for the Jalview files (e.g. --jalview results/family)",
         &run_configuration::jalview_prefix, {".features", ".annotations"}, jalview_files},
        {"--pymol", "the name of the PyMOL script to write (e.g. --pymol sdps.pml)", &run_configuration::pymol_file,
         {""}, pymol_script},
        {"--chimerax", "the name of the ChimeraX command file to write (e.g. --chimerax sdps.cxc)",
         &run_configuration::chimerax_file, {""}, chimerax_script},
        {"--html", "the name of the page to write (e.g. --html family.html)", &run_configuration::html_file, {""},
         html_page},
        {"--structure-out", "the structure to write with scores as B-factors (e.g. --structure-out coloured.cif)",
         &run_configuration::structure_out_file, {""}, coloured_structure},
    };
    return kinds;
}

namespace {

std::vector<std::string> files_of(const run_configuration& c, const output_kind& kind) {
    std::vector<std::string> files;
    const std::string& value = c.*kind.value;
    if (value.empty()) return files;
    for (const char* ending : kind.endings) files.push_back(value + ending);
    return files;
}

}  // namespace

std::vector<std::string> output_files(const run_configuration& c) {
    std::vector<std::string> files;
    for (const output_kind& kind : output_kinds())
        for (std::string& file : files_of(c, kind)) files.push_back(std::move(file));
    return files;
}

bool outputs_requested(const run_configuration& c) { return !output_files(c).empty(); }

bool check_output_folders(const run_configuration& c, std::ostream& out) {
    // The report is opened after this check; an output on the same path
    // would replace it.
    const std::vector<std::string> inputs{c.infile, c.function_coding_file, c.structure_file};
    for (const std::string& file : output_files(c)) {
        std::string problem = seqio::output_problem(file, inputs);
        if (problem.empty() && (file == c.outfile || seqio::same_file(file, c.outfile))) problem = "it is the report";
        if (problem.empty()) continue;
        out << "\tError: " << file << " cannot be written: " << problem << "\n";
        out << "\tProgram not executed\n";
        return false;
    }
    return true;
}

bool write_outputs(const run_configuration& c, const run_findings& f, std::string& failed, std::string& reason) {
    return write_summary_outputs(c, summarise(c, f), failed, reason);
}

bool write_summary_outputs(const run_configuration& c, const run_summary& s, std::string& failed, std::string& reason) {
    for (const output_kind& kind : output_kinds()) {
        const std::vector<std::string> files = files_of(c, kind);
        if (files.empty()) continue;
        std::vector<std::string> texts;
        try {
            texts = kind.write(c, s);
        } catch (const std::runtime_error& e) {  // a format that cannot hold what it is given
            failed = files.front();
            reason = e.what();
            return false;
        }
        for (std::size_t k = 0; k < files.size(); ++k)
            if (!seqio::write_file_atomically(files[k], texts[k], reason)) {
                failed = files[k];
                return false;
            }
    }
    return true;
}

}  // namespace grovet
