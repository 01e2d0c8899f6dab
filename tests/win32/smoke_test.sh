#!/usr/bin/env bash
# smoke_test.sh GMTOOLS_EXE MAKE_TEST_ROM_EXE ARTIFACTS GMTOOL_EXE
# The real gmtools.exe under Wine on the X display, driven as a user would with
# xdotool, in a folder whose name holds "ç", "ã", "ê", "&" and "ł" (outside
# Windows-1252): choose a ROM of another game in the real open-file dialog, see
# the real "Atenção!" box, choose the expected game, extract its graphics,
# insert them with gmtool.exe, edit a graphic file and answer the dialog's
# question with Enter (No), close the dialog; the program must end with exit
# code 0. Screenshots go to ARTIFACTS.
# Needs the environment of scripts/wine-tests (Wine prefix, DISPLAY).
set -euo pipefail
exe="$1" maker="$2" artifacts="$3" gmtool="$4"

failure_shot=smoke-failure.png
source "$(dirname "$0")/x_driving.sh"

dialog_name="SNES Grendix & Molta tools - v 1.0"
chooser_name="Selecione um arquivo"
box_name="Atenção!"

place="$scratch/Tradução & Grêndix ł"
mkdir -p "$place/work" "$place/roms"
# The maker takes ANSI arguments: it writes at plain names, moved afterwards.
wine "$maker" --graphics "$(windows_path "$scratch/game.sfc")"
wine "$maker" "$(windows_path "$scratch/other.sfc")" "OTHER GAME"
game="$place/roms/game.sfc"
mv "$scratch/game.sfc" "$game"
mv "$scratch/other.sfc" "$place/roms/other.sfc"

cd "$place/work"
wine "$exe" >"$scratch/stdout.txt" 2>&1 &
program=$!

dialog="$(wait_for_window "$dialog_name" 30)" || fail "the dialog did not appear"
sleep 0.5
shoot "$dialog" "$artifacts/dialog.png"

# The menu bar lies between the caption and the controls: the client area
# starts about 19 pixels lower than the caption alone would put it.
menu_bar=19

# Opens the chooser with a click on "Selecionar ROM" (dialog units 11,8 65x14:
# its middle lies about 68,46 pixels into the window below the menu bar), types
# a path, presses Enter.
# Letters outside ASCII do not type reliably through XTEST, so the path is
# typed relative to the folder the chooser opens in, the working folder.
choose() {
    local chooser=""
    for attempt in 1 2; do
        xdotool mousemove --window "$dialog" 68 $((46 + menu_bar)) click 1
        if chooser="$(wait_for_window "$chooser_name" 10)"; then
            break
        fi
    done
    [ -n "$chooser" ] || fail "the open-file dialog did not appear"
    sleep 0.5
    xdotool mousemove --window "$chooser" 100 100
    xdotool type --delay 15 "$1"
    xdotool key Return
    wait_until_gone "$chooser_name" 10 || fail "the open-file dialog did not close after Enter"
}

choose '..\roms\other.sfc'
box="$(wait_for_window "$box_name" 10)" || fail "no \"$box_name\" box after choosing another game"
sleep 0.5
shoot "$box" "$artifacts/message-box.png"
xdotool mousemove --window "$box" 20 20
xdotool key Return
wait_until_gone "$box_name" 10 || fail "the box did not close on Enter"

choose '..\roms\game.sfc'
sleep 1
if xdotool search --onlyvisible --name "^${box_name}\$" >/dev/null 2>&1; then
    fail "the expected game was refused"
fi
shoot "$dialog" "$artifacts/dialog-rom-accepted.png"

# "Descomprimir Gráficos" (dialog units 98,8 80x14: its middle about 210,46
# pixels into the window), then gmtool.exe inserts from the project it wrote.
xdotool mousemove --window "$dialog" 210 $((46 + menu_bar)) click 1
for ((i = 0; i < 300; i++)); do
    [ -s data.xml ] && break
    sleep 0.1
done
[ -s data.xml ] || fail "the dialog wrote no data.xml"
sleep 0.5
iconv -f UTF-8 -t UTF-8 data.xml >/dev/null || fail "data.xml is not UTF-8"
expected_path="$(windows_path "$game")"
grep -qF "path=\"${expected_path//&/&amp;}\"" data.xml || fail "data.xml does not name the ROM: $(head -c 300 data.xml)"
[ "$(ls arquivos | wc -l)" = 356 ] || fail "the dialog did not write the 356 graphic files"
cp "$game" "$scratch/extracted.sfc"
wine "$gmtool" insert >"$scratch/insert.out" 2>"$scratch/insert.err" ||
    fail "gmtool.exe insert: $(cat "$scratch/insert.err")"
inserted="$(head -n 1 "$scratch/insert.out" | tr -d '\r')"
[ "$inserted" = "Arquivos comprimidos com sucesso!" ] || fail "gmtool.exe insert printed [$inserted]"
cmp -s "$game" "$scratch/extracted.sfc" && fail "gmtool.exe insert left the ROM unchanged"

# An edited graphic file: "Descomprimir Gráficos" asks first, and Enter takes
# the default answer, No, which writes nothing.
printf 'editado' >arquivos/grafico_c1e391.bin
xdotool mousemove --window "$dialog" 210 $((46 + menu_bar)) click 1
question="$(wait_for_window "$box_name" 20)" || fail "no question before overwriting an edited file"
sleep 0.5
shoot "$question" "$artifacts/question-box.png"
xdotool mousemove --window "$question" 20 20
xdotool key Return
wait_until_gone "$box_name" 10 || fail "the question did not close on Enter"
[ "$(cat arquivos/grafico_c1e391.bin)" = editado ] || fail "the edited file was overwritten after No"

# The close box sits at the right end of the caption that Wine draws.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH - 11)) 11 click 1
status=0
for ((i = 0; i < 100; i++)); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program did not end after the close box"
wait "$program" || status=$?
program=""
echo "exit code: $status"
[ "$status" -eq 0 ] || fail "exit code $status"
echo "smoke test passed; screenshots in $artifacts"
