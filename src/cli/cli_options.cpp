/*
 * Turns the command line into settings in stages. parseCommandLine fills a CliRequest and enforces
 * which options and file arguments go with which command, but leaves mapper, size and save type
 * values as the user's text. checkOptionValues tests those texts against the tables of both
 * systems, without needing to know which one applies. applyOptions then works on a PanelChoices
 * whose system is known, looks the texts up again in that system's tables and sets the choices.
 * The lookups and the lists of valid values in many messages come from the same tables, and a
 * function that returns false has set error.
 */
#include "cli/cli_options.h"

#include "session/option_tables.h"

#include <QCommandLineParser>
#include <algorithm>

namespace {

// One command as typed and what it expects after its name. The usage text completes the message
// "NAME takes exactly ..." and stays empty for commands without files, which get a message of
// their own.
struct CommandName {
    const char *name;
    CliCommand command;
    int files;         // positional arguments after the command (check: one or more)
    const char *usage; // what they are, for the usage error
};

// Check and Backups return from parseCommandLine before the exact count of files is compared, so
// their files values do not limit them. A new command also has to be added by hand to the
// unknown-command message and to helpText.
const CommandName kCommands[] = {
    {"info", CliCommand::Info, 0, ""},
    {"dump-rom", CliCommand::DumpRom, 1, "one FILE"},
    {"read-save", CliCommand::ReadSave, 1, "one FILE"},
    {"write-save", CliCommand::WriteSave, 1, "one FILE"},
    {"flash", CliCommand::Flash, 1, "one FILE"},
    {"check", CliCommand::Check, 1, "one or more FILEs"},
    {"camera-photos", CliCommand::CameraPhotos, 2, "a SAVE file and a DIR"},
    {"preview", CliCommand::Preview, 2, "a ROM file and a PNG file"},
    {"backups", CliCommand::Backups, 0, ""},
    {"probe-save", CliCommand::ProbeSave, 0, ""},
};

// The factors --scale accepts; its error message and the help text spell them out separately.
const int kScales[] = {1, 2, 4};

// The save types under the names the command line uses.
struct SaveTypeName {
    GbaSaveType type;
    const char *name;
};
// Read in both directions: saveTypeForName goes from name to type, saveTypeName from type to name
// for messages.
const SaveTypeName kSaveTypeNames[] = {
    {GbaSaveSram, "sram"}, {GbaSaveFlash, "flash"}, {GbaSaveEeprom, "eeprom"}};

// Joins the values of the rows from first up to first + count, clipped to the table on both sides.
// With first 1 and count 5 it lists rows 1 to 5, or fewer when the table ends earlier. The window
// lets a message name just the rows that the matching rowForBytes call searches.
template <typename Row, std::size_t N>
QString valueList(const Row (&table)[N], int first = 0, int count = static_cast<int>(N)) {
    QStringList values;
    const int end = std::min(first + count, static_cast<int>(N));
    for (int i = std::max(first, 0); i < end; ++i)
        values << QString::number(table[i].value);
    return values.join(QStringLiteral(", "));
}

QString mapperList() {
    QStringList names;
    for (const MapperEntry &entry : MapperTable)
        names << QString::fromLatin1(entry.label);
    return names.join(QStringLiteral(", "));
}

// Row of table whose value is the decimal byte count text, or -1.
template <typename Row, std::size_t N>
int rowForBytes(const Row (&table)[N], const QString &text, int first = 0,
                int count = static_cast<int>(N)) {
    // Base 10 is fixed, so "0x8000" and "32K" fail the conversion and give -1, as does an empty
    // text. The number has to equal a table value exactly; nothing is rounded to the nearest size.
    bool ok = false;
    const qulonglong bytes = text.toULongLong(&ok, 10);
    if (!ok)
        return -1;
    const int end = std::min(first + count, static_cast<int>(N));
    // The index returned counts from the start of the table, not of the window, so callers can use
    // it directly: a hit in the second row of a window that starts at 3 returns 4.
    for (int i = std::max(first, 0); i < end; ++i) {
        if (static_cast<qulonglong>(table[i].value) == bytes)
            return i;
    }
    return -1;
}

// Ignores case, so "mbc5" and "MBC5" are the same name. The result points into MapperTable and
// must not be freed; nullptr means no such label.
const MapperEntry *mapperForName(const QString &name) {
    for (const MapperEntry &entry : MapperTable) {
        if (name.compare(QString::fromLatin1(entry.label), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

// The type as an int, so that -1 can stand for an unknown name; callers test for a negative
// result. Case is ignored here too.
int saveTypeForName(const QString &name) {
    for (const SaveTypeName &saveType : kSaveTypeNames) {
        if (name.compare(QString::fromLatin1(saveType.name), Qt::CaseInsensitive) == 0)
            return saveType.type;
    }
    return -1;
}

// A type outside the table comes out as its number, so a message built with it still shows
// something.
QString saveTypeName(int type) {
    for (const SaveTypeName &saveType : kSaveTypeNames) {
        if (saveType.type == type)
            return QString::fromLatin1(saveType.name);
    }
    return QString::number(type);
}

// Anything other than SysGba is named "gb".
QString systemName(int sysType) {
    return sysType == SysGba ? QStringLiteral("gba") : QStringLiteral("gb");
}

} // namespace

// Reads arguments into request and applies the rules that need no knowledge of the cartridge.
// False means error holds the message and request may be partly filled, so it should not be used.
// The order matters: help and version end the parse first, then come the rules shared by the
// commands, then the branches for check and backups, which return early, and last the file count
// for the others.
bool parseCommandLine(const QStringList &arguments, CliRequest &request, QString &error) {
    QCommandLineParser parser;
    // Makes "-scale 2" mean the same as "--scale 2" instead of a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The descriptions are left empty because helpText supplies the whole help. An option
    // constructed with a third argument takes a value; the others are plain flags.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption autoDetect(QStringLiteral("auto"), QString());
    const QCommandLineOption probeSave(QStringLiteral("probe-save"), QString());
    const QCommandLineOption verify(QStringLiteral("verify"), QString());
    const QCommandLineOption noVerify(QStringLiteral("no-verify"), QString());
    const QCommandLineOption clock(QStringLiteral("clock"), QString());
    const QCommandLineOption list(QStringLiteral("list"), QString(), QStringLiteral("file"));
    const QCommandLineOption system(QStringLiteral("system"), QString(), QStringLiteral("gb|gba"));
    const QCommandLineOption mbc(QStringLiteral("mbc"), QString(), QStringLiteral("name"));
    const QCommandLineOption romSize(QStringLiteral("rom-size"), QString(),
                                     QStringLiteral("bytes"));
    const QCommandLineOption ramSize(QStringLiteral("ram-size"), QString(),
                                     QStringLiteral("bytes"));
    const QCommandLineOption saveType(QStringLiteral("save-type"), QString(),
                                      QStringLiteral("type"));
    const QCommandLineOption scale(QStringLiteral("scale"), QString(), QStringLiteral("1|2|4"));
    const QCommandLineOption previewPng(QStringLiteral("preview"), QString(),
                                        QStringLiteral("file"));
    const QCommandLineOption reads(QStringLiteral("reads"), QString(), QStringLiteral("1|2"));
    const QCommandLineOption settle(QStringLiteral("settle"), QString());
    parser.addOptions({help, version, autoDetect, probeSave, verify, noVerify, clock, list, system,
                       mbc, romSize, ramSize, saveType, scale, previewPng, reads, settle});
    // QCommandLineParser skips the first element as the program name, so arguments has to include
    // it. Unknown options and missing values are refused here, even when --help is given as well.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // Returns before a command is looked for, so "--help" alone is a valid line. When both are
    // given, help wins over version.
    if (parser.isSet(help)) {
        request.help = true;
        return true;
    }
    if (parser.isSet(version)) {
        request.version = true;
        return true;
    }

    // Kept as text until the command is known to be camera-photos; only then is it converted into
    // request.scale.
    std::optional<QString> scaleText;
    // The two arrays are parallel: the value of valued[i] goes to targets[i]. A new option has to
    // be entered at the same position in both, and the bound of the loop below raised with them.
    const QCommandLineOption *const valued[] = {&system,   &mbc,  &romSize, &ramSize,
                                                &saveType, &list, &scale,   &previewPng};
    std::optional<QString> *const targets[] = {
        &request.system,   &request.mbc,           &request.romSize, &request.ramSize,
        &request.saveType, &request.knownGoodList, &scaleText,       &request.previewPng};
    for (int i = 0; i < 8; ++i) {
        const QStringList values = parser.values(*valued[i]);
        // Repeating an option is an error even with the same value, since only the first would be
        // stored and the second silently dropped.
        if (values.size() > 1) {
            error = QStringLiteral("--%1 is given more than once").arg(valued[i]->names().first());
            return false;
        }
        // An option that was not given leaves its target unset, while "--list=" stores an empty
        // string. The later checks rely on this difference to refuse an empty file name without
        // demanding the option.
        if (!values.isEmpty())
            *targets[i] = values.first();
    }
    request.autoDetect = parser.isSet(autoDetect);
    request.probeSave = parser.isSet(probeSave);
    request.verify = parser.isSet(verify);
    request.noVerify = parser.isSet(noVerify);
    request.clock = parser.isSet(clock);
    request.settle = parser.isSet(settle);
    // Handled apart from the table above because the result is a flag, and because the rule on
    // commands further down needs to know whether --reads was given at all.
    const QStringList readCounts = parser.values(reads);
    if (readCounts.size() > 1) {
        error = QStringLiteral("--reads is given more than once");
        return false;
    }
    if (!readCounts.isEmpty()) {
        // Compared as text, so "02" is refused along with "3".
        if (readCounts.first() != QLatin1String("1") && readCounts.first() != QLatin1String("2")) {
            error = QStringLiteral("--reads: '%1' is not offered; valid values: 1, 2 (--settle "
                                   "reads up to five times)")
                        .arg(readCounts.first());
            return false;
        }
        // "--reads 2" leads to the same state as leaving the option out, because two reads are the
        // default.
        request.readOnce = readCounts.first() == QLatin1String("1");
    }
    // Settling needs at least two equal reads of a byte, which a single read can not provide.
    // "--reads 2 --settle" passes.
    if (request.readOnce && request.settle) {
        error = QStringLiteral("--reads 1 and --settle exclude each other");
        return false;
    }
    if (request.verify && request.noVerify) {
        error = QStringLiteral("--verify and --no-verify exclude each other");
        return false;
    }

    // Element 0 is the command and the files start at 1, which is why the counts below are one
    // higher than the number of files.
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        error = QStringLiteral("no command given");
        return false;
    }
    const CommandName *found = nullptr;
    for (const CommandName &command : kCommands) {
        // The match is exact, so "Info" is unknown. The loop runs on after a hit, which changes
        // nothing because the names in the table differ.
        if (positional.first() == QLatin1String(command.name))
            found = &command;
    }
    if (found == nullptr) {
        error = QStringLiteral("unknown command '%1'; commands: info, dump-rom, read-save, "
                               "write-save, flash, check, camera-photos, preview, backups, "
                               "probe-save")
                    .arg(positional.first());
        return false;
    }
    request.command = found->command;
    // From here to the --scale rule the checks stand before the early returns of check and
    // backups, so they cover those commands too: "check a.gb --scale 2" is stopped by the --scale
    // rule.
    if (request.previewPng && request.previewPng->isEmpty()) {
        error = QStringLiteral("--preview: FILE must not be empty");
        return false;
    }
    if (request.previewPng && request.command != CliCommand::DumpRom &&
        request.command != CliCommand::Check) {
        error = QStringLiteral("--preview applies to dump-rom and check only");
        return false;
    }
    // The probe writes to the cartridge: only where a save command's --auto
    // would otherwise stop for want of the save type.
    if (request.probeSave && (!request.autoDetect || (request.command != CliCommand::ReadSave &&
                                                      request.command != CliCommand::WriteSave))) {
        error = QStringLiteral("--probe-save applies to read-save and write-save with --auto "
                               "only; the probe-save command runs it alone");
        return false;
    }
    // Tests readCounts rather than request.readOnce, so that "info --reads 2" is refused although
    // it leaves readOnce false.
    if ((!readCounts.isEmpty() || request.settle) && request.command != CliCommand::DumpRom &&
        request.command != CliCommand::ReadSave && request.command != CliCommand::WriteSave) {
        error = QStringLiteral("--reads and --settle apply to dump-rom, read-save and write-save "
                               "only");
        return false;
    }
    // Only the command can be judged here. Whether the cartridge is a gb one may depend on what
    // --auto finds, so applyOptions checks that part.
    if (request.clock && request.command != CliCommand::ReadSave &&
        request.command != CliCommand::WriteSave) {
        error = QStringLiteral("--clock applies to read-save and write-save only");
        return false;
    }
    if (scaleText && request.command != CliCommand::CameraPhotos) {
        error = QStringLiteral("--scale applies to camera-photos only");
        return false;
    }
    // Takes any number of files from one up, so it validates its own arguments and returns before
    // the exact count is compared. The paths go into checkFiles; fileName and secondFile are not
    // set.
    if (found->command == CliCommand::Check) {
        request.checkFiles = positional.mid(1);
        if (request.checkFiles.isEmpty()) {
            error = QStringLiteral("check takes one or more FILEs");
            return false;
        }
        // A null QString compares equal to an empty one, so this finds an argument given as "".
        if (request.checkFiles.contains(QString())) {
            error = QStringLiteral("FILE must not be empty");
            return false;
        }
        if (request.hasBoardOptions()) {
            error = QStringLiteral("check takes no options but --list and --preview");
            return false;
        }
        if (request.knownGoodList && request.knownGoodList->isEmpty()) {
            error = QStringLiteral("--list: FILE must not be empty");
            return false;
        }
        // One picture file holds one preview.
        if (request.previewPng && request.checkFiles.size() != 1) {
            error = QStringLiteral("check --preview takes exactly one FILE");
            return false;
        }
        return true;
    }
    // Check has already returned, which leaves dump-rom as the only command that may carry --list
    // at this point.
    if (request.knownGoodList && request.command != CliCommand::DumpRom) {
        error = QStringLiteral("--list applies to check and dump-rom only");
        return false;
    }
    if (request.knownGoodList && request.knownGoodList->isEmpty()) {
        error = QStringLiteral("--list: FILE must not be empty");
        return false;
    }
    // The NAME is optional, which an exact count can not express, so this command returns early as
    // well. The limit of 2 is the command plus one name.
    if (found->command == CliCommand::Backups) {
        if (positional.size() > 2) {
            error = QStringLiteral("backups takes at most one NAME");
            return false;
        }
        if (request.hasBoardOptions()) {
            error = QStringLiteral("backups takes no options");
            return false;
        }
        // value(1) gives an empty string when there is no second element, so a missing NAME and an
        // empty one look the same to the caller.
        request.backupName = positional.value(1);
        return true;
    }
    // The command itself counts as one: preview has files 2 and needs three positional arguments,
    // so "preview game.gb" with two is refused.
    if (positional.size() != found->files + 1) {
        error = found->files == 0
                    ? QStringLiteral("%1 takes no FILE").arg(QLatin1String(found->name))
                    : QStringLiteral("%1 takes exactly %2")
                          .arg(QLatin1String(found->name), QLatin1String(found->usage));
        return false;
    }
    // Applies to the second argument too, whether it is a picture file or a directory.
    for (int i = 1; i < positional.size(); ++i) {
        if (positional.at(i).isEmpty()) {
            error = QStringLiteral("FILE must not be empty");
            return false;
        }
    }
    // The count was checked above, so at(1) and at(2) exist whenever files says so.
    if (found->files >= 1)
        request.fileName = positional.at(1);
    if (found->files >= 2)
        request.secondFile = positional.at(2);
    if (scaleText) {
        bool ok = false;
        // toInt gives 0 for text that is no number, and ok tells this apart. "3" converts but is
        // not in kScales, so it is refused by the second half of the test. Without --scale,
        // request.scale keeps the value it came with.
        request.scale = scaleText->toInt(&ok);
        if (!ok ||
            std::find(std::begin(kScales), std::end(kScales), request.scale) == std::end(kScales)) {
            error = QStringLiteral("--scale: '%1' is not offered; valid values: 1, 2, 4")
                        .arg(*scaleText);
            return false;
        }
    }
    // Case matters here, unlike for mapper and save type names: "GBA" is refused. applyOptions
    // relies on this check, as it takes any text other than "gba" for gb.
    if (request.system && *request.system != QLatin1String("gb") &&
        *request.system != QLatin1String("gba")) {
        error = QStringLiteral("--system: '%1' is not offered; valid values: gb, gba")
                    .arg(*request.system);
        return false;
    }
    return true;
}

// A first pass over the values that works before the system is known. A value passes if either
// system offers it, so "--save-type flash" is accepted here and still refused by applyOptions on a
// gb cartridge. It reads request only and changes no settings.
bool checkOptionValues(const CliRequest &request, QString &error) {
    if (request.mbc && mapperForName(*request.mbc) == nullptr) {
        error = QStringLiteral("--mbc: '%1' is not offered; valid values: %2")
                    .arg(*request.mbc, mapperList());
        return false;
    }
    if (request.saveType && saveTypeForName(*request.saveType) < 0) {
        error =
            QStringLiteral("--save-type: '%1' is not offered; valid values: sram, flash, eeprom")
                .arg(*request.saveType);
        return false;
    }
    // Both lookups have to fail before the size is wrong, and the message then lists the sizes of
    // both systems.
    if (request.romSize && rowForBytes(GbRomSizeTable, *request.romSize) < 0 &&
        rowForBytes(GbaRomSizeTable, *request.romSize) < 0) {
        error = QStringLiteral("--rom-size: '%1' is not offered; valid values: %2 (gb), %3 (gba)")
                    .arg(*request.romSize, valueList(GbRomSizeTable), valueList(GbaRomSizeTable));
        return false;
    }
    // The window covers rows 1 to 5 of the gba table, so a size found only in row 0 is refused.
    // The same 1 and 5 go to valueList below; the two have to change together, or the message
    // would list other sizes than the check accepts.
    if (request.ramSize && rowForBytes(GbRamSizeTable, *request.ramSize) < 0 &&
        rowForBytes(GbaRamSizeTable, *request.ramSize, 1, 5) < 0) {
        error =
            QStringLiteral("--ram-size: '%1' is not offered; valid values: %2 (gb), %3 (gba)")
                .arg(*request.ramSize, valueList(GbRamSizeTable), valueList(GbaRamSizeTable, 1, 5));
        return false;
    }
    return true;
}

// Applies the given options to settings in a fixed order: system, mapper, ROM size, save type, RAM
// size. The system comes first because it decides which table and which item an option belongs to.
// Options not given leave their setting alone. When an option is refused, those before it have
// already been applied, so settings should not be used after false.
bool applyOptions(const CliRequest &request, PanelChoices &settings, QString &error) {
    if (request.system) {
        const int type = *request.system == QLatin1String("gba") ? SysGba : SysGb;
        // After --auto, naming the system that Info found keeps its findings.
        if (!request.autoDetect || type != settings.sysType)
            settings.selectSysType(type);
    }
    // Taken from settings and not from request, after any switch above, so it also holds for a
    // system that was detected or left at its default.
    const bool gba = settings.sysType == SysGba;
    const QString system = systemName(settings.sysType);

    if (request.clock && gba) {
        error = QStringLiteral("--clock applies to gb cartridges only");
        return false;
    }
    if (request.mbc) {
        if (gba) {
            error = QStringLiteral("--mbc applies to gb cartridges only");
            return false;
        }
        // Looked up again instead of relying on checkOptionValues having run, so the pointer is
        // known to be valid when its value is used below.
        const MapperEntry *mapper = mapperForName(*request.mbc);
        if (mapper == nullptr) {
            error = QStringLiteral("--mbc: '%1' is not offered; valid values: %2")
                        .arg(*request.mbc, mapperList());
            return false;
        }
        settings.setItem1ByValue(mapper->value);
    }
    if (request.romSize) {
        // Searches the table of the current system alone, which is stricter than
        // checkOptionValues: a size that only the other system offers ends here, with a message
        // that names the system.
        const int row = gba ? rowForBytes(GbaRomSizeTable, *request.romSize)
                            : rowForBytes(GbRomSizeTable, *request.romSize);
        if (row < 0) {
            error = QStringLiteral("--rom-size: '%1' is not offered for %2; valid values: %3")
                        .arg(*request.romSize, system,
                             gba ? valueList(GbaRomSizeTable) : valueList(GbRomSizeTable));
            return false;
        }
        // The items change meaning with the system. On gb, item 1 is the mapper and item 2 the ROM
        // size; on gba, item 1 is the ROM size and item 2 the save type. Item 3 is the RAM size on
        // both. Setting the wrong one would overwrite a different choice.
        if (gba)
            settings.setItem1ByValue(GbaRomSizeTable[row].value);
        else
            settings.setItem2ByValue(GbRomSizeTable[row].value);
    }
    // Has to stay ahead of --ram-size, which reads gbaRamFirstRow and gbaRamType from settings to
    // decide which sizes are valid.
    if (request.saveType) {
        if (!gba) {
            error = QStringLiteral("--save-type applies to gba cartridges only");
            return false;
        }
        const int type = saveTypeForName(*request.saveType);
        if (type < 0) {
            error = QStringLiteral(
                        "--save-type: '%1' is not offered; valid values: sram, flash, eeprom")
                        .arg(*request.saveType);
            return false;
        }
        settings.setItem2ByValue(type);
    }
    if (request.ramSize) {
        if (gba) {
            // Two rows of the shared gba table are offered, starting at first. If first is 3, rows
            // 3 and 4 are searched, and a size in row 1 is refused although checkOptionValues let
            // it through.
            const int first = settings.gbaRamFirstRow;
            const int row = rowForBytes(GbaRamSizeTable, *request.ramSize, first, 2);
            if (row < 0) {
                error = QStringLiteral("--ram-size: '%1' is not offered for gba %2 saves; valid "
                                       "values: %3")
                            .arg(*request.ramSize, saveTypeName(settings.gbaRamType),
                                 valueList(GbaRamSizeTable, first, 2));
                return false;
            }
            settings.setItem3ByValue(GbaRamSizeTable[row].value);
        } else {
            // On gb the whole table is open, whichever mapper is set.
            const int row = rowForBytes(GbRamSizeTable, *request.ramSize);
            if (row < 0) {
                error = QStringLiteral("--ram-size: '%1' is not offered for gb; valid values: %2")
                            .arg(*request.ramSize, valueList(GbRamSizeTable));
                return false;
            }
            settings.setItem3ByValue(GbRamSizeTable[row].value);
        }
    }
    // Without a window to show the check box, a write is read back unless
    // the user says otherwise: a silent bad write is the costlier mistake.
    if (request.command == CliCommand::WriteSave || request.command == CliCommand::Flash)
        settings.verifyAfterWrite = !request.noVerify;
    // For the other commands verifyAfterWrite keeps the value it came with. --verify is not
    // consulted in this function, since it only restates the default of the two writing commands.
    return true;
}

QString helpText() {
    // The markers %1 to %4 are filled from the tables at the end, in the order mappers, gb ROM,
    // gba ROM and gb RAM sizes. The rest is typed by hand, including the gba RAM sizes, save
    // types, scales and defaults, so a change to those tables or to kCommands has to be repeated
    // here. A percent sign followed by a digit in new text would be taken for a marker.
    return QStringLiteral(
               "Usage:\n"
               "  kavo-cli info\n"
               "  kavo-cli dump-rom FILE    [options]\n"
               "  kavo-cli read-save FILE   [options]\n"
               "  kavo-cli write-save FILE  [options]\n"
               "  kavo-cli flash FILE       [options]\n"
               "  kavo-cli check FILE...    [--list LIST] [--preview PNG]\n"
               "  kavo-cli camera-photos SAVE DIR [--scale 1|2|4]\n"
               "  kavo-cli preview ROM PNG\n"
               "  kavo-cli backups [NAME]\n"
               "  kavo-cli probe-save\n"
               "\n"
               "Drives the dump board without a window, through the same worker and mapper\n"
               "scripts as the program's GB tab, and prints the same log lines.\n"
               "\n"
               "Commands:\n"
               "  info        show the board and the inserted cartridge (the Info button)\n"
               "  dump-rom    read the cartridge ROM into FILE (Dump)\n"
               "  read-save   read the save memory into FILE (Read RAM)\n"
               "  write-save  write FILE into the save memory (Write RAM)\n"
               "  flash       program FILE into a rewritable GB/GBC flash cartridge (FLASH)\n"
               "  check       run a dump's checks on ROM images already on disk, without the\n"
               "              board: header checks and the known-good list, one block per\n"
               "              file; exit status 0 only when every file is a known-good dump\n"
               "  camera-photos  write the photos of a GB camera save (128 KiB) into DIR as\n"
               "              photo-01.png, ... in album order, deleted photos left out\n"
               "  preview     run the ROM image for about three seconds of game time and\n"
               "              write its last frame to PNG (no board needed)\n"
               "  backups     list the saves kept from before each write-save (path, size in\n"
               "              bytes, time taken, title, identity), of one cartridge NAME (its\n"
               "              title, its identity or both) or of all, and the writes that\n"
               "              never ended; restore one with write-save\n"
               "  probe-save  info, then measure the save type of a GBA cartridge by probing\n"
               "              it: writes one save byte and puts it back, and asks a FLASH\n"
               "              chip for its identification (info itself only reads)\n"
               "\n"
               "Options (the settings panel; defaults as the panel starts):\n"
               "  --system gb|gba        cartridge system (default gb)\n"
               "  --mbc NAME             gb memory controller: %1 (default MBC5)\n"
               "  --rom-size BYTES       gb: %2 (default 32768)\n"
               "                         gba: %3 (default 1048576)\n"
               "  --ram-size BYTES       gb: %4 (default 512)\n"
               "                         gba sram: 32768, 65536; flash: 65536, 131072;\n"
               "                         eeprom: 512, 8192 (default: the first of the type)\n"
               "  --save-type TYPE       gba save memory: sram, flash, eeprom (default sram)\n"
               "  --auto                 run info first and take what it detected, as pressing\n"
               "                         Info before the command does; options given as well\n"
               "                         are applied on top of it. A gb cartridge whose\n"
               "                         preset script reads it wrong (TAMA5, HuC1) gets the\n"
               "                         script that reads it. A gba cartridge the game list\n"
               "                         does not know gets its measured ROM size, and the\n"
               "                         save type where reading finds an EEPROM; read-save\n"
               "                         and write-save stop unless the save type and size\n"
               "                         were found, are given, or --probe-save is given.\n"
               "                         A listed game whose ROM measures another size than\n"
               "                         its record stops every command\n"
               "  --probe-save           read-save, write-save with --auto: where reading finds\n"
               "                         no save type, probe it as probe-save does (writes\n"
               "                         one save byte and puts it back)\n"
               "  --verify               read written data back and compare (Verify the data\n"
               "                         after writing); on by default for write-save and\n"
               "                         flash\n"
               "  --no-verify            write-save, flash: do not read the data back\n"
               "  --clock                read-save: append the clock of an MBC3 + timer\n"
               "                         cartridge to FILE as a 48-byte trailer after the save;\n"
               "                         write-save: set the clock from FILE's 44- or 48-byte\n"
               "                         trailer. Without it a save file is the RAM image\n"
               "                         alone and the clock is left as it is\n"
               "  --reads 1|2            dump-rom, read-save, write-save: how often the\n"
               "                         cartridge is read (default 2). A ROM dump the\n"
               "                         known-good list does not confirm, every save and the\n"
               "                         backup before write-save are read a second time and\n"
               "                         compared; when the reads differ nothing is written\n"
               "                         and the command fails. --reads 1 reads once\n"
               "  --settle               dump-rom, read-save, write-save: read up to five times\n"
               "                         in all until every byte has been read the same twice,\n"
               "                         keep that value and name the banks that needed more\n"
               "                         reads; a byte never read the same twice fails the\n"
               "                         command, naming its banks\n"
               "  --list LIST            check, dump-rom: the known-good rows of LIST (the\n"
               "                         columns of the built-in list: system, code, size,\n"
               "                         crc32, sha1, title) in place of the built-in list\n"
               "  --preview PNG          dump-rom (after a successful dump), check (of one\n"
               "                         FILE): write the image's boot preview to PNG, as\n"
               "                         the preview command does\n"
               "  --scale 1|2|4          camera-photos: enlarge each photo (default 1)\n"
               "  -h, --help             show this text\n"
               "  --version              show the version of Kavo\n"
               "\n"
               "The board is found among the removable drives; the environment variable\n"
               "KAVO_DRIVES (\"E=/path;F=/other\") names the drives instead. The mapper scripts\n"
               "are read from the mapper folder beside this program.\n"
               "\n"
               "Before write-save changes a save, the save on the cartridge is read and\n"
               "stored in the backups folder of Kavo's data folder (on Linux\n"
               "~/.local/share/kavo/backups), named after the cartridge's title, its\n"
               "identity (GB: the header's checksums; GBA: game code and complement check)\n"
               "and the time; the last 50 of each cartridge are kept. If the backup fails,\n"
               "nothing is written. With --clock, the backup holds the clock's trailer too.\n"
               "\n"
               "Progress is shown on stderr when it is a terminal. Exit status: 0 success,\n"
               "1 failure (the log says why), 2 usage error.\n")
        .arg(mapperList(), valueList(GbRomSizeTable), valueList(GbaRomSizeTable),
             valueList(GbRamSizeTable));
}
