#!/usr/bin/env bash
# Takes the README's screenshots in Xvfb on the sample notebook, in Russian and in English: the
# main window with a record open and coloured, with its menu bar (docs/main-window.png,
# docs/main-window-en.png; its editor's line numbers and caret line as they are by default), the
# same record in full colouring and in the dark scheme (docs/full-colouring.png,
# docs/dark-scheme.png, Russian only), a record with its procedure folded (docs/folding.png,
# Russian only), and the About window (docs/about-window.png,
# docs/about-window-en.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/xsession.sh"
xs_sample_session "$root"
# The language comes from LANGUAGE, which leaves the machine's character set alone.
unset LC_ALL LC_MESSAGES
mkdir -p "$root/docs"

# shoot LANGUAGE SUFFIX ABOUT_TITLE
shoot() {
    local main about pid
    LANGUAGE=$1 "$program" &
    pid=$!
    xs_wait_main
    main=$XS_MAIN
    sleep 0.5
    xs_click "$main" 60 79 # "Цикл событий"
    xdotool mousemove --window "$main" 600 400
    sleep 0.5
    xs_shot_whole "$main" "$root/docs/main-window$2.png"
    if [ -z "$2" ]; then
        # Вид → Полная раскраска, then Вид → Оформление: тёмное; both back as they were after.
        xdotool key --clearmodifiers ctrl+shift+k
        sleep 0.6
        xs_shot_whole "$main" "$root/docs/full-colouring.png"
        xdotool key --clearmodifiers ctrl+alt+2
        sleep 0.6
        xs_shot_whole "$main" "$root/docs/dark-scheme.png"
        xdotool key --clearmodifiers ctrl+alt+1 ctrl+shift+k
        sleep 0.4
        # The group "Файлы", its record "Чтение файла" with its procedure folded (Вид → Свернуть
        # все блоки), then shown again.
        xs_click "$main" 140 20
        sleep 0.5
        xdotool key --clearmodifiers Down Return
        sleep 0.5
        xs_click "$main" 60 79
        xdotool mousemove --window "$main" 600 400
        xdotool key --clearmodifiers ctrl+alt+bracketleft
        sleep 0.6
        xs_shot_whole "$main" "$root/docs/folding.png"
        xdotool key --clearmodifiers ctrl+alt+bracketright
        sleep 0.3
    fi
    xs_click "$main" 929 12
    about=$(xs_wait_window "$3")
    sleep 0.8
    xdotool mousemove --window "$about" 10 10
    sleep 0.3
    xs_shot "$about" "$root/docs/about-window$2.png"
    xs_close "$about"
    sleep 0.3
    xs_close "$main"
    wait "$pid"
    echo "docs/main-window$2.png and docs/about-window$2.png written"
}

shoot ru "" "Информация о программе"
shoot en -en "About Codalune"
