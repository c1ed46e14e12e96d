#!/usr/bin/env bash
# Morvale.exe with its system folder on a full volume (a small tmpfs mounted on it): wine's
# WritePrivateProfileStringA would cut the file and report success, so the run must see that the
# volume lacks the room for a rewrite of the file and stop with error 61 naming it, before a byte
# of it changes, and show no success box. Skipped (77) where the tmpfs cannot be mounted.
# Usage: full_disk_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/run_once.sh"
setup "$@"

make_installation sysdat.ini
# The system folder becomes a volume of its own; its file is written again once it is mounted.
rm "$inst/system/sysdat.ini"
mkdir -p "$inst/system"
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$inst/system" 2>"$tmp/mount.err" ||
  skip "a tmpfs cannot be mounted here: $(cat "$tmp/mount.err")"
at_exit "umount -l '$inst/system'"
write_sample "$inst/system/sysdat.ini"
# Filled to the last block.
dd if=/dev/zero of="$inst/system/filler.bin" bs=4k 2>/dev/null
before=$(md5sum <"$inst/system/sysdat.ini")

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
if run_once Morvale 変更正常終了; then
  check_eq "error box: icon" warning "$(fact icon)"
  check_eq "error box: text" "エラー番号：61
エラー詳細：ディスクの空き容量が足りないため変更できません：sysdat.ini" "$(fact text)"
  shoot full-disk-error Morvale
  close_box Morvale
  probe_out box 変更正常終了 && fail "a success box after the failed run"
fi
check_eq "sysdat.ini unchanged" "$before" "$(md5sum <"$inst/system/sysdat.ini")"
close_program
finish
