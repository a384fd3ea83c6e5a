// The "/start-end" range of a name: read as Jalview reads it, so that a
// reference's numbers in grovet's tables and in Jalview agree.
#include "seqio/name_range.h"

#include <gtest/gtest.h>

namespace {

struct range_case {
    const char* name;
    bool present;
    const char* id;
    long start;
    long end;
};

const range_case kCases[] = {
    {"CDC15_YEAST/25-272", true, "CDC15_YEAST", 25, 272},
    {"CDC15_YEAST/25-272 Cell division control protein", true, "CDC15_YEAST", 25, 272},
    {"  kin2/5-28  ", true, "kin2", 5, 28},
    {"sp|P12345|NAME/1-1", true, "sp|P12345|NAME", 1, 1},
    {"a/b/3-9", true, "a/b", 3, 9},
    {"kin2", false, "kin2", 1, 0},
    {"kin2/0-28", false, "kin2/0-28", 1, 0},          // Jalview numbers from 1
    {"kin2/28-5", false, "kin2/28-5", 1, 0},          // backwards
    {"kin2/5-", false, "kin2/5-", 1, 0},
    {"kin2/-5", false, "kin2/-5", 1, 0},
    {"kin2/5-28x", false, "kin2/5-28x", 1, 0},
    {"kin2/+5-28", false, "kin2/+5-28", 1, 0},
    {"kin2/5-2147483648", false, "kin2/5-2147483648", 1, 0},  // beyond Java's int
    {"kin2/12345678901-12345678902", false, "kin2/12345678901-12345678902", 1, 0},
    {"x 1/5-28", false, "x", 1, 0},                   // the range of another word
    {"", false, "", 1, 0},
};

TEST(NameRange, ReadsTheRangeOfTheFirstWordOnly) {
    for (const range_case& c : kCases) {
        const seqio::NameRange r = seqio::name_range(c.name);
        EXPECT_EQ(r.present, c.present) << c.name;
        EXPECT_EQ(r.id, c.id) << c.name;
        if (!c.present) continue;
        EXPECT_EQ(r.start, c.start) << c.name;
        EXPECT_EQ(r.end, c.end) << c.name;
    }
}

}  // namespace
