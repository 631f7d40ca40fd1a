// Later reads of an image already read once, compared with it as they arrive.
// Dirty or worn contacts flip bits that nothing in an image itself shows;
// the only evidence without a list of known-good dumps is reading the
// cartridge again. No later read is kept whole: a second read only counts
// what differs, and settling keeps each differing byte's values alone.
#pragma once

#include "script/transfer_buffer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct OperationContext;

// How often a run reads an image from the cartridge (kavo-cli's --reads 1
// and --settle; the window always confirms).
enum class Rereads {
    Once,
    // A second read, compared; any difference fails the run.
    Confirm,
    // Up to kMostReads reads in all, until every byte has been read the
    // same twice; that value is kept.
    Settle,
};

class ImageRereads {
public:
    static constexpr int kMostReads = 5;

    // image: the first read, size bytes; banks of bankSize bytes name where
    // reads differ. Settling writes into the image (settle()).
    ImageRereads(uint8_t *image, size_t size, size_t bankSize, bool settle);

    // Another read begins.
    void startRead();
    // The read of image[from, from + size) landed in data.
    void compare(size_t from, const uint8_t *data, size_t size);
    // The read is whole; then the results below hold.
    void endRead();
    // Settling, with bytes not yet read the same twice and reads left.
    bool wantsAnother() const;

    int reads() const { return reads_; }
    // Confirming: the second read was the first. Settling: every byte was
    // read the same twice.
    bool stable() const;
    // What the second read found different from the first.
    size_t differing() const { return differing_; }
    size_t firstDifference() const { return first_; }
    std::vector<size_t> differingBanks() const;
    // Settling: banks with a byte never read the same twice (empty when
    // stable). Every bank of the second read's differences when the bytes
    // to follow were too many to keep (gaveUp()).
    std::vector<size_t> unsettledBanks() const;
    bool gaveUp() const { return gaveUp_; }
    // Settling and following every differing byte: the failure, if any, is
    // of bytes never read the same twice rather than of the second read.
    bool settling() const { return settle_ && !gaveUp_; }
    // Settling: each bank whose bytes differed, and the reads it took until
    // all of them were read the same twice.
    struct SettledBank {
        size_t bank;
        int reads;
    };
    std::vector<SettledBank> settledBanks() const;
    // Writes the settled values into the image; the bytes it changed.
    size_t settle();

private:
    // A byte the second read found different from the first, with the
    // values of the reads after the first until two of them agree.
    struct Byte {
        uint32_t at;
        uint8_t seen[kMostReads - 1];
        uint8_t count;     // of seen
        uint8_t settledAt; // the read that matched an earlier one; 0 while none did
        uint8_t value;     // read twice, once settledAt is set
    };

    uint8_t *image_;
    size_t size_;
    size_t bankSize_;
    bool settle_;
    int reads_ = 1;
    size_t differing_ = 0;
    size_t first_ = 0;
    std::vector<bool> differingBank_;
    std::vector<Byte> bytes_; // settling: ordered by position once a read ends
    bool ordered_ = true;
    size_t unsettled_ = 0;
    bool gaveUp_ = false;
};

// Hooks a run's later reads onto the context that reads an image: after the
// first whole read, firstRead() says whether the image is to be read again
// (false: it is read once); the reads after it land in a landing of their
// own and are compared as they arrive. The hooks are taken off at the end.
class RereadRun {
public:
    RereadRun(OperationContext &context, size_t size, size_t bankSize, Rereads choice,
              std::function<bool()> firstRead);
    ~RereadRun();
    RereadRun(const RereadRun &) = delete;
    RereadRun &operator=(const RereadRun &) = delete;

    // Null when the image was read once.
    ImageRereads *rereads() const { return rereads_.get(); }

private:
    bool readAgain();

    OperationContext &context_;
    size_t size_;
    size_t bankSize_;
    Rereads choice_;
    std::function<bool()> firstRead_;
    TransferBuffer landing_;
    std::unique_ptr<ImageRereads> rereads_;
};

// The line a ROM dump logs before it is read again.
QString romRereadStartLine();
// What the later reads of a ROM image found, in one line: stable, settled
// (bank by bank), or where they differ.
QString romRereadLine(const ImageRereads &rereads);
// Likewise for a save, read for its file or, backup true, as the backup
// before a save write; empty for a save whose second read matched.
QString saveRereadLine(const ImageRereads &rereads, bool backup);

// Where a save's later reads differ is said by position alone: one bank of
// save RAM tells the user no more.
constexpr size_t kSaveRereadBank = 0x2000;

// After the later reads of a save: logs their line, if any; false when the
// reads disagree and the save must not be used, else the image holds the
// settled values.
bool keepRereadSave(ImageRereads &rereads, bool backup,
                    const std::function<void(const QString &)> &log);
