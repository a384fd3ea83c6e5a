// The text that result files share: numbers, one-line text, the "#" lines
// that head a table or a script, and the command line they quote.
#pragma once

#include <string>
#include <vector>

namespace seqio {

// A number in general notation with `significant` digits, as a stream
// writes it by default: 0.333333, 12, 1e-07.
std::string general_number(double v, int significant = 6);

// A number with a fixed count of decimals: fixed_number(0.5, 3) is "0.500".
std::string fixed_number(double v, int decimals);

// A number to at most two decimals, trailing zeros dropped: "1", "2.5",
// "1.33"; short enough for a label.
std::string short_number(double v);

// `text` for one header line: control characters shown as "?", so that a
// line break inside it cannot end a comment and start a command.
std::string one_line(const std::string& text);

// One "# key: value" line of a header block; the value is made one line.
struct header_field {
    std::string key;
    std::string value;
};

// The header block: one "# key: value" line per field, in order.
std::string header_block(const std::vector<header_field>& fields);

// The fields every result file opens with: "program" (the --version line)
// and "command".
std::vector<header_field> program_fields(const char* program, const std::string& command_line);

// The "date" field: now, UTC.
header_field date_field();

// A text as one shell word, inside single quotes.
std::string shell_quote(const std::string& text);

// The command line as a shell would take it back, for a result's header:
// `program` for argv[0] (not the path it was started by), the words that
// need it quoted, those with control characters (a newline would end the
// header line) as $'...' with escapes.
std::string command_text(const char* program, int argc, const char* const* argv);

// The date and time now, UTC, as 2026-12-15T14:06:01Z.
std::string utc_now();

}  // namespace seqio
