// Frames as the program lays them out, for driving the board model directly.
#pragma once

#include "board.h"
#include "device/frames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace frametest {

using Frame = std::vector<uint8_t>;

// Each field that is not set later stays zero. The result has no check yet and must go through
// stamped() before the board accepts it.
inline Frame blank(uint8_t group, uint8_t code) {
    Frame f(kFrameSize, 0);
    f[kFrameGroupOffset] = group;
    f[kFrameCodeOffset] = code;
    return f;
}

// Stamping has to be the last step, since a byte changed afterwards makes the check fail.
inline Frame stamped(Frame f) {
    stampFrame(f.data());
    return f;
}

inline Frame boardCommand(uint8_t code) {
    return stamped(blank(GroupBoard, code));
}

// The address is stored low byte first: 0x2000 becomes 0x00, 0x20.
inline Frame gbBusWrite(uint16_t address, uint8_t value) {
    Frame f = blank(GroupGb, CmdGbBusWrite);
    f[kGbAddressOffset] = static_cast<uint8_t>(address);
    f[kGbAddressOffset + 1] = static_cast<uint8_t>(address >> 8);
    f[kGbValueOffset] = value;
    return stamped(f);
}

// CmdGbRamWrite / CmdGbFlashWrite(Alt) with the data as given (the caller
// enciphers flash heads).
inline Frame gbData(uint8_t code, uint16_t address, const std::vector<uint8_t> &data) {
    // The data must fit between kGbDataOffset and the end of the frame, because the copy has no
    // check of its own.
    Frame f = blank(GroupGb, code);
    f[kGbAddressOffset] = static_cast<uint8_t>(address);
    f[kGbAddressOffset + 1] = static_cast<uint8_t>(address >> 8);
    f[kGbLengthOffset] = static_cast<uint8_t>(data.size());
    f[kGbLengthOffset + 1] = static_cast<uint8_t>(data.size() >> 8);
    std::copy(data.begin(), data.end(), f.begin() + kGbDataOffset);
    return stamped(f);
}

inline Frame gba(uint8_t code, uint32_t address, uint16_t length,
                 const std::vector<uint8_t> &data = {}) {
    // Address and length go in low byte first. The length is given apart from the data, so a read
    // request can name a length and carry no bytes. Data that is given must fit behind
    // kGbaDataOffset.
    Frame f = blank(GroupGba, code);
    for (int i = 0; i < 4; ++i)
        f[kGbaAddressOffset + i] = static_cast<uint8_t>(address >> (8 * i));
    f[kGbaLengthOffset] = static_cast<uint8_t>(length);
    f[kGbaLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
    std::copy(data.begin(), data.end(), f.begin() + kGbaDataOffset);
    return stamped(f);
}

inline void send(board::Board &b, const Frame &f) {
    b.receive(f.data(), f.size());
}

// Joins the frames so that the board gets them in one receive() call, as from one write.
inline void send(board::Board &b, const std::vector<Frame> &frames) {
    std::vector<uint8_t> all;
    for (const Frame &f : frames)
        all.insert(all.end(), f.begin(), f.end());
    b.receive(all.data(), all.size());
}

inline void enterGb(board::Board &b) {
    // The order matters: the select leaves the board idle, and the init is ignored unless its bus
    // was selected first.
    send(b, {boardCommand(CmdSelectGb), stamped(blank(GroupGb, CmdGbInit))});
}

inline void enterGba(board::Board &b) {
    send(b, {boardCommand(CmdSelectGba), stamped(blank(GroupGba, CmdGbaInit))});
}

inline std::vector<uint8_t> window(board::Board &b, uint64_t offset, size_t len) {
    std::vector<uint8_t> out(len);
    // A negative result, meaning an error, becomes an empty vector, and a short read a shorter
    // one. Tests that need the error code call readWindow themselves.
    const int64_t n = b.readWindow(offset, out.data(), len);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

inline std::vector<uint8_t> replyBytes(board::Board &b, size_t len, uint64_t offset = 0) {
    std::vector<uint8_t> out(len);
    const int64_t n = b.readReply(offset, out.data(), len);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

} // namespace frametest
