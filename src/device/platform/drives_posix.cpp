/*
 * Finds the directories that stand for drive letters, afresh on each call, with nothing cached
 * between calls. currentDrives picks the source: the KAVO_DRIVES text if set, otherwise the mount
 * table. The mount route reads the whole table as text and passes it to the parser along with two
 * callbacks, so that only those callbacks consult /sys and /dev/disk/by-label. Both routes yield
 * upper-case letters, each at most once, which the lookups by letter and the drive bit mask rely
 * on.
 */
#include "device/platform/drives_posix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace platform {

std::vector<Drive> drivesFromOverride(const char *value) {
    std::vector<Drive> drives;
    std::string list(value);
    size_t start = 0;
    // The bound is inclusive, so "E=/a;" takes one last pass with start 5 and an empty entry,
    // which the length test drops. That pass sets start past the size and ends the loop.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string entry = list.substr(start, end - start);
        start = end + 1;
        // Three characters are the least that hold a letter, the '=' and a directory, so "E=" is
        // skipped and a root is never empty; mapPath treats an empty root as no drive.
        if (entry.size() < 3 || entry[1] != '=') {
            continue;
        }
        char letter = entry[0];
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
        // presentDrives shifts a bit by letter - 'A', so nothing outside A to Z may get through.
        if (letter < 'A' || letter > 'Z') {
            continue;
        }
        std::string dir = entry.substr(2);
        // Only the label is taken from the trimmed copy; the root stays as given. "e=/mnt/card/"
        // becomes letter E, root "/mnt/card/", label "card", while "/" keeps its one slash and is
        // its own label.
        std::string trimmed = dir;
        while (trimmed.size() > 1 && trimmed.back() == '/') {
            trimmed.pop_back();
        }
        const size_t slash = trimmed.rfind('/');
        std::string label =
            slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
        // A later entry for the same letter wins, as a later assignment would.
        drives.erase(std::remove_if(drives.begin(), drives.end(),
                                    [letter](const Drive &d) { return d.letter == letter; }),
                     drives.end());
        drives.push_back({letter, dir, label});
    }
    return drives;
}

namespace {

// Mount table fields escape blanks and backslashes as \ooo.
std::string unescapeOctal(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte: "\040" gives 32, a blank. The
        // length test makes sure that three characters follow the backslash; otherwise it is
        // copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            const std::string digits = text.substr(i + 1, 3);
            out.push_back(static_cast<char>(std::strtol(digits.c_str(), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// udev names labels in /dev/disk/by-label with \xNN escapes.
std::string unescapeHex(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out.push_back(
                static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16)));
            // Together with the loop's own increment this steps over all four characters of the
            // escape.
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Takes one read of up to 256 bytes, enough for a one-character flag. An empty file still returns
// true, so the caller has to check for empty text.
bool readSmallFile(const std::string &path, std::string &out) {
    FILE *f = std::fopen(path.c_str(), "re");
    if (f == nullptr) {
        return false;
    }
    char buf[256];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    out.assign(buf, n);
    return true;
}

// A block device counts as removable when the kernel flags its disk so, or
// when it sits on a USB bus (card readers and sticks often lack the flag).
bool blockDeviceIsRemovable(unsigned major, unsigned minor) {
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major, minor);
    // The link resolves to the device's place in the /sys tree, whose path names the buses it
    // hangs from.
    char *real = realpath(link, nullptr);
    if (real == nullptr) {
        return false;
    }
    std::string device(real);
    std::free(real);
    if (device.find("/usb") != std::string::npos) {
        return true;
    }
    struct stat st;
    std::string disk = device;
    // Only a partition's directory has a "partition" entry, and the removable flag belongs to the
    // whole disk one level up: ".../block/sdb/sdb1" is cut to ".../block/sdb".
    if (::stat((device + "/partition").c_str(), &st) == 0) {
        disk = device.substr(0, device.rfind('/'));
    }
    std::string flag;
    return readSmallFile(disk + "/removable", flag) && !flag.empty() && flag[0] == '1';
}

// The by-label entries are links named after the label, so both sides are resolved to real device
// paths before they are compared. A source that doesn't resolve, or that no link points to, gives
// an empty label.
std::string labelOfDevice(const std::string &source) {
    char *device = realpath(source.c_str(), nullptr);
    if (device == nullptr) {
        return {};
    }
    std::string wanted(device);
    std::free(device);
    std::string label;
    if (DIR *dir = opendir("/dev/disk/by-label")) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::string link = std::string("/dev/disk/by-label/") + entry->d_name;
            char *target = realpath(link.c_str(), nullptr);
            if (target != nullptr) {
                if (wanted == target) {
                    label = unescapeHex(entry->d_name);
                }
                std::free(target);
            }
            if (!label.empty()) {
                break;
            }
        }
        closedir(dir);
    }
    return label;
}

} // namespace

std::vector<Drive> drivesFromMountTable(const std::string &mountinfo, const BlockDevices &devices) {
    // The device numbers travel with the drive through the sort, because duplicates are dropped
    // only afterwards.
    struct Found {
        Drive drive;
        unsigned major;
        unsigned minor;
    };
    std::vector<Found> found;
    size_t start = 0;
    while (start < mountinfo.size()) {
        size_t end = mountinfo.find('\n', start);
        if (end == std::string::npos) {
            end = mountinfo.size();
        }
        const std::string line = mountinfo.substr(start, end - start);
        start = end + 1;
        // id parent major:minor root mountpoint options [optional...] - fstype source ...
        std::vector<std::string> fields;
        size_t p = 0;
        while (p < line.size()) {
            while (p < line.size() && line[p] == ' ') {
                ++p;
            }
            size_t q = p;
            while (q < line.size() && line[q] != ' ') {
                ++q;
            }
            if (q > p) {
                fields.push_back(line.substr(p, q - p));
            }
            p = q;
        }
        // The number of optional fields varies, so the source is counted from the dash, not from
        // the line's start. In "36 35 8:17 / /media/CARD rw shared:1 - vfat /dev/sdb1 rw" the dash
        // is field 7 and the source field 9.
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 3) {
            continue;
        }
        unsigned major = 0;
        unsigned minor = 0;
        // Major 0 marks mounts without a block device, such as tmpfs. A root other than "/" means
        // that only a subdirectory of the volume is mounted there.
        if (std::sscanf(fields[2].c_str(), "%u:%u", &major, &minor) != 2 || major == 0 ||
            fields[3] != "/") {
            continue;
        }
        if (!devices.removable || !devices.removable(major, minor)) {
            continue;
        }
        const std::string mountPoint = unescapeOctal(fields[4]);
        const std::string source = unescapeOctal(*(dash + 2));
        std::string label = devices.label ? devices.label(source) : std::string();
        if (label.empty()) {
            const size_t slash = mountPoint.rfind('/');
            label = slash == std::string::npos ? mountPoint : mountPoint.substr(slash + 1);
        }
        // Letter 0 is a placeholder; the real one depends on the sorted order.
        found.push_back({{0, mountPoint, label}, major, minor});
    }
    // Sorting makes the letters independent of the order of mounting. They still shift when a
    // volume with an earlier path appears, which is why holdDrive pins a root.
    std::sort(found.begin(), found.end(),
              [](const Found &a, const Found &b) { return a.drive.root < b.drive.root; });
    // Two letters for one volume would let two runs reach the same board
    // under different names; the first mount path stands for it.
    std::vector<Drive> drives;
    std::vector<std::pair<unsigned, unsigned>> seen;
    char letter = 'D';
    for (Found &entry : found) {
        const std::pair<unsigned, unsigned> device{entry.major, entry.minor};
        if (std::find(seen.begin(), seen.end(), device) != seen.end()) {
            continue;
        }
        // D to Z gives 23 letters; volumes beyond that are left out. Duplicates were skipped above
        // and use up no letter.
        if (letter > 'Z') {
            break;
        }
        seen.push_back(device);
        entry.drive.letter = letter++;
        drives.push_back(entry.drive);
    }
    return drives;
}

namespace {

std::vector<Drive> drivesFromMounts() {
    std::string table;
    FILE *f = std::fopen("/proc/self/mountinfo", "re");
    if (f == nullptr) {
        return {};
    }
    char chunk[4096];
    size_t n;
    // Files under /proc report no usable size, so the table is read in chunks until nothing more
    // comes.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        table.append(chunk, n);
    }
    std::fclose(f);
    return drivesFromMountTable(table, {blockDeviceIsRemovable, labelOfDevice});
}

} // namespace

std::vector<Drive> currentDrives() {
    // A variable that is set but empty still counts: it yields no drives, and the mount table is
    // not consulted.
    if (const char *value = std::getenv("KAVO_DRIVES")) {
        return drivesFromOverride(value);
    }
    return drivesFromMounts();
}

} // namespace platform
