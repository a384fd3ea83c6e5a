// One self-contained page of a run: the map of the sequences, the SDPs and
// the alignment at them (inline SVG and CSS, nothing from the network).
#pragma once

#include "outputs.h"

namespace grovet {

output_file html_page(const run_configuration& c, const run_findings& f, const run_summary& s);

}  // namespace grovet
