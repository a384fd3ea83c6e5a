// Handlers: a form or API request to a service action, its answer to a page
// or a JSON object.
#include "http_routes.h"

#include <algorithm>
#include <memory>

#include <httplib.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "job_runner.h"
#include "service.h"

namespace server {

namespace {

using json = nlohmann::json;

// Turns HTTP requests into calls on the service and its results into HTML pages, JSON objects or
// streamed files. A request first passes the pre-routing handler, which sets the common headers
// and may refuse it; then a route handler submits, finds or cancels a job and writes the answer.
// Refusals go through one function, which answers JSON under /api/ and a page elsewhere. The
// library's error handler comes last and fills only answers that have no body. The handlers hold
// the service by reference, so it must outlive the HTTP server.
bool api_path(const httplib::Request& req) { return req.path.compare(0, 5, "/api/") == 0; }

// Every answer: no sniffing, no framing, and no job address passed on in a
// Referer header (the address is the job's only key).
void common_headers(httplib::Response& res) {
    // This header doubles as the mark that the set is complete. Both the pre-routing and the error
    // handler call here, and httplib's set_header adds a second copy rather than replacing the
    // first.
    if (res.has_header("Referrer-Policy")) return;
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
}

void own_page(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    // Only inline styles and forms posting to this server are let through. A script, image or
    // linked style sheet added to a page would be blocked by the browser until this policy names
    // it.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; "
                   "frame-ancestors 'none'");
    // Says the same as frame-ancestors, for browsers that do not know that directive.
    res.set_header("X-Frame-Options", "DENY");
    res.set_content(html, "text/html; charset=utf-8");
}

void json_answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // With the replace handler, bytes that are not UTF-8 become the replacement character; the
    // default handler would throw, and one odd name would turn the whole answer into an error 500.
    res.set_content(body.dump(2, ' ', false, json::error_handler_t::replace) + "\n", "application/json");
}

const char* status_title(int status) {
    switch (status) {
    case 400: return "The job was not accepted";
    case 404: return "No such job";
    case 409: return "The job has already ended";
    case 413: return "The upload is too large";
    case 415: return "Compressed requests are not accepted";
    case 429: return "The queue is full";
    default: return "The server could not do this";
    }
}

void refuse(const httplib::Request& req, httplib::Response& res, int status, const std::string& message) {
    // Asks the client to wait 60 seconds before trying again, on pages and API alike.
    if (status == 429) res.set_header("Retry-After", "60");
    // The path decides the form, not the Accept header: a missing job is a JSON error at
    // /api/jobs/x and a page at /jobs/x.
    if (api_path(req)) json_answer(res, status, {{"error", message}});
    else own_page(res, status, message_page(status, status_title(status), message));
}

form_parts parts_of(const httplib::Request& req) {
    form_parts parts;
    for (const auto& [name, file] : req.files) {
        form_part& part = parts[name];
        part.filename = file.filename;
        part.content = file.content;
        // A browser sends a file input left empty with no file name but with a content type, so
        // either one marks a file; a plain text field has neither.
        part.is_file = !file.filename.empty() || !file.content_type.empty();
    }
    // The query string and URL-encoded fields land in params. They are copied last, so a parameter
    // replaces a multipart part of the same name.
    for (const auto& [name, value] : req.params) parts[name] = {"", value, false};
    return parts;
}

std::string job_url(const std::string& id) { return "/jobs/" + id; }

// The route brings its own slashes: id ab, route /files/ and name t.txt give /jobs/ab/files/t.txt.
json files_json(const std::string& id, const std::vector<result_file>& files, const char* route) {
    // Starts as an array so that a job without files gives [] and not null.
    json list = json::array();
    for (const result_file& f : files)
        list.push_back({{"name", f.name}, {"bytes", f.bytes}, {"url", job_url(id) + route + f.name}});
    return list;
}

// Zero stands for a moment not reached yet and becomes null, so a queued job's start is not read
// as 1970.
json time_json(std::int64_t seconds) { return seconds ? json(seconds) : json(nullptr); }

json status_json(const job_view& v) {
    json j{{"id", v.row.id},
           {"state", state_word(v.row.state)},
           {"submitted", time_json(v.row.submitted)},
           {"started", time_json(v.row.started)},
           {"finished", time_json(v.row.finished)},
           {"reason", v.row.reason},
           {"family", v.settings.family_name},
           {"estimate", v.estimate},
           {"progress", v.progress},
           {"page", job_url(v.row.id)}};
    // These three keys exist only once the job has ended; the results route checks for that before
    // it reads them.
    if (finished(v.row.state)) {
        j["results"] = files_json(v.row.id, v.results, "/files/");
        j["logs"] = files_json(v.row.id, v.logs, "/logs/");
        j["archive"] = v.archive ? json(job_url(v.row.id) + "/archive") : json(nullptr);
    }
    if (v.outcome.read)
        j["outcome"] = {{"stable_groups", v.outcome.stable_groups},
                        {"groups", v.outcome.groups},
                        {"group_diversity", v.outcome.group_diversity},
                        {"sdps_predicted", v.outcome.sdps_predicted},
                        {"sdp_columns", v.outcome.sdp_columns}};
    return j;
}

// A file streamed from its descriptor, which is closed once it is sent
// (or the client has gone): an archive is not read into memory whole.
void stream_file(httplib::Response& res, int fd, std::uintmax_t size, const std::string& type) {
    // Takes over the descriptor. The shared int does not close it when it goes; the second
    // callback does, when httplib releases the response, so the caller must not close it as well.
    auto file = std::make_shared<int>(fd);
    res.set_content_provider(
        static_cast<std::size_t>(size), type,
        [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            char buffer[1 << 16];
            // httplib calls again with a larger offset until the stated size is sent: a file of
            // 150000 bytes goes out as 65536, 65536 and 18928. Reading at an explicit offset
            // leaves no file position to keep.
            ssize_t n = pread(*file, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
            // A read of 0 bytes, as when the file has become shorter, also gives false and ends
            // the transfer; answering true without progress would have the library ask for the
            // same offset again.
            return n > 0 && sink.write(buffer, static_cast<std::size_t>(n));
        },
        [file](bool) { close(*file); });
}

// A file of a finished job's results or logs, by its plain name.
void send_job_file(service& jobs, const httplib::Request& req, httplib::Response& res, const std::string& folder) {
    std::optional<job_view> v = jobs.find(req.matches[1]);
    if (!v) return refuse(req, res, 404, "no such job");
    if (!finished(v->row.state)) return refuse(req, res, 409, "the job has not ended: its files are not ready");
    std::string name = req.matches[2];
    std::uintmax_t size = 0;
    // The path is built from the id of the row that was found, not from the request's text. The
    // call also fills in size, which becomes the length of the answer.
    int fd = open_plain_file(jobs.folder(v->row.id) + "/" + folder, name, size);
    if (fd < 0) return refuse(req, res, 404, "the job has no such file");
    res.status = 200;
    // A page of results runs in an origin of its own: it can read nothing
    // of the service's, another job's included.
    res.set_header("Content-Security-Policy", "sandbox allow-scripts allow-downloads");
    stream_file(res, fd, size, content_type_of(name));
}

void add_pages(httplib::Server& http, service& jobs) {
    http.Get("/", [&jobs](const httplib::Request&, httplib::Response& res) {
        own_page(res, 200, form_page(jobs.limits()));
    });
    http.Post("/jobs", [&jobs](const httplib::Request& req, httplib::Response& res) {
        submit_result r = jobs.submit(parts_of(req));
        // Only 201 means the job was taken; any other status goes to the client as it is, with the
        // service's message.
        if (r.status != 201) return refuse(req, res, r.status, r.message);
        // 303 makes the browser fetch the job's page with GET, so reloading that page does not
        // send the upload again.
        res.status = 303;
        res.set_header("Location", job_url(r.id));
    });
    // A route must match the whole path and [^/]+ takes one segment, so this one does not catch
    // /jobs/x/files/y.
    http.Get(R"(/jobs/([^/]+))", [&jobs](const httplib::Request& req, httplib::Response& res) {
        std::optional<job_view> v = jobs.find(req.matches[1]);
        if (!v) return refuse(req, res, 404, "no such job: the address is wrong, or the job has expired");
        own_page(res, 200, job_page(*v, jobs.limits().keep_days));
    });
    http.Post(R"(/jobs/([^/]+)/cancel)", [&jobs](const httplib::Request& req, httplib::Response& res) {
        cancel_result r = jobs.cancel(req.matches[1]);
        // Only an unknown job is refused here. Any other status, 409 included, leads back to the
        // job's page, whereas the API route refuses everything but 200.
        if (r.status == 404) return refuse(req, res, 404, r.message);
        res.status = 303;
        res.set_header("Location", job_url(req.matches[1]));
    });
    http.Get(R"(/jobs/([^/]+)/files/([^/]+))", [&jobs](const httplib::Request& req, httplib::Response& res) {
        send_job_file(jobs, req, res, kResultsFolder);
    });
    http.Get(R"(/jobs/([^/]+)/logs/([^/]+))", [&jobs](const httplib::Request& req, httplib::Response& res) {
        send_job_file(jobs, req, res, kStepsFolder);
    });
    http.Get(R"(/jobs/([^/]+)/archive)", [&jobs](const httplib::Request& req, httplib::Response& res) {
        std::optional<job_view> v = jobs.find(req.matches[1]);
        if (!v) return refuse(req, res, 404, "no such job");
        std::uintmax_t size = 0;
        // Without an archive the file is not looked for: -1 leads to the same refusal as a failed
        // open.
        int fd = v->archive ? open_plain_file(jobs.folder(v->row.id), kArchiveName, size) : -1;
        if (fd < 0) return refuse(req, res, 404, "the job has no archive (it has not ended, or was cancelled)");
        res.set_header("Content-Disposition", "attachment; filename=\"grovet-" + v->row.id + ".tar.gz\"");
        stream_file(res, fd, size, "application/gzip");
    });
}

void add_api(httplib::Server& http, service& jobs) {
    http.Post("/api/jobs", [&jobs](const httplib::Request& req, httplib::Response& res) {
        submit_result r = jobs.submit(parts_of(req));
        if (r.status != 201) return refuse(req, res, r.status, r.message);
        res.set_header("Location", "/api/jobs/" + r.id);
        // The state is written as a fixed word, not read back: a worker may already have taken the
        // job when the client sees it.
        json_answer(res, 201, {{"id", r.id}, {"state", "queued"}, {"status", "/api/jobs/" + r.id}, {"page", job_url(r.id)}});
    });
    http.Get(R"(/api/jobs/([^/]+))", [&jobs](const httplib::Request& req, httplib::Response& res) {
        std::optional<job_view> v = jobs.find(req.matches[1]);
        if (!v) return refuse(req, res, 404, "no such job");
        json_answer(res, 200, status_json(*v));
    });
    http.Get(R"(/api/jobs/([^/]+)/results)", [&jobs](const httplib::Request& req, httplib::Response& res) {
        std::optional<job_view> v = jobs.find(req.matches[1]);
        if (!v) return refuse(req, res, 404, "no such job");
        if (!finished(v->row.state)) return refuse(req, res, 409, "the job has not ended");
        json j = status_json(*v);
        json_answer(res, 200, {{"id", v->row.id}, {"state", j["state"]}, {"results", j["results"]},
                               {"logs", j["logs"]}, {"archive", j["archive"]}});
    });
    http.Post(R"(/api/jobs/([^/]+)/cancel)", [&jobs](const httplib::Request& req, httplib::Response& res) {
        cancel_result r = jobs.cancel(req.matches[1]);
        if (r.status != 200) return refuse(req, res, r.status, r.message);
        // Looked up again for the state after the cancel; if the job can no longer be found, the
        // answer says cancelled.
        std::optional<job_view> v = jobs.find(req.matches[1]);
        json_answer(res, 200, {{"id", std::string(req.matches[1])}, {"message", r.message},
                               {"state", v ? state_word(v->row.state) : "cancelled"}});
    });
}

}  // namespace

void add_routes(httplib::Server& http, service& jobs, std::size_t max_body) {
    // Bounds the whole body, not one file. The driver passes three uploads and one megabyte more:
    // with a limit of 64 MB, 193 MB.
    http.set_payload_max_length(max_body);
    // Before the body is read: a compressed request body would be inflated
    // by the library without a bound.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // Comes before the check so that the 415 below carries these headers too.
        common_headers(res);
        if (req.has_header("Content-Encoding") && req.get_header_value("Content-Encoding") != "identity") {
            refuse(req, res, 415, "send the files as they are: a gzipped family is read as it is, without Content-Encoding");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // For the library's own refusals (a body too large, no such route);
    // the handlers' answers already carry their text.
    http.set_error_handler([&jobs](const httplib::Request& req, httplib::Response& res) {
        // httplib also calls this for the error answers of the handlers here; without the check
        // their messages would be overwritten by the general ones.
        if (!res.body.empty()) return;
        // Does nothing after the pre-routing handler has run, but a request the library rejects
        // before routing has no headers yet.
        common_headers(res);
        if (res.status == 413)
            refuse(req, res, 413, "the upload is larger than the limit of " +
                                      std::to_string(jobs.limits().max_upload_bytes / (1024 * 1024)) + " MB");
        else if (res.status == 404)
            refuse(req, res, 404, "there is no such page");
        else
            refuse(req, res, res.status, "the request could not be served");
    });
    // The exception is left unnamed and its text stays out of the answer; the client learns only
    // that an error occurred.
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        refuse(req, res, 500, "the server met an internal error");
    });
    add_pages(http, jobs);
    add_api(http, jobs);
}

}  // namespace server
