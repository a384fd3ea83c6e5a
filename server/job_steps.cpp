// Command lines of a job's steps.
#include "job_steps.h"

namespace server {

namespace {

// Builds the argument lists of a job's programs without running any of them. The steps are joined
// by file: the uploaded alignment goes straight to grovet and pelmic, or first through purlex,
// whose captured output then takes its place for both. Each option and each value added by
// add_option is an element of its own, and an empty value drops the pair so that the program's
// default applies. The paths are relative, so the commands work only when run in the job's folder.
void add_option(std::vector<std::string>& argv, const char* option, const std::string& value) {
    if (value.empty()) return;
    argv.push_back(option);
    argv.push_back(value);
}

// Paths are relative to the job's folder, where every program runs, so that
// the command lines the results carry name no folder of the server's.
std::string input_file(const std::string& name) { return std::string(kInputFolder) + "/" + name; }

std::string result_file(const std::string& name) { return std::string(kResultsFolder) + "/" + name; }

job_step filter_step(const job_settings& s, const program_paths& p) {
    // The last member is where standard output is kept. It lies under results/, so the filtered
    // alignment is archived as well as passed on to the later steps.
    return {"purlex",
            {p.purlex, input_file(s.family_file), input_file(kMatrixName), "-M=" + s.filter_master,
             "-R=" + s.filter_identity, "-F=" + s.filter_fragment, "-O=F"},
            std::string(kResultsFolder) + "/family.filtered.fasta"};
}

std::vector<std::string> grovet_outputs() {
    // Options and their values alternate in this flat list, so they must be added or removed in
    // pairs.
    return {"-o",         result_file("family.report"), "--tsv",      result_file("family"),
            "--html",     result_file("family.html"),   "--jalview",  result_file("family"),
            "--pymol",    result_file("family.pml"),    "--chimerax", result_file("family.cxc")};
}

// The structure with scores as B-factors, in the form it came in.
std::string structure_out_name(const std::string& stored) {
    // The test looks for .cif anywhere in the stored name, so structure.cif.gz also gives
    // family.structure.cif; all other names give the .pdb form.
    return stored.find(".cif") != std::string::npos ? "family.structure.cif" : "family.structure.pdb";
}

job_step grovet_step(const job_settings& s, const program_paths& p, const std::string& alignment) {
    std::vector<std::string> argv{p.grovet, "-i", alignment};
    std::vector<std::string> outputs = grovet_outputs();
    argv.insert(argv.end(), outputs.begin(), outputs.end());
    // Without supervision neither file is passed, even if one is set; with it, a label file takes
    // precedence.
    if (s.supervised && !s.labels_file.empty())
        add_option(argv, "--groups", input_file(s.labels_file));
    else if (s.supervised)
        add_option(argv, "-f", input_file(s.functions_file));
    add_option(argv, "-x", s.axes);
    add_option(argv, "-k", s.groups);
    add_option(argv, "--seed", s.seed);
    add_option(argv, "--weights", s.weights);
    add_option(argv, "--passes", s.passes);
    add_option(argv, "--max-groups", s.max_groups);
    // The chain belongs to the structure and is left out when there is none.
    if (!s.structure_file.empty()) {
        add_option(argv, "--structure", input_file(s.structure_file));
        add_option(argv, "--structure-out", result_file(structure_out_name(s.structure_file)));
        add_option(argv, "--chain", s.chain);
    }
    add_option(argv, "--threads", std::to_string(p.threads));
    // A switch without a value, which add_option would take for an unset option.
    argv.push_back("--progress");
    return {"grovet", argv, ""};
}

job_step pelmic_step(const job_settings& s, const program_paths& p, const std::string& alignment) {
    std::vector<std::string> argv{p.pelmic, alignment, input_file(kMatrixName)};
    // An empty count and "0" both mean no shuffles, and the seed is then left out too. A count of
    // 100 with seed 7 gives -S=100 --seed=7.
    if (!s.pelmic_shuffles.empty() && s.pelmic_shuffles != "0") {
        argv.push_back("-S=" + s.pelmic_shuffles);
        if (!s.seed.empty()) argv.push_back("--seed=" + s.seed);
    }
    add_option(argv, "--tsv", result_file("family.pelmic.tsv"));
    return {"pelmic", argv, std::string(kResultsFolder) + "/family.pelmic.txt"};
}

}  // namespace

std::vector<job_step> job_steps(const job_settings& settings, const program_paths& programs) {
    std::vector<job_step> steps;
    std::string alignment = input_file(settings.family_file);
    if (settings.filter) {
        steps.push_back(filter_step(settings, programs));
        // Taken from the step itself, so the name purlex's output is kept under and the name the
        // later steps read cannot differ.
        alignment = steps.back().stdout_file;
    }
    steps.push_back(grovet_step(settings, programs, alignment));
    if (settings.pelmic) steps.push_back(pelmic_step(settings, programs, alignment));
    return steps;
}

job_step archive_step(const program_paths& programs) {
    // write_archive renames this same .part name, so the two must agree. The owner options record
    // number 0 in place of the server's own account, and the double dash ends the options before
    // the folder's name.
    return {"archive",
            {programs.tar, "--create", "--gzip", "--file", std::string(kArchiveName) + ".part", "--owner=0",
             "--group=0", "--numeric-owner", "--", kResultsFolder},
            ""};
}

}  // namespace server
