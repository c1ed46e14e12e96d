# shellcheck shell=bash
# Sourced by the scripts that drive windows on a virtual display of their own.

# start_xvfb FOLDER WIDTHxHEIGHT SECONDS: starts Xvfb on a free display (it picks the number and
# writes it to FOLDER/display-number), sets XVFB_PID and exports DISPLAY. Returns 1, with Xvfb's log
# on stderr, when no display came up within SECONDS. The caller stops XVFB_PID.
start_xvfb() {
  local folder=$1 size=$2 tries=$(($3 * 10))
  local number_file=$folder/display-number
  : >"$number_file"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >"$folder/xvfb.log" 2>&1 &
  XVFB_PID=$!
  while [ ! -s "$number_file" ]; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
      cat "$folder/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  export DISPLAY
}
