// Submissions written whole before they are queued; cancels; expiry.
#include "service.h"

#include <filesystem>
#include <set>
#include <stdexcept>

#include <sys/stat.h>

#include "job_id.h"
#include "job_runner.h"
#include "seqio/output_file.h"

namespace server {

namespace fs = std::filesystem;

namespace {

// mkdir makes one level and fails on a path that already exists, so a job's folder has to be made
// before the three inside it.
bool make_private_folder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

// The job's folder with its input written; false (and the folder removed)
// when any of it cannot be.
bool write_job_folder(const std::string& dir, const submission& s, const std::string& matrix, std::string& why) {
    if (!make_private_folder(dir) || !make_private_folder(dir + "/" + kInputFolder) ||
        !make_private_folder(dir + "/" + kResultsFolder) || !make_private_folder(dir + "/" + kStepsFolder)) {
        why = "cannot make the job's folder";
        return false;
    }
    // A null content means the file was not given. The pointers lead into the form's parts, which
    // outlive this call.
    for (const upload* u : {&s.family, &s.functions, &s.labels, &s.structure}) {
        if (!u->content) continue;
        if (!seqio::write_file_atomically(dir + "/" + kInputFolder + "/" + u->stored_name, *u->content, why)) return false;
    }
    if (!seqio::write_file_atomically(dir + "/" + kSettingsName, settings_json(s.settings), why)) return false;
    std::error_code ec;
    // With an error code the copy does not throw, so a failure reaches submit through `why` and
    // the folder is still removed there.
    fs::copy_file(matrix, dir + "/" + kInputFolder + "/" + kMatrixName, ec);
    if (ec) why = "cannot copy the substitution matrix: " + ec.message();
    return !ec;
}

}  // namespace

std::string service::folder(const std::string& id) const { return job_folder(data_dir_, id); }

submit_result service::submit(const form_parts& parts) {
    submission s = read_submission(parts, limits_.max_upload_bytes);
    if (s.status) return {s.status, "", s.refusal};
    std::string full = "the queue is full (" + std::to_string(limits_.max_queue) +
                       " jobs waiting or running): try again in a few minutes";
    // An early look without the lock, which spares writing the uploads when the queue is already
    // full.
    if (store_.waiting_count() >= limits_.max_queue) return {429, "", full};
    std::string id;
    try {
        id = new_job_id();
    } catch (const std::runtime_error& e) {
        return {500, "", e.what()};
    }
    std::string dir = folder(id), why;
    std::error_code ec;
    if (!write_job_folder(dir, s, matrix_, why)) {
        fs::remove_all(dir, ec);
        return {500, "", "the job could not be stored: " + why};
    }
    {
        // Queued only once its folder is complete: a crash before this
        // leaves a folder without a row, which the next start removes.
        std::lock_guard<std::mutex> lock(queue_mutex_);
        // Others may have queued jobs while this one's files were written. With a limit of 10 and
        // 9 waiting, two submissions can pass the first check; the second to lock finds 10 here
        // and gets 429.
        if (store_.waiting_count() >= limits_.max_queue) {
            fs::remove_all(dir, ec);
            return {429, "", full};
        }
        store_.add_queued(id, settings_json(s.settings), now_seconds());
    }
    workers_.wake();
    return {201, id, "queued"};
}

std::optional<job_view> service::find(const std::string& id) {
    if (!valid_job_id(id)) return std::nullopt;
    std::optional<job_row> row = store_.find(id);
    if (!row) return std::nullopt;
    return view_of(*row, folder(id));
}

cancel_result service::cancel(const std::string& id) {
    if (!valid_job_id(id)) return {404, "no such job"};
    std::optional<job_row> row = store_.find(id);
    if (!row) return {404, "no such job"};
    // Queued is tried before running, so a job that a worker takes between the two calls can still
    // be stopped by the second.
    if (store_.cancel_queued(id, now_seconds())) return {200, "cancelled before it ran"};
    if (workers_.cancel_running(id)) return {200, "cancelled; its programs were stopped"};
    // Read again, since the first row may be out of date by now: the message needs the state the
    // job ended in, and the row may have expired.
    std::optional<job_row> now = store_.find(id);
    if (!now) return {404, "no such job"};
    return {409, std::string("the job has already ended (") + state_word(now->state) + ")"};
}

void service::expire() {
    // Widened to 64 bits before the multiplication; 7 days kept gives a threshold 604800 seconds
    // before now.
    std::int64_t before = now_seconds() - static_cast<std::int64_t>(limits_.keep_days) * 86400;
    for (const std::string& id : store_.finished_before(before)) {
        std::error_code ec;
        fs::remove_all(folder(id), ec);
        // The row outlives a folder that could not be removed, so the next expiry finds the job
        // again. A folder already gone is no error.
        if (!ec) store_.remove(id);
    }
}

// Must finish before submissions are accepted: a folder still being written has no row yet and
// would be removed here.
void recover(job_store& store, const std::string& data_dir, void (*left_over)(const std::string& job_dir)) {
    for (const std::string& id : store.fail_running(kStoppedReason, now_seconds())) {
        // Called before the results are cleared, since a cluster job still running could write new
        // ones afterwards.
        if (left_over) left_over(job_folder(data_dir, id));
        clear_results(job_folder(data_dir, id));
    }
    std::vector<std::string> ids = store.all_ids();
    std::set<std::string> known(ids.begin(), ids.end());
    std::error_code ec;
    for (fs::directory_iterator it(data_dir + "/jobs", ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (valid_job_id(name) && !known.count(name)) {
            std::error_code rm;
            fs::remove_all(it->path(), rm);
        }
    }
}

}  // namespace server
