// Writes a sample cartridge image made by the tests' builder: valid header,
// checksums, and content in which every bank can be told apart.
//
//   kavo-make-cart gb  OUT.gb  [--type 0x1B] [--rom-code 4] [--ram-code 3] [--title TEXT]
//                              [--gbc compatible|only]
//   kavo-make-cart gba OUT.gba [--size BYTES] [--title TEXT] [--code ABCD]
//   kavo-make-cart save OUT.sav --size BYTES
//   kavo-make-cart gb-picture OUT.gb [--type 0x00] [--rom-code 0] [--ram-code 0]
//   kavo-make-cart gba-picture OUT.gba [--step 1]
//   kavo-make-cart camera-save OUT.sav [--photos 6]
//
// The last three are the tests' picture fixtures: a GB ROM whose program
// fills the screen with stripes in the four shades, a GBA ROM that draws a
// mode 3 gradient (N times each pixel's index as its colour), and a GB Camera
// save whose first N slots hold album photos 1 to N and the rest are deleted.
#include "cart_builder.h"
#include "test_roms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The text of --help, also the source of the manual page (scripts/man-pages.sh).
const char kHelp[] =
    "Usage:\n"
    "  kavo-make-cart gb OUT [--type N] [--rom-code N] [--ram-code N] [--title TEXT] [--gbc MODE]\n"
    "  kavo-make-cart gba OUT [--size BYTES] [--title TEXT] [--code ABCD]\n"
    "  kavo-make-cart save OUT --size BYTES\n"
    "  kavo-make-cart gb-picture OUT [--type N] [--rom-code N] [--ram-code N]\n"
    "  kavo-make-cart gba-picture OUT [--step N]\n"
    "  kavo-make-cart camera-save OUT [--photos N]\n"
    "\n"
    "Writes a sample cartridge image or save file into OUT, for kavo-board and for\n"
    "trying Kavo without a cartridge of one's own: a valid header with its\n"
    "checksums, and content in which every bank can be told apart.\n"
    "\n"
    "Kinds:\n"
    "  gb           a GB/GBC ROM image (default: MBC5 + RAM + battery, 512 KiB ROM,\n"
    "               32 KiB RAM, title KAVO DEMO)\n"
    "  gba          a GBA ROM image (default 4 MiB, title KAVO DEMO, code KAVE)\n"
    "  save         a save file whose bytes can be told apart\n"
    "  gb-picture   a GB ROM whose program fills the screen with stripes in the\n"
    "               four shades (default: ROM only, 32 KiB, no RAM)\n"
    "  gba-picture  a GBA ROM that draws a gradient: each pixel's colour is its\n"
    "               index times the step\n"
    "  camera-save  a GB Camera save (128 KiB) whose first N slots hold album\n"
    "               photos 1 to N and whose other slots are deleted\n"
    "\n"
    "Options:\n"
    "  --type N       cartridge type, header byte 0x147 (gb default 0x1B)\n"
    "  --rom-code N   ROM size code, header byte 0x148: 32 KiB << N, 0 to 8\n"
    "                 (gb default 4)\n"
    "  --ram-code N   save RAM size code, header byte 0x149, 0 to 5 (gb default 3)\n"
    "  --title TEXT   the header's title (up to 15 characters for gb, 12 for gba)\n"
    "  --gbc MODE     gb: a Game Boy Color cartridge, header byte 0x143:\n"
    "                 compatible (0x80, also runs on the Game Boy) or only (0xC0);\n"
    "                 without it the byte is 0x00, a Game Boy cartridge\n"
    "  --size BYTES   gba: the ROM size, up to 32 MiB; save: the file size\n"
    "  --code ABCD    gba: the four-character game code\n"
    "  --step N       gba-picture: the gradient's step, 0 to 255 (default 1)\n"
    "  --photos N     camera-save: how many photos, 0 to 30 (default 6)\n"
    "  -h, --help     show this text\n"
    "\n"
    "Numbers are decimal or hexadecimal with 0x. An option the kind does not take,\n"
    "or a value out of range, is refused and no file is written.\n"
    "\n"
    "Exit status: 0 success, 1 the file could not be written, 2 usage error.\n";

int usage() {
    std::fputs(kHelp, stderr);
    return 2;
}

// The options each kind takes; any other is refused rather than ignored.
const std::set<std::string> *optionsOf(const std::string &kind) {
    static const std::map<std::string, std::set<std::string>> options{
        {"gb", {"--type", "--rom-code", "--ram-code", "--title", "--gbc"}},
        {"gba", {"--size", "--title", "--code"}},
        {"save", {"--size"}},
        {"gb-picture", {"--type", "--rom-code", "--ram-code"}},
        {"gba-picture", {"--step"}},
        {"camera-save", {"--photos"}},
    };
    const auto found = options.find(kind);
    return found == options.end() ? nullptr : &found->second;
}

// Accepts decimal or 0x-prefixed hexadecimal; false for anything else.
bool parseNumber(const char *text, unsigned long max, unsigned long &out) {
    char *end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || value > max)
        return false;
    out = value;
    return true;
}

// The camera's slot table: slot i holds album photo i + 1 for the first
// count slots; 0xFF marks the others deleted.
std::vector<uint8_t> cameraAlbum(unsigned long count) {
    std::vector<uint8_t> table(30, 0xFF);
    for (unsigned long slot = 0; slot < count; ++slot)
        table[slot] = static_cast<uint8_t>(slot);
    return table;
}

} // namespace

int main(int argc, char **argv) {
    // Asked for, the help is the answer and goes to stdout; given as a
    // mistake, it explains the refusal on stderr. Where OUT goes it is a
    // question too, not a file to write named --help; after OUT it may be a
    // title.
    for (int i = 1; i < argc && i < 3; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    if (argc < 3)
        return usage();
    const std::string kind = argv[1];
    const std::string out = argv[2];
    const std::set<std::string> *allowed = optionsOf(kind);
    if (!allowed)
        return usage();
    const bool picture = kind == "gb-picture";
    testcart::GbCartBuild gb;
    // The sample cartridge: MBC5 + RAM + battery, 512 KiB ROM, 32 KiB RAM. The
    // picture ROM defaults to the smallest cartridge, ROM only.
    gb.cartType = picture ? 0x00 : 0x1B;
    gb.romSizeCode = picture ? 0 : 4;
    gb.ramSizeCode = picture ? 0 : 3;
    gb.title = "KAVO DEMO";
    testcart::GbaCartBuild gba;
    gba.title = "KAVO DEMO";
    unsigned long saveSize = 0;
    unsigned long pictureStep = 1;
    unsigned long cameraPhotos = 6;

    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc)
            return usage();
        const std::string option = argv[i];
        const char *value = argv[i + 1];
        unsigned long n = 0;
        if (allowed->count(option) == 0) {
            std::fprintf(stderr, "kavo-make-cart: %s does not take %s\n", kind.c_str(),
                         option.c_str());
            return usage();
        }
        if (option == "--title") {
            gb.title = gba.title = value;
        } else if (option == "--gbc" && std::strcmp(value, "compatible") == 0) {
            gb.cgbFlag = 0x80;
        } else if (option == "--gbc" && std::strcmp(value, "only") == 0) {
            gb.cgbFlag = 0xC0;
        } else if (option == "--code") {
            gba.gameCode = value;
        } else if (option == "--type" && parseNumber(value, 0xFF, n)) {
            gb.cartType = static_cast<uint8_t>(n);
        } else if (option == "--rom-code" && parseNumber(value, 8, n)) {
            gb.romSizeCode = static_cast<uint8_t>(n);
        } else if (option == "--ram-code" && parseNumber(value, 5, n)) {
            gb.ramSizeCode = static_cast<uint8_t>(n);
        } else if (option == "--size" && parseNumber(value, 32ul << 20, n)) {
            gba.romSize = static_cast<uint32_t>(n);
            saveSize = n;
        } else if (option == "--step" && parseNumber(value, 0xFF, n)) {
            pictureStep = n;
        } else if (option == "--photos" && parseNumber(value, 30, n)) {
            cameraPhotos = n;
        } else {
            std::fprintf(stderr, "kavo-make-cart: bad option %s %s\n", option.c_str(), value);
            return usage();
        }
    }

    std::vector<uint8_t> image;
    if (kind == "gb")
        image = testcart::buildGbRom(gb);
    else if (kind == "gba")
        image = testcart::buildGbaRom(gba);
    else if (kind == "save" && saveSize > 0)
        image = testcart::buildSaveImage(static_cast<uint32_t>(saveSize));
    else if (kind == "gb-picture") // colours 0, 1, 2, 3 from the left of each tile
        image =
            testcart::buildGbPictureRom(0x55, 0x33, gb.cartType, gb.romSizeCode, gb.ramSizeCode);
    else if (kind == "gba-picture")
        image = testcart::buildGbaPictureRom(static_cast<uint32_t>(pictureStep));
    else if (kind == "camera-save")
        image = testcart::buildCameraSave(cameraAlbum(cameraPhotos));
    else
        return usage();
    if (image.empty() || !testcart::writeFile(out, image)) {
        std::fprintf(stderr, "kavo-make-cart: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", out.c_str(), image.size());
    return 0;
}
