// kavo-cli's commands and the operations they run: only the four cartridge
// commands reach one, each the window's button of the same name.
#include "cli/operation_commands.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(CliOperations, OnlyTheCartridgeCommandsReachAnOperation) {
    struct Case {
        CliCommand command;
        const Command *expected;
    };
    const Case cases[] = {
        {CliCommand::Info, nullptr},         {CliCommand::DumpRom, &kReadRom},
        {CliCommand::ReadSave, &kReadRam},   {CliCommand::WriteSave, &kWriteRam},
        {CliCommand::Flash, &kWriteFlash},   {CliCommand::Check, nullptr},
        {CliCommand::CameraPhotos, nullptr}, {CliCommand::Preview, nullptr},
        {CliCommand::Backups, nullptr},      {CliCommand::ProbeSave, nullptr},
    };
    // Every command of the enumeration is listed above.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(CliCommand::ProbeSave) + 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(operationCommand(c.command), c.expected);
    }
    EXPECT_EQ(kWriteFlash.row(false).code, OpGbFlashRom);
    EXPECT_EQ(kReadRom.row(true).code, OpGbaDumpRom);
}

} // namespace
