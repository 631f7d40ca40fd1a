#include "ui/console.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QProgressBar>
#include <QString>
#include <QTextCursor>

void setupLogView(Console *view) {
    view->setMinimumWidth(400);
    view->setReadOnly(true);
    QPalette palette = view->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(112, 146, 190, 255)));
    view->setPalette(palette);
    view->setFont(QFont(QStringLiteral("Courier"), 9));
}

void appendLog(QTextEdit *view, const QString &text) {
    view->append(text);
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    view->setTextCursor(cursor);
}

void showProgress(QProgressBar *bar, int done, int total) {
    bar->setMinimum(0);
    bar->setMaximum(total);
    bar->setValue(done);
}

void showRunEnd(Console *view, QProgressBar *bar, int err, const QString &success,
                const QString &failure) {
    if (err == 0)
        appendLog(view, failure);
    else if (err == 1)
        appendLog(view, success);
    appendLog(view, QStringLiteral("<hr><br>"));
    showProgress(bar, 0, 1);
}
