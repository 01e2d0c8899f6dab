# x_driving.sh: what the tests that drive the real program on the X display
# share. Sourced after setting artifacts (the screenshots' folder) and
# failure_shot (the file name of the screen at a failure); skips the test
# (exit 77) without a display, xdotool or ImageMagick. Sets scratch (a folder
# removed at exit) and program (a pid killed at exit when set).
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null || ! command -v import >/dev/null; then
    echo "no X display or no xdotool/ImageMagick: skipped"
    exit 77
fi
mkdir -p "$artifacts"
scratch="$(mktemp -d)"
program=""
cleanup() {
    if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
        kill "$program" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    import -window root "$artifacts/$failure_shot" 2>/dev/null || true
    echo "screen at the failure: $artifacts/$failure_shot"
    exit 1
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Prints the id of the visible window named exactly $1, waiting up to $2 seconds.
wait_for_window() {
    local name="$1" tenths=$(($2 * 10)) id
    for ((i = 0; i < tenths; i++)); do
        id="$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1 || true)"
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

wait_until_gone() {
    local name="$1" tenths=$(($2 * 10))
    for ((i = 0; i < tenths; i++)); do
        xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Saves the screen around window $1 as $2; $3 more pixels below (a menu hangs there).
shoot() {
    local X Y WIDTH HEIGHT SCREEN WINDOW below="${3:-0}"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local x=$((X > 20 ? X - 20 : 0)) y=$((Y > 20 ? Y - 20 : 0))
    import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 40 + below))+$x+$y" +repage "$2"
}

