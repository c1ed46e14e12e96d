#!/usr/bin/env bash
# Morvale.exe with VirtualStore copies of its system folder in two user profiles of the prefix
# (wine does not virtualise, so the program runs as it does on Windows where it is not virtualised:
# started as administrator, or with UAC off). One run changes the real system files and every
# copy's system files, the real ones first, and touches nothing else: a file that is no system file
# in a copy keeps its bytes. One profile is named 𠮷田, which code page 932 cannot hold: its copy is
# written through its short path (wine makes 8.3 names of its own for such a folder, as NTFS keeps
# them on Windows' system drive), so it is changed like the others.
# Usage: virtual_store_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/run_once.sh"
setup "$@"

make_installation sysdat.ini b_sysdat.ini
# The copy's path: the profile's AppData\Local\VirtualStore + the system folder without its drive.
system_windows=$(wine winepath -w "$inst/system" 2>/dev/null | tr -d '\r')
[[ $system_windows == [A-Za-z]:\\* ]] || fail_now "no drive-letter path for $inst/system: [$system_windows]"
rest=${system_windows:3}
rest=${rest//\\//}
users=$WINEPREFIX/drive_c/users
own=$users/$(id -un)
[ -d "$own/AppData/Local" ] || fail_now "no profile folder $own/AppData/Local in the prefix"
other=$users/morvale-other-user
unheld=$users/𠮷田
for profile in "$other" "$unheld"; do
  [ -e "$profile" ] && fail_now "$profile is there already"
done
own_copy=$own/AppData/Local/VirtualStore/$rest
other_copy=$other/AppData/Local/VirtualStore/$rest
unheld_copy=$unheld/AppData/Local/VirtualStore/$rest
at_exit "rm -rf '$other' '$unheld' '$own/AppData/Local/VirtualStore/${rest%%/*}'"
mkdir -p "$own_copy" "$other_copy" "$unheld_copy"
write_sample "$own_copy/sysdat.ini"
write_sample "$own_copy/t_sysdat5.ini"
write_sample "$own_copy/sysdat.txt"  # not a system file: never touched
write_sample "$other_copy/B_SYSDAT.INI"
write_sample "$unheld_copy/sysdat.ini"
untouched_before=$(md5sum <"$own_copy/sysdat.txt")

changed=("$inst/system/sysdat.ini" "$inst/system/b_sysdat.ini" "$own_copy/sysdat.ini"
  "$own_copy/t_sysdat5.ini" "$other_copy/B_SYSDAT.INI" "$unheld_copy/sysdat.ini")

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
if run_once 変更正常終了 Morvale; then
  check_eq "success: text" "変更が正常に終了しました" "$(fact text)"
  close_box 変更正常終了
fi
for file in "${changed[@]}"; do
  what=${file#"$tmp"/}
  what=${what#"$users"/}
  check_eq "$what Unit/ExciseTax" 1.10 "$(ini_value "$file" Unit ExciseTax)"
  check_eq "$what Unit/OldExciseTax" 1.08 "$(ini_value "$file" Unit OldExciseTax)"
  check_eq "$what Company/Name kept" 株式会社ヴァンテオ "$(ini_value "$file" Company Name)"
done
check_eq "the copy's other file untouched" "$untouched_before" "$(md5sum <"$own_copy/sysdat.txt")"
# The order of the writes, from the files' change times: both real files before every copy.
last_real=$(stat -c %.9Y "$inst/system/sysdat.ini" "$inst/system/b_sysdat.ini" | sort -n | tail -n1)
first_copy=$(stat -c %.9Y "$own_copy/sysdat.ini" "$own_copy/t_sysdat5.ini" "$other_copy/B_SYSDAT.INI" \
  "$unheld_copy/sysdat.ini" | sort -n | head -n1)
check_eq "real files written before the copies" 1 \
  "$(awk -v a="$last_real" -v b="$first_copy" 'BEGIN { print (a <= b) ? 1 : 0 }')"
close_program
finish
