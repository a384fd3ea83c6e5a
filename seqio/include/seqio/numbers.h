// Number fields read from a fixed offset of a text, as the file formats define them.
#pragma once

#include <cstddef>

namespace seqio {

// Decimal integer starting at `text`: leading blanks skipped, optional sign,
// digits; 0 when no digit follows. Values beyond the range of long long
// saturate instead of overflowing.
long long parse_integer(const char* text);

// Decimal floating-point number starting at `text`: leading blanks skipped,
// optional sign, digits with an optional decimal point and exponent. Parsing
// stops at the first character that does not fit; no number gives 0. Hex,
// "inf" and "nan" are not numbers here.
double parse_decimal(const char* text);

// Length of the number that parse_decimal reads at the start of `text`,
// leading blanks included; 0 when there is none.
std::size_t decimal_length(const char* text);

// The same two, read from offset `offset` of the line buffer; an offset
// beyond the line is an absent field and gives 0.
long long l_integer_at(std::size_t offset);
double l_decimal_at(std::size_t offset);

// True when the line buffer holds a number at `offset` (within the line).
bool l_number_at(std::size_t offset);

// A command-line value that is one number and nothing else: optional sign
// and digits for an integer (saturating as parse_integer does), the grammar
// of parse_decimal for a decimal. False for an empty text, a leading blank
// or any character after the number.
bool whole_integer(const char* text, long long* value);
bool whole_decimal(const char* text, double* value);

// The value of a command-line option such as "-R=90": the text from its
// fourth character on, empty when the word is shorter.
const char* option_value(const char* arg);

// Rounds to single precision; values beyond its range become infinities
// (a plain conversion would be undefined).
float to_single(double value);

}  // namespace seqio
