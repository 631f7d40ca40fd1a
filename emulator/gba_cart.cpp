/*
 * Answers the bus of an emulated GBA cartridge: ROM reads, SRAM or flash accesses, and serial
 * EEPROM requests. The constructor settles where the save bytes live: a flash type gets a
 * FlashChip in flash_ and leaves memory_ empty, while the other types use memory_ and leave flash_
 * null, so later methods choose by saveType_ or by whether flash_ is set. ROM and EEPROM reads
 * share their address mapping with the matching origin queries through romCell and eepromCell, so
 * the reported cell is the one the read uses.
 */
#include "gba_cart.h"

#include <algorithm>

namespace board {

uint32_t gbaSaveSize(GbaSaveType type) {
    switch (type) {
    case GbaSaveType::None:
        return 0;
    case GbaSaveType::Sram:
        return 0x8000;
    case GbaSaveType::Flash64:
        return 0x10000;
    case GbaSaveType::Flash128:
        return 0x20000;
    case GbaSaveType::Eeprom4k:
        return 0x200;
    case GbaSaveType::Eeprom64k:
        return 0x2000;
    }
    // Reached only by a value outside the enumerators, since the switch has no default.
    return 0;
}

// The match is exact and case-sensitive; on false, type keeps its old value.
bool parseGbaSaveType(const std::string &text, GbaSaveType &type) {
    static const struct {
        const char *name;
        GbaSaveType type;
    } names[] = {
        {"none", GbaSaveType::None},         {"sram", GbaSaveType::Sram},
        {"flash64", GbaSaveType::Flash64},   {"flash128", GbaSaveType::Flash128},
        {"eeprom4k", GbaSaveType::Eeprom4k}, {"eeprom64k", GbaSaveType::Eeprom64k},
    };
    for (const auto &entry : names) {
        if (text == entry.name) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// Every type but Flash128 gets the 64 KiB pair, so the answer means something only for flash
// types; the constructor asks only for those.
void defaultGbaFlashId(GbaSaveType type, uint8_t &manufacturer, uint8_t &device) {
    if (type == GbaSaveType::Flash128) {
        manufacturer = 0xC2;
        device = 0x09;
    } else {
        manufacturer = 0xBF;
        device = 0xD4;
    }
}

GbaCart::GbaCart(std::vector<uint8_t> rom, GbaSaveType saveType, Clock clock,
                 std::chrono::milliseconds eraseTime)
    : rom_(std::move(rom)), saveType_(saveType) {
    if (rom_.size() > kBusBytes)
        rom_.resize(kBusBytes); // the address counter cannot reach further
    const uint32_t size = gbaSaveSize(saveType);
    if (saveType == GbaSaveType::Flash64 || saveType == GbaSaveType::Flash128) {
        flash_ =
            std::make_unique<FlashChip>(FlashChip::gbaSaveChip(size, std::move(clock), eraseTime));
        uint8_t manufacturer = 0;
        uint8_t device = 0;
        defaultGbaFlashId(saveType, manufacturer, device);
        flash_->setId(manufacturer, device);
    } else {
        // Save cells start as 0xFF; for None the size is 0 and memory_ stays empty.
        memory_.assign(size, 0xFF);
    }
}

// A 6 MiB ROM gets a span of 8 MiB, so bus byte 0x800000 reads cell 0 again, while the gap from 6
// to 8 MiB stays open bus. The constructor's 32 MiB cap keeps the doubling from passing kBusBytes.
// An empty ROM keeps the full span.
void GbaCart::setMirrored(bool mirrored) {
    span_ = kBusBytes;
    if (mirrored && !rom_.empty()) {
        span_ = 1;
        while (span_ < rom_.size())
            span_ <<= 1;
    }
}

bool GbaCart::romCell(uint32_t byteAddress, uint32_t &cell) const {
    cell = (byteAddress % kBusBytes) % span_;
    return cell < rom_.size();
}

void GbaCart::gbaReadRom(uint32_t byteAddress, uint8_t *dst, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        const uint32_t bus = static_cast<uint32_t>((byteAddress + i) % kBusBytes);
        uint32_t at = 0;
        if (romCell(bus, at)) {
            dst[i] = rom_[at];
        } else {
            // Bus bytes 0x2468 and 0x2469 share halfword address 0x1234 and read as 0x34 and 0x12,
            // low byte first.
            const uint32_t halfword = bus >> 1;
            dst[i] = static_cast<uint8_t>((bus & 1) ? halfword >> 8 : halfword);
        }
    }
}

CellOrigin GbaCart::gbaRomOrigin(uint32_t byteAddress) {
    uint32_t cell = 0;
    if (!romCell(byteAddress, cell))
        return {};
    return {CellOrigin::Memory::Rom, cell};
}

CellOrigin GbaCart::gbaSaveOrigin(uint16_t address) {
    uint32_t cell = 0;
    if (saveType_ == GbaSaveType::Sram)
        return {CellOrigin::Memory::Save, address & 0x7FFFu};
    if (flash_ && flash_->arrayCell(address, cell))
        return {CellOrigin::Memory::Save, cell};
    return {};
}

// An EEPROM is not reachable here: it reads 0xFF, like a cartridge without a save, and its writes
// are dropped.
uint8_t GbaCart::gbaSaveBusRead(uint16_t address) {
    if (saveType_ == GbaSaveType::Sram)
        return memory_[address & 0x7FFF];
    if (flash_)
        return flash_->read(address);
    return 0xFF;
}

void GbaCart::gbaSaveBusWrite(uint16_t address, uint8_t value) {
    if (saveType_ == GbaSaveType::Sram)
        memory_[address & 0x7FFF] = value;
    else if (flash_)
        flash_->write(address, value);
}

int GbaCart::eepromAddressBits() const {
    if (saveType_ == GbaSaveType::Eeprom4k)
        return 6;
    if (saveType_ == GbaSaveType::Eeprom64k)
        return 14;
    return 0;
}

bool GbaCart::eepromCell(int addressBits, uint32_t byteAddress, uint32_t &cell) const {
    const int own = eepromAddressBits();
    if (own == 0 || addressBits < own)
        return false;
    // A 14-bit request to the 6-bit chip ignores 8 bits: byte address 0x123A is block 0x247, whose
    // top six bits pick block 2, so the cell is 2 * 8 + 2 = 18.
    const int ignored = addressBits - own; // trailing address bits it takes as other bits
    const uint32_t sent = (byteAddress / 8) & ((1u << addressBits) - 1);
    const uint32_t block = (sent >> ignored) & ((1u << own) - 1);
    cell = block * 8 + byteAddress % 8;
    return true;
}

void GbaCart::gbaEepromRead(int addressBits, uint32_t byteAddress, uint8_t *dst, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        uint32_t cell = 0;
        // No chip, or a request it never sees end: the pulled-up data line.
        dst[i] = eepromCell(addressBits, byteAddress + static_cast<uint32_t>(i), cell)
                     ? memory_[cell]
                     : 0xFF;
    }
}

CellOrigin GbaCart::gbaEepromOrigin(int addressBits, uint32_t byteAddress) {
    uint32_t cell = 0;
    if (!eepromCell(addressBits, byteAddress, cell))
        return {};
    return {CellOrigin::Memory::Save, cell};
}

void GbaCart::gbaEepromWrite(int addressBits, uint32_t byteAddress, const uint8_t *src,
                             size_t len) {
    const int own = eepromAddressBits();
    if (own == 0 || addressBits < own)
        return;
    if (addressBits == own) {
        for (size_t i = 0; i < len; ++i)
            memory_[(byteAddress + i) % memory_.size()] = src[i];
        return;
    }
    // A 14-bit request to the 6-bit chip: the 8 address bits it does not
    // expect arrive where it takes the first data byte, and the last data
    // byte falls off the end with the stop bit.
    const int ignored = addressBits - own;
    // Whole blocks only; a shorter tail is not stored. For byte address 0x1238 the block sent is
    // 0x247: cell 16 takes 0x47, cells 17 to 23 take the first seven source bytes. The next block,
    // 0x248, lands on the same cells and overwrites them.
    for (size_t k = 0; k + 8 <= len; k += 8) {
        const uint32_t sent =
            ((byteAddress + static_cast<uint32_t>(k)) / 8) & ((1u << addressBits) - 1);
        uint8_t *cell = &memory_[((sent >> ignored) & ((1u << own) - 1)) * 8];
        cell[0] = static_cast<uint8_t>(sent & ((1u << ignored) - 1));
        std::copy_n(src + k, 7, cell + 1);
    }
}

std::vector<uint8_t> GbaCart::saveImage() const {
    if (flash_)
        return flash_->cells();
    return memory_;
}

// Only an exact size is accepted, and a refused image leaves the save memory as it was. For None
// that means an empty image.
bool GbaCart::loadSaveImage(const std::vector<uint8_t> &image, std::string &error) {
    const uint32_t size = gbaSaveSize(saveType_);
    if (image.size() != size) {
        error = "the save file holds " + std::to_string(image.size()) + " bytes, the " +
                "cartridge's save memory " + std::to_string(size);
        return false;
    }
    if (flash_)
        flash_->cells() = image;
    else
        memory_ = image;
    return true;
}

} // namespace board
