# Helpers for driving Codalune in a real X server (sourced by run.sh and the session test).
# Xvfb with a small window manager (openbox), so close requests arrive as a user's would.
#
# Coordinates and screenshots are of a window's client area: for MainWindow, found with
# xs_wait_main, that is below its menu bar.

# MainWindow's title: "Codalune — <notebook folder>", "*" first while edits are unsaved. Message
# boxes titled "Codalune" alone do not match.
XS_MAIN_TITLE='^[*]?Codalune .+'
declare -A XS_TOP=() # rows above the client area (the menu bar), by window id
XS_BAR=""            # the menu bar's height, learnt on the first MainWindow seen

xs_start() {
    local n i
    for n in $(seq 90 160); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XS_XVFB_PID=$!
        for i in $(seq 50); do
            kill -0 "$XS_XVFB_PID" 2>/dev/null || break
            DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        if kill -0 "$XS_XVFB_PID" 2>/dev/null && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            export DISPLAY=":$n"
            openbox --sm-disable >/dev/null 2>&1 &
            XS_WM_PID=$!
            sleep 0.5
            # A Russian layout beside the US one (set once the window manager is up): xdotool
            # then types Cyrillic by switching the group. Without it xdotool rebinds a spare key
            # for every letter and puts it back at once, and a busy program reads the key after
            # the rebinding is gone: letters drop.
            setxkbmap -layout us,ru >/dev/null 2>&1 || true
            return 0
        fi
        kill "$XS_XVFB_PID" 2>/dev/null || true
    done
    echo "no X display could be started" >&2
    return 1
}

xs_stop() {
    [ -n "${XS_WM_PID:-}" ] && kill "$XS_WM_PID" 2>/dev/null
    [ -n "${XS_XVFB_PID:-}" ] && kill "$XS_XVFB_PID" 2>/dev/null
    wait 2>/dev/null || true
}

# xs_frame: a temporary folder $work and, at the end, the program ($pid) killed (with
# $kill_signal, TERM unless set), the X server stopped and $work removed, or kept for a look when
# $failures counts a failed check.
xs_frame() {
    work=$(mktemp -d)
    failures=${failures:-0}
    pid=""
    trap xs_end_frame EXIT
}
xs_end_frame() {
    [ -n "$pid" ] && kill "-${kill_signal:-TERM}" "$pid" 2>/dev/null
    xs_stop
    if [ "${failures:-0}" -eq 0 ]; then rm -rf "$work"; else echo "kept for a look: $work" >&2; fi
}

# xs_wait_window TITLE -> prints the window id once a window with exactly this title is mapped.
xs_wait_window() {
    local id i
    for i in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# xs_wait_main: waits for MainWindow and sets XS_MAIN to its id (call it outside $(...)). The
# first time, the window must be at its starting size, 940 x 645 below the bar, so that the
# bar's height can be learnt; later starts may have another size.
xs_wait_main() {
    local id="" i height
    for i in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$XS_MAIN_TITLE" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || return 1
    sleep 0.3 # framed and laid out
    if [ -z "$XS_BAR" ]; then
        height=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^HEIGHT=//p')
        XS_BAR=$((height - 645))
    fi
    XS_TOP[$id]=$XS_BAR
    XS_MAIN=$id
}

# xs_click WINDOW X Y [BUTTON]: a real click at client coordinates of the window.
xs_click() {
    xdotool mousemove --window "$1" "$2" "$(($3 + ${XS_TOP[$1]:-0}))" sleep 0.05 click "${4:-1}"
    sleep 0.2
}

# xs_shot WINDOW FILE: a screenshot of the window's client area.
xs_shot() {
    import -window "$1" "$2"
    local top=${XS_TOP[$1]:-0}
    [ "$top" -gt 0 ] && convert "$2" -chop "0x$top" +repage "$2"
    return 0
}

# xs_shot_whole WINDOW FILE: the window with its menu bar.
xs_shot_whole() {
    import -window "$1" "$2"
}

# xs_close WINDOW: the user's close request (Alt+F4 through the window manager).
xs_close() {
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
}

# xs_other_window PID MAIN -> prints the id of a window of process PID other than MAIN (a box, a
# dialog) once one is mapped.
xs_other_window() {
    local id i
    for i in $(seq 40); do
        for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            [ "$id" != "$2" ] && [ -n "$(xdotool getwindowname "$id" 2>/dev/null)" ] &&
                { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# xs_answer_box PID MAIN KEY...: a box of process PID is up beside MAIN; answers it with the keys.
xs_answer_box() {
    local box
    box=$(xs_other_window "$1" "$2") || return 1
    xdotool windowactivate --sync "$box" 2>/dev/null
    sleep 0.2
    xdotool key --clearmodifiers "${@:3}"
    sleep 0.4
}

# xs_sample_session ROOT: builds the program if needed, starts X, and works in a fresh copy of
# the sample notebook (removed again at exit). Sets $program and $work.
xs_sample_session() {
    local root=$1
    local build=${CODALUNE_BUILD_DIR:-$root/build}
    program="$build/src/app/codalune"
    [ -x "$program" ] || "$root/scripts/build.sh"
    xs_start
    work=$(mktemp -d)
    trap 'xs_stop; rm -rf "$work"' EXIT
    cp -r "$root/resources/notebook/." "$work/"
    cd "$work"
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
    # What the program remembers (font toggle, last notebook) stays with the copy.
    export XDG_CONFIG_HOME="$work/config"
}
