// The window's command behind each kavo-cli command that runs an operation.
#pragma once

#include "cli/cli_options.h"
#include "session/commands.h"

// Null for a command that runs no operation (Info, the file commands, the
// backup list, the save probe): nothing may take one of those for a write.
inline const Command *operationCommand(CliCommand command) {
    switch (command) {
    case CliCommand::DumpRom:
        return &kReadRom;
    case CliCommand::ReadSave:
        return &kReadRam;
    case CliCommand::WriteSave:
        return &kWriteRam;
    case CliCommand::Flash:
        return &kWriteFlash;
    case CliCommand::Info:
    case CliCommand::Check:
    case CliCommand::CameraPhotos:
    case CliCommand::Preview:
    case CliCommand::Backups:
    case CliCommand::ProbeSave:
        break;
    }
    return nullptr;
}
