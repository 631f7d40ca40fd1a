/*
 * Checks how a Squirrel VM is wired to an operation: what its output and errors turn into, which
 * libraries a script sees, and how C++ and script functions call each other. Most tests attach a
 * ReportLog to an OperationContext, build a ScriptVm on that context, load a source and compare
 * the recorded lines. The VM is declared last, so it closes while the context and log still exist.
 * The final test uses no script and sleeps on the real clock.
 */
#include "script/operation.h"
#include "script/script.h"
#include "test_bench.h"
#include "vm_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace testbench;

namespace {

TEST(ScriptHost, EachPrintIsOneLogLineCutTo1022Bytes) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    // The raw literal leaves the backslashes alone, so Squirrel itself turns \n into a newline and
    // \xff into a single byte.
    ASSERT_TRUE(script.load(R"(
        print("");
        local long = "";
        for (local i = 0; i < 2000; i++) long += (i % 10).tostring();
        print(long);
        print("two\nlines");
        print("\xff");
    )"));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString());
    QString expected;
    // Rebuilds the digit pattern up to index 1021, so the last digit kept is 1.
    for (int i = 0; i < 1022; ++i) {
        expected += QChar('0' + i % 10);
    }
    EXPECT_EQ(lines[1], expected);
    EXPECT_EQ(lines[2], "two\nlines");
    // A lone 0xff byte is not valid UTF-8, hence the replacement character.
    EXPECT_EQ(lines[3], QString(QChar::ReplacementCharacter));
}

TEST(ScriptHost, VmWithoutContextIsSilent) {
    ScriptVm script(nullptr);
    EXPECT_EQ(sq_getprintfunc(script.vm), nullPrint);
    EXPECT_EQ(sq_geterrorfunc(script.vm), nullPrint);
    EXPECT_EQ(sq_getforeignptr(script.vm), nullptr);
    EXPECT_TRUE(script.load(R"(print("nobody hears this"); function f(h) { throw "x"; })"));
    // With no print or error handler to hear it, the throw shows only in the negative result.
    EXPECT_LT(callScriptEntry(script.vm, "f", nullptr, {}), 0);
}

TEST(ScriptHost, OnlyTheIoLibraryIsRegistered) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    ASSERT_TRUE(script.load(R"(
        print(("file" in getroottable()) + " " + ("stdout" in getroottable()) + " " +
              ("blob" in getroottable()) + " " + ("sqrt" in getroottable()) + " " +
              ("format" in getroottable()) + " " + ("getenv" in getroottable()) + " " +
              _intsize_ + " " + _floatsize_);
    )"));
    // The last two values pin 8-byte script integers and 4-byte floats.
    EXPECT_EQ(log.lines(), QStringList{"true true false false false false 8 4"});
}

TEST(ScriptHost, EntryReceivesHandleAndSignedIntegers) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    ASSERT_TRUE(script.load(R"(
        function two(h, a, b) { print(typeof h + " " + a + " " + b); return 5; }
        function none(h) { print(typeof h); }
    )"));
    const SQInteger top = sq_gettop(script.vm);
    // Negative values expose a lost sign: read as unsigned 32-bit, -5 would print as 4294967291.
    EXPECT_GE(callScriptEntry(script.vm, "two", &context, {-5, INT32_MIN}), 0);
    EXPECT_GE(callScriptEntry(script.vm, "none", &context, {}), 0);
    // One function returns a value and the other does not; neither may leave anything on the
    // stack.
    EXPECT_EQ(sq_gettop(script.vm), top);
    // The engine names a user pointer's type "userdata".
    EXPECT_EQ(log.lines(), (QStringList{"userdata -5 -2147483648", "userdata"}));
}

TEST(ScriptHost, MissingEntryGivesMinusOneSilentlyAndKeepsTheStack) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    ASSERT_TRUE(script.load("function present(h) {}"));
    const SQInteger top = sq_gettop(script.vm);
    EXPECT_EQ(callScriptEntry(script.vm, "absent", &context, {1, 2}), -1);
    EXPECT_EQ(sq_gettop(script.vm), top);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ScriptHost, UncaughtErrorIsReportedThroughTheLogAndFailsTheCall) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    // Squirrel checks the argument count, so b must be declared although only a is used: the
    // handle plus {7, 0} makes three.
    ASSERT_TRUE(script.load(R"(function bad(h, a, b) { throw "broken " + a; })"));
    const SQInteger top = sq_gettop(script.vm);
    EXPECT_LT(callScriptEntry(script.vm, "bad", &context, {7, 0}), 0);
    EXPECT_EQ(sq_gettop(script.vm), top);
    // Joined first, because only the thrown text matters here, not which line of the report
    // carries it.
    EXPECT_TRUE(log.lines().join("").contains("broken 7"));
}

TEST(ScriptHost, CompileErrorNamesLineAndColumn) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    EXPECT_FALSE(script.load("function f(h) {\n  local x = ;\n}\n"));
    EXPECT_TRUE(log.lines().join("").contains("line = (2)"));
}

SQInteger answerOne(HSQUIRRELVM vm) {
    // A native pushes its result and returns 1 to say that the stack top is the return value.
    sq_pushinteger(vm, 1);
    return 1;
}
SQInteger answerTwo(HSQUIRRELVM vm) {
    sq_pushinteger(vm, 2);
    return 1;
}

TEST(ScriptHost, RegisterNativeReplacesAnEarlierBinding) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    registerNative(script.vm, "answer", answerOne);
    // Both bindings precede load, which runs the print at once.
    registerNative(script.vm, "answer", answerTwo);
    ASSERT_TRUE(script.load("print(answer());"));
    EXPECT_EQ(log.lines(), QStringList{"2"});
}

SQInteger handleKind(HSQUIRRELVM vm) {
    OperationContext *context = nullptr;
    if (SQ_FAILED(contextArg(vm, context))) {
        // Returning SQ_ERROR raises the error in the calling script, where catch receives its
        // message.
        return SQ_ERROR;
    }
    context->say("handle ok");
    return 0;
}

TEST(ScriptHost, ContextArgAcceptsOnlyTheHandle) {
    OperationContext context;
    ReportLog log(context);
    ScriptVm script(&context);
    registerNative(script.vm, "probe", handleKind);
    ASSERT_TRUE(script.load(R"(
        function run(h) {
            probe(h);
            foreach (bad in [1, "h", null, 1.5]) {
                try { probe(bad); } catch (e) { print(e); }
            }
            try { probe(); } catch (e) { print(e); }
        }
    )"));
    EXPECT_GE(callScriptEntry(script.vm, "run", &context, {}), 0);
    const QString message = "1st argument must be d (userpointer)";
    // Four wrong types and the call without an argument give five equal messages after the
    // accepted handle.
    EXPECT_EQ(log.lines(), (QStringList{"handle ok", message, message, message, message, message}));
}

TEST(ScriptHost, SystemClockSleepsAtLeastTheTimeAsked) {
    const WaitClock clock = systemWaitClock();
    const auto start = clock.now();
    clock.sleep(std::chrono::milliseconds(30));
    // Only the lower bound is checked, since a busy system may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

} // namespace
