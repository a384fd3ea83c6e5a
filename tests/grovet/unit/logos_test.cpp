// The groups' logos against heights worked out by hand: log2(20) = 4.321928
// bits, less the entropy of the weighted residues, less the small-sample
// correction 19 / (2 ln 2 n), shared out by frequency.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scores/logos.h"

namespace {

struct logo_case {
    const char* what;
    std::vector<std::string> rows;  // one column each
    std::vector<int> group_of;
    std::vector<double> weights;
    double sequences, gaps, information;
    std::string letters;            // lowest first
    std::vector<double> bits;
};

const logo_case kCases[] = {
    // A, A, C with weights 10, 10, 20: half A, half C, H = 1 bit, n = 40,
    // correction 19 / (2 ln 2 * 40) = 0.342640; the gap row (5) and the row
    // of the other group do not count.
    {"two letters by weight", {"A", "A", "C", "-", "W"}, {0, 0, 0, 0, 1}, {10, 10, 20, 5, 100}, 40, 5,
     2.979288, "AC", {1.489644, 1.489644}},
    // Thirty W of weight 1: H = 0, correction 19 / (2 ln 2 * 30) = 0.456853.
    {"one letter", std::vector<std::string>(30, "W"), std::vector<int>(30, 0), std::vector<double>(30, 1), 30, 0,
     3.865075, "W", {3.865075}},
    // Four L, two K, two D of weight 1, and an X, which is no amino acid:
    // H = 1.5, n = 8, correction 1.713200.
    {"three letters and an X", {"L", "L", "K", "D", "L", "K", "L", "D", "X"}, std::vector<int>(9, 0),
     std::vector<double>(9, 1), 8, 1, 1.108728, "DKL", {0.277182, 0.277182, 0.554364}},
    // Two sequences say nothing: the correction (6.85 bits) is more than there is.
    {"too few sequences", {"A", "A"}, {0, 0}, {1, 1}, 2, 0, 0, "A", {0}},
    {"no residue", {"-", "."}, {0, 0}, {1, 1}, 0, 2, 0, "", {}},
};

TEST(Logos, LetterHeightsAreThoseWorkedOutByHand) {
    for (const logo_case& c : kCases) {
        SCOPED_TRACE(c.what);
        const grovet::group_logo logo = grovet::logo_of_group(c.rows, c.group_of, c.weights, 0, 0);
        EXPECT_NEAR(logo.sequences, c.sequences, 1e-9);
        EXPECT_NEAR(logo.gaps, c.gaps, 1e-9);
        EXPECT_NEAR(logo.information, c.information, 1e-6);
        ASSERT_EQ(logo.letters.size(), c.letters.size());
        for (std::size_t k = 0; k < c.letters.size(); ++k) {
            EXPECT_EQ(logo.letters[k].letter, c.letters[k]);
            EXPECT_NEAR(logo.letters[k].bits, c.bits[k], 1e-6);
        }
    }
}

TEST(Logos, EveryGroupOfEveryColumnInOrder) {
    const std::vector<std::string> rows = {"AW", "AW", "CW", "CY"};
    const std::vector<grovet::column_logo> logos =
        grovet::logos_of_columns(rows, {0, 0, 1, 1}, {1, 1, 1, 1}, {2, 1}, 2);
    ASSERT_EQ(logos.size(), 2u);
    EXPECT_EQ(logos[0].column, 2);
    EXPECT_EQ(logos[1].column, 1);
    ASSERT_EQ(logos[1].groups.size(), 2u);
    EXPECT_EQ(logos[1].groups[0].letters.at(0).letter, 'A');
    EXPECT_EQ(logos[1].groups[1].letters.at(0).letter, 'C');
    EXPECT_EQ(logos[0].groups[1].letters.size(), 2u);  // W and Y
}

}  // namespace
