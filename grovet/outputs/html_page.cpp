// The page of a run: plain HTML with inline CSS and SVG, readable offline
// and without scripts. A pointer over a point of the map shows its
// sequence's name through the point's <title>.
#include "outputs/html_page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "outputs/output_text.h"
#include "outputs/page_viewer.h"

namespace grovet {

namespace {

// Twelve entries, the number group_colour takes its remainder by. Adding or removing a colour
// means changing that 12 as well, or an index could run past the end or a new colour would stay
// unused.
const char* const kGroupColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b",
                                     "#e377c2", "#17becf", "#bcbd22", "#7f7f7f", "#393b79", "#637939"};

// A negative group means membership of no group and gets grey. From the thirteenth group on the
// colours repeat: group 13 gives 13 % 12 = 1, the colour of group 1. Map, legend, alignment and
// logos all take their group colours from here, so they agree.
const char* group_colour(int g) { return g < 0 ? "#999999" : kGroupColours[g % 12]; }

// The colours in order of group index, which html_page hands to viewer_scripts so that the 3D view
// gets the same palette as the map.
std::vector<std::string> page_group_colours(const run_summary& s) {
    std::vector<std::string> colours;
    for (std::size_t g = 0; g < s.groups.size(); ++g) colours.push_back(group_colour(static_cast<int>(g)));
    return colours;
}

// Works for element text and for attributes in double quotes. A single quote passes unchanged, so
// the result does not belong in a single-quoted attribute. Apply it once only: a second pass would
// turn the ampersand of an entity it wrote into an entity of its own, and the reader would see the
// code instead of the character.
std::string escape(const std::string& text) {
    std::string e;
    for (char c : text) {
        switch (c) {
            case '&': e += "&amp;"; break;
            case '<': e += "&lt;"; break;
            case '>': e += "&gt;"; break;
            case '"': e += "&quot;"; break;
            default: e += c;
        }
    }
    return e;
}

std::string number(double v) { return seqio::general_number(v, 3); }

std::string fixed(double v, int decimals) { return seqio::fixed_number(v, decimals); }

// Residue classes by chemistry, for the colours of the alignment and bars.
char residue_class(char c) {
    // Only capitals are recognised. A lower-case letter falls to the default and is classed 'z'
    // like a gap, while a capital not listed, such as B or X, gives 'x'. The result serves twice:
    // as the key of class_colour and as the name of a CSS class in the alignment, so a new class
    // needs an entry in both places.
    switch (c) {
        case 'A': case 'I': case 'L': case 'M': case 'F': case 'W': case 'V': return 'h';  // hydrophobic
        case 'K': case 'R': return 'p';                                                     // positive
        case 'D': case 'E': return 'n';                                                     // negative
        case 'N': case 'Q': case 'S': case 'T': return 'o';                                 // polar
        case 'C': return 'c';
        case 'G': return 'g';
        case 'P': return 'r';
        case 'H': case 'Y': return 'a';                                                     // aromatic, polar
        default: return c >= 'A' && c <= 'Z' ? 'x' : 'z';                                  // other, gap
    }
}

// The colours for SVG fills, in the residue bars and the logos. The alignment colours its cells
// through the one-letter classes of kStyle instead, which repeat these values, so a colour changed
// here must be changed there too.
const char* class_colour(char k) {
    switch (k) {
        case 'h': return "#80a0f0";
        case 'p': return "#f01505";
        case 'n': return "#c048c0";
        case 'o': return "#15c015";
        case 'c': return "#f08080";
        case 'g': return "#f09048";
        case 'r': return "#c0c000";
        case 'a': return "#15a4a4";
        case 'x': return "#b0b0b0";
        default: return "#ffffff";
    }
}

// The compiler joins the adjacent literals into one string without separators, so each piece has
// to end where another rule or declaration can begin. The one-letter classes near the end are the
// values residue_class returns.
const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222;max-width:80em}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em}"
    ".run{background:#f3f3f3;padding:.5em .8em;border-radius:4px}"
    ".outcome{background:#fff3cd;border:1px solid #e0c060;padding:.5em .8em;border-radius:4px}"
    "table{border-collapse:collapse;font-size:.9em}td,th{border:1px solid #ddd;padding:2px 6px;text-align:left}"
    "th{background:#f3f3f3}.maps svg{margin-right:1.5em;vertical-align:top}"
    ".legend span{display:inline-block;margin-right:1em}.swatch{display:inline-block;width:.8em;height:.8em;"
    "margin-right:.3em;vertical-align:middle}"
    ".aln{overflow:auto;max-height:40em;border:1px solid #ddd}.aln table{font-family:monospace}"
    ".aln td{border:none;padding:0 3px}.aln td.cell{text-align:center;min-width:1.2em}"
    ".h{background:#80a0f0}.p{background:#f01505;color:#fff}.n{background:#c048c0;color:#fff}"
    ".o{background:#15c015}.c{background:#f08080}.g{background:#f09048}.r{background:#c0c000}"
    ".a{background:#15a4a4}.x{background:#b0b0b0}.z{background:#fff;color:#999}"
    ".both{font-weight:bold}.small{font-size:.85em;color:#555}";

// The 3D view's own rules, on pages that have it.
const char* kViewerStyle =
    ".viewer3d{display:flex;gap:1em;align-items:flex-start}"
    "#viewer{position:relative;width:640px;height:480px;border:1px solid #ddd}"
    ".viewer-side{max-width:22em}#viewer-card{margin-top:.8em}"
    "tr[data-column]{cursor:pointer}.picked,.picked td{background:#ffe680 !important}"
    ".logos{display:flex;flex-wrap:wrap;gap:.6em 1.4em}.logos figure{margin:0}"
    ".logos figcaption{font-size:.85em;color:#555}"
    "svg.logo text[data-bits]{font-family:monospace;font-weight:bold;font-size:10px;text-anchor:middle}";

// Passed to nearly every writer in place of separate arguments. It holds references, so the
// configuration and the summary must outlive it; html_page builds it on its own stack and uses it
// only during the call.
struct page_context {
    const run_configuration& c;
    const run_summary& s;
    bool viewer;  // the 3D view and what ties it to the tables
};

// What a row or header shows the 3D view: its column.
std::string column_attribute(const page_context& p, int column) {
    // The text begins with a space so that callers can append it straight after a tag name or
    // another attribute. Without the viewer it is empty and the tag stays plain. The column is
    // 1-based, as in the tables.
    return p.viewer ? " data-column=\"" + std::to_string(column) + "\"" : std::string();
}

// Optional facts are dropped rather than written as zero: with no outliers there is no bracket,
// and with no selected axes or no seeded run those phrases are missing. The reference name is
// escaped because it is free text.
void write_run_line(std::ostringstream& h, const page_context& p) {
    const run_counts& n = p.s.counts;
    h << "<p class=\"run\">" << n.sequences << " sequences";
    if (n.outliers) h << " (" << n.outliers << " outlier" << (n.outliers == 1 ? "" : "s") << " left out)";
    h << "; " << n.columns << " columns, " << n.kept_columns << " kept; " << n.axes << " axes";
    if (n.selected_axes > 0) h << ", " << n.selected_axes << " selected";
    h << "; " << p.s.groups.size() << " groups; " << p.s.sdp_columns.size() << " SDPs";
    if (p.s.seeded) h << "; seed " << p.s.seed;
    h << "; reference " << escape(p.s.reference_name) << " numbered from " << p.s.reference_start << "</p>\n";
}

// The text goes into the page without escaping, so it must stay valid HTML as it stands. The empty
// string for predicted SDPs is not shown, since write_outcome returns before asking for it. The
// last case leaves the switch for the final return, whose "listed below" refers to the table of
// write_near_misses.
const char* outcome_explanation(run_outcome o) {
    switch (o) {
        case run_outcome::sdps_predicted: return "";
        case run_outcome::no_stable_groups:
            return "No stable groups were found: no number of groups gave the same partition in repeated k-means "
                   "runs, so there are no groups and no SDPs. Try fixing the number of groups with -k.";
        case run_outcome::not_enough_group_diversity:
            return "Not enough group diversity: fewer than two groups reach the minimum size (-m), so no SDP "
                   "was predicted.";
        case run_outcome::no_sdp_predicted: break;
    }
    return "No position was predicted as an SDP. The columns that came nearest are listed below.";
}

void write_outcome(std::ostringstream& h, const page_context& p) {
    if (p.s.outcome == run_outcome::sdps_predicted) return;
    h << "<p class=\"outcome\">" << outcome_explanation(p.s.outcome) << "</p>\n";
}

// The points of one map, axis x against axis y (0-based), with the group
// centres marked.
void write_map(std::ostringstream& h, const page_context& p, int x, int y) {
    const int size = 420, margin = 40;
    // The ranges start at zero instead of at the first point, so the origin lies inside every map
    // and the two axis lines drawn through it stay within the frame. Points between 0.2 and 0.5
    // give a range of 0 to 0.5.
    double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    for (const sequence_row& r : p.s.sequences) {
        // A row needs a coordinate on both axes before it is indexed: for axes 0 and 2 a row with
        // two coordinates is skipped, as 2 <= 2. The drawing loop below repeats this test and must
        // keep the same condition, or a point could fall outside the range measured here.
        if (r.outlier || static_cast<int>(r.coordinates.size()) <= std::max(x, y)) continue;
        lo_x = std::min(lo_x, r.coordinates[x]);
        hi_x = std::max(hi_x, r.coordinates[x]);
        lo_y = std::min(lo_y, r.coordinates[y]);
        hi_y = std::max(hi_y, r.coordinates[y]);
    }
    // If all the points share one value of zero on an axis, the range is empty; a span of 1 then
    // avoids a division by zero and puts them on the margin.
    const double span_x = hi_x - lo_x > 0 ? hi_x - lo_x : 1, span_y = hi_y - lo_y > 0 ? hi_y - lo_y : 1;
    // Data is fitted into the square from pixel 40 to pixel 380. The lowest x lands on 40 and the
    // highest on 40 + 340 = 380. The y version subtracts from the bottom edge because SVG counts y
    // downwards, so larger values appear higher up.
    auto sx = [&](double v) { return margin + (v - lo_x) / span_x * (size - 2 * margin); };
    auto sy = [&](double v) { return size - margin - (v - lo_y) / span_y * (size - 2 * margin); };
    h << "<svg width=\"" << size << "\" height=\"" << size << "\" viewBox=\"0 0 " << size << " " << size
      << "\" role=\"img\"><rect width=\"" << size << "\" height=\"" << size << "\" fill=\"#fff\" stroke=\"#ccc\"/>";
    h << "<line x1=\"" << fixed(sx(0), 1) << "\" y1=\"" << margin / 2 << "\" x2=\"" << fixed(sx(0), 1) << "\" y2=\""
      << size - margin / 2 << "\" stroke=\"#ddd\"/><line x1=\"" << margin / 2 << "\" y1=\"" << fixed(sy(0), 1)
      << "\" x2=\"" << size - margin / 2 << "\" y2=\"" << fixed(sy(0), 1) << "\" stroke=\"#ddd\"/>";
    h << "<text x=\"" << size / 2 << "\" y=\"" << size - 8 << "\" text-anchor=\"middle\" font-size=\"12\">Axis "
      << x + 1 << " (" << fixed(p.s.axis_percent[x], 1) << " %)</text>";
    h << "<text x=\"14\" y=\"" << size / 2 << "\" text-anchor=\"middle\" font-size=\"12\" transform=\"rotate(-90 14 "
      << size / 2 << ")\">Axis " << y + 1 << " (" << fixed(p.s.axis_percent[y], 1) << " %)</text>";
    std::map<int, std::vector<double>> centre;  // group -> sum x, sum y, count
    for (const sequence_row& r : p.s.sequences) {
        if (r.outlier || static_cast<int>(r.coordinates.size()) <= std::max(x, y)) continue;
        const int g = r.group;
        h << "<circle class=\"pt\" cx=\"" << fixed(sx(r.coordinates[x]), 1) << "\" cy=\""
          << fixed(sy(r.coordinates[y]), 1) << "\" r=\"3.5\" fill=\"" << group_colour(g)
          << "\" fill-opacity=\"0.75\"><title>" << escape(r.name) << " (" << escape(membership_text(p.s, r))
          << ")</title></circle>";
        // The first member of a group creates an empty vector, which resize fills with three
        // zeros. For later members resize changes nothing, so the sums carry on.
        std::vector<double>& c = centre[g];
        c.resize(3, 0.0);
        c[0] += r.coordinates[x];
        c[1] += r.coordinates[y];
        c[2] += 1;
    }
    // Drawn after all the points, so the crosses lie on top of them. A centre is the mean of the
    // points drawn: x values of 0.1 and 0.3 sum to 0.4 over a count of 2, giving 0.2. Rows in no
    // group were summed under their negative key, which is passed over here because it has no
    // centre and no entry in the groups.
    for (const auto& [g, c] : centre) {
        if (g < 0) continue;
        // Each centre is two crosses: a black one of 14 pixels and stroke 4, then one of 12 pixels
        // and stroke 2 in the group's colour. The black left showing around the second is an
        // outline that sets the cross apart from points of the same colour.
        const double cx = sx(c[0] / c[2]), cy = sy(c[1] / c[2]);
        h << "<path d=\"M" << fixed(cx - 7, 1) << " " << fixed(cy, 1) << "h14M" << fixed(cx, 1) << " "
          << fixed(cy - 7, 1) << "v14\" stroke=\"#000\" stroke-width=\"4\"/><path d=\"M" << fixed(cx - 6, 1) << " "
          << fixed(cy, 1) << "h12M" << fixed(cx, 1) << " " << fixed(cy - 6, 1) << "v12\" stroke=\""
          << group_colour(g) << "\" stroke-width=\"2\"><title>centre of " << escape(p.s.groups[g].name)
          << "</title></path>";
    }
    h << "</svg>";
}

void write_maps(std::ostringstream& h, const page_context& p) {
    h << "<h2>Map of the sequences</h2>\n";
    // write_map reads the percentage of both its axes, so at least two must exist before it is
    // called.
    if (p.s.axes_available < 2) {
        h << "<p>The analysis kept fewer than two axes: there is no map to draw.</p>\n";
        return;
    }
    h << "<div class=\"legend\">";
    // The swatches use the group's index just as the points do, which is what ties the legend to
    // the map.
    for (std::size_t g = 0; g < p.s.groups.size(); ++g)
        h << "<span><span class=\"swatch\" style=\"background:" << group_colour(static_cast<int>(g)) << "\"></span>"
          << escape(p.s.groups[g].name) << " (" << number(p.s.groups[g].size) << ")</span>";
    if (p.s.groups.empty()) h << "<span><span class=\"swatch\" style=\"background:#999\"></span>no groups</span>";
    if (p.s.ungrouped > 0)
        h << "<span><span class=\"swatch\" style=\"background:" << group_colour(-1) << "\"></span>NA, in no group ("
          << p.s.ungrouped << ")</span>";
    h << "<span>+ group centre</span></div>\n<div class=\"maps\">";
    write_map(h, p, 0, 1);
    // The second map keeps the first axis and sets the third against it, so it is drawn only if
    // there is a third.
    if (p.s.axes_available >= 3) write_map(h, p, 0, 2);
    h << "</div>\n<p class=\"small\">Points are sequences on the correspondence analysis axes (adjusted inertia in "
         "brackets); a pointer over a point shows its name.</p>\n";
    if (!p.s.outlier_names.empty()) {
        h << "<p>Left out as outliers:";
        for (const std::string& name : p.s.outlier_names) h << " " << escape(name);
        h << "</p>\n";
    }
}

// Whether a column is among the best of the specificity scores: as many as
// there are SDPs, and at least ten.
bool among_top_specificity(const page_context& p, int column) {
    // Columns count from 1 and the scores from 0. The bounds test also covers a run without
    // specificity scores, where the vector is empty and the answer is false.
    const std::size_t k = static_cast<std::size_t>(column - 1);
    if (k >= p.s.specificity.size()) return false;
    const int rank = p.s.specificity[k].specificity_rank;
    // With 4 SDPs the best ten columns qualify, with 23 the best 23. A rank of zero marks a column
    // without a rank, so it has to be ruled out apart from the upper limit.
    const int top = std::max<int>(10, static_cast<int>(p.s.sdp_columns.size()));
    return rank > 0 && rank <= top;
}

// One stacked bar of a group's residues at a column.
void write_residue_bar(std::ostringstream& h, const std::vector<residue_count>& counts) {
    int total = 0;
    for (const residue_count& r : counts) total += r.count;
    const int width = 120;
    h << "<svg width=\"" << width << "\" height=\"14\" role=\"img\"><title>" << escape(residue_counts_text(counts))
      << "</title>";
    double x = 0;
    for (const auto& [letter, count] : counts) {
        // The letter's share of 120 pixels: 6 residues of 8 give 90. If the counts sum to zero the
        // width is set to 0 instead of dividing by it.
        const double w = total ? static_cast<double>(count) / total * width : 0;
        h << "<rect x=\"" << fixed(x, 1) << "\" width=\"" << fixed(w, 1) << "\" height=\"14\" fill=\""
          << class_colour(residue_class(letter)) << "\"/>";
        // A narrower piece has no room for its letter. In a group of 40, two residues make 6
        // pixels and stay blank, four make 12 and are labelled; the counts in the bar's title name
        // the blank ones too.
        if (w >= 9)
            h << "<text x=\"" << fixed(x + w / 2, 1) << "\" y=\"11\" font-size=\"10\" text-anchor=\"middle\">" << letter
              << "</text>";
        x += w;
    }
    h << "</svg>";
}

void write_sdp_table(std::ostringstream& h, const page_context& p) {
    h << "<h2>Specificity-determining positions</h2>\n";
    if (p.s.sdp_columns.empty()) {
        h << "<p>None.</p>\n";
        return;
    }
    h << "<table class=\"sdps\"><tr><th>column</th><th>reference</th><th>average rank</th><th>groups</th>";
    for (const group_row& g : p.s.groups) h << "<th>" << escape(g.name) << "</th>";
    if (!p.s.specificity.empty()) h << "<th>specificity rank</th>";
    h << "</tr>\n";
    for (int column : p.s.sdp_columns) {
        // The summary keeps its columns in alignment order without gaps, so column n is entry n -
        // 1. The other tables rely on the same rule.
        const column_row& r = p.s.columns[static_cast<std::size_t>(column - 1)];
        h << "<tr class=\"sdp\"" << column_attribute(p, column) << "><td>" << column << "</td><td>" << reference_label(r)
          << "</td><td>" << number(r.average_rank) << "</td><td>" << r.groups_in_partition << "</td>";
        // One cell per entry of the residues, while the header wrote one per group. The two must
        // agree in number and order, or the cells would stand under the wrong group.
        for (const std::vector<residue_count>& counts : r.residues) {
            h << "<td>";
            write_residue_bar(h, counts);
            h << "</td>";
        }
        // The same condition as for the header cell, so that rows and header keep the same number
        // of cells. If scores exist at all, they must reach as far as each SDP column.
        if (!p.s.specificity.empty()) {
            const int rank = p.s.specificity[static_cast<std::size_t>(column - 1)].specificity_rank;
            h << "<td" << (among_top_specificity(p, column) ? " class=\"both\"" : "") << ">"
              << (rank > 0 ? std::to_string(rank) : "-") << (among_top_specificity(p, column) ? ", both views" : "")
              << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</table>\n<p class=\"small\">Bars: the residues of each group at the column, coloured by chemistry; a "
         "pointer over a bar shows the counts.</p>\n";
}

// The sequence weights of the scores and each group's effective number of
// sequences beside its size.
void write_weights_line(std::ostringstream& h, const page_context& p) {
    h << "<p class=\"small\">Sequence weights: " << escape(weights_text(p.s.weights_used))
      << ". Effective sequences per group (the sum of their weights):";
    // The list stops at the shorter of the groups and the effective sizes, and so writes nothing
    // if no sizes were computed. The scored sizes are read with the same index and must be at
    // least as long as the effective ones.
    for (std::size_t b = 0; b < p.s.groups.size() && b < p.s.effective_sizes.size(); ++b)
        h << (b ? "," : "") << " " << escape(p.s.groups[b].name) << " " << number(p.s.effective_sizes[b]) << " of "
          << p.s.scored_sizes[b];
    h << ". The " << escape(shuffled_units_text(p.s)) << ".</p>\n";
}

// The columns significant at q <= 0.05 in rank order, a plain word that
// there are none, or, when the shuffles moved too few units for any column
// to get there, that.
void write_significant_columns(std::ostringstream& h, const page_context& p) {
    if (p.s.specificity.empty()) return;
    // Holds 0-based positions, valid in both the specificity scores and the columns, since the two
    // vectors run in parallel.
    std::vector<std::size_t> significant;
    for (std::size_t k = 0; k < p.s.specificity.size(); ++k)
        if (p.s.specificity[k].z_defined && p.s.specificity[k].q_value <= 0.05) significant.push_back(k);
    std::sort(significant.begin(), significant.end(), [&](std::size_t a, std::size_t b) {
        return p.s.specificity[a].specificity_rank < p.s.specificity[b].specificity_rank;
    });
    h << "<h2>Columns significant at q &#8804; 0.05</h2>\n";
    write_weights_line(h, p);
    // Tested before the empty list. Otherwise a run whose shuffles could not reach the threshold
    // would be reported as one where the columns were tested and failed to stand out, which is a
    // different finding.
    if (significance_unreachable(p.s)) {
        h << "<p class=\"significant\">No column can be significant at q &#8804; 0.05: the shuffles move only "
          << p.s.shuffled_units << " identity clusters, whose labels allow so few arrangements that the least "
          << "P-value they can give is " << number(p.s.least_p_value) << ", and no q-value is below the least "
          << "P-value. Copies and near copies of a sequence are not independent evidence; more clusters per "
          << "group would be.</p>\n";
        return;
    }
    if (significant.empty()) {
        h << "<p class=\"significant\">No column is significant at q &#8804; 0.05: against "
          << p.s.specificity_used.shuffles << " shuffles of the group labels, no column's mutual information "
          << "with the groups stands out once the " << p.s.specificity.size() << " columns tested are allowed "
          << "for.</p>\n";
        return;
    }
    h << "<p class=\"significant\">" << significant.size() << " of " << p.s.specificity.size()
      << " columns, in rank order:";
    // The list is already in rank order. Each column shows its number and reference label, with
    // the q-value left to the title so the line stays readable; bold marks the ones that are SDPs
    // as well.
    for (std::size_t i = 0; i < significant.size(); ++i) {
        const column_row& c = p.s.columns[significant[i]];
        h << (i ? "," : "") << " <span" << (c.sdp ? " class=\"both\"" : "") << " title=\"q "
          << number(p.s.specificity[significant[i]].q_value) << "\">" << c.column << " (" << reference_label(c)
          << ")</span>";
    }
    h << "</p>\n<p class=\"small\">P-value: (shuffles whose mutual information reaches the column's + 1) / "
      << "(shuffles + 1); q-value: Benjamini-Hochberg over the " << p.s.specificity.size()
      << " columns scored; bold columns are SDPs too. A pointer over a column shows its q-value.</p>\n";
}

// The columns the established scores rank first, beside the SDPs.
void write_specificity_table(std::ostringstream& h, const page_context& p) {
    if (p.s.specificity.empty()) return;
    // Positions of the ranked columns only; a rank of zero means the column was not ranked and it
    // would otherwise sort to the top.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < p.s.specificity.size(); ++k)
        if (p.s.specificity[k].specificity_rank > 0) order.push_back(k);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return p.s.specificity[a].specificity_rank < p.s.specificity[b].specificity_rank;
    });
    // At least fifteen rows, more if there are more SDPs, but no more than there are ranked
    // columns. With 200 ranked columns, 4 SDPs give 15 rows and 23 SDPs give 23; with 9 ranked
    // columns there are 9 rows.
    const std::size_t shown = std::min<std::size_t>(order.size(), std::max<std::size_t>(15, p.s.sdp_columns.size()));
    h << "<h2>Columns that separate the groups</h2>\n<table class=\"specific\"><tr><th>rank</th><th>column</th>"
         "<th>reference</th><th>mutual information (bits)</th><th>Z against shuffles</th><th>q-value</th>"
         "<th>within - between (BLOSUM62)</th><th>most specific group</th><th>SDP</th></tr>\n";
    for (std::size_t r = 0; r < shown; ++r) {
        const std::size_t k = order[r];
        // The scores and the column data of one position share the index k. A ranked column must
        // also carry the index of an existing group as its most specific one, because the row
        // looks up that group's name. Where the similarity is undefined, its cell gives the reason
        // in words instead of a number.
        const specificity_scores& x = p.s.specificity[k];
        const column_row& c = p.s.columns[k];
        h << "<tr" << (c.sdp ? " class=\"both\"" : "") << column_attribute(p, c.column) << "><td>"
          << x.specificity_rank << "</td><td>" << c.column
          << "</td><td>" << reference_label(c) << "</td><td>" << fixed(x.mi, 3) << "</td><td>" << fixed(x.mi_z, 1)
          << "</td><td>" << number(x.q_value) << "</td><td>" << (x.similarity_defined ? fixed(x.within_between, 2) : x.similarity_only_clusters ? "one cluster" : "gappy") << "</td><td>"
          << escape(p.s.groups[static_cast<std::size_t>(x.specific_group)].name) << " (" << fixed(x.specific_kl, 2)
          << " bits)</td><td>" << (c.sdp ? "yes, both views" : "no") << "</td></tr>\n";
    }
    h << "</table>\n<p class=\"small\">Ranked by the q-value, then the Z-score of the mutual information between "
      << "residue and group against " << p.s.specificity_used.shuffles << " shuffles of the group labels (seed "
      << p.s.specificity_used.seed << "), then the within-minus-between similarity; bold rows are SDPs too. "
      << "The definitions are in grovet's user guide (docs/grovet.md).</p>\n";
}

// ---- The structure ----

std::string structure_residue_label(const structure_scores& x, const structure_column& c) {
    // Joins chain, residue name and residue number with spaces. The result is not escaped; the
    // callers do that when they write it into the page.
    return c.mapped ? x.chain + " " + c.name + " " + structure_residue_text(c) : "not on the structure";
}

// A predicted residue's pLDDT, "(low)" below the cut.
std::string confidence_cell(const structure_column& c) {
    // NaN stands for a residue without a confidence value, so it is caught before formatting and
    // shown as a dash, like the other empty cells.
    if (std::isnan(c.confidence)) return "-";
    return fixed(c.confidence, 1) + (low_confidence(c) ? " (low)" : "");
}

// The SDPs, then the top columns by specificity rank that are not SDPs.
void write_structure_table(std::ostringstream& h, const page_context& p) {
    const structure_scores& x = p.s.structure;
    const std::vector<int> columns = marked_columns(x);
    if (columns.empty()) return;
    h << "<table class=\"structure\"><tr><th>column</th><th>reference</th><th>SDP</th><th>specificity rank</th>"
         "<th>structure residue</th><th>ligand distance (&#197;)</th><th>nearest other SDP (&#197;)</th>"
      << (x.predicted ? "<th>confidence (pLDDT)</th>" : "") << "</tr>\n";
    for (int column : columns) {
        const std::size_t k = static_cast<std::size_t>(column - 1);
        const column_row& r = p.s.columns[k];
        const structure_column& c = x.columns[k];
        // A rank of 0 stands for a column without one, and for a run where the scores do not reach
        // this column; both are shown as a dash.
        const int rank = k < p.s.specificity.size() ? p.s.specificity[k].specificity_rank : 0;
        h << "<tr" << (r.sdp ? " class=\"both\"" : "") << column_attribute(p, column) << "><td>" << column
          << "</td><td>" << reference_label(r)
          << "</td><td>" << (r.sdp ? "yes" : "no") << "</td><td>" << (rank > 0 ? std::to_string(rank) : "-")
          << "</td><td>" << escape(structure_residue_label(x, c)) << "</td><td>" << distance_text(c.ligand_distance)
          << "</td><td>" << distance_text(c.nearest_sdp_distance) << "</td>";
        // Follows the same flag as the header's confidence cell, so both must change together.
        if (x.predicted) h << "<td>" << confidence_cell(c) << "</td>";
        h << "</tr>\n";
    }
    h << "</table>\n";
}

// The score of each reference residue along the sequence, the structure's
// numbering under it and the SDPs marked.
void write_score_plot(std::ostringstream& h, const page_context& p) {
    const structure_scores& x = p.s.structure;
    // Columns where the reference has a gap are left out, so the horizontal axis counts reference
    // residues and not alignment columns. The pointers refer into the summary, which does not
    // change while the page is written.
    std::vector<const column_row*> residues;
    for (const column_row& r : p.s.columns)
        if (r.reference_has_residue) residues.push_back(&r);
    if (residues.empty() || p.s.specificity.empty()) return;
    // Starting from 0 and 1 keeps the zero line inside the plot and makes the range at least 1, so
    // y_of cannot divide by zero even if all scores are equal.
    double low = 0, high = 1;
    for (const column_row* r : residues) {
        const double v = p.s.specificity[static_cast<std::size_t>(r->column - 1)].mi_z;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The curve aims at 900 pixels but gives each residue at least 2. A reference of 300 residues
    // gets 3 pixels each; one of 1000 gets 2 each and the plot grows to 2000. The width adds 50 on
    // the left for the scale and 10 on the right.
    const double step = std::max(2.0, 900.0 / static_cast<double>(residues.size()));
    const double width = 50 + step * static_cast<double>(residues.size()) + 10, top = 10, plot = 160;
    // Turned upside down for SVG: the highest score lies at y = 10 and the lowest at y = 170.
    const auto y_of = [&](double v) { return top + plot * (high - v) / (high - low); };
    h << "<svg width=\"" << fixed(width, 0) << "\" height=\"" << fixed(top + plot + 50, 0)
      << "\" role=\"img\"><title>Z of the mutual information along the reference</title>";
    h << "<line x1=\"50\" y1=\"" << fixed(y_of(0), 1) << "\" x2=\"" << fixed(width - 10, 1) << "\" y2=\""
      << fixed(y_of(0), 1) << "\" stroke=\"#999\"/>";
    for (double v : {low, 0.0, high})
        h << "<text x=\"45\" y=\"" << fixed(y_of(v) + 4, 1) << "\" font-size=\"10\" text-anchor=\"end\">"
          << number(v) << "</text>";
    std::string path;
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const column_row& r = *residues[i];
        // The middle of the residue's slot: with a step of 3 the first residue is at 51.5. The
        // confidence strip then reaches half a step to each side, so the strips of neighbouring
        // residues join up.
        const double px = 50 + step * (static_cast<double>(i) + 0.5);
        const double v = p.s.specificity[static_cast<std::size_t>(r.column - 1)].mi_z;
        // The first point moves the pen and the others draw lines to it, giving one unbroken
        // curve. It is collected here and written after the loop, while the markers and labels go
        // straight to the page.
        path += (i ? " L" : "M") + fixed(px, 1) + " " + fixed(y_of(v), 1);
        const structure_column& c = x.columns[static_cast<std::size_t>(r.column - 1)];
        if (c.mapped && low_confidence(c))
            h << "<rect x=\"" << fixed(px - step / 2, 1) << "\" y=\"" << fixed(top + plot + 2, 1) << "\" width=\""
              << fixed(step, 1) << "\" height=\"4\" fill=\"#f4a582\"><title>" << escape(structure_residue_label(x, c))
              << ": pLDDT " << fixed(c.confidence, 1) << "</title></rect>";
        if (r.sdp)
            h << "<circle cx=\"" << fixed(px, 1) << "\" cy=\"" << fixed(y_of(v), 1)
              << "\" r=\"4\" fill=\"#a50f15\"><title>SDP column " << r.column << ", " << reference_label(r) << ", "
              << escape(structure_residue_label(x, c)) << "</title></circle>";
        // Every tenth reference residue, starting with the first, carries its number in the
        // structure. The count is of reference residues, so the numbers shown need not be ten
        // apart, and one that falls on an unmapped residue is left out.
        if (i % 10 == 0 && c.mapped)
            h << "<text x=\"" << fixed(px, 1) << "\" y=\"" << fixed(top + plot + 15, 1)
              << "\" font-size=\"9\" text-anchor=\"middle\">" << escape(structure_residue_text(c)) << "</text>";
    }
    h << "<path d=\"" << path << "\" fill=\"none\" stroke=\"#3070b0\" stroke-width=\"1\"/>";
    h << "<text x=\"50\" y=\"" << fixed(top + plot + 35, 1) << "\" font-size=\"10\">reference residues; under "
         "them every tenth one's number on chain " << escape(x.chain) << "; dots: SDPs"
      << (x.low_confidence > 0 ? "; orange: pLDDT below 70" : "") << "</text></svg>\n";
}

// ---- Logos ----

constexpr double kLogoBits = 4.321928;  // log2(20), the most a column can carry
// In pixels: the height of a stack that carries kLogoBits, the width of a stack, the space between
// stacks and the room on the left for the scale of bits.
constexpr double kLogoHeight = 72, kStackWidth = 22, kStackGap = 6, kLogoAxis = 26;

// One letter scaled to fill its share of the stack: a 10 px bold monospace
// capital is about 6 px wide and 7.2 px tall above its baseline.
void write_logo_letter(std::ostringstream& h, const logo_letter& l, double x, double bottom, double height) {
    // The scaling acts on the glyph first and the shift second, so the letter grows upwards from
    // its baseline and stays centred in the stack. A height of 36 gives a vertical factor of 36 /
    // 7.2 = 5; the horizontal one is 22 * 0.95 / 6, about 3.483. Both rest on the 10 px font that
    // kViewerStyle sets for texts with the bits attribute.
    h << "<text transform=\"translate(" << fixed(x + kStackWidth / 2, 2) << " " << fixed(bottom, 2) << ") scale("
      << fixed(kStackWidth * 0.95 / 6.0, 3) << " " << fixed(height / 7.2, 3)
      << ")\" fill=\"" << class_colour(residue_class(l.letter)) << "\" data-bits=\"" << fixed(l.bits, 3) << "\"><title>"
      << l.letter << " " << fixed(l.bits, 2) << " bits</title>" << l.letter << "</text>";
}

void write_logo(std::ostringstream& h, const page_context& p, const column_logo& logo) {
    const column_row& r = p.s.columns[static_cast<std::size_t>(logo.column - 1)];
    // Each group takes a stack and a gap, 28 pixels, after the 26 of the scale: three groups make
    // 110.
    const double width = kLogoAxis + static_cast<double>(logo.groups.size()) * (kStackWidth + kStackGap);
    const double top = 6, base = top + kLogoHeight;
    h << "<figure id=\"logo-" << logo.column << "\"><svg class=\"logo\" width=\"" << fixed(width, 0) << "\" height=\""
      << fixed(base + 14, 0) << "\" role=\"img\"><title>Logos of the groups at column " << logo.column << "</title>";
    h << "<path d=\"M" << fixed(kLogoAxis - 4, 1) << " " << fixed(top, 1) << "V" << fixed(base, 1)
      << "\" stroke=\"#999\"/>";
    // Marks at 0, 2 and 4 bits on the same scale as the letters; 2 bits lie 2 / 4.321928 * 72,
    // about 33.3 pixels, above the base.
    for (int bits = 0; bits <= 4; bits += 2) {
        const double y = base - bits / kLogoBits * kLogoHeight;
        h << "<text x=\"" << fixed(kLogoAxis - 7, 1) << "\" y=\"" << fixed(y + 3, 1)
          << "\" font-size=\"9\" text-anchor=\"end\">" << bits << "</text>";
    }
    for (std::size_t g = 0; g < logo.groups.size(); ++g) {
        const group_logo& stack = logo.groups[g];
        const double x = kLogoAxis + static_cast<double>(g) * (kStackWidth + kStackGap);
        // Letters are piled from the base upwards in their stored order, so the first one ends up
        // at the bottom. The position moves up even for a letter too thin to draw, under half a
        // pixel or about 0.03 bits, so the others keep their true heights.
        double bottom = base;
        for (const logo_letter& l : stack.letters) {
            const double height = l.bits / kLogoBits * kLogoHeight;
            if (height >= 0.5) write_logo_letter(h, l, x, bottom, height);  // thinner ones do not show
            bottom -= height;
        }
        // The strip under a stack names its group by colour. The index is used for the colour and
        // the group's name alike, so the stacks must be in the order of the summary's groups.
        h << "<rect x=\"" << fixed(x, 1) << "\" y=\"" << fixed(base + 3, 1) << "\" width=\"" << fixed(kStackWidth, 1)
          << "\" height=\"6\" fill=\"" << group_colour(static_cast<int>(g)) << "\"><title>"
          << escape(p.s.groups[g].name) << ": " << fixed(stack.information, 2) << " bits over "
          << number(stack.sequences) << " weighted sequences</title></rect>";
    }
    h << "</svg><figcaption>" << logo.column << " (" << reference_label(r) << ")" << (r.sdp ? ", SDP" : "")
      << "</figcaption></figure>";
}

void write_logos(std::ostringstream& h, const page_context& p) {
    // The logos depend on rules in kViewerStyle, which the page includes only with the viewer, so
    // a static page leaves them out.
    if (!p.viewer || p.s.logos.empty()) return;
    h << "<h2>Logos of the groups at the SDPs and top columns</h2>\n<div class=\"logos\">";
    for (const column_logo& logo : p.s.logos) write_logo(h, p, logo);
    h << "</div>\n<p class=\"small\">One stack per group, in the colours of the map (left to right:";
    for (std::size_t g = 0; g < p.s.groups.size(); ++g) h << (g ? "," : "") << " " << escape(p.s.groups[g].name);
    h << "). A stack is as tall as the information the column carries in the group, log2(20) minus the entropy "
         "of its weighted residues and the small-sample correction 19 / (2 ln 2 n), n its weighted sequences "
         "with a residue there; each letter takes its share. Residues coloured by chemistry; a pointer over a "
         "letter shows its bits.</p>\n";
}

void write_structure_section(std::ostringstream& h, const page_context& p) {
    const structure_scores& x = p.s.structure;
    if (!x.present) return;
    h << "<h2>On the structure</h2>\n<p>" << escape(structure_mapping_text(x)) << ". Ligands: ";
    // The names are joined before escaping, and an empty list becomes the word "none".
    std::string ligands;
    for (const std::string& name : x.ligand_names) ligands += (ligands.empty() ? "" : ", ") + name;
    h << escape(ligands.empty() ? "none" : ligands) << ".</p>\n<ul>\n<li>SDPs: " << escape(clustering_text(x.sdps))
      << "</li>\n<li>Top columns by specificity rank: " << escape(clustering_text(x.top_columns)) << "</li>\n</ul>\n";
    if (x.predicted)
        h << "<p>The structure is " << escape(structure_confidence_text(x))
          << (p.viewer ? " (pale orange in the 3D view when coloured by group)" : "")
          << "; the table marks them (low).</p>\n";
    h << "<p class=\"small\">P: the share of " << x.draws << " random sets of as many mapped residues (seed "
      << x.seed << ") whose mean is as small or smaller, the set itself counted.</p>\n";
    // The viewer's box comes ahead of the table and logos it is linked to, while its scripts wait
    // until the end of the body in html_page.
    if (p.viewer) h << viewer_box(p.s);
    write_structure_table(h, p);
    write_score_plot(h, p);
    write_logos(h, p);
}

// The nearest columns that were not predicted, by average rank.
void write_near_misses(std::ostringstream& h, const page_context& p) {
    std::vector<const column_row*> near;
    // Only ranked columns have an average rank to sort by; the SDPs have their own table.
    for (const column_row& r : p.s.columns)
        if (r.ranked && !r.sdp) near.push_back(&r);
    if (near.empty()) return;
    // A stable sort leaves columns of equal average rank in alignment order, so the same run gives
    // the same list. It has to come before the cut to ten, which keeps the front of the list.
    std::stable_sort(near.begin(), near.end(),
                     [](const column_row* a, const column_row* b) { return a->average_rank < b->average_rank; });
    if (near.size() > 10) near.resize(10);
    h << "<h2>Nearest columns not predicted</h2>\n<table><tr><th>column</th><th>reference</th><th>average rank</th>"
         "<th>groups</th><th>why not</th><th>partition</th></tr>\n";
    for (const column_row* r : near) {
        // The first reason that applies is the one shown, so a column with an incomplete partition
        // is not also reported for its number of groups. The cut-off is what remains once the
        // partition is complete and spans two groups or more.
        std::string why;
        if (!r->complete_partition)
            why = "does not cover every group once";
        else if (r->groups_in_partition < 2)
            why = "selected in one group only";
        else
            why = "average rank above the cut-off (-c " + std::to_string(p.c.average_rank_cutoff) + ")";
        h << "<tr><td>" << r->column << "</td><td>" << reference_label(*r) << "</td><td>" << number(r->average_rank)
          << "</td><td>" << r->groups_in_partition << "</td><td>" << why << "</td><td>" << escape(partition_text(p.s, *r))
          << "</td></tr>\n";
    }
    h << "</table>\n";
}

// The reference around a column: three residues each side, the column's own
// in brackets.
std::string reference_context(const page_context& p, int column) {
    // The aligned letters of the reference, gaps included, so the neighbours shown are alignment
    // columns. The summary must hold a valid index for the reference sequence.
    const std::string& letters = p.s.sequences[static_cast<std::size_t>(p.s.reference_index)].letters;
    std::string text;
    // The column is 1-based and k is 0-based, so the column itself is at column - 1 with three
    // places on each side. Positions beyond either end are skipped: column 2 of MKTAYIA runs k
    // from -2 to 4 and gives M[K]TAY.
    for (int k = column - 4; k <= column + 2; ++k) {
        if (k < 0 || k >= static_cast<int>(letters.size())) continue;
        if (k == column - 1) text += "[";
        text += letters[static_cast<std::size_t>(k)];
        if (k == column - 1) text += "]";
    }
    return text;
}

void write_alignment(std::ostringstream& h, const page_context& p) {
    if (p.s.sdp_columns.empty()) return;
    h << "<h2>The alignment at the SDPs</h2>\n<div class=\"aln\"><table><tr><th>group</th><th>sequence</th>";
    for (int column : p.s.sdp_columns)
        h << "<th" << column_attribute(p, column) << " title=\"reference " << escape(reference_context(p, column))
          << "\">" << column << "<br/>"
          << reference_label(p.s.columns[static_cast<std::size_t>(column - 1)]) << "</th>";
    h << "</tr>\n";
    // Sorts positions instead of the rows themselves, as the summary is read-only here; outliers
    // belong to no row of this table.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < p.s.sequences.size(); ++i)
        if (!p.s.sequences[i].outlier) order.push_back(i);
    // The members of no group (--groups) after the groups.
    const auto place = [&](std::size_t i) {
        // One past the last group index: with three groups the members are placed at 0 to 2 and
        // the ungrouped at 3. Sorting by the raw negative value would put them first. The stable
        // sort below keeps the input order within a group.
        const int g = p.s.sequences[i].group;
        return g < 0 ? static_cast<int>(p.s.groups.size()) : g;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    for (std::size_t i : order) {
        const sequence_row& r = p.s.sequences[i];
        h << "<tr><td><span class=\"swatch\" style=\"background:" << group_colour(r.group) << "\"></span>"
          << escape(membership_text(p.s, r)) << "</td><td>" << escape(r.name) << "</td>";
        for (int column : p.s.sdp_columns) {
            // Each row kept must be as long as the alignment, since it is indexed by column. The
            // class of the letter becomes the CSS class of the cell, which colours it.
            const char letter = r.letters[static_cast<std::size_t>(column - 1)];
            h << "<td class=\"cell " << residue_class(letter) << "\">" << escape(std::string(1, letter)) << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</table></div>\n<p class=\"small\">Sequences ordered by group; residues coloured by chemistry "
         "(hydrophobic, positive, negative, polar, C, G, P, H/Y); a pointer over a column header shows the "
         "reference around it.</p>\n";
}

// The program and date lines of the tables, as comments.
std::string header_comments(const run_configuration& c) {
    std::string text;
    // Only the first of the program fields is wanted, followed by the date. The braced list holds
    // its own copies, so the element taken from a temporary result stays valid throughout the
    // loop. Values are put on one line so that each comment takes a single line.
    for (const seqio::header_field& f : {seqio::program_fields("grovet", c.command_line)[0], seqio::date_field()})
        text += "<!-- # " + f.key + ": " + seqio::one_line(f.value) + " -->\n";
    return text;
}

}  // namespace

// Builds the whole page in one stream that each writer appends to, so the order of the calls is
// the order of the sections. A writer with nothing to show either returns without output or leaves
// a short sentence, which is why they can be called without conditions here.
std::vector<std::string> html_page(const run_configuration& c, const run_summary& s) {
    // The single decision about the 3D view: it needs a structure and a page not asked to be
    // static. Styles, box, logos, column attributes and scripts all follow this flag, so they
    // appear together or not at all.
    const page_context p{c, s, s.structure.present && !c.html_static};
    std::ostringstream h;
    const std::string title = "grovet: " + c.infile;
    h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    h << header_comments(c);
    h << "<title>" << escape(title) << "</title>\n<style>" << kStyle << (p.viewer ? kViewerStyle : "")
      << "</style>\n</head>\n<body>\n";
    h << "<h1>" << escape(title) << "</h1>\n";
    write_run_line(h, p);
    write_outcome(h, p);
    write_maps(h, p);
    write_sdp_table(h, p);
    write_significant_columns(h, p);
    write_specificity_table(h, p);
    write_structure_section(h, p);
    write_alignment(h, p);
    write_near_misses(h, p);
    h << "<p class=\"small\">Command: <code>" << escape(c.command_line) << "</code></p>\n";
    // Written last in the body, so the viewer's box and the rows with column attributes already
    // exist when the browser reaches the scripts.
    if (p.viewer) h << viewer_scripts(s, page_group_colours(s));
    h << "</body>\n</html>\n";
    // The page is returned as a single element that contains its own line breaks, not as one
    // element per line.
    return {h.str()};
}

}  // namespace grovet
