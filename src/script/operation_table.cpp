/*
 * Holds the fixed table that drives every cartridge operation, and looks rows up by operation
 * code. Lookup goes by position, never by a row's own code field, so the order of the rows must
 * follow the codes. The runner takes a row's natives to bind and its script entries to call, while
 * the caption, filter and start text serve the dialogs. Rows are filled by position too: a field
 * added to or moved within OperationRow must change in all eight, and two swapped neighbouring
 * bools would still compile.
 */
#include "script/operation_table.h"

namespace {

// Each dialog text twice, once per system: the two rows of a button.
constexpr const char *kReadRomCaption = QT_TRANSLATE_NOOP("MainTab", "Read ROM to...");
// QT_TRANSLATE_NOOP only marks the literal for extraction and leaves it untranslated. The text
// shown comes from a later lookup in the MainTab context, keyed by this exact wording, so an edit
// here needs the translations updated as well.
constexpr const char *kReadRomStart =
    QT_TRANSLATE_NOOP("MainTab", "Reading data from ROM to file:");
constexpr const char *kFlashCaption = QT_TRANSLATE_NOOP("MainTab", "Get ROM File.");
constexpr const char *kFlashStart =
    QT_TRANSLATE_NOOP("MainTab", "Writing rom to cartridge from file:");
constexpr const char *kReadSaveCaption = QT_TRANSLATE_NOOP("MainTab", "Read save to...");
constexpr const char *kReadSaveStart =
    QT_TRANSLATE_NOOP("MainTab", "Reading data from save to file:");
constexpr const char *kWriteSaveCaption = QT_TRANSLATE_NOOP("MainTab", "Get Save File.");
constexpr const char *kWriteSaveStart =
    QT_TRANSLATE_NOOP("MainTab", "Writing save to cartridge from file:");
// Named because the read and the write row of a system share one save filter; each ROM filter is
// used once and stands in its row.
constexpr const char *kGbSaveFilter = QT_TRANSLATE_NOOP("MainTab", "GB/GBC save (*.sav)");
constexpr const char *kGbaSaveFilter = QT_TRANSLATE_NOOP("MainTab", "GBA save (*.sav)");

// The Dump filters spell "Rom", the FLASH filters "ROM".
const std::array<OperationRow, 8> kRows{{
    {OpGbDumpRom,
     false,
     Medium::Rom,
     false,
     {"cpu_dump", nullptr},
     nullptr,
     {"cpu_write", "cpu_read", nullptr},
     nullptr,
     false,
     false,
     Reread::Unconfirmed,
     kReadRomCaption,
     QT_TRANSLATE_NOOP("MainTab", "GB/GBC Rom (*.gb *.gbc)"),
     kReadRomStart},
    // cpu_erase takes the chip's width; the write's length is the file's.
    {OpGbFlashRom,
     false,
     Medium::Rom,
     true,
     {"cpu_erase", "cpu_flash"},
     "cpu_dump",
     {"cpu_write", "rom_write", "rom_flash_cfg"},
     "cpu_read",
     true,
     false,
     Reread::Never,
     kFlashCaption,
     QT_TRANSLATE_NOOP("MainTab", "GB/GBC ROM (*.gb *.gbc)"),
     kFlashStart},
    // GB save RAM is read through the CPU bus, with the ROM's natives.
    {OpGbDumpSave,
     false,
     Medium::Save,
     false,
     {"save_dump", nullptr},
     nullptr,
     {"cpu_write", "cpu_read", nullptr},
     nullptr,
     false,
     false,
     Reread::Always,
     kReadSaveCaption,
     kGbSaveFilter,
     kReadSaveStart},
    {OpGbWriteSave,
     false,
     Medium::Save,
     true,
     {"save_write", nullptr},
     "save_dump",
     {"cpu_write", "ram_write", nullptr},
     "cpu_read",
     false,
     true,
     Reread::Never,
     kWriteSaveCaption,
     kGbSaveFilter,
     kWriteSaveStart},
    {OpGbaDumpRom,
     true,
     Medium::Rom,
     false,
     {"cpu_dump", nullptr},
     nullptr,
     {"cpu_read", nullptr, nullptr},
     nullptr,
     false,
     false,
     Reread::Unconfirmed,
     kReadRomCaption,
     QT_TRANSLATE_NOOP("MainTab", "GBA Rom (*.gba)"),
     kReadRomStart},
    // No GBA flash write: the run reads the file, then the runner refuses it.
    {OpGbaFlashRom,
     true,
     Medium::Rom,
     true,
     {nullptr, nullptr},
     nullptr,
     {nullptr, nullptr, nullptr},
     nullptr,
     false,
     false,
     Reread::Never,
     kFlashCaption,
     QT_TRANSLATE_NOOP("MainTab", "GBA ROM (*.gba)"),
     kFlashStart},
    {OpGbaDumpSave,
     true,
     Medium::Save,
     false,
     {"save_dump", nullptr},
     nullptr,
     {"ram_read", nullptr, nullptr},
     nullptr,
     false,
     false,
     Reread::Always,
     kReadSaveCaption,
     kGbaSaveFilter,
     kReadSaveStart},
    // A FLASH save is erased by the runner before save_write.
    {OpGbaWriteSave,
     true,
     Medium::Save,
     true,
     {"save_write", nullptr},
     "save_dump",
     {"ram_write", "ram_erase", nullptr},
     "ram_read",
     false,
     true,
     Reread::Never,
     kWriteSaveCaption,
     kGbaSaveFilter,
     kWriteSaveStart},
}};

} // namespace

// Hands out the table itself, not a copy, so references and row pointers stay valid while the
// program runs.
const std::array<OperationRow, 8> &operationRows() {
    return kRows;
}

const OperationRow *operationRow(int code) {
    // Codes 0 to 7 pass; -1 and 8 give null, which callers must test before using the row.
    if (code < 0 || code >= static_cast<int>(kRows.size())) {
        return nullptr;
    }
    // The check above makes the cast harmless: a negative code would otherwise turn into a huge
    // index.
    return &kRows[static_cast<size_t>(code)];
}
