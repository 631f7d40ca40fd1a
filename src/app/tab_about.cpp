/*
 * Builds a static page entirely in its constructor: one group box with a column of labels. No
 * widget is kept in a member, because Qt's parent tree owns them and deletes them with the page.
 * Translatable text goes through tr, while the notice and the link targets are constants joined in
 * afterwards.
 */
#include "app/tab_about.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The maker's own details; the notice is never translated.
constexpr char kMakerNotice[] = "2019-2026\nKavo Project";
constexpr char kWebAddress[] = "https://kavo.example.org";
constexpr char kSupportAddress[] = "support@kavo.example.org";
} // namespace

TabAbout::TabAbout(QWidget *parent) : QWidget(parent) {
    auto *page = new QVBoxLayout(this);
    // Created without a parent; adding it to the page layout at the end makes this widget its
    // owner.
    auto *group = new QGroupBox(tr("Vorlan Cartridge Driver/Dumper"));
    auto *groupLayout = new QVBoxLayout(group);

    auto *credits = new QLabel(tr("* Squirrel 3.1 stable (c) 2003-2016\n"
                                  "  Alberto Demichelis\n"
                                  "\n"
                                  "* Qt 5.7 (c) 2016\n"
                                  "  The Qt Company Ltd."),
                               group);
    groupLayout->addWidget(credits);
    auto *purpose = new QLabel(tr("GB/GBC/GBA Cartridge Dumper"), group);
    groupLayout->addWidget(purpose);
    // KAVO_VERSION is joined to its neighbours by the preprocessor, so it must be defined as a
    // string literal.
    auto *notice = new QLabel(
        QStringLiteral("Kavo " KAVO_VERSION "\n") + QString::fromUtf8(kMakerNotice), group);
    groupLayout->addWidget(notice);
    const QString web = QString::fromLatin1(kWebAddress);
    // One arg call fills both %1 places, so the link target and the visible text cannot differ.
    // The markup stays outside tr, so a translation cannot break it.
    auto *webLine =
        new QLabel(tr("Web site: ") + QStringLiteral("<a href=\"%1\">%1</a>").arg(web), group);
    // Without this a click only emits linkActivated, and nothing here is connected to that signal.
    webLine->setOpenExternalLinks(true);
    groupLayout->addWidget(webLine);
    const QString mail = QString::fromLatin1(kSupportAddress);
    auto *mailLine =
        new QLabel(tr("Email: ") + QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail), group);
    mailLine->setOpenExternalLinks(true);
    groupLayout->addWidget(mailLine);
    auto *description =
        new QLabel(tr("This program and device, called set, enables to:\n"
                      "- make game backups from owned cartridges and play them on PC,\n"
                      "- transfer game saves between cartridge and PC,\n"
                      "- test written by yourself games directly on console \n"
                      "  (rewritable cartridge required).\n"),
                   group);
    groupLayout->addWidget(description);

    // Plain labels keep their line breaks; the two link lines are rich text.
    for (QLabel *plain : {credits, purpose, notice, description})
        plain->setTextFormat(Qt::PlainText);
    webLine->setTextFormat(Qt::RichText);
    mailLine->setTextFormat(Qt::RichText);

    page->addWidget(group);
}
