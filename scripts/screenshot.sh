#!/usr/bin/env bash
# Makes docs/chaser_waveform.png: simulates 7 s of the chaser into an FST file, opens it in GTKWave
# on a virtual X display (Xvfb) with a save file that shows the LEDs, the count and the states over
# the whole run, and takes a screenshot of the window.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out="${OUT:-docs/chaser_waveform.png}"
width=1200   # of the window and of the picture
height=370

scripts/install_missing.sh gtkwave xvfb x11-utils imagemagick
# ImageMagick's own tools, not whatever else answers to the same name earlier on PATH.
import_cmd=/usr/bin/import
convert_cmd=/usr/bin/convert

if [ ! -x "$build/testbench/lumivex_tb" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target lumivex_tb
fi

work="$(mktemp -d)"
xvfb_pid=""
gtkwave_pid=""
cleanup() {
  [ -n "$gtkwave_pid" ] && kill "$gtkwave_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/testbench/lumivex_tb" --stop-time=7sec --fst="$work/chaser.fst"

# The save file. Trace flags (hexadecimal): 28 binary, 8024 an analog step line in decimal, 20000
# a blank row that makes the analog line taller, 100000028 an enumeration shown by its literals.
# The zoom is -log2(200 * time per pixel) for 7 s across the wave area; the Tcl script below
# makes it exact. The marker at 2.5 s puts each signal's value beside its name.
stop_fs=7000000000000000
wave_pixels=$((width - 360))
zoom="$(awk -v t="$stop_fs" -v w="$wave_pixels" 'BEGIN { printf "%.6f", -log(200 * t / w) / log(2) }')"
cat > "$work/chaser.gtkw" <<EOF
[*] The chaser over 7 s: the three LEDs, the counter, the state machine's two states.
[dumpfile] "$work/chaser.fst"
[timestart] 0
[size] $width $height
[pos] 0 0
*$zoom 2500000000000000 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1
[treeopen] lumivex_tb.
[sst_width] 1
[signals_width] 300
[sst_expanded] 0
[sst_vpaned_height] 120
@28
lumivex_tb.led1
lumivex_tb.led2
lumivex_tb.led3
@8024
lumivex_tb.lumivex_0.count[27:0]
@20000
-
-
-
@100000028
lumivex_tb.lumivex_0.me0.etat_cr[1:0]
lumivex_tb.lumivex_0.me0.etat_sv[1:0]
EOF
echo 'gtkwave::/Time/Zoom/Zoom_Full' > "$work/zoom.tcl"

# Xvfb picks a free display itself and tells its number on descriptor 3.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

(cd "$work" && exec gtkwave -S zoom.tcl chaser.fst chaser.gtkw) >"$work/gtkwave.log" 2>&1 &
gtkwave_pid=$!
for _ in $(seq 300); do
  xwininfo -root -tree 2>/dev/null | grep -q '"GTKWave - ' && break
  kill -0 "$gtkwave_pid" 2>/dev/null || { echo "gtkwave ended:" >&2; cat "$work/gtkwave.log" >&2; exit 1; }
  sleep 0.1
done
# Time to load the file, run the script and draw.
sleep 3

mkdir -p "$(dirname "$out")"
"$import_cmd" -window root "$work/screen.png"
"$convert_cmd" "$work/screen.png" -crop "${width}x${height}+0+0" +repage -strip "$out"
echo "picture written to $out"
