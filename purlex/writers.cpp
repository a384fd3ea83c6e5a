// Output of the kept sequences as PIR, FASTA or MULL, and the removal list.
#include <string>

#include "purlex.h"
#include "seqio/residue.h"

namespace purlex {

namespace {

// The residue text of one sequence: its letters in upper case (the kept
// letters B J O U X Z among them), gaps as "-". "-G" leaves out the columns
// where the master has no residue. With line breaks, a newline follows every
// alignment position that is a multiple of 50 and is printed, so "-G" can
// make lines shorter or longer than 50; the text ends with a newline unless
// L is a multiple of 50.
std::string residue_text(const Alignment& a, int seq, const Options& o, bool line_breaks) {
    std::string text;
    text.reserve(static_cast<std::size_t>(a.l) + static_cast<std::size_t>(a.l) / 50 + 1);
    const unsigned char* row = a.aln[seq];
    const unsigned char* master = a.aln[1];
    for (int w = 1; w <= a.l; ++w) {
        if (o.drop_master_gap_columns && !seqio::is_residue_code(master[w])) continue;
        char c = seqio::aa_letter_kept(row[w]);
        text += c == '.' ? '-' : c;
        if (line_breaks && w % 50 == 0) text += '\n';
    }
    if (line_breaks && a.l % 50 != 0) text += '\n';
    return text;
}

void write_text(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

void write_pir(std::FILE* out, const Alignment& a, int seq, const Options& o) {
    std::fprintf(out, ">P1;%s\n\n", a.names[seq].c_str());
    write_text(out, residue_text(a, seq, o, true));
    std::fputs("*\n", out);
}

void write_fasta(std::FILE* out, const Alignment& a, int seq, const Options& o) {
    std::fprintf(out, ">%s\n", a.names[seq].c_str());
    write_text(out, residue_text(a, seq, o, true));
    std::fputs("\n", out);
}

std::size_t longest_kept_name(const Alignment& a, const std::vector<char>& keep) {
    std::size_t longest = 0;
    for (int s = 1; s <= a.n; ++s)
        if (keep[s] && a.names[s].size() > longest) longest = a.names[s].size();
    return longest;
}

// MULL: one line per sequence, residues starting two columns after the longest name.
void write_mull(std::FILE* out, const Alignment& a, int seq, const Options& o, std::size_t width) {
    const std::string& name = a.names[seq];
    write_text(out, name + std::string(width - name.size() + 2, ' ') + residue_text(a, seq, o, false));
    std::fputs("\n", out);
}

}  // namespace

void write_removed(std::FILE* err, const Alignment& a, const std::vector<char>& keep) {
    std::fprintf(err, "Removed seqs:\n");
    for (int s = 1; s <= a.n; ++s)
        if (!keep[s]) std::fprintf(err, "%4d: %s\n", s, a.names[s].c_str());
}

void write_sequences(std::FILE* out, const Alignment& a, const std::vector<char>& keep,
                     const Options& o) {
    std::size_t width = o.format == 'M' ? longest_kept_name(a, keep) : 0;
    for (int s = 1; s <= a.n; ++s) {
        if (!keep[s]) continue;
        switch (o.format) {
            case 'P': write_pir(out, a, s, o); break;
            case 'F': write_fasta(out, a, s, o); break;
            case 'M': write_mull(out, a, s, o, width); break;
            default: return;
        }
    }
}

}  // namespace purlex
