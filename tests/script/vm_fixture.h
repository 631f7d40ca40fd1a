// A script VM for one test, loaded from a temporary .nut file.
#pragma once

#include "script/script.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqstdio.h>
#include <string>

namespace testbench {

class ScriptVm {
public:
    explicit ScriptVm(OperationContext *context) : vm(createScriptVm(context)) {}
    ~ScriptVm() {
        sq_pop(vm, 1);
        sq_close(vm);
    }
    ScriptVm(const ScriptVm &) = delete;
    ScriptVm &operator=(const ScriptVm &) = delete;

    // Compiles the source and runs its top level; true on success.
    bool load(const std::string &source) {
        const QString path = dir_.filePath("test.nut");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        file.write(source.data(), qint64(source.size()));
        file.close();
        return SQ_SUCCEEDED(sqstd_dofile(vm, QFile::encodeName(path).constData(), SQFalse, SQTrue));
    }

    HSQUIRRELVM vm;

private:
    QTemporaryDir dir_;
};

} // namespace testbench
