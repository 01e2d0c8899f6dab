#!/usr/bin/env bash
# menu_test.sh GMTOOLS_EXE GMTOOL_EXE MAKE_GAME_ROM_EXE ARTIFACTS
# The real gmtools.exe under Wine on the X display, driven through its menu
# with the keyboard as a user would (xdotool): in a folder with an extracted
# project, check "Compressão ótima", open the picture options and cancel them,
# save the translated ROM through the real save dialog, leave with "Sair".
# The program must end with exit code 0, the new file must be written and the
# project's ROM left as it was. Screenshots go to ARTIFACTS:
#   menu-open.png                 the "Opções" menu open, "Compressão ótima" checked
#   picture-options.png           the picture options of "Exportar PNG": each graphic in its own settings
#   picture-options-one-form.png  the same with that box unchecked: one form for every graphic
#   status-after-export.png       the status line after "Exportar PNG" in each graphic's settings
#   status-after-insertion.png    the status line after "Salvar ROM como…"
# Needs the environment of scripts/wine-tests (Wine prefix, DISPLAY).
set -euo pipefail
exe="$1" gmtool="$2" maker="$3" artifacts="$4"

failure_shot=menu-failure.png
source "$(dirname "$0")/x_driving.sh"

# Presses keys with the dialog's keyboard focus: a click on its status line first.
keys_to_dialog() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 12)) click 1
    sleep 0.3
    xdotool key --delay 150 "$@"
}

dialog_name="SNES Grendix & Molta tools - v 1.0"
box_name="Atenção!"
options_name="Exportar PNG"
save_name="Salvar ROM como"

mkdir -p "$scratch/work" "$scratch/roms"
wine "$maker" "$(windows_path "$scratch/roms/game.sfc")"
cp "$scratch/roms/game.sfc" "$scratch/original.sfc"
cd "$scratch/work"
wine "$gmtool" extract "$(windows_path "$scratch/roms/game.sfc")" >/dev/null 2>&1 || fail "gmtool extract failed"

wine "$exe" >"$scratch/stdout.txt" 2>&1 &
program=$!
dialog="$(wait_for_window "$dialog_name" 30)" || fail "the dialog did not appear"
sleep 0.5

# "Opções": check "Compressão ótima" (its key is t), then open the menu again to show the mark.
keys_to_dialog alt+o t
sleep 0.3
keys_to_dialog alt+o
sleep 0.7
shoot "$dialog" "$artifacts/menu-open.png" 120
xdotool key Escape Escape
sleep 0.3

# "Imagens", "Exportar PNG": the picture options, then cancelled (nothing is exported).
keys_to_dialog alt+i e
options="$(wait_for_window "$options_name" 10)" || fail "the picture options did not appear"
sleep 0.5
shoot "$options" "$artifacts/picture-options.png"
# The box has the focus: Space unchecks it and the fields come alive.
xdotool key space
sleep 0.5
shoot "$options" "$artifacts/picture-options-one-form.png"
xdotool key Escape
wait_until_gone "$options_name" 10 || fail "the picture options did not close on Escape"
[ ! -e imagens ] || fail "cancelled picture options exported anyway"

# Exported again with the box checked: each graphic in its own settings.
printf '[c1e391]\r\nbpp = 2\r\nwidth = 8\r\n' >graficos.ini
keys_to_dialog alt+i e
options="$(wait_for_window "$options_name" 10)" || fail "the picture options did not appear again"
sleep 0.5
xdotool key Return
wait_until_gone "$options_name" 10 || fail "the picture options did not close on Enter"
for ((i = 0; i < 300; i++)); do
    [ "$(ls imagens 2>/dev/null | grep -c '\.png$')" = 356 ] && break
    sleep 0.1
done
sleep 1
shoot "$dialog" "$artifacts/status-after-export.png"
seen="$(identify -format '%w %[png:IHDR.bit-depth-orig]' imagens/grafico_c1e391.png)"
[ "$seen" = "64 2" ] || fail "c1e391 not in its own settings: [$seen]"
seen="$(identify -format '%w %[png:IHDR.bit-depth-orig]' imagens/grafico_c1e396.png)"
[ "$seen" = "128 4" ] || fail "c1e396 not in the defaults: [$seen]"
[ "$(cat graficos.ini)" = "$(printf '[c1e391]\r\nbpp = 2\r\nwidth = 8\r\n')" ] || fail "graficos.ini was rewritten"

# "Arquivo", "Salvar ROM como…": the real save dialog proposes the translated name; Enter takes it.
keys_to_dialog alt+a s
save="$(wait_for_window "$save_name" 10)" || fail "the save dialog did not appear"
sleep 0.5
xdotool key Return
wait_until_gone "$save_name" 10 || fail "the save dialog did not close after Enter"
box="$(wait_for_window "$box_name" 120)" || fail "no \"$box_name\" box after saving"
sleep 0.3
xdotool mousemove --window "$box" 20 20
xdotool key Return
wait_until_gone "$box_name" 10 || fail "the box did not close on Enter"
sleep 0.5
shoot "$dialog" "$artifacts/status-after-insertion.png"
[ -f "$scratch/roms/game (traduzida).sfc" ] || fail "no game (traduzida).sfc: $(ls "$scratch/roms")"
cmp -s "$scratch/roms/game.sfc" "$scratch/original.sfc" || fail "the project's ROM was changed"
cmp -s "$scratch/roms/game (traduzida).sfc" "$scratch/original.sfc" && fail "the new file holds the old ROM"

# "Arquivo", "Sair".
keys_to_dialog alt+a r
status=0
for ((i = 0; i < 100; i++)); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program did not end after Sair"
wait "$program" || status=$?
program=""
echo "exit code: $status"
[ "$status" -eq 0 ] || fail "exit code $status"
echo "menu test passed; screenshots in $artifacts"
