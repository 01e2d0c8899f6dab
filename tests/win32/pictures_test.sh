#!/usr/bin/env bash
# pictures_test.sh GMTOOL_EXE MAKE_GAME_ROM_EXE OBJDUMP
# gmtool.exe png, bin and catalog under Wine on a whole synthetic project:
# every graphic out and back unchanged, an ImageMagick edit taken in, a
# refused PNG that changes nothing, the catalogue page, and an exe that
# needs no DLL beside it (libpng and zlib linked in).
# Needs the environment of scripts/wine-tests (Wine prefix).
set -euo pipefail
exe="$1" maker="$2" objdump="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
gmtool() { wine "$exe" "$@" 2>"$scratch/err" | iconv -f CP1252 -t UTF-8 | tr -d "\r"; return "${PIPESTATUS[0]}"; }
error_text() { iconv -f CP1252 -t UTF-8 "$scratch/err" | tr -d '\r'; }

imports="$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r')"
for dll in $imports; do
    case "$dll" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | gdi32.dll | comdlg32.dll | ole32.dll) ;;
    *) fail "gmtool.exe imports $dll, which Windows does not provide" ;;
    esac
done

mkdir "$scratch/project"
cd "$scratch/project"
wine "$maker" "$(windows_path "$scratch/game.sfc")"
gmtool extract "$(windows_path "$scratch/game.sfc")" >/dev/null || fail "extract: $(error_text)"
cp -r arquivos "$scratch/original"

out="$(gmtool png --bpp 2 --width 8)" || fail "png: $(error_text)"
[ "$out" = "356 imagens gravadas em imagens." ] || fail "png printed [$out]"
[ "$(ls imagens | wc -l)" = 356 ] || fail "not 356 PNGs: $(ls imagens | head)"
seen="$(identify -format '%w %h %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]' imagens/grafico_c1e3af.png)"
[ "$seen" = "64 16 2 3" ] || fail "identify: [$seen]"
# The form given is kept per graphic in graficos.ini, CR LF as on every platform.
[ "$(tr -d '\r' <graficos.ini | grep -c '^\[')" = 356 ] || fail "graficos.ini sections"
[ "$(grep -c $'\r$' graficos.ini)" = "$(wc -l <graficos.ini)" ] || fail "graficos.ini is not CR LF"
out="$(gmtool settings c1e3af)" || fail "settings: $(error_text)"
[ "$out" = "c1e3af: 2 bpp, 8 tiles por linha, paleta cinza" ] || fail "settings printed [$out]"

# Garbage in one PNG: refused with its name, nothing in arquivos changes.
cp imagens/grafico_c1e3af.png "$scratch/kept.png"
echo "not a picture" >imagens/grafico_c1e3af.png
if gmtool bin >/dev/null; then fail "bin took a file that is no PNG"; fi
[ "$(error_text)" = "[imagens\\grafico_c1e3af.png] não é um arquivo PNG." ] || fail "message [$(error_text)]"
diff -r arquivos "$scratch/original" >/dev/null || fail "a refused PNG changed arquivos"
cp "$scratch/kept.png" imagens/grafico_c1e3af.png

out="$(gmtool bin)" || fail "bin: $(error_text)"
[ "$out" = "356 arquivos gravados em arquivos." ] || fail "bin printed [$out]"
diff -r arquivos "$scratch/original" >/dev/null || fail "the round trip changed a graphic"
[ -z "$(find . -name '*.tmp')" ] || fail "temporary files left"

# An edit in ImageMagick (to another grey of the ramp), 4bpp this time.
gmtool png --bpp 4 --width 16 c1e3af >/dev/null || fail "png c1e3af: $(error_text)"
convert imagens/grafico_c1e3af.png -fill 'rgb(255,255,255)' -draw 'point 0,0' imagens/edited.png
mv imagens/edited.png imagens/grafico_c1e3af.png
gmtool bin grafico_c1e3af.png >/dev/null || fail "bin after the edit: $(error_text)"
first="$(od -An -tx1 -N32 arquivos/grafico_c1e3af.bin | tr -d ' \n')"
before="$(od -An -tx1 -N32 "$scratch/original/grafico_c1e3af.bin" | tr -d ' \n')"
[ "$first" != "$before" ] || fail "the edit did not reach the graphic"
# Pixel (0, 0) is now 15: bit 7 of its row-0 bytes in all four planes.
for offset in 0 1 16 17; do
    byte=$(( 0x$(od -An -tx1 -j $offset -N1 arquivos/grafico_c1e3af.bin | tr -d ' ') ))
    (( byte & 0x80 )) || fail "plane byte $offset lacks pixel (0, 0)"
done
cmp -s <(tail -c +33 arquivos/grafico_c1e3af.bin) <(tail -c +33 "$scratch/original/grafico_c1e3af.bin") ||
    fail "bytes past the first tile changed"

# A palette from the ROM that data.xml names (a Windows path).
gmtool png --palette-rom C00000 --palette-row 1 c1e391 >/dev/null || fail "png --palette-rom: $(error_text)"
out="$(gmtool settings --reset c1e391-c1e3ff)" || fail "settings --reset: $(error_text)"
[ "$out" = "Configuração de 23 gráficos apagada de graficos.ini." ] || fail "settings --reset printed [$out]"

out="$(gmtool catalog)" || fail "catalog: $(error_text)"
[ "$out" = "Catálogo de 356 gráficos gravado em catalogo.html." ] || fail "catalog printed [$out]"
[ "$(grep -o '<tr data-arquivo=' catalogo.html | wc -l)" = 356 ] || fail "catalogue rows"
# The page is UTF-8, as on every platform.
grep -q 'charset="utf-8"' catalogo.html || fail "catalogue charset"
iconv -f UTF-8 -t UTF-8 catalogo.html >/dev/null || fail "catalogue is not UTF-8"
grep -q '<title>Catálogo de gráficos</title>' catalogo.html || fail "catalogue title"
echo "gmtool.exe png, bin and catalog: ok"
