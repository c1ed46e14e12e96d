#!/usr/bin/env bash
# The Linux program's error 75 for each reason a write is refused, through the real program under a
# private Xvfb: a file another process holds (the folder's writers' lock taken for the whole wait),
# a read-only file and a full disk (a small tmpfs whose inodes are all used: it has bytes to spare,
# so the room checked before the write is there, and the write still finds no room). Each run gives
# the error box titled Morvale and no success box, and the refused file keeps its bytes; the box's
# words (the reason as Japanese Windows gives it) are checked by the engine's and the change run's
# tests, and shown in the screenshots (write-refused-held, -read-only, -full-disk). The full disk
# is left out, saying so, where a tmpfs cannot be mounted.
# Usage: ui_write_refused_test.sh PROGRAM ARTIFACT_FOLDER [--wm]
set -uo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source-path=SCRIPTDIR source=ui_test_lib.sh
. "$here/ui_test_lib.sh"
ui_require_tools iconv flock
ui_options "${@:3}"
ui_begin "${2:-$PWD/artifacts}"
ui_start_display

sample() {
  printf '[Company]\r\nName=株式会社ヴァンテオ\r\n[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\n' |
    iconv -f UTF-8 -t CP932 >"$1"
}

# refused_run FOLDER SHOT: one run of the program installed in FOLDER (one system file,
# sysdat.ini) that must end in the error box, photographed as SHOT, with the file unchanged.
refused_run() {
  local folder=$1 shot=$2 before main error
  before=$(md5sum <"$folder/system/sysdat.ini")
  ui_launch "$shot" "$folder/morvale"
  ui_wait_window "$main_title"
  main=$UI_WINDOW
  ui_keys "$main" Return
  ui_wait_window "$confirm_title"
  # OK: focus moves back from the default Cancel.
  ui_keys "$UI_WINDOW" shift+Tab Return
  ui_wait_window "$error_title"
  error=$UI_WINDOW
  ui_window_shown "$success_title" && fail_now "$shot: success shown beside the error"
  rm -f "$ARTIFACTS/$shot-window.png"
  ui_screenshot "$shot" "$error"
  ui_keys "$error" Return
  ui_wait_gone "$error_title"
  ui_window_shown "$success_title" && fail_now "$shot: success shown after the error"
  check_eq "$shot: sysdat.ini unchanged" "$before" "$(md5sum <"$folder/system/sysdat.ini")"
  # Without a window manager nothing closes the window from the keyboard: the program is ended.
  end_process "$UI_LAST_PID"
  ui_wait_gone "$main_title"
}

install="$tmp/Vanteo"
mkdir -p "$install/system"
cp "$program" "$install/morvale"
sample "$install/system/sysdat.ini"

# Held: another process has the folder's writers' lock for longer than a writer waits (3 s). The
# holder is the one process that has the lock, so ending it lets go.
(
  exec 9<"$install/system"
  flock -x 9
  exec sleep 600
) &
holder=$!
at_exit "end_process $holder"
held() { ! flock -n -x "$install/system" true; }
until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
until held; do
  before "$until_ms" || fail_now "the folder's lock was not taken within $MORVALE_WAIT_SECONDS s"
  sleep 0.1
done
refused_run "$install" write-refused-held
end_process "$holder"
held && fail_now "the folder is still locked after its holder ended"
echo "ok: a held file gives the error box and stays unchanged"

chmod 0444 "$install/system/sysdat.ini"
refused_run "$install" write-refused-read-only
chmod 0644 "$install/system/sysdat.ini"
echo "ok: a read-only file gives the error box and stays unchanged"

full="$tmp/full"
mkdir -p "$full/system"
cp "$program" "$full/morvale"
if mount -t tmpfs -o size=1m,nr_inodes=8,mode=0755 tmpfs "$full/system" 2>"$tmp/mount.err"; then
  at_exit "umount -l '$full/system'"
  sample "$full/system/sysdat.ini"
  n=0
  while touch "$full/system/filler$n" 2>/dev/null; do n=$((n + 1)); done
  [ $(($(stat -f -c '%a * %S' "$full/system"))) -gt 65536 ] ||
    fail_now "the full tmpfs should still have bytes to spare"
  refused_run "$full" write-refused-full-disk
  echo "ok: a full disk gives the error box and the file stays unchanged"
else
  echo "full disk left out: a tmpfs cannot be mounted here: $(cat "$tmp/mount.err")"
fi

# Each reason has its own words: no two boxes look alike.
shots=(write-refused-held write-refused-read-only)
[ -f "$ARTIFACTS/write-refused-full-disk-window.png" ] && shots+=(write-refused-full-disk)
for ((i = 0; i < ${#shots[@]}; i++)); do
  for ((j = i + 1; j < ${#shots[@]}; j++)); do
    [ "$(compare -metric AE "$ARTIFACTS/${shots[i]}-window.png" "$ARTIFACTS/${shots[j]}-window.png" \
      null: 2>&1)" = 0 ] && fail "${shots[i]} and ${shots[j]} show the same box"
  done
done

echo "screenshots in $ARTIFACTS"
finish
