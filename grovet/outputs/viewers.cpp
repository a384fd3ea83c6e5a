// Files for alignment and structure viewers: the SDPs in each viewer's own
// numbering, coloured by average rank, and the groups of the sequences.
#include "outputs/viewers.h"

#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

#include "outputs/output_text.h"
#include "seqio/name_range.h"

namespace grovet {

namespace {

// Colour steps of the average rank, strongest first (rank 1 is the best).
// The bounds double because ranks crowd near 1 and thin out above.
struct rank_step {
    double up_to;
    const char* name;  // for PyMOL
    const char* hex;
    int rgb[3];
};

const rank_step kRankSteps[] = {
    {2, "grovet_rank_up_to_2", "a50f15", {165, 15, 21}},
    {4, "grovet_rank_up_to_4", "de2d26", {222, 45, 38}},
    {8, "grovet_rank_up_to_8", "fb6a4a", {251, 106, 74}},
    {std::numeric_limits<double>::infinity(), "grovet_rank_above_8", "fcae91", {252, 174, 145}},
};
constexpr int kSteps = sizeof kRankSteps / sizeof kRankSteps[0];

int step_of(double rank) {
    int step = 0;
    while (step + 1 < kSteps && rank > kRankSteps[step].up_to) ++step;
    return step;
}

// Pale, so that residue letters and the SDP features stay readable on them.
const char* const kGroupColours[] = {"8dd3c7", "bebada", "80b1d3", "b3de69", "ffffb3",
                                     "fdb462", "d9d9d9", "bc80bd", "ccebc5", "ffed6f"};

// "1", "2.5", "1.33": enough to tell ranks apart in a label.
std::string rank_text(double rank) { return seqio::short_number(rank); }

// "up to 2", ..., "above 8".
std::string step_text(int k) {
    return k + 1 < kSteps ? "up to " + rank_text(kRankSteps[k].up_to) : "above " + rank_text(kRankSteps[k - 1].up_to);
}

using seqio::one_line;

// The lines under a file's title: program, command and date, as the tables
// carry them.
std::string file_fields(const run_configuration& c) {
    std::vector<seqio::header_field> fields = seqio::program_fields("grovet", c.command_line);
    fields.push_back(seqio::date_field());
    return seqio::header_block(fields);
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (std::size_t k = 0; k < words.size(); ++k) text += (k ? separator : "") + words[k];
    return text;
}

// ---- Structure scripts ----

// An SDP on a residue: the reference's, or with --structure the
// structure's own.
struct placed_sdp {
    const column_row* row;
    long number;
    char insertion;  // ' ' for none
    char letter;
};

// The SDP columns in column order: those on a residue, and those where the
// reference has a gap (with --structure: that are not on the structure).
struct sdp_residues {
    std::string chain;
    bool on_structure = false;
    std::vector<placed_sdp> placed;
    std::vector<std::string> gapped;
};

sdp_residues reference_sdps(const run_configuration& c, const run_summary& s) {
    sdp_residues r;
    r.on_structure = s.structure.present;
    r.chain = r.on_structure ? s.structure.chain : c.chain;
    for (const column_row& row : s.columns) {
        if (!row.sdp) continue;
        if (r.on_structure) {
            const structure_column& x = s.structure.columns[static_cast<std::size_t>(row.column - 1)];
            if (x.mapped)
                r.placed.push_back({&row, x.number, x.insertion, x.letter});
            else
                r.gapped.push_back(std::to_string(row.column));
        } else if (row.reference_has_residue) {
            r.placed.push_back({&row, row.reference_number, ' ', row.reference_residue});
        } else {
            r.gapped.push_back(std::to_string(row.column));
        }
    }
    return r;
}

std::string number_text(const placed_sdp& p) {
    return std::to_string(p.number) + (p.insertion == ' ' ? std::string() : std::string(1, p.insertion));
}

// "N41 column 3 rank 1": the residue on the structure, its alignment column
// and how strongly it was predicted.
std::string residue_label(const placed_sdp& p) {
    return std::string(1, p.letter) + number_text(p) + " column " + std::to_string(p.row->column) + " rank " +
           rank_text(p.row->average_rank);
}

// The column and the reference residue at it, as the bar graph says them.
std::string column_with_reference(const column_row& r) {
    return "column " + std::to_string(r.column) +
           (r.reference_has_residue ? " (reference " + reference_label(r) + ")" : " (gap in the reference)");
}

const char* const kPymolUse =
    "To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).";
const char* const kChimeraxUse = "To use: open a structure in ChimeraX, then this file (open and its name).";
const char* const kPymolLoads =
    "To use: run this file in PyMOL from its folder (pymol and its name): it loads the structure first.";
const char* const kChimeraxLoads =
    "To use: open this file in ChimeraX from its folder (open and its name): it opens the structure first.";

// The comment lines that open both scripts; `use` says how to run it.
std::string script_header(const run_configuration& c, const run_summary& s, const sdp_residues& sdps,
                          const char* use) {
    std::ostringstream t;
    if (sdps.on_structure)
        t << "# grovet: the SDP residues on chain " << sdps.chain << " of " << one_line(s.structure.file)
          << ", coloured by average rank\n";
    else
        t << "# grovet: the SDP residues of " << one_line(s.reference_name) << " on chain " << c.chain
          << ", coloured by average rank\n";
    t << file_fields(c);
    if (sdps.on_structure) t << "# structure: " << one_line(structure_mapping_text(s.structure)) << "\n";
    // The numbers a range in the name gives are not those a structure
    // file has to use: said, so that a mismatch is seen for what it is.
    if (!sdps.on_structure && seqio::name_range(s.reference_name).present)
        t << "# reference: " << one_line(s.reference_name) << ", " << reference_numbering_text(s) << "\n";
    t << "# " << use << "\n";
    if (s.sdp_columns.empty()) t << "# Nothing to select: the run found no SDP (" << outcome_words(s.outcome) << ").\n";
    if (!sdps.gapped.empty())
        t << (sdps.on_structure ? "# Left out, not on the structure: SDP column"
                                : "# Left out, the reference has a gap there: SDP column")
          << (sdps.gapped.size() > 1 ? "s " : " ") << joined(sdps.gapped, ", ") << ".\n";
    if (!s.sdp_columns.empty() && sdps.placed.empty())
        t << (sdps.on_structure ? "# Nothing to select: no SDP falls on a residue of the structure.\n"
                                : "# Nothing to select: no SDP falls on a residue of the reference.\n");
    if (sdps.placed.empty()) return t.str();
    t << "# Colours by average rank, lower is stronger:";
    for (int k = 0; k < kSteps; ++k) t << (k ? ", " : " ") << step_text(k) << " #" << kRankSteps[k].hex;
    t << ".\n";
    return t.str();
}

// The SDPs of each colour step.
std::map<int, std::vector<placed_sdp>> sdps_by_step(const sdp_residues& sdps) {
    std::map<int, std::vector<placed_sdp>> steps;
    for (const placed_sdp& p : sdps.placed) steps[step_of(p.row->average_rank)].push_back(p);
    return steps;
}

// PyMOL reads "-5" in a residue list as a range: a negative number is
// escaped; an insertion code follows the number ("184A").
std::string pymol_number(const placed_sdp& p) { return (p.number < 0 ? "\\" : "") + number_text(p); }

std::vector<std::string> pymol_numbers(const std::vector<placed_sdp>& placed) {
    std::vector<std::string> numbers;
    for (const placed_sdp& p : placed) numbers.push_back(pymol_number(p));
    return numbers;
}

// ChimeraX: the residues of a chain, "/A:41,184A"; a negative number would
// read as the start of a range, so it is selected by its attributes.
std::string chimerax_selection(const std::string& chain, const std::vector<placed_sdp>& placed) {
    std::vector<std::string> listed, by_attribute;
    for (const placed_sdp& p : placed) {
        if (p.number >= 0) {
            listed.push_back(number_text(p));
            continue;
        }
        std::string by_number = "(/" + chain + " & ::number=" + std::to_string(p.number);
        if (p.insertion != ' ') by_number += " & ::insertion_code=" + std::string(1, p.insertion);
        by_attribute.push_back(by_number + ")");
    }
    std::string selection = listed.empty() ? std::string() : "/" + chain + ":" + joined(listed, ",");
    for (const std::string& one : by_attribute) selection += (selection.empty() ? "" : " | ") + one;
    return selection;
}

// A file name as a Python string for PyMOL's "/" lines.
std::string python_string(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char ch : text) {
        if (ch == '\\' || ch == '"') {
            quoted += '\\';
            quoted += static_cast<char>(ch);
        } else if (ch < ' ' || ch == 127) {
            static const char hex[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += hex[ch >> 4];
            quoted += hex[ch & 15];
        } else {
            quoted += static_cast<char>(ch);
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string chimerax_name_problem(const std::string& name) {
    if (name.find('"') != std::string::npos && name.find('\'') != std::string::npos)
        return "holds both quote characters";
    if (name.find(';') != std::string::npos) return "holds a semicolon";
    for (unsigned char ch : name)
        if (ch < ' ' || ch == 127) return "holds a control character";
    return std::string();
}

namespace {

// ChimeraX's open takes a quoted name; a name holding double quotes goes in
// single ones. A name that no quoting keeps whole (chimerax_name_problem) is
// refused before the run.
std::string chimerax_quoted(const std::string& text) {
    const char quote = text.find('"') == std::string::npos ? '"' : '\'';
    return quote + one_line(text) + quote;
}

// The structure as a script names it: an absolute name as given, a relative
// one from the script's folder (the viewers read it from the folder they
// are started in: the script's, for "pymol sdps.pml").
std::string structure_name_for(const std::string& script, const std::string& structure) {
    namespace fs = std::filesystem;
    if (fs::path(structure).is_absolute()) return structure;
    std::error_code error;
    const fs::path file = fs::absolute(structure, error).lexically_normal();
    const fs::path folder = fs::absolute(script, error).lexically_normal().parent_path();
    if (error) return structure;
    const fs::path relative = file.lexically_relative(folder);
    return relative.empty() ? file.string() : relative.string();
}

std::string pymol_commands(const run_configuration& c, const sdp_residues& sdps) {
    std::ostringstream t;
    if (!c.structure_file.empty())
        t << "/cmd.load(" << python_string(structure_name_for(c.pymol_file, c.structure_file)) << ")\n";
    if (sdps.placed.empty()) return t.str();
    const std::string chain = "chain " + sdps.chain + " and resi ";
    for (const rank_step& step : kRankSteps)
        t << "set_color " << step.name << ", [" << step.rgb[0] << ", " << step.rgb[1] << ", " << step.rgb[2] << "]\n";
    t << "select grovet_sdps, " << chain << joined(pymol_numbers(sdps.placed), "+") << "\n";
    for (const auto& [step, placed] : sdps_by_step(sdps))
        t << "color " << kRankSteps[step].name << ", " << chain << joined(pymol_numbers(placed), "+") << "\n";
    t << "show sticks, grovet_sdps\n";
    for (const placed_sdp& p : sdps.placed)
        t << "label " << chain << pymol_number(p) << " and name CA, \"" << residue_label(p) << "\"\n";
    t << "deselect\n";
    return t.str();
}

std::string chimerax_commands(const run_configuration& c, const sdp_residues& sdps) {
    std::ostringstream t;
    if (!c.structure_file.empty())
        t << "open " << chimerax_quoted(structure_name_for(c.chimerax_file, c.structure_file)) << "\n";
    if (sdps.placed.empty()) return t.str();
    t << "name grovet_sdps " << chimerax_selection(sdps.chain, sdps.placed) << "\n";
    for (const auto& [step, placed] : sdps_by_step(sdps))
        t << "color " << chimerax_selection(sdps.chain, placed) << " #" << kRankSteps[step].hex << "\n";
    t << "show grovet_sdps atoms\n";
    for (const placed_sdp& p : sdps.placed)
        t << "label " << chimerax_selection(sdps.chain, {p}) << " text \"" << residue_label(p) << "\"\n";
    t << "select grovet_sdps\n";
    return t.str();
}

// ---- Jalview ----

// How Jalview names a sequence of a FASTA file: the header's first word,
// less a "/start-end" ending, which numbers its first residue instead.
struct jalview_sequence {
    std::string id;
    long start = 1;
};

jalview_sequence jalview_name(const std::string& header) {
    const seqio::NameRange range = seqio::name_range(header);
    return {range.id, range.present ? range.start : 1};
}

std::string lower_case(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// The id and index columns of a feature line. Jalview matches ids ignoring
// case and applies a feature to every match, so an id that is empty, shared
// or holds a control character (a tab would end the field) gives way to the
// sequence's place in the alignment (from 0).
std::vector<std::string> feature_sequence_fields(const std::vector<jalview_sequence>& names) {
    std::map<std::string, int> uses;
    for (const jalview_sequence& n : names) ++uses[lower_case(n.id)];
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& id = names[i].id;
        bool plain = !id.empty() && uses[lower_case(id)] == 1;
        for (char ch : id) plain = plain && static_cast<unsigned char>(ch) >= ' ';
        fields.push_back(plain ? id + "\t-1" : "ID_NOT_SPECIFIED\t" + std::to_string(i));
    }
    return fields;
}

// Jalview counts every character but '-' and '.' as a residue; SDP features
// go on letters only.
bool jalview_gap(char ch) { return ch == '-' || ch == '.'; }

std::string features_file(const run_configuration& c, const run_summary& s) {
    std::ostringstream t;
    t << "# grovet: the SDPs on the sequences, graduated by average rank\n";
    t << file_fields(c);
    // Graduated by score, the average rank: the darkest at 1, the palest from 8 on.
    t << "SDP\t" << kRankSteps[0].hex << "|" << kRankSteps[kSteps - 1].hex << "|absolute|1|"
      << rank_text(kRankSteps[kSteps - 2].up_to) << "\n";
    std::vector<jalview_sequence> names;
    for (const sequence_row& q : s.sequences) names.push_back(jalview_name(q.name));
    const std::vector<std::string> fields = feature_sequence_fields(names);
    for (std::size_t i = 0; i < s.sequences.size(); ++i) {
        const std::string& letters = s.sequences[i].letters;
        long position = names[i].start - 1;
        for (const column_row& r : s.columns) {
            const char ch = letters[static_cast<std::size_t>(r.column - 1)];
            if (jalview_gap(ch)) continue;
            ++position;
            if (!r.sdp || ch < 'A' || ch > 'Z') continue;
            t << column_with_reference(r) << ": average rank " << rank_text(r.average_rank) << "\t" << fields[i] << "\t"
              << position << "\t" << position << "\tSDP\t" << rank_text(r.average_rank) << "\n";
        }
    }
    return t.str();
}

// One value of the bar graph: its height, the mark under it, its tooltip
// and colour. Commas, bars and brackets are the format's own.
std::string bar_value(const column_row& r) {
    if (!r.ranked) return "";
    return seqio::general_number(1 / r.average_rank, 4) + (r.sdp ? ",*," : ",,") + column_with_reference(r) + ": average rank " +
           rank_text(r.average_rank) + (r.sdp ? "; SDP" : "") + "[" +
           (r.sdp ? kRankSteps[step_of(r.average_rank)].hex : "a0a0a0") + "]";
}

// "1-4,7": 1-based places in the alignment.
std::string index_ranges(const std::vector<int>& members) {
    std::string text;
    for (std::size_t k = 0; k < members.size();) {
        std::size_t last = k;
        while (last + 1 < members.size() && members[last + 1] == members[last] + 1) ++last;
        text += (text.empty() ? "" : ",") + std::to_string(members[k] + 1);
        if (last > k) text += "-" + std::to_string(members[last] + 1);
        k = last + 1;
    }
    return text;
}

std::string annotations_file(const run_configuration& c, const run_summary& s) {
    std::ostringstream t;
    t << "# grovet: average rank per column and the groups of the sequences\n";
    t << file_fields(c);
    t << "JALVIEW_ANNOTATION\n";
    std::vector<std::string> values;
    for (const column_row& r : s.columns) values.push_back(bar_value(r));
    t << "BAR_GRAPH\t1/average rank\tgrovet: 1 / average rank of the column, taller is stronger; * marks the SDPs\t" << joined(values, "|") << "\n";
    const std::string end = std::to_string(s.columns.size());
    for (std::size_t g = 0; g < s.groups.size(); ++g) {
        const group_row& group = s.groups[g];
        if (group.members.empty()) continue;
        const char* colour = kGroupColours[g % (sizeof kGroupColours / sizeof kGroupColours[0])];
        t << "SEQUENCE_GROUP\t" << group.name << "\t1\t" << end << "\t" << index_ranges(group.members) << "\n";
        t << "PROPERTIES\t" << group.name << "\tidColour=" << colour << "\toutlineColour=808080\n";
    }
    return t.str();
}

}  // namespace

std::vector<std::string> jalview_files(const run_configuration& c, const run_summary& s) {
    return {features_file(c, s), annotations_file(c, s)};
}

std::vector<std::string> pymol_script(const run_configuration& c, const run_summary& s) {
    const sdp_residues sdps = reference_sdps(c, s);
    std::string text = script_header(c, s, sdps, c.structure_file.empty() ? kPymolUse : kPymolLoads);
    return {text + pymol_commands(c, sdps)};
}

std::vector<std::string> chimerax_script(const run_configuration& c, const run_summary& s) {
    const sdp_residues sdps = reference_sdps(c, s);
    std::string text = script_header(c, s, sdps, c.structure_file.empty() ? kChimeraxUse : kChimeraxLoads);
    return {text + chimerax_commands(c, sdps)};
}

}  // namespace grovet
