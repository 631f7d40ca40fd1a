/*
 * Serialises the closure to bytes, rewrites them and loads the result back in the old closure's
 * place. Rewriter goes through the input once, from front to back, appending to its output as it
 * reads; only the instruction lists and their counts come out changed. Nested functions are
 * handled by recursion, since each is stored inside its parent. The first mismatch abandons the
 * whole pass, and the closure on the stack is replaced only after the engine has accepted the new
 * bytes.
 */
#include "script/loop_marks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The engine's compiled form, as its closure writer lays it out: a stream
// tag, a head with the sizes of a character, an integer and a float, one
// function prototype (its nested ones within it), and a tail.
constexpr uint16_t kStreamTag = 0xFAFA;
// The first character lands in the highest byte: 'P', 'A', 'R', 'T' give 0x50415254.
constexpr uint32_t fourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d);
}
constexpr uint32_t kHead = fourCc('S', 'Q', 'I', 'R');
constexpr uint32_t kPart = fourCc('P', 'A', 'R', 'T');
constexpr uint32_t kTail = fourCc('T', 'A', 'I', 'L');

// An instruction: a 32-bit argument, the opcode, three 8-bit arguments.
constexpr size_t kInstructionSize = 8;
constexpr uint8_t kOpLine = 0x00;
constexpr uint8_t kOpJump = 0x1C; // relative to the next instruction

struct Instruction {
    int32_t arg1 = 0;
    uint8_t op = 0;
    uint8_t arg0 = 0;
    uint8_t arg2 = 0;
    uint8_t arg3 = 0;
};

// Copies the stream, rewriting the instructions of every prototype. Any
// mismatch with the expected layout sets `ok` false.
class Rewriter {
public:
    explicit Rewriter(const std::vector<uint8_t> &in) : in_(in) {}

    // Good for one call per object, as position and output are not reset. After false the output
    // may be cut off anywhere, so result() counts only after true.
    bool run() {
        uint16_t stream = 0;
        if (!peek(&stream, sizeof stream) || stream != kStreamTag || !copy(sizeof stream) ||
            !tag(kHead)) {
            return false;
        }
        uint32_t charSize = 0;
        uint32_t intSize = 0;
        uint32_t floatSize = 0;
        // Strings are copied as one byte per character, hence the character size of 1. The other
        // two sizes decide how far each later field reaches.
        if (!word(charSize) || !word(intSize) || !word(floatSize) || charSize != 1 ||
            (intSize != 4 && intSize != 8) || (floatSize != 4 && floatSize != 8)) {
            return false;
        }
        intSize_ = intSize;
        floatSize_ = floatSize;
        // Bytes left over after the tail also count as a mismatch.
        return prototype(0) && tag(kTail) && at_ == in_.size();
    }

    const std::vector<uint8_t> &result() const { return out_; }

private:
    // Looks without moving on. The subtraction cannot wrap, because at_ never passes the end of
    // the input.
    bool peek(void *to, size_t size) const {
        if (in_.size() - at_ < size) {
            return false;
        }
        std::memcpy(to, in_.data() + at_, size);
        return true;
    }
    bool copy(size_t size) {
        if (in_.size() - at_ < size) {
            return false;
        }
        out_.insert(out_.end(), in_.begin() + static_cast<std::ptrdiff_t>(at_),
                    in_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return true;
    }
    bool word(uint32_t &value) { return peek(&value, sizeof value) && copy(sizeof value); }
    bool tag(uint32_t expected) {
        uint32_t value = 0;
        return word(value) && value == expected;
    }
    // A count: an integer of the stream's size, never more than there are
    // bytes left (each counted item takes at least one).
    bool count(int64_t &value) {
        value = 0;
        if (intSize_ == 8) {
            if (!peek(&value, 8)) {
                return false;
            }
        } else {
            int32_t small = 0;
            if (!peek(&small, 4)) {
                return false;
            }
            value = small;
        }
        // The value is checked before anything is copied. The upper bound also keeps the later
        // products and the instruction vector in proportion to the input, however odd the count.
        return value >= 0 && static_cast<uint64_t>(value) <= in_.size() && copy(intSize_);
    }
    // Copies one tagged value, the form that names and literals take. Types outside this list have
    // no known length here, so the walk cannot go on past them.
    bool object() {
        uint32_t type = 0;
        if (!word(type)) {
            return false;
        }
        switch (type) {
        case OT_NULL:
            return true;
        case OT_INTEGER:
        case OT_BOOL:
            return copy(intSize_);
        case OT_FLOAT:
            return copy(floatSize_);
        case OT_STRING: {
            int64_t length = 0;
            return count(length) && copy(static_cast<size_t>(length));
        }
        default:
            return false;
        }
    }

    // Copies one function, its sections in stream order: all counts come first, then the lists
    // they size, with a part tag checked between sections.
    bool prototype(int depth) {
        constexpr int kDeepest = 200; // nested functions; the compiler allows far fewer
        if (depth > kDeepest || !tag(kPart) || !object() || !object() || !tag(kPart)) {
            return false;
        }
        int64_t literals = 0, parameters = 0, outers = 0, locals = 0, lines = 0, defaults = 0,
                instructions = 0, functions = 0;
        if (!count(literals) || !count(parameters) || !count(outers) || !count(locals) ||
            !count(lines)) {
            return false;
        }
        if (!count(defaults)) {
            return false;
        }
        // Kept as an offset, not a pointer, because the output may be reallocated before the count
        // is overwritten.
        const size_t instructionCountAt = out_.size();
        if (!count(instructions) || !count(functions) || !tag(kPart)) {
            return false;
        }
        for (int64_t i = 0; i < literals; ++i) {
            if (!object()) {
                return false;
            }
        }
        if (!tag(kPart)) {
            return false;
        }
        for (int64_t i = 0; i < parameters; ++i) {
            if (!object()) {
                return false;
            }
        }
        if (!tag(kPart)) {
            return false;
        }
        for (int64_t i = 0; i < outers; ++i) {
            if (!copy(intSize_) || !object() || !object()) {
                return false;
            }
        }
        if (!tag(kPart)) {
            return false;
        }
        for (int64_t i = 0; i < locals; ++i) {
            if (!object() || !copy(3 * intSize_)) {
                return false;
            }
        }
        if (!tag(kPart)) {
            return false;
        }
        // Line infos: (line, first instruction) pairs, kept for the marks'
        // line numbers.
        const size_t lineInfoAt = at_;
        // The line infos go out unchanged: they name instructions by index, and no existing index
        // shifts.
        if (!copy(static_cast<size_t>(lines) * 2 * intSize_) || !tag(kPart) ||
            !copy(static_cast<size_t>(defaults) * intSize_) || !tag(kPart)) {
            return false;
        }
        std::vector<Instruction> code(static_cast<size_t>(instructions));
        for (Instruction &instruction : code) {
            uint8_t raw[kInstructionSize];
            if (!peek(raw, sizeof raw)) {
                return false;
            }
            // Steps over the bytes without copying them; the instructions are written only once
            // the marks are in.
            at_ += sizeof raw;
            std::memcpy(&instruction.arg1, raw, 4);
            instruction.op = raw[4];
            instruction.arg0 = raw[5];
            instruction.arg2 = raw[6];
            instruction.arg3 = raw[7];
        }
        const int64_t added = addMarks(code, lineInfoAt, lines);
        for (const Instruction &instruction : code) {
            uint8_t raw[kInstructionSize];
            std::memcpy(raw, &instruction.arg1, 4);
            raw[4] = instruction.op;
            raw[5] = instruction.arg0;
            raw[6] = instruction.arg2;
            raw[7] = instruction.arg3;
            out_.insert(out_.end(), raw, raw + sizeof raw);
        }
        const int64_t total = instructions + added;
        // Overwrites the count copied earlier. With 4-byte integers only the first four bytes of
        // total are taken, its low half on a little-endian machine.
        std::memcpy(out_.data() + instructionCountAt, &total, intSize_);
        if (!tag(kPart)) {
            return false;
        }
        for (int64_t i = 0; i < functions; ++i) {
            if (!prototype(depth + 1)) {
                return false;
            }
        }
        // Stack size, whether it is a generator (one byte), variable
        // parameters.
        return copy(intSize_) && copy(1) && copy(intSize_);
    }

    // The source line of instruction `position`, from the line infos: never
    // 0, which would make the engine look the line up itself.
    int32_t lineOf(size_t lineInfoAt, int64_t lines, int64_t position) const {
        int64_t line = 1;
        for (int64_t i = 0; i < lines; ++i) {
            int64_t entry[2] = {0, 0};
            const size_t offset = lineInfoAt + static_cast<size_t>(i) * 2 * intSize_;
            if (intSize_ == 8) {
                std::memcpy(entry, in_.data() + offset, 16);
            } else {
                int32_t small[2] = {0, 0};
                std::memcpy(small, in_.data() + offset, 8);
                entry[0] = small[0];
                entry[1] = small[1];
            }
            if (entry[1] > position) {
                break;
            }
            line = entry[0];
        }
        return line > 0 && line <= INT32_MAX ? static_cast<int32_t>(line) : 1;
    }

    // Each backward jump goes to a line mark and a jump back, appended;
    // returns how many instructions were added.
    int64_t addMarks(std::vector<Instruction> &code, size_t lineInfoAt, int64_t lines) const {
        // Fixed before the loop: the appended jumps back are backward jumps too, and visiting them
        // would add marks without end.
        const auto original = static_cast<int64_t>(code.size());
        for (int64_t position = 0; position < original; ++position) {
            Instruction &jump = code[static_cast<size_t>(position)];
            if (jump.op != kOpJump || jump.arg1 >= 0) {
                continue;
            }
            // A jump counts from the instruction after it. In 10 instructions, a jump of -5 at 7
            // targets 3. The mark goes to 10, so the jump becomes 10 - 8 = 2; the jump back sits
            // at 11 and gets 3 - 12 = -9.
            const int64_t target = position + 1 + jump.arg1;
            const auto mark = static_cast<int64_t>(code.size());
            if (target < 0 || mark + 2 > INT32_MAX) {
                continue;
            }
            // Has to come before the appends, which may reallocate code and leave the reference
            // jump dangling.
            jump.arg1 = static_cast<int32_t>(mark - (position + 1));
            Instruction line;
            line.op = kOpLine;
            line.arg1 = lineOf(lineInfoAt, lines, position);
            Instruction back;
            back.op = kOpJump;
            back.arg1 = static_cast<int32_t>(target - (mark + 2));
            code.push_back(line);
            code.push_back(back);
        }
        return static_cast<int64_t>(code.size()) - original;
    }

    // Borrowed: the input must outlive this object.
    const std::vector<uint8_t> &in_;
    size_t at_ = 0;
    // Both sizes are replaced by those in the stream's head before anything uses them.
    size_t intSize_ = 8;
    size_t floatSize_ = 4;
    std::vector<uint8_t> out_;
};

// The engine's write callback: appends each piece to the vector passed as user and reports it as
// fully taken.
SQInteger collect(SQUserPointer user, SQUserPointer data, SQInteger size) {
    auto *bytes = static_cast<std::vector<uint8_t> *>(user);
    const auto *from = static_cast<const uint8_t *>(data);
    bytes->insert(bytes->end(), from, from + size);
    return size;
}

// A read position over bytes owned elsewhere, which must stay alive while the engine reads.
struct Source {
    const std::vector<uint8_t> *bytes;
    size_t at;
};

// The engine's read callback. Near the end it hands over what is left, and the short count tells
// the engine that the data ran out.
SQInteger supply(SQUserPointer user, SQUserPointer data, SQInteger size) {
    auto *source = static_cast<Source *>(user);
    const size_t left = source->bytes->size() - source->at;
    const size_t given = size < 0 ? 0 : std::min(left, static_cast<size_t>(size));
    std::memcpy(data, source->bytes->data() + source->at, given);
    source->at += given;
    return static_cast<SQInteger>(given);
}

} // namespace

void markLoops(HSQUIRRELVM vm) {
    std::vector<uint8_t> compiled;
    if (sq_gettype(vm, -1) != OT_CLOSURE || SQ_FAILED(sq_writeclosure(vm, collect, &compiled))) {
        return;
    }
    Rewriter rewriter(compiled);
    if (!rewriter.run()) {
        return;
    }
    Source source{&rewriter.result(), 0};
    // A successful load pushes the new closure, leaving the old one just below at -2; removing
    // that restores the stack height. A failed load leaves the old one on top.
    if (SQ_SUCCEEDED(sq_readclosure(vm, supply, &source))) {
        sq_remove(vm, -2); // the closure as compiled
    }
}
