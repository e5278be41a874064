# Helpers for driving Codalune in a real X server (sourced by run.sh and the session test).
# Xvfb with a small window manager (openbox), so close requests arrive as a user's would.

xs_start() {
    local n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            XS_DISPLAY=":$n"
            break
        fi
    done
    [ -n "${XS_DISPLAY:-}" ] || { echo "no free X display" >&2; return 1; }
    Xvfb "$XS_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XS_XVFB_PID=$!
    export DISPLAY="$XS_DISPLAY"
    local i
    for i in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox --sm-disable >/dev/null 2>&1 &
    XS_WM_PID=$!
    sleep 0.5
}

xs_stop() {
    [ -n "${XS_WM_PID:-}" ] && kill "$XS_WM_PID" 2>/dev/null
    [ -n "${XS_XVFB_PID:-}" ] && kill "$XS_XVFB_PID" 2>/dev/null
    wait 2>/dev/null || true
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

# xs_click WINDOW X Y [BUTTON]: a real click at client coordinates of the window.
xs_click() {
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.05 click "${4:-1}"
    sleep 0.2
}

# xs_shot WINDOW FILE: a screenshot of the window's client area.
xs_shot() {
    import -window "$1" "$2"
}

# xs_close WINDOW: the user's close request (Alt+F4 through the window manager).
xs_close() {
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
}
