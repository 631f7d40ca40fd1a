// The one table of operations: every reader asks it, so a row that says
// one thing in one column and another in the next would send a run down
// the wrong path. Checked row by row against what each code means.
#include "script/natives.h"
#include "script/operation_table.h"
#include "script/runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names(const char *const (&list)[3]) {
    std::vector<std::string> out;
    for (const char *name : list) {
        if (name != nullptr)
            out.emplace_back(name);
    }
    return out;
}

struct Expected {
    OperationCode code;
    std::vector<std::string> natives;
    const char *readBack;
    std::vector<std::string> entries;
};

// The natives each operation binds, in order, and the entry points it calls.
const Expected kExpected[] = {
    {OpGbDumpRom, {"cpu_write", "cpu_read"}, nullptr, {"cpu_dump"}},
    {OpGbFlashRom,
     {"cpu_write", "rom_write", "rom_flash_cfg"},
     "cpu_read",
     {"cpu_erase", "cpu_flash"}},
    {OpGbDumpSave, {"cpu_write", "cpu_read"}, nullptr, {"save_dump"}},
    {OpGbWriteSave, {"cpu_write", "ram_write"}, "cpu_read", {"save_write"}},
    {OpGbaDumpRom, {"cpu_read"}, nullptr, {"cpu_dump"}},
    {OpGbaFlashRom, {}, nullptr, {}},
    {OpGbaDumpSave, {"ram_read"}, nullptr, {"save_dump"}},
    {OpGbaWriteSave, {"ram_write", "ram_erase"}, "ram_read", {"save_write"}},
};

TEST(OperationTable, EveryCodeHasOneConsistentRow) {
    EXPECT_EQ(operationRow(-1), nullptr);
    EXPECT_EQ(operationRow(8), nullptr);
    for (const Expected &want : kExpected) {
        SCOPED_TRACE(want.code);
        const OperationRow *row = operationRow(want.code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row, &operationRows()[static_cast<size_t>(want.code)]);
        EXPECT_EQ(row->code, want.code);
        // 4 for GBA plus the kind: 0 ROM dump, 1 flash, 2 save dump, 3 save
        // write; odd codes move a file into the cartridge.
        const int kind = want.code % 4;
        EXPECT_EQ(row->gba, want.code >= 4);
        EXPECT_EQ(row->writesCartridge, want.code % 2 == 1);
        EXPECT_EQ(row->medium, kind < 2 ? Medium::Rom : Medium::Save);
        EXPECT_EQ(row->readsInputFile(), row->writesCartridge);
        EXPECT_NE(row->readsInputFile(), row->writesOutputFile());
        EXPECT_EQ(row->isRomDump(), kind == 0);
        EXPECT_EQ(row->isSaveWrite(), kind == 3);
        EXPECT_EQ(row->sizedByInputFile(), kind == 1);
        EXPECT_EQ(row->backupFirst, kind == 3);
        EXPECT_EQ(row->queriesFlashChip, want.code == OpGbFlashRom);
        EXPECT_EQ(row->runnable(), want.code != OpGbaFlashRom);

        EXPECT_EQ(names(row->natives), want.natives);
        // Each name is a native of the row's system.
        for (const std::string &name : want.natives)
            EXPECT_NE(nativeNamed(name.c_str(), row->gba), nullptr) << name;
        if (want.readBack == nullptr) {
            EXPECT_EQ(row->readBackNative, nullptr);
        } else {
            ASSERT_NE(row->readBackNative, nullptr);
            EXPECT_STREQ(row->readBackNative, want.readBack);
            EXPECT_NE(nativeNamed(row->readBackNative, row->gba), nullptr);
        }
        std::vector<std::string> entries;
        for (const char *entry : row->entries) {
            if (entry != nullptr)
                entries.emplace_back(entry);
        }
        EXPECT_EQ(entries, want.entries);
        // A write reads its result back with the dump entry of its medium.
        if (row->writesCartridge && row->runnable()) {
            const OperationRow *dump = operationRow(want.code - 1);
            ASSERT_NE(row->checkEntry, nullptr);
            EXPECT_STREQ(row->checkEntry, dump->entries[0]);
        } else {
            EXPECT_EQ(row->checkEntry, nullptr);
        }

        // The two systems' rows of one button share their caption and start
        // line; the filter names the system's files.
        const OperationRow &other = *operationRow(want.code ^ 4);
        EXPECT_STREQ(row->caption, other.caption);
        EXPECT_STREQ(row->startText, other.startText);
        EXPECT_EQ(std::strncmp(row->filter, "GBA ", 4) == 0, row->gba) << row->filter;
        EXPECT_EQ(std::strstr(row->filter, ".sav") != nullptr, row->medium == Medium::Save);
    }
}

TEST(OperationTable, NativesAreBoundByNameForTheirSystemOnly) {
    EXPECT_EQ(nativeNamed("cpu_read", false), &nativeGbCpuRead);
    EXPECT_EQ(nativeNamed("cpu_read", true), &nativeGbaCpuRead);
    EXPECT_EQ(nativeNamed("ram_write", false), &nativeGbRamWrite);
    EXPECT_EQ(nativeNamed("ram_write", true), &nativeGbaRamWrite);
    EXPECT_EQ(nativeNamed("ram_read", false), nullptr);
    EXPECT_EQ(nativeNamed("rom_write", true), nullptr);
    EXPECT_EQ(nativeNamed("no_such_native", false), nullptr);
}

// The size a run's buffer has and its progress counts towards.
TEST(OperationTable, SizeIsTheRomForRomRowsAndTheSaveForSaveRows) {
    OperationContext context;
    context.romSize = 0x80000;
    context.ramSize = 0x8000;
    for (const OperationRow &row : operationRows())
        EXPECT_EQ(row.size(context), row.medium == Medium::Rom ? 0x80000 : 0x8000) << row.code;
}

} // namespace
