// The board's drive and its three channel files. Plain integers in, plain
// integers out: 0 is failure, callers choose the words.
#pragma once

#include <cstdint>

// Process-wide link state, zero at start. Written by probeDrive().
struct DeviceLink {
    char deviceLetter = 0;           // 0: no board known; every channel path then fails
    char driverLabel[256] = {};      // volume label of the last removable drive probed
    uint8_t deviceFirmware[16] = {}; // identification block at 0x8000 of the reply file
};
DeviceLink &deviceLink();

// Channel file names at the root of the board's drive.
inline constexpr const char *kCommandFile = "CMD.CMD";
inline constexpr const char *kReplyFile = "V-DRIVER.DMP";
inline constexpr const char *kRomWindowFile = "DUMP.ROM";
inline constexpr uint32_t kFirmwareOffset = 0x8000;

// Path of a channel file on the current board drive ("E:\CMD.CMD"); the
// platform layer maps it onto the operating system.
void channelPath(char *out, const char *fileName); // out: 256 bytes

int findDevice(char letter); // 0 scans D..Z
int probeDrive(char letter);
// 1 while the board found last is still where it was found, 0 once its
// drive has gone (unplugged, unmounted, or no longer answering at all).
int deviceStillPresent();
int readReply(uint32_t offset, void *dst, uint32_t len);
int readRomWindow(uint32_t offset, void *dst, uint32_t len);
int readUnbuffered(const char *path, void *dst, uint32_t len, uint32_t offset);
int writeWholeFile(const char *path, const void *data, uint32_t len);

// The user's input file (ROM or save), read whole by the operation worker.
struct InputFile;
InputFile *openInputFile(const char *path);
int readInputFile(InputFile *handle, void *dst, uint32_t len);
void closeInputFile(InputFile *handle);
