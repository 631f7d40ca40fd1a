// Bus mode entries and the routine table.
#include "board_dir.h"

#include "device/bus_access.h"
#include "device/transfers.h"

// Checks which transfer functions the shared routine table holds after a mode entry or a slot
// selection, and what reaches the command file. The fixture starts from a found board and a fresh
// table, and the tests compare slots by function address. Slots carry over from call to call
// within a test, so the order of the steps matters.
class BusModes : public BoardDir {
protected:
    void SetUp() override {
        BoardDir::SetUp();
        // The table is process-wide: slots filled by an earlier test would survive and break the
        // null checks on the GBA slots.
        busAccess() = BusAccessTable{};
    }
};

// Select and init travel in one write, select first: one round trip.
Bytes entryFrames(uint8_t select, uint8_t group) {
    Bytes frames = ExpectedFrame(GroupBoard, select).stamped();
    const Bytes init = ExpectedFrame(group, CmdGbInit).stamped();
    frames.insert(frames.end(), init.begin(), init.end());
    return frames;
}

TEST_F(BusModes, EntriesSendSelectAndInitInOneWriteAndFillTheirSlotsOnly) {
    // The result is 512 although two 512-byte frames, 1024 bytes, land in the file.
    ASSERT_EQ(enterGbMode(), 512);
    EXPECT_EQ(commandFile(), entryFrames(CmdSelectGb, GroupGb));
    BusAccessTable &t = busAccess();
    EXPECT_EQ(t.gbRead, &readGbBus);
    EXPECT_EQ(t.gbWrite, &writeGbBytes);
    EXPECT_EQ(t.gbRamWrite, &writeGbRam);
    EXPECT_EQ(t.gbFlashWrite, &writeGbFlash);
    EXPECT_EQ(t.gbaRomRead, nullptr);
    EXPECT_EQ(t.gbaSaveRead, nullptr);

    // Puts the alternate writer in the GB flash slot first, so that a GBA entry refilling it with
    // the default would show.
    selectFlashVariant(1);
    ASSERT_EQ(enterGbaMode(), 512);
    EXPECT_EQ(commandFile(), entryFrames(CmdSelectGba, GroupGba));
    EXPECT_EQ(t.gbaRomRead, &readGbaRom);
    EXPECT_EQ(t.gbaSaveRead, &readGbaSram);
    EXPECT_EQ(t.gbaSaveWrite, &writeGbaSram);
    EXPECT_EQ(t.gbFlashWrite, &writeGbFlashAlt) << "GBA entry leaves the GB slots alone";
    EXPECT_EQ(t.gbRead, &readGbBus);

    selectSaveMode(SaveEeprom64k);
    ASSERT_EQ(enterGbMode(), 512);
    EXPECT_EQ(t.gbFlashWrite, &writeGbFlash) << "GB entry undoes the flash variant";
    EXPECT_EQ(t.gbaSaveRead, &readGbaEeprom64k) << "GB entry leaves the GBA slots alone";
    ASSERT_EQ(enterGbaMode(), 512);
    EXPECT_EQ(t.gbaSaveRead, &readGbaSram) << "GBA entry restores the SRAM pair";
    EXPECT_EQ(t.gbaSaveWrite, &writeGbaSram);
}

TEST_F(BusModes, EntriesFailOnAnUnwritableCommandFileButStillFillSlots) {
    blockCommandFile();
    EXPECT_EQ(enterGbMode(), 0);
    EXPECT_EQ(enterGbaMode(), 0);
    // Slots are filled even when the send fails, so a filled slot does not prove that the board
    // was switched.
    EXPECT_EQ(busAccess().gbRead, &readGbBus);
    EXPECT_EQ(busAccess().gbaSaveWrite, &writeGbaSram);
}

TEST_F(BusModes, SaveModesAndFlashVariantsSwapSlots) {
    struct Case {
        int mode;
        BusTransfer read;
        BusConstTransfer write;
    };
    // Rows build on each other: modes 7 and -1 expect the 64k EEPROM pair because the row before
    // them selected it.
    const Case cases[] = {
        {SaveFlash64k, readGbaFlash64k, writeGbaFlash64k},
        {SaveFlash128k, readGbaFlash128k, writeGbaFlash128k},
        {SaveEeprom4k, readGbaEeprom4k, writeGbaEeprom4k},
        {SaveEeprom64k, readGbaEeprom64k, writeGbaEeprom64k},
        {7, readGbaEeprom64k, writeGbaEeprom64k}, // out of range: nothing changes
        {-1, readGbaEeprom64k, writeGbaEeprom64k},
        {SaveSram, readGbaSram, writeGbaSram},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(selectSaveMode(c.mode), 0);
        EXPECT_EQ(busAccess().gbaSaveRead, c.read) << "mode " << c.mode;
        EXPECT_EQ(busAccess().gbaSaveWrite, c.write) << "mode " << c.mode;
    }
    EXPECT_EQ(selectFlashVariant(2), 0);
    EXPECT_EQ(busAccess().gbFlashWrite, &writeGbFlashAlt);
    EXPECT_EQ(selectFlashVariant(0), 0);
    EXPECT_EQ(busAccess().gbFlashWrite, &writeGbFlash);
    EXPECT_FALSE(hasCommandFile()) << "slot swaps send nothing";
}
