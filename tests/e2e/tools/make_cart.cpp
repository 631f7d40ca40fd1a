// Writes a sample cartridge image made by the tests' builder: valid header,
// checksums, and content in which every bank can be told apart.
//
//   kavo-make-cart gb  OUT.gb  [--type 0x1B] [--rom-code 4] [--ram-code 3] [--title TEXT]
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

int usage() {
    std::fprintf(stderr,
                 "usage: kavo-make-cart gb OUT [--type N] [--rom-code N] [--ram-code N] "
                 "[--title TEXT]\n"
                 "       kavo-make-cart gba OUT [--size BYTES] [--title TEXT] [--code ABCD]\n"
                 "       kavo-make-cart save OUT --size BYTES\n"
                 "       kavo-make-cart gb-picture OUT [--type N] [--rom-code N] [--ram-code N]\n"
                 "       kavo-make-cart gba-picture OUT [--step N]\n"
                 "       kavo-make-cart camera-save OUT [--photos N]\n");
    return 2;
}

// The options each kind takes; any other is refused rather than ignored.
const std::set<std::string> *optionsOf(const std::string &kind) {
    static const std::map<std::string, std::set<std::string>> options{
        {"gb", {"--type", "--rom-code", "--ram-code", "--title"}},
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
