// The four cartridge commands and their shared preparation step. Not part of
// this build yet: the buttons do nothing and report nothing.
#include "main_tab.h"

void MainTab::push_read_rom() {}

void MainTab::push_read_ram() {}

void MainTab::push_write_flash() {}

void MainTab::push_write_ram() {}

bool MainTab::prepareOperation(const QString &) { return false; }
