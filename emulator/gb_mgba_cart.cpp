#include "gb_mgba_cart.h"

#include "device/little_endian.h"

#include <mgba-util/vfs.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/gb/core.h>
#include <mgba/gb/interface.h>
#include <mgba/internal/gb/gb.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace board {

namespace {

// mGBA reports every game-side mistake (writes to unmapped controller
// registers and the like) on its log; scripts do that freely while probing,
// so those lines would only drown the frame log.
void discardLog(struct mLogger *, int, enum mLogLevel, const char *, va_list) {}

void silenceMgba() {
    static std::once_flag once;
    static mLogger logger = {discardLog, nullptr};
    std::call_once(once, [] { mLogSetDefaultLogger(&logger); });
}

// The cartridge answers on ROM (0x0000-0x7FFF) and external RAM
// (0xA000-0xBFFF); the rest of the GB map is inside the console.
bool onCartridge(uint16_t address) {
    return address < 0x8000 || (address >= 0xA000 && address < 0xC000);
}

GB *gbOf(mCore *core) {
    return static_cast<GB *>(core->board);
}

constexpr size_t kMbc2Cells = 512;
constexpr size_t kClockTrailer = 48;
constexpr size_t kClockTrailerShort = 44; // the same with a 32-bit time

} // namespace

struct MgbaGbCart::ClockSource {
    mRTCSource d; // first: mGBA hands back a pointer to it
    MgbaGbCart *cart;
};

std::unique_ptr<MgbaGbCart> MgbaGbCart::create(std::vector<uint8_t> rom, std::string &error) {
    silenceMgba();
    if (rom.size() < 0x150) {
        error = "the ROM image is smaller than a GB header (0x150 bytes)";
        return nullptr;
    }
    std::unique_ptr<MgbaGbCart> cart(new MgbaGbCart());
    cart->rom_ = std::move(rom);
    mCore *core = GBCoreCreate();
    if (core == nullptr || !core->init(core)) {
        error = "mGBA could not create a GB core";
        return nullptr;
    }
    cart->core_ = core;
    mCoreInitConfig(core, nullptr);
    VFile *romFile = VFileFromMemory(cart->rom_.data(), cart->rom_.size());
    if (romFile == nullptr || !core->loadROM(core, romFile)) {
        error = "mGBA does not accept the image as a GB/GBC ROM";
        return nullptr;
    }
    // A memory-backed save keeps mGBA from touching any file: the board
    // persists the RAM itself.
    VFile *saveFile = VFileMemChunk(nullptr, 0);
    if (saveFile == nullptr || !core->loadSave(core, saveFile)) {
        error = "mGBA could not attach save RAM";
        return nullptr;
    }
    core->reset(core);
    cart->setClock([] { return static_cast<int64_t>(std::time(nullptr)); });
    return cart;
}

bool MgbaGbCart::hasClock() const {
    return gbOf(core_)->memory.mbcType == GB_MBC3_RTC;
}

void MgbaGbCart::setClock(UnixClock clock) {
    clock_ = std::move(clock);
    if (!clockSource_) {
        clockSource_ = std::make_unique<ClockSource>();
        std::memset(&clockSource_->d, 0, sizeof clockSource_->d);
        clockSource_->cart = this;
        clockSource_->d.unixTime = [](mRTCSource *source) -> time_t {
            return static_cast<time_t>(reinterpret_cast<ClockSource *>(source)->cart->clock_());
        };
    }
    GB *gb = gbOf(core_);
    gb->memory.rtc = &clockSource_->d;
    // A fresh clock counts from now: the next latch shows the time since.
    gb->memory.rtcLastLatch = static_cast<time_t>(clock_());
}

MgbaGbCart::~MgbaGbCart() {
    if (core_ != nullptr) {
        mCoreConfigDeinit(&core_->config);
        core_->deinit(core_);
    }
}

uint8_t MgbaGbCart::gbRead(uint16_t address) {
    if (!onCartridge(address))
        return 0xFF;
    if (uint8_t *cell = directRam(address))
        return *cell;
    return static_cast<uint8_t>(core_->busRead8(core_, address));
}

// From where mGBA's controller points its windows now. A controller that
// answers a window itself (clock registers, MBC7's accelerometer and
// EEPROM, the camera's registers) is no memory cell; MBC2's RAM reads one
// cell per address, mirrored through the window.
CellOrigin MgbaGbCart::gbOrigin(uint16_t address) {
    const GB *gb = gbOf(core_);
    const GBMemory &memory = gb->memory;
    if (address < 0x8000) {
        const bool low = address < 0x4000;
        if ((low ? memory.mbcReadBank0 : memory.mbcReadBank1) || memory.mbcType == GB_MBC6)
            return {};
        const uint8_t *base = low ? memory.romBase : memory.romBank;
        if (base == nullptr || memory.rom == nullptr)
            return {};
        const size_t offset = static_cast<size_t>(base - memory.rom) + (address & 0x3FFFu);
        if (offset >= memory.romSize)
            return {};
        return {CellOrigin::Memory::Rom, static_cast<uint32_t>(offset)};
    }
    if (address < 0xA000 || address >= 0xC000 || saveSize() == 0)
        return {};
    if (directRam(address) != nullptr)
        return {CellOrigin::Memory::Save,
                static_cast<uint32_t>((address - 0xA000u) % gb->sramSize)};
    if (!memory.sramAccess || memory.rtcAccess)
        return {};
    if (isMbc2())
        return {CellOrigin::Memory::Save, static_cast<uint32_t>(address & (kMbc2Cells - 1))};
    if (memory.mbcReadHigh || memory.sramBank == nullptr)
        return {};
    const size_t offset = static_cast<size_t>(memory.sramBank - memory.sram) + (address & 0x1FFFu);
    if (offset >= gb->sramSize)
        return {};
    return {CellOrigin::Memory::Save, static_cast<uint32_t>(offset)};
}

void MgbaGbCart::gbWrite(uint16_t address, uint8_t value) {
    if (!onCartridge(address))
        return;
    if (uint8_t *cell = directRam(address)) {
        *cell = value;
        return;
    }
    if (!hasClock()) {
        core_->busWrite8(core_, address, value);
        return;
    }
    // mGBA advances the registers at each latch by the time since the last
    // one, halted or not, and counts a written register from that last
    // latch too. A real clock stands still while halted and runs from a
    // written value, so the latch's starting point moves to now in both
    // cases.
    GB *gb = gbOf(core_);
    if (address >= 0x6000 && address < 0x8000 && (gb->memory.rtcRegs[4] & 0x40) != 0)
        gb->memory.rtcLastLatch = static_cast<time_t>(clock_());
    core_->busWrite8(core_, address, value);
    if (address >= 0xA000 && address < 0xC000 && gb->memory.rtcAccess)
        gb->memory.rtcLastLatch = static_cast<time_t>(clock_());
}

// A cartridge without a controller (types 08h/09h) wires its RAM chip
// straight to 0xA000-0xBFFF, selected by the address decoder alone: there is
// no enable register to open. mGBA keeps such RAM closed, so the board serves
// it itself; a chip smaller than the window repeats through it.
uint8_t *MgbaGbCart::directRam(uint16_t address) const {
    const GB *gb = gbOf(core_);
    if (gb->memory.mbcType != GB_MBC_NONE || address < 0xA000 || address >= 0xC000 ||
        gb->memory.sram == nullptr || gb->sramSize == 0)
        return nullptr;
    return &gb->memory.sram[(address - 0xA000u) % gb->sramSize];
}

bool MgbaGbCart::isMbc2() const {
    return gbOf(core_)->memory.mbcType == GB_MBC2;
}

size_t MgbaGbCart::saveSize() const {
    const GB *gb = gbOf(core_);
    if (gb->memory.sram == nullptr || gb->sramSize == 0)
        return 0;
    return isMbc2() ? kMbc2Cells : gb->sramSize;
}

std::vector<uint8_t> MgbaGbCart::saveImage() const {
    const GB *gb = gbOf(core_);
    const size_t size = saveSize();
    std::vector<uint8_t> image(size);
    if (size == 0) {
    } else if (isMbc2()) {
        // mGBA packs two 4-bit cells per byte, even cell in the low nibble.
        for (size_t i = 0; i < size; ++i) {
            const uint8_t packed = gb->memory.sram[i / 2];
            image[i] = static_cast<uint8_t>(0xF0 | ((i & 1) ? packed >> 4 : packed & 0x0F));
        }
    } else {
        std::memcpy(image.data(), gb->memory.sram, size);
    }
    if (hasClock()) {
        // mGBA keeps one set of registers, advanced at each latch: they are
        // both the clock and its latched copy as of the last latch.
        for (int copy = 0; copy < 2; ++copy)
            for (uint8_t reg : gb->memory.rtcRegs)
                putLe(image, reg, 4);
        putLe(image, static_cast<uint64_t>(gb->memory.rtcLastLatch), 8);
    }
    return image;
}

bool MgbaGbCart::loadSaveImage(const std::vector<uint8_t> &image, std::string &error) {
    const size_t size = saveSize();
    const size_t trailer = image.size() - std::min(image.size(), size);
    if (image.size() < size || (trailer != 0 && (!hasClock() || (trailer != kClockTrailer &&
                                                                 trailer != kClockTrailerShort)))) {
        error = "the save file holds " + std::to_string(image.size()) +
                " bytes, the cartridge's RAM " + std::to_string(size) +
                (hasClock() ? " (plus a 44- or 48-byte clock trailer)" : "");
        return false;
    }
    GB *gb = gbOf(core_);
    if (trailer != 0) {
        const uint8_t *t = image.data() + size;
        for (size_t i = 0; i < 5; ++i)
            gb->memory.rtcRegs[i] = static_cast<uint8_t>(getLe(t + 4 * i, 4));
        // The clock ran on the cartridge's battery since then: the next
        // latch adds the time elapsed.
        gb->memory.rtcLastLatch =
            static_cast<time_t>(getLe(t + 40, trailer == kClockTrailer ? 8 : 4));
    }
    if (size == 0)
        return true;
    if (isMbc2()) {
        for (size_t i = 0; i < size; i += 2)
            gb->memory.sram[i / 2] =
                static_cast<uint8_t>((image[i] & 0x0F) | ((image[i + 1] & 0x0F) << 4));
    } else {
        std::memcpy(gb->memory.sram, image.data(), size);
    }
    return true;
}

std::string MgbaGbCart::controllerName() const {
    switch (gbOf(core_)->memory.mbcType) {
    case GB_MBC_NONE:
        return "ROM only";
    case GB_MBC1:
        return "MBC1";
    case GB_MBC2:
        return "MBC2";
    case GB_MBC3:
        return "MBC3";
    case GB_MBC3_RTC:
        return "MBC3+RTC";
    case GB_MBC5:
        return "MBC5";
    case GB_MBC5_RUMBLE:
        return "MBC5+rumble";
    case GB_MBC6:
        return "MBC6";
    case GB_MBC7:
        return "MBC7";
    case GB_MMM01:
        return "MMM01";
    case GB_HuC1:
        return "HuC1";
    case GB_HuC3:
        return "HuC3";
    case GB_POCKETCAM:
        return "Pocket Camera";
    case GB_TAMA5:
        return "TAMA5";
    default:
        return "controller " + std::to_string(static_cast<int>(gbOf(core_)->memory.mbcType));
    }
}

} // namespace board
