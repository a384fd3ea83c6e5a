// The name<TAB>group lists of --groups: which line is a header, which
// sequence a name means, which sequences are of no group.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pipeline/group_labels.h"

namespace {

// A file of the given text, removed when the test ends.
class labels_file {
public:
    explicit labels_file(const std::string& text) {
        char name[] = "/tmp/group_labels_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        std::ofstream(path_) << text;
    }
    ~labels_file() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::vector<std::string> kNames{"kin1 protein kinase", "kin2/5-28", "hyd1", "hyd2", "tra1", "kin1"};

TEST(GroupLabels, HeaderCommentsNoGroupAndFirstLineCount) {
    const labels_file file(
        "# groups\nname\tgroup\n\nkin2/5-28\tkinase\nhyd1\thydrolase\textra field\nhyd2\tNA\nkin1\tkinase\n"
        "tra1\t\nhyd1\tkinase\nnobody\tkinase\r\n");
    const grovet::group_labels labels = grovet::read_group_labels(file.path(), kNames);
    ASSERT_EQ(labels.status, grovet::group_labels_status::ok);
    EXPECT_EQ(labels.group_names, (std::vector<std::string>{"kinase", "hydrolase"}));
    // "kin1" is the whole name of the last sequence, not the first word of
    // the first; hyd2 (NA), tra1 (empty) and the unnamed first have no group.
    EXPECT_EQ(labels.group_of, (std::vector<int>{-1, 0, 1, -1, -1, 0}));
    EXPECT_EQ(labels.unknown_names, (std::vector<std::string>{"nobody"}));
}

TEST(GroupLabels, FirstWordNamesASequenceAndAFirstLineMayBeData) {
    const labels_file file("kin1\tkinase\ntra1\ttransferase\n");
    const std::vector<std::string> names{"kin1 protein kinase", "tra1 x", "tra1 y"};
    const grovet::group_labels labels = grovet::read_group_labels(file.path(), names);
    ASSERT_EQ(labels.status, grovet::group_labels_status::ok);
    EXPECT_EQ(labels.group_of, (std::vector<int>{0, 1, 1}));
}

TEST(GroupLabels, NoSequenceWithAGroupAndNoFile) {
    const labels_file file("name\tgroup\nhyd1 hydrolase\nhyd2\tNA\n");
    EXPECT_EQ(grovet::read_group_labels(file.path(), kNames).status, grovet::group_labels_status::no_labelled_sequence);
    EXPECT_EQ(grovet::read_group_labels("/nonexistent/labels.tsv", kNames).status,
              grovet::group_labels_status::cannot_open);
    EXPECT_EQ(grovet::read_group_labels("/tmp", kNames).status, grovet::group_labels_status::cannot_open);
}

TEST(GroupLabels, RowsOfNoGroupAreZeroAndEmptiedGroupsNamed) {
    const labels_file file("kin2/5-28\tkinase\nhyd1\thydrolase\nhyd2\thydrolase\ntra1\ttransferase\n");
    const grovet::group_labels labels = grovet::read_group_labels(file.path(), kNames);
    const std::vector<int> kept{0, 1, 2, 3};  // tra1 removed by the cleaning
    std::vector<std::string> members;
    EXPECT_EQ(grovet::group_without_kept_members(labels, kept, kNames, members), 2);
    EXPECT_EQ(members, (std::vector<std::string>{"tra1"}));
    const grovet::group_set groups = grovet::label_groups(labels, {0, 1, 2, 3, 4});
    ASSERT_EQ(groups.basic, 3);
    EXPECT_EQ(groups.membership.Nrows(), 5);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(groups.membership.element(0, b), 0.0);
    EXPECT_EQ(groups.records[1].name, "hydrolase");
    EXPECT_EQ(groups.records[1].size, 2);
    EXPECT_EQ(groups.membership.element(4, 2), 1.0);
}

}  // namespace
