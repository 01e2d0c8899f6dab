#!/usr/bin/env bash
# release_test.sh DIST MAKE_TEST_ROM WINEPREFIX
# Checks the packages that scripts/release wrote into DIST as a user gets them:
# names and checksums; the ZIP unpacked, its programs stripped, importing only
# Windows' own DLLs, with version information and icon, run under Wine from the
# unpacked folder (the dialog opens and closes, gmtool.exe --version, one
# extraction); the Debian package's fields and dependencies, unpacked with
# dpkg -x and run (--version, one extraction); the tarball; the manual page
# rendered without warnings and naming every command and option of the usage;
# lintian on the package; what the tarball and the package ship beside
# gmtool. (tests/release/reproducible_test.sh rebuilds and compares.)
# A screenshot of the dialog goes to build/release/artifacts.
# MAKE_TEST_ROM is the native synthetic ROM generator; WINEPREFIX is prepared
# like scripts/wine-run's (created when missing).
# No pipe here ends its reader early (grep -q, head): under pipefail the
# writer's SIGPIPE would end the test without a word.
set -euo pipefail
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND"' ERR
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ $# -ne 3 ]; then
    echo "usage: release_test.sh DIST MAKE_TEST_ROM WINEPREFIX" >&2
    exit 2
fi
dist="$(cd "$1" && pwd)" maker="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")" prefix="$3"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"

# Everything Wine shows needs a display: without one, the whole test runs on a virtual one.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$dist" "$maker" "$prefix"
fi

version="$(sed -n 's/^project(gmtools VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || { echo "FAILED: no project version in CMakeLists.txt"; exit 1; }
IFS=. read -r major minor patch <<<"$version"

scratch="$(mktemp -d)"
program=""
wine_started=""
cleanup() {
    if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
        kill "$program" 2>/dev/null || true
    fi
    if [ -n "$wine_started" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}
check() {
    echo "-- $*"
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A ROM with the 356 graphics that extraction finds.
"$maker" --graphics "$scratch/game.sfc"

zip="gmtools-$version-windows-x64.zip"
tarball="gmtool-$version-linux-x86_64.tar.gz"
deb="gmtool_${version}_amd64.deb"

check "package names carry version $version; SHA256SUMS covers them"
for f in "$zip" "$tarball" "$deb" SHA256SUMS; do
    [ -f "$dist/$f" ] || fail "$dist/$f missing (ls: $(ls "$dist" | tr '\n' ' '))"
done
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
listed="$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')"
expected="$(printf '%s\n' "$zip" "$tarball" "$deb" | sort | tr '\n' ' ')"
[ "$listed" = "$expected" ] || fail "SHA256SUMS lists [$listed], expected [$expected]"

check "the ZIP holds one folder with both programs, LEIAME.txt and LICENSE.txt"
unzip -q "$dist/$zip" -d "$scratch/zip"
folder="$scratch/zip/gmtools-$version-windows-x64"
contents="$(cd "$scratch/zip" && find . -type f | sort | tr '\n' ' ')"
[ "$contents" = "./gmtools-$version-windows-x64/LEIAME.txt ./gmtools-$version-windows-x64/LICENSE.txt ./gmtools-$version-windows-x64/gmtool.exe ./gmtools-$version-windows-x64/gmtools.exe " ] ||
    fail "unexpected ZIP contents: $contents"

check "LEIAME.txt and LICENSE.txt: CR LF on every line; LEIAME UTF-8 with byte order mark, Portuguese, the version"
for text in LEIAME.txt LICENSE.txt; do
    lines="$(wc -l <"$folder/$text")"
    crlf="$(grep -c $'\r$' "$folder/$text" || true)"
    [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
[ "$(head -c 3 "$folder/LEIAME.txt" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "LEIAME.txt has no UTF-8 byte order mark"
iconv -f UTF-8 -t UTF-8 "$folder/LEIAME.txt" >/dev/null || fail "LEIAME.txt is not UTF-8"
grep -q "versão $version"$'\r' "$folder/LEIAME.txt" || fail "LEIAME.txt does not name version $version"
grep -q "Descomprimir Gráficos" "$folder/LEIAME.txt" || fail "LEIAME.txt does not explain the dialog"
grep -q "gmtool insert" "$folder/LEIAME.txt" || fail "LEIAME.txt does not explain the command line"
grep -q "^MIT License" "$folder/LICENSE.txt" || fail "LICENSE.txt is not the licence"

for exe in gmtools gmtool; do
    file="$folder/$exe.exe"
    check "$exe.exe: $(stat -c %s "$file") bytes, stripped, only Windows' own DLLs, version information and icon"
    sections="$(x86_64-w64-mingw32-objdump -h "$file")"
    if grep -q '\.debug' <<<"$sections"; then
        fail "$exe.exe has debug sections"
    fi
    symbols="$(x86_64-w64-mingw32-objdump -t "$file")"
    grep -q "no symbols" <<<"$symbols" || fail "$exe.exe has a symbol table"
    needed="kernel32.dll"
    [ "$exe" = gmtools ] && needed="kernel32.dll;user32.dll;comdlg32.dll"
    cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DEXE="$file" "-DNEEDED=$needed" \
        -P "$root/tests/win32/check_imports.cmake" >/dev/null || fail "$exe.exe imports a DLL Windows lacks"
    resources="$(x86_64-w64-mingw32-windres -i "$file" -O rc)"
    for expected in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
        "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
        "VALUE \"ProductName\", \"SNES Grendix & Molta tools\"" \
        "VALUE \"OriginalFilename\", \"$exe.exe\"" \
        'VALUE "FileDescription", L"Ferramentas gr\341ficas de Grendix & Molta (SNES)' \
        'BLOCK "041604B0"' "VALUE \"Translation\", 0x416, 1200" "102 14 /* RT_GROUP_ICON */"; do
        grep -qF "$expected" <<<"$resources" || fail "$exe.exe: no [$expected] among its resources"
    done
    if [ "$exe" = gmtools ]; then
        grep -qF "name=\"\"gmtools\"\" version=\"\"$version.0\"\"" <<<"$resources" ||
            fail "gmtools.exe: its manifest does not carry version $version.0"
    fi
done

check "under Wine, from the unpacked folder: gmtool.exe --version, one extraction, the dialog opens and closes"
source "$root/scripts/wine-run"
gm_wine_prepare "$prefix" N
wine_started=1
wineserver -p30
wineboot >/dev/null 2>&1 || true
cd "$folder"
shown="$(wine ./gmtool.exe --version | tr -d '\r')"
[ "$shown" = "gmtool $version" ] || fail "gmtool.exe --version printed [$shown]"
mkdir "$scratch/wine-work"
(cd "$scratch/wine-work" && wine "$folder/gmtool.exe" extract "$(windows_path "$scratch/game.sfc")") ||
    fail "gmtool.exe extract failed"
count="$(find "$scratch/wine-work/arquivos" -name 'grafico_*.bin' | wc -l)"
[ "$count" = 356 ] && [ -f "$scratch/wine-work/data.xml" ] || fail "gmtool.exe extract wrote $count graphics"

dialog_name="SNES Grendix & Molta tools - v 1.0"
wine ./gmtools.exe >"$scratch/dialog-output.txt" 2>&1 &
program=$!
dialog=""
for ((i = 0; i < 300; i++)); do
    dialog="$(xdotool search --onlyvisible --name "^${dialog_name}\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$dialog" ] && break
    kill -0 "$program" 2>/dev/null || fail "gmtools.exe ended before its dialog appeared"
    sleep 0.1
done
[ -n "$dialog" ] || fail "the dialog of gmtools.exe did not appear"
sleep 0.5
# A picture of it beside the packages' build, to look at.
artifacts="$root/build/release/artifacts"
mkdir -p "$artifacts"
import -window root "$artifacts/release-dialog.png" 2>/dev/null || true
# The close box at the right end of the caption that Wine draws; a second
# click if the first one came too early.
for attempt in 1 2; do
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --window "$dialog" $((WIDTH - 11)) 11 click 1
    for ((i = 0; i < 50; i++)); do
        kill -0 "$program" 2>/dev/null || break 2
        sleep 0.1
    done
done
kill -0 "$program" 2>/dev/null && fail "gmtools.exe did not end after its close box"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || fail "gmtools.exe ended with exit code $status"
cd "$scratch"

check "the Debian package: its fields, dependencies that cover every library gmtool links"
field() { dpkg-deb -f "$dist/$deb" "$1"; }
[ "$(field Package)" = gmtool ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends="$(field Depends)"
# The package names of Depends, one a line, without versions or alternatives.
depended="$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | tr -d ' ')"
dpkg-deb -x "$dist/$deb" "$scratch/deb"
gmtool="$scratch/deb/usr/bin/gmtool"
[ -x "$gmtool" ] || fail "no usr/bin/gmtool in the package"
kind="$(file -b "$gmtool")"
grep -q ', stripped' <<<"$kind" || fail "gmtool is not stripped: $(file -b "$gmtool")"
libraries="$(objdump -p "$gmtool" | awk '$1 == "NEEDED" {print $2}')"
[ -n "$libraries" ] || fail "objdump shows no libraries for gmtool"
for library in $libraries; do
    path="$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ && !path {path = $NF} END {print path}')"
    [ -n "$path" ] || fail "$library, which gmtool links, is not on this system"
    # dpkg may know the file under /lib or /usr/lib, the link or its target.
    owner=""
    real="$(readlink -f "$path")"
    for candidate in "$path" "$real" "${path#/usr}" "${real#/usr}" "/usr${path#/usr}" "/usr${real#/usr}"; do
        owner="$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p')" && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || fail "no Debian package holds $library"
    grep -qxF "$owner" <<<"$depended" || fail "$library comes from $owner, which Depends ($depends) lacks"
done
for package in $depended; do
    [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)" = "install ok installed" ] ||
        fail "Depends names $package, which is not installed here"
done

check "gmtool from the unpacked Debian package: --version, help, one extraction"
[ "$("$gmtool" --version)" = "gmtool $version" ] || fail "gmtool --version printed [$("$gmtool" --version)]"
mkdir "$scratch/work"
(cd "$scratch/work" && "$gmtool" extract "$scratch/game.sfc") || fail "gmtool extract failed"
count="$(find "$scratch/work/arquivos" -name 'grafico_*.bin' | wc -l)"
[ "$count" = 356 ] || fail "gmtool extract wrote $count graphics"
usage="$("$gmtool" --help)"

words="$(grep -oE -- '--[a-z][a-z-]*|^ *gmtool [a-z]+' <<<"$usage" | sed 's/^ *gmtool //' | sort -u)"
[ -n "$words" ] || fail "no commands found in the usage: $usage"
# The English page and the Brazilian Portuguese one, each with its sections'
# names: both render without a warning and name every command and option.
manuals=(
    "man1/gmtool.1.gz|C|NAME;SYNOPSIS;DESCRIPTION;COMMANDS;ENVIRONMENT;EXIT STATUS;FILES"
    "pt_BR/man1/gmtool.1.gz|pt_BR|NOME;SINOPSE;DESCRIÇÃO;COMANDOS;AMBIENTE;STATUS DE SAÍDA;ARQUIVOS"
)
for manual in "${manuals[@]}"; do
    IFS='|' read -r name language sections <<<"$manual"
    check "the manual page $name: rendered by man and groff without a warning, naming every command and option of the usage"
    page="$scratch/deb/usr/share/man/$name"
    [ -f "$page" ] || fail "no manual page $name in the package"
    warnings="$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man warns on $name: $warnings"
    warnings="$(zcat "$page" | groff -k -man -ww -z 2>&1)"
    [ -z "$warnings" ] || fail "groff warns on $name: $warnings"
    # As a user asks for it: man -L LANGUAGE gmtool, the package's pages on the path.
    rendered="$(MANWIDTH=80 MANPATH="$scratch/deb/usr/share/man" LC_ALL=C.UTF-8 man -L "$language" -E UTF-8 gmtool 2>/dev/null)"
    [ "$rendered" = "$(MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null)" ] ||
        fail "man -L $language gmtool does not show $name"
    grep -q "gmtools $version" <<<"$rendered" || fail "$name does not carry version $version"
    for word in $words help GMTOOL_SIMD data.xml arquivos imagens; do
        grep -qF -- "$word" <<<"$rendered" || fail "$name does not mention $word"
    done
    IFS=';' read -ra headings <<<"$sections"
    for section in "${headings[@]}"; do
        grep -qx "$section" <<<"$rendered" || fail "$name has no section $section"
    done
done
english="$(zcat "$scratch/deb/usr/share/man/man1/gmtool.1.gz" | grep -c '^\.\(TP\|SY\|OP\)')"
portuguese="$(zcat "$scratch/deb/usr/share/man/pt_BR/man1/gmtool.1.gz" | grep -c '^\.\(TP\|SY\|OP\)')"
[ "$english" = "$portuguese" ] ||
    fail "the English manual page has $english entries (.TP .SY .OP), the Portuguese one $portuguese"

check "lintian on the Debian package: no error, no warning"
# lintian prefers not to run as root; it says so on standard error.
report="$(lintian --fail-on error,warning --display-info "$dist/$deb" 2>"$scratch/lintian.err")" ||
    fail "lintian: $report $(cat "$scratch/lintian.err")"
[ -z "$report" ] || echo "   lintian notes: $report"

check "the Debian package's documents: README, LEIAME, the changelog of this version, the copyright file"
docs="$scratch/deb/usr/share/doc/gmtool"
[ "$(cd "$docs" && ls | tr '\n' ' ')" = "LEIAME README.md changelog.gz copyright " ] ||
    fail "usr/share/doc/gmtool holds $(cd "$docs" && ls | tr '\n' ' ')"
cmp -s "$docs/README.md" "$root/README.md" || fail "the package's README.md is not the project's"
iconv -f UTF-8 -t UTF-8 "$docs/LEIAME" >/dev/null || fail "LEIAME is not UTF-8"
grep -q "versão $version\$" "$docs/LEIAME" || fail "LEIAME does not name version $version"
grep -qF "man -L pt_BR gmtool" "$docs/LEIAME" || fail "LEIAME does not point to the Portuguese manual page"
[ "$(zcat "$docs/changelog.gz" | dpkg-parsechangelog -l- -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not version $version"
maintainer="$(field Maintainer)"
[ "$(zcat "$docs/changelog.gz" | dpkg-parsechangelog -l- -S Maintainer)" = "$maintainer" ] ||
    fail "the changelog's maintainer is not the package's ($maintainer)"
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$docs/copyright" ||
    fail "the copyright file is not in the machine-readable format"
grep -qx "Upstream-Contact: $maintainer" "$docs/copyright" || fail "the copyright file names another contact"
# The text after the last "License: Expat", the licence's own stanza.
licence="$(awk '/^License: Expat$/ {text = ""; seen = 1; next} seen {text = text $0 "\n"} END {printf "%s", text}' \
    "$docs/copyright" | sed 's/^ //; s/^\.$//')"
[ "$licence" = "$(sed '1,4d' "$root/LICENSE")" ] || fail "the copyright file's licence is not LICENSE's text"
case "$maintainer" in
*example.org* | *example.com* | *localhost* | "") fail "Maintainer is a placeholder: $maintainer" ;;
esac

check "every member of the package and the tarball is root's, with the last commit's time"
epoch="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo "${SOURCE_DATE_EPOCH:-}")"
stamp="$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')"
for listing in "$(TZ=UTC dpkg-deb -c "$dist/$deb")" "$(TZ=UTC tar -tvzf "$dist/$tarball")"; do
    odd="$(awk -v stamp="$stamp" '$2 != "root/root" || $4 " " $5 != stamp' <<<"$listing")"
    [ -z "$odd" ] || fail "members not root's or not of $stamp: $odd"
done

check "the tarball: the same files as the Debian package under /usr"
mkdir "$scratch/tar"
tar -xzf "$dist/$tarball" -C "$scratch/tar"
inside="$scratch/tar/gmtool-$version-linux-x86_64"
cmp -s "$inside/bin/gmtool" "$gmtool" || fail "the tarball's gmtool differs from the Debian package's"
[ "$(cd "$inside" && find . | sort)" = "$(cd "$scratch/deb/usr" && find . | sort)" ] ||
    fail "the tarball holds $(cd "$inside" && find . -type f | sort | tr '\n' ' ')"
for f in $(cd "$inside" && find . -type f); do
    cmp -s "$inside/$f" "$scratch/deb/usr/$f" || fail "the tarball's $f differs from the Debian package's"
done
[ "$("$inside/bin/gmtool" --version)" = "gmtool $version" ] || fail "the tarball's gmtool --version"

check "no build folder named in the programs"
for f in "$folder/gmtools.exe" "$folder/gmtool.exe" "$gmtool"; do
    if grep -qaF -e "$root" -e "build/release" "$f"; then
        fail "${f#"$scratch/"} names the build folder $root"
    fi
done

echo "sizes (bytes):"
for f in "$zip" "$tarball" "$deb"; do
    printf '  %-40s %9s\n' "$f" "$(stat -c %s "$dist/$f")"
done
for f in "$folder/gmtools.exe" "$folder/gmtool.exe" "$gmtool"; do
    printf '  %-40s %9s\n' "${f#"$scratch/"}" "$(stat -c %s "$f")"
done
echo "release test passed"
