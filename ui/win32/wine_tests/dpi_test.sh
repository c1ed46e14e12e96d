#!/usr/bin/env bash
# Morvale.exe at 150 % and 200 %: the system DPI of a copy of the prefix set to 144 and 192. The
# window is per-monitor DPI aware (its manifest), so it is told the DPI and lays itself out in
# pixels for it rather than being stretched: the client area is 6555 x 2640 twips at that DPI, the
# label still shows its five lines, and a screenshot of each size is kept.
# Usage: dpi_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
setup "$@"

# A prefix of the test's own, so the DPI setting never outlives the test.
dpi_prefix=$tmp/dpi-prefix
cp -a "$WINEPREFIX/." "$dpi_prefix/" || fail_now "the prefix could not be copied"
rm -f "$dpi_prefix/wineserver"
export WINEPREFIX=$dpi_prefix
at_exit "WINEPREFIX='$dpi_prefix' wineserver -k; WINEPREFIX='$dpi_prefix' wineserver -w"
"$source_dir/scripts/wine-prefix" --serve "$dpi_prefix" >/dev/null || fail_now "no server for the copied prefix"

set_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' \
             'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  done
}

make_installation sysdat.ini
for case_line in "144 656 264 180 168 290 74 150" "192 874 352 240 224 386 98 200"; do
  read -r dpi width height bx by bw bh percent <<<"$case_line"
  echo "== $dpi DPI"
  set_dpi "$dpi"
  launch
  if ! wait_for window "$main_title"; then
    fail "$dpi DPI: no main window"
    continue
  fi
  check_eq "$dpi DPI: screen DPI" "$dpi" "$(fact system-dpi)"
  check_eq "$dpi DPI: client area" "$width $height" "$(fact client)"
  check_eq "$dpi DPI: button place" "$bx $by $bw $bh" "$(button_in_client)"
  check_eq "$dpi DPI: label lines" 5 "$(fact label | wc -l)"
  shoot "main-window-$percent" "$main_title"
  key_to window "$main_title" alt+F4
  wait_exit
  check_eq "$dpi DPI: exit status" 0 "$exit_status"
done
finish
