// Points the user's data folder (XDG_DATA_HOME), where every save write
// leaves its backup and its record, at a temporary folder while it lives:
// a test never touches the user's own. Child processes see it too; the
// earlier value comes back when it goes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <stdexcept>

namespace testsupport {

class DataHome {
public:
    DataHome()
        : previous_(qgetenv("XDG_DATA_HOME")),
          hadPrevious_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        if (!dir_.isValid())
            throw std::runtime_error("cannot create a temporary data folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
    }
    ~DataHome() {
        if (hadPrevious_)
            qputenv("XDG_DATA_HOME", previous_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    DataHome(const DataHome &) = delete;
    DataHome &operator=(const DataHome &) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

} // namespace testsupport
