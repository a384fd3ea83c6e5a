// The pages' HTML: plain forms and links, a refresh while a job waits or
// runs, and no script of the server's own.
#include "pages.h"

#include <ctime>
#include <sstream>

namespace server {

namespace {

// Builds the server's HTML as strings, with no state kept between calls. The form, job and message
// pages each make a body and pass it to page(), which wraps it in the common head, style and home
// link. The job page is put together from section helpers that read a job_view and mostly return
// nothing when their data is empty. page() escapes the title but inserts the body as it stands, so
// text taken from a job has to be escaped where it joins the markup. content_type_of() stands
// apart and picks the type a file is served with.
constexpr const char* kStyle =
    "body{font-family:sans-serif;max-width:60em;margin:2em auto;padding:0 1em;line-height:1.4}"
    "fieldset{margin:1em 0;border:1px solid #bbb}label{display:block;margin:.4em 0}"
    "pre{background:#f4f4f4;padding:.6em;overflow-x:auto}table{border-collapse:collapse}"
    "td,th{text-align:left;padding:.2em .8em .2em 0;vertical-align:top}"
    ".state{font-weight:bold}.failed{color:#a00}.done{color:#060}";

// `title` is plain text and `body` is finished HTML. With `refresh` the browser reloads the page
// after 2 s, the interval job_page() announces in its text; change both together.
std::string page(const std::string& title, const std::string& body, bool refresh) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        << (refresh ? "<meta http-equiv=\"refresh\" content=\"2\">" : "") << "<title>" << html_escape(title)
        << "</title><style>" << kStyle << "</style></head>\n<body>\n"
        << "<p><a href=\"/\">grovet-server</a></p>\n"
        << body << "</body></html>\n";
    return out.str();
}

std::string utc_time(std::int64_t seconds) {
    // 0 stands for "not yet" and would otherwise show as a date in 1970.
    if (seconds == 0) return "";
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fills the caller's own structure; plain gmtime shares one buffer among threads.
    gmtime_r(&t, &tm);
    // A time such as "2024-01-01 00:00:00 UTC" takes 23 characters and the terminating zero.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

// The division rounds down: 1572864 bytes, one and a half megabytes, show as "1 MB", and anything
// under 1048576 bytes as "0 MB".
std::string megabytes(unsigned long long bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

// The arguments go into the markup unescaped, so they must be literals that are valid HTML.
// inputmode only suggests a numeric keyboard; the field itself accepts any text.
std::string number_field(const char* name, const char* label, const char* hint) {
    return std::string("<label>") + label + " <input name=\"" + name + "\" inputmode=\"numeric\" size=\"12\"> <small>" +
           hint + "</small></label>\n";
}

// Starts at the root of the site, so the links work from any page. The identifier is inserted as
// it stands and must need no escaping.
std::string job_url(const job_view& v) { return "/jobs/" + v.row.id; }

std::string settings_table(const job_view& v) {
    std::string rows;
    for (const auto& [label, value] : settings_shown(v.settings))
        rows += "<tr><th>" + html_escape(label) + "</th><td>" + html_escape(value) + "</td></tr>\n";
    return "<table>\n" + rows + "</table>\n";
}

std::string times_table(const job_view& v) {
    std::string rows = "<tr><th>Submitted</th><td>" + utc_time(v.row.submitted) + "</td></tr>\n";
    // A time of 0 leaves out its row, so a job cancelled while queued shows no start.
    if (v.row.started) rows += "<tr><th>Started</th><td>" + utc_time(v.row.started) + "</td></tr>\n";
    if (v.row.finished) rows += "<tr><th>Finished</th><td>" + utc_time(v.row.finished) + "</td></tr>\n";
    return "<table>\n" + rows + "</table>\n";
}

// `route` carries its own slashes: "/files/" and "family.html" give "/jobs/", the identifier, then
// "/files/family.html". The names come from plain_files(), whose accepted characters need no
// encoding in a URL.
std::string file_links(const job_view& v, const std::vector<result_file>& files, const char* route) {
    std::string items;
    for (const result_file& f : files)
        items += "<li><a href=\"" + job_url(v) + route + html_escape(f.name) + "\">" + html_escape(f.name) + "</a> (" +
                 std::to_string(f.bytes) + " bytes)</li>\n";
    return "<ul>\n" + items + "</ul>\n";
}

std::string outcome_section(const report_outcome& o) {
    if (!o.read) return "";
    auto row = [](const char* label, const std::string& value) {
        // An empty value drops the whole row, so a supervised run shows no line for stable groups
        // instead of a blank one.
        return value.empty() ? std::string()
                             : "<tr><th>" + std::string(label) + "</th><td>" + html_escape(value) + "</td></tr>\n";
    };
    std::string columns;
    // Joined without escaping, since read_report_outcome() keeps only columns made of digits.
    for (std::size_t k = 0; k < o.sdp_columns.size(); ++k) columns += (k ? ", " : "") + o.sdp_columns[k];
    // With a value of "yes" and the columns 12 and 45 the cell reads "yes (2: alignment columns
    // 12, 45, best first)". The order is the report's own.
    std::string sdps = o.sdps_predicted;
    if (!o.sdp_columns.empty())
        sdps += " (" + std::to_string(o.sdp_columns.size()) + ": alignment columns " + columns + ", best first)";
    return "<h2>What grovet found</h2>\n<table id=\"outcome\">\n" + row("Stable groups", o.stable_groups) +
           row("Groups", o.groups) + row("Group diversity", o.group_diversity) + row("SDPs predicted", sdps) +
           "</table>\n";
}

std::string results_section(const job_view& v, int keep_days) {
    std::string html = outcome_section(v.outcome);
    bool page_written = false;
    // The link to the results page appears only if family.html is among the files listed, so a run
    // that ended before writing it gets no dead link.
    for (const result_file& f : v.results) page_written = page_written || f.name == "family.html";
    if (page_written)
        html += "<p><a href=\"" + job_url(v) + "/files/family.html\"><strong>Open the results page</strong></a></p>\n";
    if (v.archive) html += "<p><a href=\"" + job_url(v) + "/archive\">Download every result as one archive</a> (.tar.gz)</p>\n";
    if (!v.results.empty()) html += "<h2>Results</h2>\n" + file_links(v, v.results, "/files/");
    if (!v.logs.empty()) html += "<h2>Logs of the programs</h2>\n" + file_links(v, v.logs, "/logs/");
    // Added for every finished job, even one with no files to list.
    html += "<p><small>Results are kept for " + std::to_string(keep_days) + " days after the job ends.</small></p>\n";
    return html;
}

// The estimate and the progress appear independently of each other; a job with neither, such as
// one still queued without logs, gets an empty string.
std::string progress_section(const job_view& v) {
    std::string html;
    if (!v.estimate.empty()) html += "<p class=\"estimate\">" + html_escape(v.estimate) + "</p>\n";
    if (!v.progress.empty()) {
        html += "<h2>Progress</h2>\n<pre id=\"progress\">";
        // Inside the pre element a newline is what separates the lines on the page.
        for (const std::string& line : v.progress) html += html_escape(line) + "\n";
        html += "</pre>\n";
    }
    return html;
}

}  // namespace

// Covers both kinds of quote, so the result fits inside an attribute as well as between tags. Each
// input character is replaced once, in a single pass, so the ampersands of the inserted entities
// are not escaped again: "a<b" becomes "a&lt;b".
std::string html_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// `limits` is only printed here, not enforced. The field names are what the browser sends, so the
// code that reads the submission has to use the same ones. The multipart encoding is needed for
// the files' contents to be sent rather than just their names.
std::string form_page(const form_limits& limits) {
    std::ostringstream b;
    b << "<h1>Subfamilies and specificity-determining positions</h1>\n"
      << "<p>Upload an aligned protein family: grovet finds its subfamilies (or takes them from a function-coding "
         "file) and the positions that tell them apart.</p>\n"
      << "<form method=\"post\" action=\"/jobs\" enctype=\"multipart/form-data\">\n"
      << "<fieldset><legend>Family</legend>\n"
      << "<label>Alignment <input type=\"file\" name=\"family\" required> <small>aligned FASTA, Stockholm, A3M, "
         "Clustal, PIR or HSSP, gzipped or not</small></label>\n"
      << "<label><input type=\"radio\" name=\"mode\" value=\"unsupervised\" checked> Find the groups "
         "(unsupervised)</label>\n"
      << "<label><input type=\"radio\" name=\"mode\" value=\"supervised\"> Take the groups from a function-coding "
         "file or a label file (supervised)</label>\n"
      << "<label>Function-coding file <input type=\"file\" name=\"functions\"> <small>the function names on a "
         "first line, then a line per sequence: its name and a 0 or 1 per function</small></label>\n"
      << "<label>Label file <input type=\"file\" name=\"labels\"> <small>or, instead, a line per sequence, its "
         "name, a tab and its group; sequences it does not name, or names with NA, are in no group</small></label>\n"
      << "</fieldset>\n<fieldset><legend>Structure (optional)</legend>\n"
      << "<label>PDB or mmCIF file <input type=\"file\" name=\"structure\"> <small>.pdb, .ent, .cif or .mmcif, "
         "gzipped or not</small></label>\n"
      << "<label>Chain <input name=\"chain\" size=\"4\"> <small>default: the chain that matches the family "
         "best</small></label>\n"
      << "</fieldset>\n<fieldset><legend>Settings</legend>\n"
      << number_field("seed", "Seed", "repeats a run exactly; default: drawn and shown in the log")
      << number_field("axes", "Axes (-x)", "default: chosen by the Wilcoxon test")
      << number_field("groups", "Groups (-k)", "default: the stable number found")
      << "<label>Weights <select name=\"weights\"><option value=\"\">identity (default)</option>"
         "<option>none</option><option>identity</option><option>henikoff</option></select></label>\n"
      << "</fieldset>\n<fieldset><legend>Large families</legend>\n"
      << number_field("passes", "Passes per call", "100 to 100000000; fewer make the search faster")
      << number_field("max_groups", "Largest number of groups", "2 to 50")
      << "</fieldset>\n<fieldset><legend>Further steps</legend>\n"
      << "<label><input type=\"checkbox\" name=\"filter\" value=\"on\"> Filter the family first with purlex</label>\n"
      << number_field("filter_master", "Identity to the first sequence at least (%)", "default 30")
      << number_field("filter_identity", "Identity among sequences at most (%)", "default 90")
      << number_field("filter_fragment", "Length at least (% of the first)", "default 50")
      << "<label><input type=\"checkbox\" name=\"pelmic\" value=\"on\"> Score every position with pelmic</label>\n"
      << number_field("pelmic_shuffles", "Random alignments for Z-scores (-S)", "0 to 10000; default none")
      << "</fieldset>\n<p><button type=\"submit\">Submit</button></p>\n</form>\n"
      << "<p><small>Files up to " << megabytes(limits.max_upload_bytes) << " (decompressed); at most "
      << limits.max_queue << " jobs wait or run at once; each job may run " << limits.seconds << " s"
      << (limits.memory_bytes ? " in " + megabytes(limits.memory_bytes) : std::string()) << "; results are kept "
      << limits.keep_days << " days. Every job runs alone, without network, and only its own link shows it: keep "
         "the link.</small></p>\n";
    // No refresh: a reload could discard what the user is filling in.
    return page("grovet-server", b.str(), false);
}

std::string job_page(const job_view& v, int keep_days) {
    std::ostringstream b;
    // The word serves both as the text shown and as a CSS class: kStyle colours "failed" and
    // "done", while the other states are merely bold.
    const char* state = state_word(v.row.state);
    b << "<h1>Job " << v.row.id << "</h1>\n"
      << "<p>State: <span class=\"state " << state << "\" id=\"state\">" << state << "</span></p>\n";
    if (!v.row.reason.empty()) b << "<p class=\"reason\" id=\"reason\">" << html_escape(v.row.reason) << "</p>\n";
    b << times_table(v) << settings_table(v) << progress_section(v);
    // Cancelling is offered only while the job is queued or running. It is a form with POST
    // because it changes the job, and a plain link could be followed by a browser fetching pages
    // ahead.
    if (!finished(v.row.state))
        b << "<form method=\"post\" action=\"" << job_url(v) << "/cancel\"><button type=\"submit\">Cancel the job"
          << "</button></form>\n<p><small>This page refreshes itself every 2 s.</small></p>\n";
    else
        b << results_section(v, keep_days);
    // The refresh stops once the state is final: the reload that first finds the job finished
    // shows its results and is the last.
    return page("Job " + v.row.id + " (" + state + ")", b.str(), !finished(v.row.state));
}

// The status is only printed in the text; building the page does not set the status of the
// response.
std::string message_page(int status, const std::string& title, const std::string& message) {
    return page(title, "<h1>" + html_escape(title) + "</h1>\n<p id=\"message\">" + html_escape(message) +
                           "</p>\n<p><small>HTTP status " + std::to_string(status) + "</small></p>\n",
                false);
}

std::string content_type_of(const std::string& name) {
    auto ends = [&](const char* end) {
        std::string e(end);
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // name shorter than the ending.
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    // Only the last ending counts, so "family.html.gz" is served as gzip and not as HTML.
    if (ends(".gz")) return "application/gzip";
    // Everything else, including reports and logs, is plain text, which a browser displays without
    // interpreting any markup in it.
    return "text/plain; charset=utf-8";
}

}  // namespace server
