// The Info command: what the board and the inserted cartridge say about
// themselves. Not part of this build yet: the button does nothing.
#include "main_tab.h"

void MainTab::push_info() {}
