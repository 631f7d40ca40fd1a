# Writes the build date shown in the window title into OUT. The header is
# replaced only when the date has changed, so an incremental build picks up a
# new day (a date baked in by the compiler would stay at the last time its
# source happened to be recompiled) without recompiling anything otherwise.
# SOURCE_DATE_EPOCH, when set, fixes the date for reproducible builds.
string(TIMESTAMP month "%b")
string(TIMESTAMP day "%d")
string(TIMESTAMP year "%Y")
string(REGEX REPLACE "^0" "" day "${day}")
file(WRITE "${OUT}.new" "#define KAVO_BUILD_DATE \"${month} ${day} ${year}\"\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
