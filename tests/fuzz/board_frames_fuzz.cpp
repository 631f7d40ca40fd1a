// The emulated board's frame handling for every kind of cartridge: command
// writes of whole frames (stamped, so they pass the check, or left as the
// input has them), writes with a partial frame, and reads of the reply file
// and the ROM window in between. Time is the harness's own, stepped by the
// input, so flash erases end without waiting.
#include "board.h"
#include "cart_builder.h"
#include "device/frames.h"
#include "gb_flash_cart.h"
#include "gb_mgba_cart.h"
#include "gba_cart.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// The GB controllers the header's type byte can name, each with RAM sized
// as such a cartridge has it.
struct GbKind {
    uint8_t cartType;
    uint8_t ramSizeCode;
};
const GbKind kGbKinds[] = {
    {0x00, 0x00}, // no controller
    {0x03, 0x03}, // MBC1 + RAM + battery
    {0x06, 0x00}, // MBC2, RAM inside the controller
    {0x10, 0x03}, // MBC3 + clock + RAM
    {0x1B, 0x04}, // MBC5 + RAM + battery
    {0x22, 0x00}, // MBC7, serial EEPROM
    {0xFC, 0x04}, // camera
    {0xFE, 0x02}, // HuC-3
    {0xFF, 0x02}, // HuC-1
};

const board::GbaSaveType kGbaSaves[] = {
    board::GbaSaveType::None,     board::GbaSaveType::Sram,     board::GbaSaveType::Flash64,
    board::GbaSaveType::Flash128, board::GbaSaveType::Eeprom4k, board::GbaSaveType::Eeprom64k,
};

// The images are built once; every run starts from a fresh cartridge on them.
const std::vector<uint8_t> &gbRom(size_t kind) {
    static std::vector<std::vector<uint8_t>> roms;
    if (roms.empty()) {
        for (const GbKind &gb : kGbKinds) {
            testcart::GbCartBuild build;
            build.cartType = gb.cartType;
            build.romSizeCode = 0x01; // four banks: enough to tell them apart
            build.ramSizeCode = gb.ramSizeCode;
            roms.push_back(testcart::buildGbRom(build));
        }
    }
    return roms[kind];
}

const std::vector<uint8_t> &gbaRom() {
    static const std::vector<uint8_t> rom = [] {
        testcart::GbaCartBuild build;
        build.romSize = 64u << 10;
        return testcart::buildGbaRom(build);
    }();
    return rom;
}

std::unique_ptr<board::Cartridge> makeCartridge(uint8_t choice, const board::Clock &clock) {
    constexpr size_t gbKinds = sizeof kGbKinds / sizeof kGbKinds[0];
    constexpr size_t gbaKinds = sizeof kGbaSaves / sizeof kGbaSaves[0];
    size_t pick = choice % (gbKinds + gbaKinds + 3);
    const auto erase = std::chrono::milliseconds(5);
    if (pick < gbKinds) {
        std::string error;
        return board::MgbaGbCart::create(gbRom(pick), error);
    }
    pick -= gbKinds;
    if (pick < gbaKinds)
        return std::make_unique<board::GbaCart>(gbaRom(), kGbaSaves[pick], clock, erase);
    pick -= gbaKinds;
    if (pick == 0)
        return std::make_unique<board::GbFlashCart>(64u << 10, 8, clock, erase);
    if (pick == 1)
        return std::make_unique<board::GbFlashCart>(64u << 10, 16, clock, erase);
    return std::make_unique<board::EmptySlot>();
}

// A read delivers at most what was asked, or fails with -EIO.
bool withinAsked(int64_t delivered, size_t asked) {
    return delivered == -EIO || (delivered >= 0 && static_cast<uint64_t>(delivered) <= asked);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    auto now = std::make_shared<TimePoint>();
    const board::Clock clock = [now] { return *now; };

    std::unique_ptr<board::Cartridge> cartridge =
        makeCartridge(input.ConsumeIntegral<uint8_t>(), clock);
    if (!cartridge)
        return 0;
    board::Board model(std::move(cartridge), "KDX_PCB02_FW303");
    size_t logged = 0;
    model.setLog([&logged](const std::string &line) { logged += line.size(); });
    uint8_t entropy = 0;
    model.setEntropy([&entropy](uint8_t *dst, size_t len) {
        for (size_t i = 0; i < len; ++i)
            dst[i] = entropy++;
    });
    // The board's faults and its link model, as kavo-board's options set them;
    // the link's waits cost no time here.
    board::BoardOptions options;
    if (input.ConsumeBool()) {
        options.corruptWrite = input.ConsumeIntegralInRange<int64_t>(-1, 4096);
        options.failReadAfter = input.ConsumeIntegralInRange<int64_t>(-1, 8);
        options.shortRead = input.ConsumeBool();
        options.disconnectAfter = input.ConsumeIntegralInRange<int64_t>(-1, 16);
        options.usb = static_cast<board::UsbSpeed>(input.ConsumeIntegralInRange<int>(0, 2));
        options.logTransfers = input.ConsumeBool();
    }
    model.setOptions(options);
    model.setSleep([](std::chrono::nanoseconds) {});

    // Kept between runs: a fresh 64 KiB buffer each time costs more than the board.
    static std::vector<uint8_t> out;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: { // whole frames, each stamped unless the input says otherwise
            const size_t count = input.ConsumeIntegralInRange<size_t>(1, 4);
            const uint8_t raw = input.ConsumeIntegral<uint8_t>();
            std::vector<uint8_t> frames(count * kFrameSize, 0);
            for (size_t i = 0; i < count; ++i) {
                const std::vector<uint8_t> body = input.ConsumeBytes<uint8_t>(kFrameSize);
                std::copy(body.begin(), body.end(), frames.begin() + i * kFrameSize);
                if (!(raw & (1u << i)))
                    stampFrame(frames.data() + i * kFrameSize);
            }
            if (model.receive(frames.data(), frames.size()) > count)
                __builtin_trap();
            break;
        }
        case 1: { // a write of any length, trailing piece and all
            const std::vector<uint8_t> bytes =
                input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 1100));
            model.receive(bytes.data(), bytes.size());
            break;
        }
        case 2: { // the reply file, anywhere, including past its end
            const uint64_t offset = input.ConsumeIntegralInRange<uint64_t>(0, 0x10100);
            out.resize(input.ConsumeIntegralInRange<size_t>(0, 0x10000));
            if (!withinAsked(model.readReply(offset, out.data(), out.size()), out.size()))
                __builtin_trap();
            break;
        }
        case 3: { // the ROM window, near its start or its end
            uint64_t offset = input.ConsumeIntegralInRange<uint64_t>(0, 0x40000);
            if (input.ConsumeBool())
                offset = board::Board::kWindowFileSize - offset;
            out.resize(input.ConsumeIntegralInRange<size_t>(0, 0x8000));
            if (!withinAsked(model.readWindow(offset, out.data(), out.size()), out.size()))
                __builtin_trap();
            break;
        }
        case 4: // time passes
            *now += std::chrono::milliseconds(input.ConsumeIntegralInRange<int>(0, 20));
            break;
        }
    }
    model.cartridge().saveImage();
    return 0;
}
