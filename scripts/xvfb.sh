# shellcheck shell=bash
# Sourced by the scripts that drive windows on a virtual display of their own.

# start_xvfb FOLDER WIDTHxHEIGHT SECONDS: starts Xvfb on a free display (it picks the number and
# writes it to FOLDER/display-number), sets XVFB_PID and exports DISPLAY. Returns 1, with Xvfb's log
# on stderr, when no display came up within SECONDS of the wall clock (a loaded machine makes each
# look slower, not the wait shorter) or Xvfb ended first. The caller stops XVFB_PID. The root window
# is black (-br), not X's patterned grey, so a window not yet drawn is one flat colour on the screen
# whichever background it has. The server never resets (-noreset): by default it resets each time
# its last client leaves, and a program that connects meanwhile (one test's next window, under load
# easily) is refused: "cannot open display".
start_xvfb() {
  local folder=$1 size=$2 deadline=$((SECONDS + $3))
  local number_file=$folder/display-number
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -br -noreset -nolisten tcp 3>"$number_file" >"$folder/xvfb.log" 2>&1 &
  XVFB_PID=$!
  # The number is written, with a line break, once the server takes connections.
  until [ -s "$number_file" ] && [ -z "$(tail -c1 "$number_file")" ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
      cat "$folder/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  export DISPLAY
}
