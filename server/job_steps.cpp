// Command lines of a job's steps.
#include "job_steps.h"

namespace server {

namespace {

void add_option(std::vector<std::string>& argv, const char* option, const std::string& value) {
    if (value.empty()) return;
    argv.push_back(option);
    argv.push_back(value);
}

std::string in_job(const std::string& job_dir, const std::string& relative) { return job_dir + "/" + relative; }

std::string input_file(const std::string& job_dir, const std::string& name) {
    return in_job(job_dir, std::string(kInputFolder) + "/" + name);
}

std::string result_file(const std::string& job_dir, const std::string& name) {
    return in_job(job_dir, std::string(kResultsFolder) + "/" + name);
}

job_step filter_step(const job_settings& s, const program_paths& p, const std::string& dir) {
    return {"purlex",
            {p.purlex, input_file(dir, s.family_file), input_file(dir, kMatrixName), "-M=" + s.filter_master,
             "-R=" + s.filter_identity, "-F=" + s.filter_fragment, "-O=F"},
            std::string(kResultsFolder) + "/family.filtered.fasta"};
}

std::vector<std::string> grovet_outputs(const std::string& dir) {
    return {"-o",         result_file(dir, "family.report"), "--tsv",      result_file(dir, "family"),
            "--html",     result_file(dir, "family.html"),   "--jalview",  result_file(dir, "family"),
            "--pymol",    result_file(dir, "family.pml"),    "--chimerax", result_file(dir, "family.cxc")};
}

// The structure with scores as B-factors, in the form it came in.
std::string structure_out_name(const std::string& stored) {
    return stored.find(".cif") != std::string::npos ? "family.structure.cif" : "family.structure.pdb";
}

job_step grovet_step(const job_settings& s, const program_paths& p, const std::string& dir,
                     const std::string& alignment) {
    std::vector<std::string> argv{p.grovet, "-i", alignment};
    std::vector<std::string> outputs = grovet_outputs(dir);
    argv.insert(argv.end(), outputs.begin(), outputs.end());
    if (s.supervised) add_option(argv, "-f", input_file(dir, s.functions_file));
    add_option(argv, "-x", s.axes);
    add_option(argv, "-k", s.groups);
    add_option(argv, "--seed", s.seed);
    add_option(argv, "--weights", s.weights);
    add_option(argv, "--passes", s.passes);
    add_option(argv, "--max-groups", s.max_groups);
    if (!s.structure_file.empty()) {
        add_option(argv, "--structure", input_file(dir, s.structure_file));
        add_option(argv, "--structure-out", result_file(dir, structure_out_name(s.structure_file)));
        add_option(argv, "--chain", s.chain);
    }
    add_option(argv, "--threads", std::to_string(p.threads));
    argv.push_back("--progress");
    return {"grovet", argv, ""};
}

job_step pelmic_step(const job_settings& s, const program_paths& p, const std::string& dir,
                     const std::string& alignment) {
    std::vector<std::string> argv{p.pelmic, alignment, input_file(dir, kMatrixName)};
    if (!s.pelmic_shuffles.empty() && s.pelmic_shuffles != "0") {
        argv.push_back("-S=" + s.pelmic_shuffles);
        if (!s.seed.empty()) argv.push_back("--seed=" + s.seed);
    }
    add_option(argv, "--tsv", result_file(dir, "family.pelmic.tsv"));
    return {"pelmic", argv, std::string(kResultsFolder) + "/family.pelmic.txt"};
}

}  // namespace

std::vector<job_step> job_steps(const job_settings& settings, const program_paths& programs,
                                const std::string& job_dir) {
    std::vector<job_step> steps;
    std::string alignment = input_file(job_dir, settings.family_file);
    if (settings.filter) {
        steps.push_back(filter_step(settings, programs, job_dir));
        alignment = in_job(job_dir, steps.back().stdout_file);
    }
    steps.push_back(grovet_step(settings, programs, job_dir, alignment));
    if (settings.pelmic) steps.push_back(pelmic_step(settings, programs, job_dir, alignment));
    return steps;
}

job_step archive_step(const program_paths& programs, const std::string& job_dir) {
    return {"archive",
            {programs.tar, "--create", "--gzip", "--file", in_job(job_dir, std::string(kArchiveName) + ".part"),
             "--directory", job_dir, "--owner=0", "--group=0", "--numeric-owner", "--", kResultsFolder},
            ""};
}

}  // namespace server
