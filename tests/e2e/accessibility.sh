#!/usr/bin/env bash
# The accessibility tree a screen reader reads (AT-SPI over D-Bus, in Xvfb): MainWindow, the
# new-record dialog, the trash and the About window. Every focusable control has a name, and
# windows and dialogs are shown with their roles (accessibility.py). Skipped where the AT-SPI
# bindings for Python are not installed (scripts/setup.sh installs them).
#
#   accessibility.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
skip=77
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || {
    echo "skipped: no AT-SPI bindings (gir1.2-atspi-2.0)"
    exit $skip
}
# A session bus of its own, where the accessibility bus is started on demand.
# Its runtime folder is ours too: the accessibility bus puts its socket there (else in
# ~/.cache/at-spi, where another run's bus would take it away when it ends).
if [ -z "${CODALUNE_A11Y_BUS:-}" ]; then
    bus_dir=$(mktemp -d)
    CODALUNE_A11Y_BUS=1 XDG_RUNTIME_DIR="$bus_dir" dbus-run-session -- "$0" "$@"
    status=$?
    rm -rf "$bus_dir"
    exit $status
fi
. "$here/../../scripts/xsession.sh"
. "$here/steps.sh"
xs_frame

nb="$work/notebook"
mkdir -p "$nb/files"
printf '[G]\r\nA = A\r\n' >"$nb/codalune.cdl"
printf 'Debug 1\r\n' >"$nb/files/A.txt"
xs_start || exit 1
export HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
(cd "$nb" && exec "$program") >"$work/program.log" 2>&1 &
pid=$!
xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
main=$XS_MAIN
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null
tree() { /usr/bin/python3 "$here/accessibility.py" "$@"; }

begin "MainWindow, a record open"
xs_click "$main" 60 62 # the row of A
sleep 0.5
check "every focusable control is named, the window is a frame, the record's text an editable text" \
    tree frame "Описание"

begin "the new-record dialog"
xdotool key --clearmodifiers ctrl+n
xs_wait_window "Набери новое имя записи" >/dev/null || xs_wait_window "Type the new record's name" >/dev/null
sleep 0.5
check "every focusable control is named, the dialog is a dialog" tree dialog
xdotool key --clearmodifiers Escape
sleep 0.4

begin "the trash and the About window"
xdotool key --clearmodifiers ctrl+shift+t
sleep 0.8
check "the trash's controls are named" tree
xdotool key --clearmodifiers Escape
sleep 0.4
xdotool key --clearmodifiers F1
sleep 0.8
check "the About window's controls and links are named" tree
xdotool key --clearmodifiers Escape

verdict
