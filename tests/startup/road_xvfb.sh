#!/usr/bin/env bash
# The start-up road on a real X server: a fresh workstation folder shows the
# connection dialog, then the sign-in window; the first administrator is made
# from what is typed and the main window opens. The windows are found by the
# titles the updater looks for.
#   road_xvfb.sh PROGRAM [SHOTS_DIR]
# Without xvfb-run or xdotool the test is skipped (exit code 77).
set -u
program=$1
shots=${2:-}
if [ -z "${ROAD_INSIDE_X:-}" ]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (tools/deps.sh installs it)"
      exit 77
    fi
  done
  ROAD_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAILED: $*"; [ -f "$home/Cadmostel.log" ] && cat "$home/Cadmostel.log"; exit 1; }

# A picture of the screen built from each shown window (bottom first), since
# reading the whole screen at once misses windows on this server.
shot() {
  [ -n "$shots" ] && command -v xwd >/dev/null && command -v pnmtopng >/dev/null || return 0
  mkdir -p "$shots"
  local canvas="$home/canvas.ppm" w x y
  ppmmake black 1024 768 > "$canvas"
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}' | tac); do
    xwininfo -id "$w" | grep -q "IsViewable" || continue
    x=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/ {print $4}')
    xwd -id "$w" -silent | xwdtopnm 2>/dev/null > "$home/w.ppm" || continue
    pnmpaste "$home/w.ppm" "$x" "$y" "$canvas" > "$home/next.ppm" 2>/dev/null && mv "$home/next.ppm" "$canvas"
  done
  pnmtopng "$canvas" > "$shots/$1.png"
}

# Waits up to 30 s for a window whose title matches (shown ones only unless
# the second argument is "any"); prints its id. A loaded machine starts late.
find_window() {
  local w only=--onlyvisible
  [ "${2:-}" = any ] && only=
  for _ in $(seq 150); do
    w=$(xdotool search $only --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.2
  done
  return 1
}

CADMOSTEL_HOME=$home "$program" >"$home/out.txt" 2>&1 &
pid=$!

# The application window carries the program's title from the start.
find_window '^Cadmostel$' any >/dev/null || fail "no window titled Cadmostel"

connect=$(find_window '^Kết nối cơ sở dữ liệu$') || fail "the connection dialog did not appear"
sleep 0.3; shot 1-connection
# Empty server: the embedded database of the workstation folder.
xdotool windowfocus --sync "$connect"
xdotool key --clearmodifiers Return

login=$(find_window '^Đăng nhập$') || fail "the sign-in window did not appear"
sleep 0.3
xdotool windowfocus --sync "$login"
# The name box is empty on a fresh workstation and has the cursor.
xdotool type --delay 20 'quantri'
xdotool key --clearmodifiers Tab
xdotool type --delay 20 'Mật-khẩu 1'
sleep 0.2; shot 2-sign-in
xdotool key --clearmodifiers Return

# The confirmation to create the first administrator, titled with the program title.
find_window '^Cadmostel .' >/dev/null || fail "no confirmation to create the first administrator"
sleep 0.3; shot 3-first-administrator
xdotool key --clearmodifiers Return

main=$(find_window '^He thong Quan ly dao tao Tin chi .*user: quantri') || fail "the main window did not appear"
# The splash fades out over the main window first.
sleep 2.5; shot 4-main-window
grep -q '^ShowNext=0' "$home/Cadmostel.ini" || fail "the connection settings were not saved"
grep -q '^CurrentUser=quantri' "$home/Cadmostel.ini" || fail "CurrentUser was not written"
xdotool search --name '^Đăng nhập$' --onlyvisible >/dev/null 2>&1 && fail "the sign-in window is still shown"
kill -0 "$pid" || fail "the program ended"
echo "road ok: connection dialog, sign-in, first administrator, main window"
