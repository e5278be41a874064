#!/usr/bin/env bash
# Takes the README's screenshots in Xvfb on the sample notebook: the main window with a record
# open and coloured (docs/main-window.png) and the About window (docs/about-window.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/xsession.sh"
xs_sample_session "$root"
# The Russian interface (LANGUAGE leaves the machine's character set alone).
export LANGUAGE=ru
unset LC_ALL LC_MESSAGES
mkdir -p "$root/docs"

"$program" &
pid=$!
main=$(xs_wait_window Codalune)
sleep 0.5
xs_click "$main" 60 79 # "Цикл событий"
xdotool mousemove --window "$main" 600 400
sleep 0.5
xs_shot "$main" "$root/docs/main-window.png"
xs_click "$main" 929 12
about=$(xs_wait_window "Информация о программе")
sleep 0.8
xdotool mousemove --window "$about" 10 10
sleep 0.3
xs_shot "$about" "$root/docs/about-window.png"
xs_close "$about"
sleep 0.3
xs_close "$main"
wait "$pid"
echo "docs/main-window.png and docs/about-window.png written"
