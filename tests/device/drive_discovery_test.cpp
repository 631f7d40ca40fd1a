// Drive discovery from mount tables as a desktop leaves them: the fixture
// files under mount_tables/ are /proc/self/mountinfo texts, and the block
// devices' removable flags and labels are given beside each.
#include "device/platform/drives_posix.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::BlockDevices;
using platform::Drive;

std::string mountTable(const std::string &name) {
    std::ifstream in(std::string(KAVO_MOUNT_TABLES) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// The removable disks of the fixtures (a USB stick, the board) and the
// labels udev found; the system disks 8:1-8:3 and 259:1 are fixed.
BlockDevices fixtureDevices() {
    static const std::set<std::pair<unsigned, unsigned>> removable = {{8, 17}, {8, 33}, {8, 49}};
    static const std::map<std::string, std::string> labels = {{"/dev/sdb1", "KAVO"},
                                                              {"/dev/sdd1", "BOARD"}};
    return {[](unsigned major, unsigned minor) {
                return removable.count({major, minor}) > 0;
            },
            [](const std::string &source) {
                const auto found = labels.find(source);
                return found == labels.end() ? std::string() : found->second;
            }};
}

std::string describe(const std::vector<Drive> &drives) {
    std::string text;
    for (const Drive &drive : drives)
        text += std::string(1, drive.letter) + "=" + drive.root + " [" + drive.label + "]\n";
    return text;
}

struct DiscoveryCase {
    const char *table;
    std::vector<Drive> expected;
};

void PrintTo(const DiscoveryCase &c, std::ostream *out) {
    *out << c.table;
}

class DriveDiscovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(DriveDiscovery, FindsTheRemovableVolumesMountedWhole) {
    const DiscoveryCase &c = GetParam();
    EXPECT_EQ(describe(platform::drivesFromMountTable(mountTable(c.table), fixtureDevices())),
              describe(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    MountTables, DriveDiscovery,
    ::testing::Values(
        // The desktop mounts sticks under /media/<user>/<label>; blanks and
        // backslashes in the path come escaped. A volume without a label is
        // named after its mount directory. The system disk, its EFI
        // partition and the portal's FUSE mount are not drives.
        DiscoveryCase{"desktop_stick.txt",
                      {{'D', "/media/ana/Ana's stick \\ 2", "Ana's stick \\ 2"},
                       {'E', "/media/ana/GB CART", "KAVO"}}},
        // Mounted read-only it is still the drive the user plugged in: the
        // first command written to it fails and says so.
        DiscoveryCase{"read_only.txt", {{'D', "/media/ana/BOARD", "BOARD"}}},
        // One volume, one letter, whatever the number of its mount paths;
        // a folder of it bound elsewhere is no volume root.
        DiscoveryCase{"mounted_twice.txt", {{'D', "/media/ana/BOARD", "KAVO"}}},
        // Fixed disks, SCSI or NVMe, and memory file systems: none.
        DiscoveryCase{"fixed_disk.txt", {}}),
    [](const ::testing::TestParamInfo<DiscoveryCase> &info) {
        std::string name = info.param.table;
        name = name.substr(0, name.find('.'));
        std::string camel;
        bool up = true;
        for (char c : name) {
            if (c == '_') {
                up = true;
            } else {
                camel.push_back(up ? static_cast<char>(c - 'a' + 'A') : c);
                up = false;
            }
        }
        return camel;
    });

// Without the removable flags nothing counts as removable: the program never
// offers the system disk as a board.
TEST(DriveDiscoveryFacts, UnknownDevicesAreNotDrives) {
    EXPECT_TRUE(platform::drivesFromMountTable(mountTable("desktop_stick.txt"), {}).empty());
}

// Letters run from D to Z; a twenty-fourth removable volume gets none.
TEST(DriveDiscoveryFacts, LettersStopAtZ) {
    std::string table;
    for (int i = 0; i < 25; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%d 22 8:%d / /media/ana/S%02d rw - vfat /dev/sdx%d rw\n",
                      100 + i, 16 + i, i, i);
        table += line;
    }
    const BlockDevices all{[](unsigned, unsigned) { return true; },
                           [](const std::string &) { return std::string(); }};
    const std::vector<Drive> drives = platform::drivesFromMountTable(table, all);
    ASSERT_EQ(drives.size(), 23u);
    EXPECT_EQ(drives.front().root, "/media/ana/S00");
    EXPECT_EQ(drives.back().letter, 'Z');
    EXPECT_EQ(drives.back().root, "/media/ana/S22");
}

} // namespace
