// The page's 3D view of the structure: the HTML of the viewer, its data
// (the structure's first model and every mapped column's residue and
// scores) and the scripts that draw it, 3Dmol.js inlined.
#pragma once

#include <string>
#include <vector>

#include "outputs/summary.h"

namespace grovet {

// The viewer's box, colour selector, residue card and the message shown in
// its place where the browser draws no WebGL or runs no script.
std::string viewer_box(const run_summary& s);

// The scripts, for the end of the body: 3Dmol.js on lines of its own
// between `<script id="viewer-library">` and `</script>`, then the data as
// JSON and the viewer's own script. `group_colours` are the page's, per
// basic group.
std::string viewer_scripts(const run_summary& s, const std::vector<std::string>& group_colours);

// The inlined texts, compiled in from third_party/3dmol/3Dmol-min.js and
// outputs/page_viewer.js.
const std::string& viewer_library();
const std::string& viewer_script();

}  // namespace grovet
