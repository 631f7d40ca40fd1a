// One line per frame for --log: what arrived, whether its check held, and
// what the board made of it.
//
//   frame 12: group=0x02 code=0x0D CmdGbBusWrite address=0x00AA value=0x98 crc=ok
//   frame 13: group=0x03 code=0x11 CmdGbaSramRead address=0x000000 length=4096 crc=ok
//   frame 14: group=0x02 code=0x0D CmdGbBusWrite address=0x2000 value=0x01 crc=BAD; ignored
#pragma once

#include <cstdint>
#include <string>

namespace board {

// The command's name, or an empty string for a group/code the board does not know.
const char *commandName(uint8_t group, uint8_t code);

// The line for one frame, without a trailing newline. note (may be empty)
// is appended after "; ".
std::string describeFrame(uint64_t number, const uint8_t *frame, bool crcOk,
                          const std::string &note);

} // namespace board
