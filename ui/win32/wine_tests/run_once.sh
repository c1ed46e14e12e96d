# Shared by the GUI tests that make one change run and read the box it ends with: sourced after
# lib.sh.
# shellcheck shell=bash
# shellcheck disable=SC2154  # main_title and exit_status are lib.sh's

# either_box A B: true once the box titled A or the one titled B is shown and painted; the one
# found is in $found_box and its report is the last one.
either_box() {
  found_box=
  if shown_and_painted box "$1"; then found_box=$1; elif shown_and_painted box "$2"; then found_box=$2; fi
  [ -n "$found_box" ]
}

# run_once BOX_TITLE [OTHER_TITLE]: presses the button, answers OK on the confirmation and waits
# for the box titled BOX_TITLE, whose probe report is then the last one; the box titled OTHER_TITLE
# instead fails at once. False (having failed) without BOX_TITLE.
run_once() {
  probe_out window "$main_title"
  click_button "実　行" || return 1
  wait_for box 変更実行の確認 || { fail "no confirmation"; return 1; }
  click_button OK || return 1
  wait_until "box \"$1\" after OK" either_box "$1" "${2:-$1}" || return 1
  [ "$found_box" == "$1" ] || { fail "the box \"$found_box\" came instead of \"$1\""; return 1; }
}

# close_box TITLE: Enter on the box, and back once it has gone and the window is enabled again.
close_box() {
  key_to box "$1" Return
  wait_gone box "$1" || fail "Enter left the box \"$1\" open"
  expect_fact "window enabled again" window "$main_title" enabled 1
}

# close_program: Alt+F4 on the main window; the program must end with status 0.
close_program() {
  key_to window "$main_title" alt+F4
  wait_exit
  check_eq "exit status after closing" 0 "$exit_status"
}
