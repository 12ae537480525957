#!/usr/bin/env bash
# Builds the printer utility and starts it against simulated printers, without any hardware.
#
#   ./run.sh              the console, with a TCP printer and a serial printer already switched on
#   ./run.sh demo.txt     the same, running the demo script at once (auto mode: the program ends
#                         when the script ends)
#   ./run.sh flash.txt    the same, flashing the demo firmware image into the serial printer
#
# Everything lives in build/demo/, the program folder of this run: Startup.ini (a TCP client line
# to 127.0.0.1:9101 and COM1), devices.ini (COM1 = the pseudo-terminal of the simulated serial
# printer), the demo script, a small firmware image with the script that flashes it, the printer
# panel's SUPrinters.ini, and from demo/ its command list commands.ini and the configuration
# read-out's definition file and fetch script. Both simulated printers are M420s. They are stopped
# when pelcor ends.
# pelcor is a desktop program: without a display it runs under xvfb-run when that is installed,
# otherwise with nothing shown.
set -euo pipefail
cd "$(dirname "$0")"

readonly tcp_port=9101
readonly demo=build/demo
readonly sim=build/tests/sim/printer-sim

scripts/install-deps.sh
# Without a desktop session pelcor still runs: on a virtual display when xvfb-run is there,
# otherwise with nothing shown (stop it with Ctrl+C).
launcher=()
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  if command -v xvfb-run >/dev/null; then
    echo "run.sh: no display; running pelcor on a virtual display (xvfb-run)" >&2
    launcher=(xvfb-run -a)
  else
    echo "run.sh: no display; running pelcor with nothing shown (stop it with Ctrl+C)" >&2
    export QT_QPA_PLATFORM=offscreen
  fi
fi

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j4 --target pelcor printer-sim

mkdir -p "$demo"
sims=()
stop_sims() {
  for pid in "${sims[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_sims EXIT

# Starts a printer-sim with the given options; sim_line is then the first line of its output: its
# port, or the path of its pseudo-terminal. Its output goes on into build/demo/<name>.log.
sim_line=""
start_sim() {
  local name=$1
  shift
  local log="$demo/$name.log"
  "$sim" "$@" --log >"$log" 2>&1 &
  sims+=($!)
  for _ in $(seq 100); do
    if ! kill -0 "${sims[-1]}" 2>/dev/null; then
      echo "run.sh: the simulated $name did not start:" >&2
      cat "$log" >&2
      return 1
    fi
    if [[ $(wc -l <"$log") -ge 1 ]]; then
      sim_line=$(head -n 1 "$log")
      return 0
    fi
    sleep 0.05
  done
  echo "run.sh: the simulated $name did not start; see $log" >&2
  return 1
}

start_sim tcp-printer --tcp-server "$tcp_port" --model M420
start_sim serial-printer --pty --model M420
pty=$sim_line

printf '[Devices]\r\nCOM1=%s\r\n' "$pty" >"$demo/devices.ini"
printf '[Communication]\r\nCOM1=115200, XON, ON\r\nTCP=127.0.0.1, %s, ON\r\n' "$tcp_port" \
  >"$demo/Startup.ini"
cat >"$demo/demo.txt" <<'SCRIPT'
' Asks the selected printer for its model and its firmware version.
[MES
Demo: model and version of the printer
[HEX
1D 49 40 27
[DEL
5
[HEX
1D 49 40 A3
[DEL
5
[MES
Demo done
SCRIPT
sed -i 's/$/\r/' "$demo/demo.txt"

# A one-sector firmware image (64 KiB) and the script that flashes it into the selected printer;
# the simulated printers take flash downloads and reset at their end.
head -c 65536 < <(yes 'SIMULATED PRINTER FIRMWARE 1.00') >"$demo/firmware.bin"
cat >"$demo/flash.txt" <<'SCRIPT'
' Writes firmware.bin into the flash of the selected printer, then resets the printer.
[MES
Demo: flashing firmware.bin
[FLA
firmware.bin
SCRIPT
sed -i 's/$/\r/' "$demo/flash.txt"

# The printer panel: one printer whose sub-functions are a command list and the demo folder's
# scripts, each button with a small picture.
printf '[Printers]\r\nNumButtons=1,M420\r\nM420=2,SimCommands,SimScripts\r\n%s\r\n%s\r\n' \
  'SimCommands=Commands,M420 Commands,commands.ini,,button.bmp' \
  'SimScripts=Scripts,Script Selection,.,TXT,button.bmp' >"$demo/SUPrinters.ini"
# The command list (from demo/): the printer's model and firmware version, and a line of text
# followed by two line feeds (1B 64 02).
cp demo/commands.ini "$demo/"
# A 2 x 2 bitmap, 24 bits per pixel.
printf 'BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0%b%b' \
  '\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0' \
  '\x80\x80\0\x80\x80\0\0\0\x80\x80\0\x80\x80\0\0\0' >"$demo/button.bmp"
# The configuration read-out ("Input Configuraton"): the M420's definition file and its fetch script.
cp demo/M42NVR.ini demo/NVFetch.txt "$demo/"
# The image tools load the blank picture from the program folder.
cp build/console/Blank.bmp "$demo/Blank.bmp"

echo "pelcor: program folder $demo; TCP printer on 127.0.0.1:$tcp_port, serial printer (COM1) on $pty"
echo "Try: pick a port, double-click \"Printer model\" in the command list (or type 1D 49 40 27 as Cmd"
echo "with 17 as count and press Send). \"Input Configuraton\" reads out the printer's configuration."
status=0
PELCOR_HOME="$PWD/$demo" "${launcher[@]}" build/console/pelcor "$@" || status=$?
exit "$status"
