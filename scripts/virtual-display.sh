# shellcheck shell=bash
# Sourced by the scripts that draw the window on a virtual display.
# start_virtual_display LOGFILE: starts Xvfb on the first free display number
# and sets $display and $xvfb_pid (the caller kills it on exit).
# capture_window FILE WORKDIR: saves the screen cropped to the window.
# install_cjk_font: installs a font with Chinese and Japanese glyphs, which a
# translated window needs; only the screenshots use it, so the program's own
# dependencies (scripts/install-deps.sh) leave it out.

start_virtual_display() {
    display=99
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    # -br: a black root, so that cropping finds the window's edges.
    Xvfb ":$display" -screen 0 1280x1024x24 -br -nolisten tcp >"$1" 2>&1 &
    # shellcheck disable=SC2034 # read by the sourcing script
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && return 0
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$1" >&2
    return 1
}

capture_window() {
    mkdir -p "$(dirname "$1")"
    import -display ":$display" -window root "$2/root.png"
    convert "$2/root.png" -trim +repage -strip "$1"
}

install_cjk_font() {
    dpkg-query -W -f='${Status}' fonts-noto-cjk 2>/dev/null | grep -q "install ok installed" && return 0
    local as_root=(env DEBIAN_FRONTEND=noninteractive)
    [ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
    # The package lists may be older than the archive: one refresh, then again.
    "${as_root[@]}" apt-get install -y -q --no-install-recommends fonts-noto-cjk ||
        { "${as_root[@]}" apt-get update -q &&
            "${as_root[@]}" apt-get install -y -q --no-install-recommends fonts-noto-cjk; }
}
