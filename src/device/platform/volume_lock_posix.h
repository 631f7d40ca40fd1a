// Claims on boards shared by every process of the machine: a lock file per
// volume in the system's temporary folder, locked with flock(), which the
// kernel releases when the holder's file is closed, also by its death.
#pragma once

#include "device/platform/platform.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace platform {

// The claim on the volume whose root directory is (device, inode).
std::unique_ptr<DriveLock> lockVolume(dev_t device, ino_t inode, const std::string &program,
                                      DriveHolder &holder, std::string &problem);

} // namespace platform
