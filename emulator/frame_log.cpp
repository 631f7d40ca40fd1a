/*
 * Renders one command frame as a single line of log text, without changing it or judging it.
 * describeFrame() takes the name from commandName(), then adds the fields that fit the frame's
 * group, the check result the caller passes in, and the caller's note.
 */
#include "frame_log.h"

#include "device/frames.h"
#include "device/little_endian.h"

#include <cstdio>

namespace board {

// The same code may mean different things in different groups, so the group is settled first. An
// unknown pair gives an empty string, not null, which lets describeFrame() test the first
// character. The names are literals, so nobody frees them.
const char *commandName(uint8_t group, uint8_t code) {
    switch (group) {
    case GroupBoard:
        switch (code) {
        case CmdSelectGb:
            return "CmdSelectGb";
        case CmdSelectGba:
            return "CmdSelectGba";
        case CmdGetWriteKey:
            return "CmdGetWriteKey";
        }
        break;
    case GroupGb:
        switch (code) {
        case CmdGbInit:
            return "CmdGbInit";
        case CmdGbRamWrite:
            return "CmdGbRamWrite";
        case CmdGbBusWrite:
            return "CmdGbBusWrite";
        case CmdGbFlashWrite:
            return "CmdGbFlashWrite";
        case CmdGbFlashWriteAlt:
            return "CmdGbFlashWriteAlt";
        }
        break;
    case GroupGba:
        switch (code) {
        case CmdGbaInit:
            return "CmdGbaInit";
        case CmdGbaRomAddress:
            return "CmdGbaRomAddress";
        case CmdGbaSaveErase:
            return "CmdGbaSaveErase";
        case CmdGbaFlash64Read:
            return "CmdGbaFlash64Read";
        case CmdGbaFlash128Read:
            return "CmdGbaFlash128Read";
        case CmdGbaFlash64Write:
            return "CmdGbaFlash64Write";
        case CmdGbaFlash128Write:
            return "CmdGbaFlash128Write";
        case CmdGbaEeprom4kRead:
            return "CmdGbaEeprom4kRead";
        case CmdGbaEeprom64kRead:
            return "CmdGbaEeprom64kRead";
        case CmdGbaEeprom4kWrite:
            return "CmdGbaEeprom4kWrite";
        case CmdGbaEeprom64kWrite:
            return "CmdGbaEeprom64kWrite";
        case CmdGbaSramWrite:
            return "CmdGbaSramWrite";
        case CmdGbaSramRead:
            return "CmdGbaSramRead";
        }
        break;
    }
    return "";
}

// The frame must reach past the last field read for its group, since no length is passed to check.
// Fields are printed even when crcOk is false, so the values in such a line may be damaged.
std::string describeFrame(uint64_t number, const uint8_t *frame, bool crcOk,
                          const std::string &note) {
    const uint8_t group = frame[kFrameGroupOffset];
    const uint8_t code = frame[kFrameCodeOffset];
    const char *name = commandName(group, code);
    char line[256];
    // snprintf returns the length it wanted to write, which is used as the string length below.
    // That holds only while the text fits; the longest name and number stay under 100 characters.
    int n =
        std::snprintf(line, sizeof line, "frame %llu: group=0x%02X code=0x%02X%s%s",
                      static_cast<unsigned long long>(number), group, code, *name ? " " : "", name);
    std::string text(line, static_cast<size_t>(n));
    if (group == GroupGb) {
        const uint32_t address = le16(frame + kGbAddressOffset);
        // A bus write shows its value byte where the other GB commands, unknown codes included,
        // show a length: address=0x2000 value=0x01.
        if (code == CmdGbBusWrite)
            n = std::snprintf(line, sizeof line, " address=0x%04X value=0x%02X", address,
                              frame[kGbValueOffset]);
        else
            n = std::snprintf(line, sizeof line, " address=0x%04X length=%u", address,
                              le16(frame + kGbLengthOffset));
        text.append(line, static_cast<size_t>(n));
    } else if (group == GroupGba) {
        const uint32_t address = le32(frame + kGbaAddressOffset);
        // Six digits is a minimum width: 0x1234 prints as 0x001234, while an address above 24 bits
        // still prints in full.
        n = std::snprintf(line, sizeof line, " address=0x%06X length=%u", address,
                          le16(frame + kGbaLengthOffset));
        text.append(line, static_cast<size_t>(n));
    }
    text += crcOk ? " crc=ok" : " crc=BAD";
    if (!note.empty())
        text += "; " + note;
    return text;
}

} // namespace board
