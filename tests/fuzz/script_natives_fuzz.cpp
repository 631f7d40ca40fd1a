// The script natives' argument handling: a small script, written from the
// input, calls the natives with any values and argument shapes (too few,
// floats, strings, null, no handle, extra arguments) against the emulated
// board held in memory, with an operation buffer of any size and position,
// any read-back start, and now and then a run asked to stop.
#include "board.h"
#include "cart_builder.h"
#include "device/bus_access.h"
#include "device/device_link.h"
#include "gb_flash_cart.h"
#include "gb_mgba_cart.h"
#include "gba_cart.h"
#include "memory_board.h"
#include "script/natives.h"
#include "script/operation.h"
#include "script/script.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Binding {
    const char *name;
    SQFUNCTION function;
    int integers; // integer arguments after the handle
};
// Both variants of the names a mapper script sees, the GBA ones suffixed.
const Binding kNatives[] = {
    {"cpu_read", nativeGbCpuRead, 2},        {"gba_cpu_read", nativeGbaCpuRead, 2},
    {"cpu_write", nativeCpuWrite, 2},        {"ram_read", nativeRamRead, 2},
    {"ram_write", nativeGbRamWrite, 2},      {"gba_ram_write", nativeGbaRamWrite, 2},
    {"ram_erase", nativeRamErase, 0},        {"rom_write", nativeRomWrite, 2},
    {"rom_flash_cfg", nativeRomFlashCfg, 1},
};
constexpr size_t kNativeCount = sizeof kNatives / sizeof kNatives[0];

// A Squirrel integer literal for any 64-bit value.
std::string literal(int64_t value) {
    char text[48];
    if (value == INT64_MIN)
        return "(-9223372036854775807 - 1)";
    std::snprintf(text, sizeof text, "(%" PRId64 ")", value);
    return text;
}

std::string argument(FuzzedDataProvider &input) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return "1.5";
    case 1:
        return "\"16\"";
    case 2:
        return "null";
    case 3: // small values reach the bus more often than wide ones
        return literal(input.ConsumeIntegralInRange<int64_t>(-2, 0x11000));
    default:
        return literal(input.ConsumeIntegral<int64_t>());
    }
}

std::string scriptFrom(FuzzedDataProvider &input) {
    std::string body;
    const int calls = input.ConsumeIntegralInRange<int>(1, 12);
    for (int c = 0; c < calls && input.remaining_bytes() > 0; ++c) {
        const Binding &native = kNatives[input.ConsumeIntegralInRange<size_t>(0, kNativeCount - 1)];
        std::string call = std::string(native.name) + "(";
        const int shape = input.ConsumeIntegralInRange<int>(0, 3);
        call += shape == 1 ? literal(input.ConsumeIntegral<int32_t>()) : "h";
        int count = native.integers;
        if (native.function == nativeCpuWrite)
            count = input.ConsumeIntegralInRange<int>(0, 19);
        else if (shape == 2)
            count = input.ConsumeIntegralInRange<int>(0, native.integers + 3);
        for (int i = 0; i < count; ++i)
            call += ", " + (shape == 3 ? argument(input)
                                       : literal(input.ConsumeIntegralInRange<int64_t>(
                                             -1, input.ConsumeBool() ? 0x20000 : INT64_MAX)));
        body += "  try { " + call + "); } catch (e) { print(\"E:\" + e); }\n";
    }
    return "function t(h) {\n" + body + "}\n";
}

std::unique_ptr<board::Cartridge> cartridgeFor(int kind) {
    const auto erase = std::chrono::milliseconds(0);
    switch (kind) {
    case 0: {
        static const std::vector<uint8_t> rom = [] {
            testcart::GbCartBuild build;
            build.cartType = 0x1B; // MBC5 + RAM + battery
            build.romSizeCode = 0x02;
            build.ramSizeCode = 0x03;
            return testcart::buildGbRom(build);
        }();
        std::string error;
        return board::MgbaGbCart::create(rom, error);
    }
    case 1:
        return std::make_unique<board::GbFlashCart>(128u << 10, 8, board::systemClock(), erase);
    default: {
        static const std::vector<uint8_t> rom = [] {
            testcart::GbaCartBuild build;
            build.romSize = 256u << 10;
            return testcart::buildGbaRom(build);
        }();
        static const board::GbaSaveType saves[] = {
            board::GbaSaveType::Sram, board::GbaSaveType::Flash128, board::GbaSaveType::Eeprom64k};
        return std::make_unique<board::GbaCart>(rom, saves[kind - 2], board::systemClock(), erase);
    }
    }
}

// Lines and progress are taken in and checked, never shown.
class CountingReport final : public OperationReport {
public:
    void logLine(const QString &) override { ++lines; }
    void progress(int done, int total) override {
        (void)total;
        if (done < 0)
            __builtin_trap();
    }
    size_t lines = 0;
};

bool load(HSQUIRRELVM vm, OperationContext &context, const std::string &source) {
    if (SQ_FAILED(sq_compilebuffer(vm, source.c_str(), static_cast<SQInteger>(source.size()),
                                   "fuzz.nut", SQTrue)))
        return false;
    sq_pushroottable(vm);
    try {
        const bool ran = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
        sq_pop(vm, 1);
        return ran;
    } catch (const ScriptStopped &) {
        context.scriptAbandoned = true; // the VM is not used again
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int kind = input.ConsumeIntegralInRange<int>(0, 4);
    std::unique_ptr<board::Cartridge> cartridge = cartridgeFor(kind);
    if (!cartridge)
        return 0;

    CountingReport report;
    OperationContext context;
    context.report = &report;
    // Nothing here may wait for real time.
    context.clock.sleep = [](std::chrono::milliseconds) {};
    context.buffer.assign(input.ConsumeIntegralInRange<size_t>(0, 0x10000), 0);
    context.transferred =
        input.ConsumeIntegralInRange<int>(0, static_cast<int>(context.buffer.size()));
    context.fetchFrom = input.ConsumeIntegralInRange<int>(-1, 0x11000);
    context.romSize = input.ConsumeIntegral<int>();
    context.ramSize = input.ConsumeIntegral<int>();
    const bool stopped = input.ConsumeIntegralInRange<int>(0, 15) == 0;
    context.stopRequested = [stopped] { return stopped; };
    context.stopRule = static_cast<StopRule>(input.ConsumeIntegralInRange<int>(0, 2));
    const std::string source = scriptFrom(input);
    {
        testsupport::MemoryBoard board(
            std::make_unique<board::Board>(std::move(cartridge), "KDX_PCB02_FW303"));
        if (findDevice(0) == 1 && (kind < 2 ? enterGbMode() : enterGbaMode()) != 0) {
            HSQUIRRELVM vm = createScriptVm(&context);
            for (const Binding &native : kNatives)
                registerNative(vm, native.name, native.function);
            if (load(vm, context, source))
                callScriptEntry(vm, "t", &context, {});
            closeScriptVm(vm, &context);
        }
        deviceLink() = DeviceLink{};
    }
    // Whatever the calls did, the running position stays inside the buffer.
    if (context.transferred < 0 || static_cast<size_t>(context.transferred) > context.buffer.size())
        __builtin_trap();
    return 0;
}
