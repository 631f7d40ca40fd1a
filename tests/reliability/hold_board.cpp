// The other program of the fault matrix: claims a board through the device
// layer, as kavo and kavo-cli do, and keeps it until its standard input
// closes.
//
//   kavo-hold-board LETTER     (the board found through KAVO_DRIVES)
#include "device/device_link.h"
#include "device/platform/platform.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char **argv) {
    const char letter = argc > 1 ? argv[1][0] : 'E';
    if (findDevice(letter) == 0) {
        std::fprintf(stderr, "kavo-hold-board: no board at %c\n", letter);
        return 1;
    }
    platform::DriveHolder holder;
    std::string problem;
    const std::unique_ptr<platform::DriveLock> claim =
        platform::lockDrive(letter, "kavo-hold-board", holder, problem);
    if (!claim) {
        std::fprintf(stderr, "kavo-hold-board: not claimed: %s (held by %ld)\n", problem.c_str(),
                     holder.pid);
        return 1;
    }
    std::puts("holding");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
