// The page of a run.
#include "html_page.h"

namespace grovet {

output_file html_page(const run_configuration& c, const run_findings&, const run_summary&) {
    return {c.html_file, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>grovet</title></head><body></body></html>\n"};
}

}  // namespace grovet
