// The text layer under the readers of the new forms: a file read through
// zlib, which inflates a gzip stream and passes a plain file through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "aln_forms.h"
#include "seqio/memory.h"

namespace seqio {

namespace {

constexpr std::size_t kChunkBytes = 128u << 10;

// No line of an alignment comes near this (a sequence of a million columns
// on one line is a megabyte); a stream without line ends (a gzip stream of
// zeros) is refused here rather than gathered whole into one line.
constexpr std::size_t kLongestLine = 64u << 20;

bool is_gzip_magic(int fd) {
    unsigned char magic[2] = {0, 0};
    ssize_t n = pread(fd, magic, 2, 0);
    return n == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

// The size of the text: the file's, or for gzip the size field at the end
// of the stream (the inflated size modulo 4 GiB).
unsigned long long stated_size(int fd, bool compressed) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0) return 0;
    if (!compressed) return static_cast<unsigned long long>(st.st_size);
    unsigned char field[4];
    if (st.st_size < 18 || pread(fd, field, 4, st.st_size - 4) != 4) return 0;
    return field[0] | field[1] << 8 | field[2] << 16 | static_cast<unsigned long long>(field[3]) << 24;
}

}  // namespace

TextLines::TextLines(const std::string& path, std::FILE* file) : path_(path), buffer_(kChunkBytes) {
    int fd = dup(fileno(file));
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0) close(fd);
        problem_ = "Can't read alignment file: " + path;
        return;
    }
    compressed_ = is_gzip_magic(fd);
    expected_size_ = stated_size(fd, compressed_);
    gz_ = gzdopen(fd, "rb");
    if (!gz_) {
        close(fd);
        problem_ = "Can't read alignment file: " + path;
        return;
    }
    gzbuffer(gz_, 128u << 10);
}

TextLines::~TextLines() {
    if (gz_) gzclose(gz_);
}

void TextLines::fail_at(const char* kind, long long line, const std::string& what) {
    if (!problem_.empty()) return;
    problem_ = std::string(kind) + " file " + path_ + ", line " + std::to_string(line) + ": " + what + ".";
}

void TextLines::fail_line(const char* kind, const std::string& what) { fail_at(kind, line_number_, what); }

// Refills the buffer from the stream; false at the end or on a failure.
bool TextLines::fill() {
    if (at_end_ || !problem_.empty() || !gz_) return false;
    int n = gzread(gz_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
    int code = Z_OK;
    const char* message = gzerror(gz_, &code);
    if (n < 0 || (code != Z_OK && code != Z_STREAM_END)) {
        // A stream cut short reads as "unexpected end of file"; zlib puts
        // its own name of the file ("<fd:4>") before the message.
        std::string what = message && *message ? message : "damaged stream";
        if (what.rfind("<fd:", 0) == 0 && what.find(": ") != std::string::npos) what.erase(0, what.find(": ") + 2);
        problem_ = "gzip file " + path_ + ", byte " + std::to_string(static_cast<long long>(gzoffset(gz_))) +
                   " of the compressed stream: " + what +
                   " (the file is truncated or damaged).";
        return false;
    }
    if (n == 0) {
        at_end_ = true;
        return false;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    inflated_ += end_;
    // The inflated text becomes records held in memory and then the rows
    // the programs allocate: a stream beyond half the budget cannot be
    // read, and is refused before it fills memory or the disk.
    const std::size_t limit = memory_available() / 2;
    if (compressed_ && inflated_ > limit) {
        problem_ = "gzip file " + path_ + ", byte " + std::to_string(static_cast<long long>(gzoffset(gz_))) +
                   " of the compressed stream: it inflates beyond the memory budget (more than " +
                   std::to_string(limit) + " bytes).";
        return false;
    }
    return true;
}

bool TextLines::next(std::string& line) {
    line.clear();
    bool any = false;
    while (true) {
        if (begin_ == end_ && !fill()) break;
        any = true;
        const char* start = buffer_.data() + begin_;
        const void* newline = std::memchr(start, '\n', end_ - begin_);
        if (newline) {
            std::size_t n = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
            line.append(start, n);
            begin_ += n + 1;
            break;
        }
        line.append(start, end_ - begin_);
        begin_ = end_;
        if (line.size() > kLongestLine) {
            fail_at("Alignment", line_number_ + 1,
                    "the line is longer than " + std::to_string(kLongestLine) + " bytes: not an alignment");
            break;
        }
    }
    if (!problem_.empty() || !any) return false;
    consumed_ += line.size() + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++line_number_;
    return true;
}

bool TextLines::copy_rest(std::FILE* out) {
    while (true) {
        if (begin_ == end_ && !fill()) break;
        if (std::fwrite(buffer_.data() + begin_, 1, end_ - begin_, out) != end_ - begin_) {
            problem_ = "Can't write the temporary copy of " + path_ + ": " + std::strerror(errno);
            return false;
        }
        begin_ = end_;
    }
    return problem_.empty();
}

std::string first_word(const std::string& text, std::size_t from) {
    std::size_t begin = text.find_first_not_of(" \t", from);
    if (begin == std::string::npos) return std::string();
    std::size_t end = text.find_first_of(" \t", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

namespace {

// What each byte becomes in a record: an upper-case letter, '-' for a gap,
// or 0 for a character that is neither.
struct ResidueTable {
    char code[256] = {};
    ResidueTable() {
        for (int c = 'A'; c <= 'Z'; ++c) {
            code[c] = static_cast<char>(c);
            code[c - 'A' + 'a'] = static_cast<char>(c);
        }
        code[static_cast<unsigned char>('-')] = '-';
        code[static_cast<unsigned char>('.')] = '-';
    }
};

const ResidueTable kResidues;

}  // namespace

char append_residues(const std::string& text, std::size_t from, std::size_t to, std::string& row) {
    to = std::min(to, text.size());
    if (from >= to) return 0;
    const std::size_t start = row.size();
    row.resize(start + (to - from));
    char* out = &row[start];
    for (std::size_t i = from; i < to; ++i) {
        const char c = kResidues.code[static_cast<unsigned char>(text[i])];
        if (c == 0) {
            row.resize(start + (i - from));
            return text[i];
        }
        *out++ = c;
    }
    return 0;
}

std::string describe_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7f) return std::string("'") + c + "'";
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte 0x%02X", u);
    return hex;
}

}  // namespace seqio
