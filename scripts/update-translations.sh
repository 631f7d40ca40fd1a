#!/usr/bin/env bash
# Brings translations/*.ts up to date with the tr() texts in src/. New texts
# arrive unfinished: translate them (Qt Linguist, or by hand) before
# committing; the app tests fail while any is missing or unfinished.
#
# Texts that left the sources are kept, marked vanished, with their
# translations: they come back as they were if the text returns.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
lupdate -locations none src -ts translations/kavo_chs.ts translations/kavo_jpn.ts "$@"
