/*
 * Reads a cartridge again and compares the result with the image of the first read. RereadRun
 * hooks into the OperationContext: readAgain() closes one pass and starts the next or ends the
 * reading, while the received hook feeds blocks to ImageRereads::compare(). The second pass lists
 * the bytes that differ; later passes look at those bytes alone, until a value has come twice. The
 * image keeps the first read's bytes until settle() writes the agreed values in, so settle()
 * belongs after the last pass. The remaining functions word the outcome.
 */
#include "worker/image_rereads.h"

#include "script/operation.h"
#include "worker/famicom_thread.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The most differing bytes a settling follows, about 6 MiB of them: enough
// for thousands of flipped bits, while a bank that reads as garbage does not
// hold the memory of another image. Beyond it the run fails as a second
// read that differs does.
constexpr size_t kMostFollowed = size_t{1} << 19;

// Where a later read lands: a GB bank whole; a GBA ROM window of 1 MiB in
// four pieces after its one address command. A landing of the whole window
// would take the process past the image and 12 MiB.
constexpr size_t kLanding = size_t{256} << 10;

} // namespace

// A bank size of 0 becomes 1, so the divisions are defined, and a partial last bank gets a flag of
// its own: 40 KiB in 16 KiB banks gives 3. bankSize_ has to be declared ahead of differingBank_,
// whose length uses it.
ImageRereads::ImageRereads(uint8_t *image, size_t size, size_t bankSize, bool settle)
    : image_(image), size_(size), bankSize_(std::max<size_t>(bankSize, 1)), settle_(settle),
      differingBank_((size + bankSize_ - 1) / bankSize_, false) {}

void ImageRereads::startRead() {
    ++reads_;
}

void ImageRereads::compare(size_t from, const uint8_t *data, size_t size) {
    if (from >= size_ || reads_ < 2) {
        return;
    }
    size = std::min(size, size_ - from);
    const uint8_t *first = image_ + from;
    if (reads_ == 2) {
        if (std::memcmp(first, data, size) == 0) {
            return;
        }
        for (size_t i = 0; i < size; ++i) {
            if (first[i] == data[i]) {
                continue;
            }
            const size_t at = from + i;
            // Blocks may arrive out of order, so the lowest offset is kept, not the first one
            // found.
            first_ = differing_ == 0 ? at : std::min(first_, at);
            ++differing_;
            differingBank_[at / bankSize_] = true;
            // From here on only the following of single bytes is skipped; the count, the first
            // offset and the bank flags above go on for the report.
            if (!settle_ || gaveUp_) {
                continue;
            }
            if (bytes_.size() >= kMostFollowed) {
                // The 524289th differing byte ends the following; swapping with an empty vector
                // gives the memory back, which clear() need not do.
                gaveUp_ = true;
                std::vector<Byte>().swap(bytes_);
                continue;
            }
            if (!bytes_.empty() && bytes_.back().at >= at) {
                ordered_ = false;
            }
            Byte byte{};
            byte.at = static_cast<uint32_t>(at);
            byte.seen[0] = data[i];
            byte.count = 1;
            bytes_.push_back(byte);
        }
        return;
    }
    // Only the bytes still open are looked at: the rest agreed already.
    auto byte = std::lower_bound(bytes_.begin(), bytes_.end(), from,
                                 [](const Byte &b, size_t at) { return b.at < at; });
    for (; byte != bytes_.end() && byte->at < from + size; ++byte) {
        if (byte->settledAt != 0) {
            continue;
        }
        const uint8_t value = data[byte->at - from];
        // A byte settles once its value matches any earlier read. With 3C in the image and 3D from
        // the second read, a third read of 3C settles on 3C; a third of 7C is remembered, and a
        // fourth of 3D then settles on 3D.
        const bool again =
            value == image_[byte->at] ||
            std::find(byte->seen, byte->seen + byte->count, value) != byte->seen + byte->count;
        if (again) {
            byte->value = value;
            // Zero marks an open byte; the passes that settle bytes start at 3, so a settled one
            // does not hold 0.
            byte->settledAt = static_cast<uint8_t>(reads_);
            --unsettled_;
        } else if (byte->count < kMostReads - 1) {
            byte->seen[byte->count++] = value;
        }
    }
}

// The second pass alone builds the list, so its end is the time to sort it. From the third pass on
// compare() does a binary search, and unsettledBanks() relies on neighbours; both need ascending
// offsets.
void ImageRereads::endRead() {
    if (reads_ != 2) {
        return;
    }
    // A script that read a bank twice in one pass gave a byte two entries:
    // the first arrival stands.
    if (!ordered_) {
        std::stable_sort(bytes_.begin(), bytes_.end(),
                         [](const Byte &a, const Byte &b) { return a.at < b.at; });
        bytes_.erase(std::unique(bytes_.begin(), bytes_.end(),
                                 [](const Byte &a, const Byte &b) { return a.at == b.at; }),
                     bytes_.end());
        ordered_ = true;
    }
    unsettled_ = bytes_.size();
}

bool ImageRereads::wantsAnother() const {
    return settle_ && !gaveUp_ && unsettled_ > 0 && reads_ < kMostReads;
}

bool ImageRereads::stable() const {
    if (differing_ == 0) {
        return reads_ >= 2;
    }
    // A list given up, or not kept at all, is empty and leaves unsettled_ at 0; the settle_ and
    // gaveUp_ tests keep that from passing for settled.
    return settle_ && !gaveUp_ && unsettled_ == 0;
}

std::vector<size_t> ImageRereads::differingBanks() const {
    std::vector<size_t> banks;
    for (size_t bank = 0; bank < differingBank_.size(); ++bank) {
        if (differingBank_[bank]) {
            banks.push_back(bank);
        }
    }
    return banks;
}

std::vector<size_t> ImageRereads::unsettledBanks() const {
    if (gaveUp_ || !settle_) {
        return stable() ? std::vector<size_t>{} : differingBanks();
    }
    std::vector<size_t> banks;
    // Ascending offsets put a bank's bytes side by side, so comparing with the last bank added is
    // enough: in 16 KiB banks the open offsets 0x4001, 0x4100 and 0x8000 give banks 1 and 2.
    for (const Byte &byte : bytes_) {
        const size_t bank = byte.at / bankSize_;
        if (byte.settledAt == 0 && (banks.empty() || banks.back() != bank)) {
            banks.push_back(bank);
        }
    }
    return banks;
}

// A bank carries the read at which its last byte settled: bytes settled at reads 3 and 4 give 4.
// Banks come out ascending, by the map's order.
std::vector<ImageRereads::SettledBank> ImageRereads::settledBanks() const {
    std::map<size_t, int> reads;
    for (const Byte &byte : bytes_) {
        int &bank = reads[byte.at / bankSize_];
        bank = std::max(bank, static_cast<int>(byte.settledAt));
    }
    std::vector<SettledBank> banks;
    for (const auto &bank : reads) {
        if (bank.second != 0) {
            banks.push_back({bank.first, bank.second});
        }
    }
    return banks;
}

// Returns how many bytes really changed: one whose first reading won is settled but already right
// in the image.
size_t ImageRereads::settle() {
    size_t changed = 0;
    for (const Byte &byte : bytes_) {
        if (byte.settledAt != 0 && image_[byte.at] != byte.value) {
            image_[byte.at] = byte.value;
            ++changed;
        }
    }
    return changed;
}

RereadRun::RereadRun(OperationContext &context, size_t size, size_t bankSize, Rereads choice,
                     std::function<bool()> firstRead)
    : context_(context), size_(size), bankSize_(bankSize), choice_(choice),
      firstRead_(std::move(firstRead)) {
    context_.readAgain = [this] { return readAgain(); };
}

// The hooks capture this object and landing points into it, so they are taken back before it goes.
RereadRun::~RereadRun() {
    context_.readAgain = nullptr;
    context_.landing = nullptr;
    context_.received = nullptr;
}

bool RereadRun::readAgain() {
    if (!rereads_) {
        // firstRead_ is asked even for Rereads::Once, because it stands first in the test; its
        // false ends the reading here.
        if (!firstRead_() || choice_ == Rereads::Once) {
            return false;
        }
        rereads_ = std::make_unique<ImageRereads>(context_.buffer.data(), size_, bankSize_,
                                                  choice_ == Rereads::Settle);
        landing_.resize(std::min(size_, kLanding));
        // Later passes land here, leaving the first read in the buffer for the comparison.
        context_.landing = &landing_;
        context_.received = [this](size_t from, const uint8_t *data, size_t size) {
            rereads_->compare(from, data, size);
        };
        rereads_->startRead();
        return true;
    }
    rereads_->endRead();
    if (!rereads_->wantsAnother()) {
        // What the script reads next (a save's clock) goes to the buffer.
        context_.landing = nullptr;
        context_.received = nullptr;
        return false;
    }
    rereads_->startRead();
    return true;
}

namespace {

// A list of this many banks says enough about where to clean.
constexpr size_t kBanksNamed = 16;

// At least two hex digits: bank 10 is 0A, bank 300 is 12C.
QString bankName(size_t bank) {
    return QStringLiteral("%1").arg(bank, 2, 16, QLatin1Char('0')).toUpper();
}

QString bankList(const std::vector<size_t> &banks) {
    QStringList names;
    for (size_t i = 0; i < banks.size() && i < kBanksNamed; ++i) {
        names << bankName(banks[i]);
    }
    if (banks.size() > kBanksNamed) {
        names << QStringLiteral("…");
    }
    return names.join(QStringLiteral(", "));
}

QString hexOffset(size_t at) {
    return QString::number(static_cast<qulonglong>(at), 16).toUpper();
}

} // namespace

QString romRereadStartLine() {
    return FamicomThread::tr(
        "Not in the known-good list: reading the cartridge again to confirm the dump.");
}

QString romRereadLine(const ImageRereads &rereads) {
    // stable() is true for a settled dump too, so the zero count of differences tells the plain
    // match apart.
    if (rereads.stable() && rereads.differing() == 0) {
        return FamicomThread::tr("Second read matches: the dump is stable.");
    }
    if (rereads.stable()) {
        QStringList banks;
        for (const ImageRereads::SettledBank &bank : rereads.settledBanks()) {
            banks << FamicomThread::tr("%1 (%2 reads)").arg(bankName(bank.bank)).arg(bank.reads);
        }
        return FamicomThread::tr("Every byte was read the same twice after %1 reads; banks "
                                 "settled: %2.")
            .arg(rereads.reads())
            .arg(banks.join(QStringLiteral(", ")));
    }
    if (rereads.settling()) {
        return FamicomThread::tr("Some bytes were never read the same twice in %1 reads, in "
                                 "banks %2: the contacts may be dirty. Nothing was written; clean "
                                 "the contacts and dump again.")
            .arg(rereads.reads())
            .arg(bankList(rereads.unsettledBanks()));
    }
    return FamicomThread::tr("The second read differs in %1 bytes, in banks %2 (first at 0x%3): "
                             "the contacts may be dirty. Nothing was written; clean the contacts "
                             "and dump again.")
        .arg(rereads.differing())
        .arg(bankList(rereads.differingBanks()))
        .arg(hexOffset(rereads.firstDifference()));
}

// Empty when the second read matched, so an uneventful save read logs nothing. For a backup the
// text leaves out that nothing was written and points to the save write ahead.
QString saveRereadLine(const ImageRereads &rereads, bool backup) {
    if (rereads.stable()) {
        return rereads.differing() == 0
                   ? QString()
                   : FamicomThread::tr("Every byte of the save was read the same twice after %1 "
                                       "reads.")
                         .arg(rereads.reads());
    }
    if (rereads.settling()) {
        return backup ? FamicomThread::tr("Some bytes of the save were never read the same twice "
                                          "in %1 reads: the contacts may be dirty; clean them "
                                          "before writing the save.")
                            .arg(rereads.reads())
                      : FamicomThread::tr("Some bytes of the save were never read the same twice "
                                          "in %1 reads: the contacts may be dirty. Nothing was "
                                          "written; clean the contacts and read the save again.")
                            .arg(rereads.reads());
    }
    return backup ? FamicomThread::tr("The second read of the save differs in %1 bytes (first at "
                                      "0x%2): the contacts may be dirty; clean them before "
                                      "writing the save.")
                        .arg(rereads.differing())
                        .arg(hexOffset(rereads.firstDifference()))
                  : FamicomThread::tr("The second read of the save differs in %1 bytes (first at "
                                      "0x%2): the contacts may be dirty. Nothing was written; "
                                      "clean the contacts and read the save again.")
                        .arg(rereads.differing())
                        .arg(hexOffset(rereads.firstDifference()));
}

bool keepRereadSave(ImageRereads &rereads, bool backup,
                    const std::function<void(const QString &)> &log) {
    const QString line = saveRereadLine(rereads, backup);
    if (!line.isEmpty()) {
        log(line);
    }
    // An unstable image is left as it was first read; a true result means the agreed values are in
    // it.
    if (!rereads.stable()) {
        return false;
    }
    rereads.settle();
    return true;
}
