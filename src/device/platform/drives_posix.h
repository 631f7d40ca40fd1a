// Which directories stand for drive letters on a POSIX system: the removable
// volumes the system has mounted, or the list KAVO_DRIVES gives instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Drive {
    char letter;
    std::string root;  // directory the drive's root maps to
    std::string label; // volume label
};

// What the mount table does not say about a block device: whether it is
// removable, and the volume label of a mount's source (empty when it has
// none; the mount directory's name stands in).
struct BlockDevices {
    std::function<bool(unsigned major, unsigned minor)> removable;
    std::function<std::string(const std::string &source)> label;
};

// The drives in a mount table in the form of /proc/self/mountinfo: every
// removable volume mounted whole, one letter per volume (a volume mounted
// at several places gets the first of its mount paths), lettered from D in
// the order of their mount paths. Reads nothing but its arguments.
std::vector<Drive> drivesFromMountTable(const std::string &mountinfo, const BlockDevices &devices);

// "X=DIR;Y=DIR": every well-formed entry is a removable drive rooted at DIR
// and labelled with DIR's last component.
std::vector<Drive> drivesFromOverride(const char *value);

// The drives now: KAVO_DRIVES when it is set, else this system's mount
// table, /sys and /dev/disk/by-label.
std::vector<Drive> currentDrives();

} // namespace platform
