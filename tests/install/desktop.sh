#!/usr/bin/env bash
# What a desktop sees of the running program, in a real X server: the WM_CLASS that task lists
# and Alt+Tab match against the desktop entry's StartupWMClass, the window's icon, and the
# language LANG chooses.
#   desktop.sh PROGRAM DESKTOP_FILE
set -uo pipefail
program=$(realpath "$1")
desktop_file=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

xs_frame
fail() { echo "FAIL: $*" >&2; exit 1; }

xs_start || exit 1
mkdir -p "$work/notebook/files" "$work/home"
printf '[g]\r\n' >"$work/notebook/codalune.cdl"
cd "$work/notebook"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work

wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"

# wait_title TITLE: the id of a visible window whose _NET_WM_NAME is TITLE. (Its WM_NAME is
# Latin-1 by the X rules and depends on the character set of the program's locale, which this
# machine may not have for the language asked for.)
wait_title() {
    local i id
    for i in $(seq 50); do
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            if [ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null)" = \
                 "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# run LANG DIALOG_TITLE: starts the program with only LANG naming the language, checks the
# main window, opens the new-record dialog and expects its title in that language.
run() {
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$1" "$program" >"$work/out" 2>&1 &
    pid=$!
    local main dialog
    xs_wait_main || fail "LANG=$1: the main window did not appear"
    main=${XS_MAIN:-}
    # WM_CLASS is the instance name and the class; the class is what the entry names.
    local class
    class=$(xprop -id "$main" WM_CLASS) || fail "no WM_CLASS"
    [ "$class" = "WM_CLASS(STRING) = \"codalune\", \"$wm_class\"" ] ||
        fail "LANG=$1: $class, the desktop entry says StartupWMClass=$wm_class"
    # The icon property may follow the window's mapping by a moment.
    # (Read whole before the match: grep -q leaves at the first line, and under pipefail the
    # writer's broken pipe would fail the check.)
    local i icons=""
    for i in $(seq 50); do
        icons=$(xprop -id "$main" _NET_WM_ICON 2>/dev/null)
        [[ $icons == *'Icon (16 x 16)'* ]] && break
        sleep 0.1
    done
    [[ $icons == *'Icon (16 x 16)'* ]] || fail "LANG=$1: the window carries no 16 x 16 icon"
    xs_click "$main" 605 620 # NewButton
    dialog=$(wait_title "$2") || fail "LANG=$1: no dialog titled \"$2\""
    xs_close "$dialog"
    sleep 0.3
    xs_close "$main"
    wait "$pid" || fail "LANG=$1: the program ended with $?"
    pid=""
}
run en_US.UTF-8 "Type the new record's name"
run ru_RU.UTF-8 "Набери новое имя записи"
echo "WM_CLASS matches StartupWMClass=$wm_class; LANG switches the language"
