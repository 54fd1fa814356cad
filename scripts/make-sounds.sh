#!/usr/bin/env bash
# Generates the game's sound effects with sox into content/sounds/ (the WAVs are committed;
# run this again only to change a sound). Every file is 44.1 kHz, 16-bit, mono, with its
# peak normalised to -3 dBFS and short fades at both ends so it never clicks on or off.
#
# Most players hear these through a phone's own speaker, which plays little below 300 Hz:
# a low body is voiced again by its overtones (the ear hears the low note from its
# harmonics), so it keeps its weight on a phone and sounds the same on headphones. At the
# end the script prints each sound's figures (scripts/sound-report.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/content/sounds"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# -R: repeatable (fixed seeds for the noise layers), so a rerun gives the same bytes.
sox_cmd=(sox -R -D)
raw=(-r 44100 -c 1 -b 32 -e floating-point)

# A layer: synth arguments, then a fade. Written as 32-bit float so mixing loses nothing.
layer() {
  local file=$1; shift
  "${sox_cmd[@]}" -n "${raw[@]}" "$work/$file" "$@"
}

# A layer that dies away like a struck thing, its level halving every halfLifeSeconds
# (sox's logarithmic fade falls 100 dB over its length, so the layer is synthesised over
# that span and cut at seconds, with 10 ms of fade so the cut never clicks). The rest of
# the arguments are the synth type and its effects.
decaying() {
  local file=$1 seconds=$2 halfLifeSeconds=$3; shift 3
  local span; span=$(awk -v h="$halfLifeSeconds" 'BEGIN { print h * 100 / 6 }')
  layer "$file" synth "$span" "$@" fade q 0.003 fade l 0 "$span" "$span" \
    trim 0 "$seconds" fade q 0 "$seconds" 0.01
}

# Final shaping shared by every sound: mix the layers, gentle band limit, fade both ends,
# normalise the peak to -3 dBFS, write 16-bit.
finish() {
  local name=$1 lengthSeconds=$2 fadeOutSeconds=$3; shift 3
  "${sox_cmd[@]}" -m "$@" "${raw[@]}" "$work/$name.mix.wav"
  "${sox_cmd[@]}" "$work/$name.mix.wav" -r 44100 -c 1 -b 16 -e signed-integer "$out/$name.wav" \
    highpass 70 lowpass 7000 fade q 0.004 "$lengthSeconds" "$fadeOutSeconds" gain -n -3
}

# pop: a bubble. A sine sweeping up fast (a bubble's resonance rises as it bursts) with a
# rounded decay, a low sine under it for body with its second and third harmonics (the
# body a phone's speaker plays), and a breath of filtered noise for the burst.
layer pop.bubble.wav synth 0.2 sine 360/1150 fade q 0.003 0.2 0.16
layer pop.body.wav synth 0.2 sine 150/240 fade q 0.006 0.2 0.17
layer pop.body2.wav synth 0.2 sine 300/480 fade q 0.006 0.2 0.17
layer pop.body3.wav synth 0.2 sine 450/720 fade q 0.006 0.2 0.17
layer pop.burst.wav synth 0.03 pinknoise lowpass 2500 fade q 0.002 0.03 0.025 pad 0 0.17
finish pop 0.2 0.09 \
  -v 0.5 "$work/pop.bubble.wav" -v 0.22 "$work/pop.body.wav" -v 0.14 "$work/pop.body2.wav" \
  -v 0.06 "$work/pop.body3.wav" -v 0.07 "$work/pop.burst.wav"

# click: a light UI tick. A short high blip falling in pitch, with a little noise snap.
layer click.tone.wav synth 0.05 sine 2200/1500 fade q 0.002 0.05 0.044
layer click.snap.wav synth 0.012 whitenoise gain -6 highpass 3000 fade q 0.001 0.012 0.01 pad 0 0.038
finish click 0.05 0.03 -v 0.6 "$work/click.tone.wav" -v 0.15 "$work/click.snap.wav"

# blip: a robot's chirp. Two square-ish beeps stepping up, softened by a low pass.
layer blip.low.wav synth 0.06 square 660 lowpass 2400 fade q 0.003 0.06 0.02
layer blip.high.wav synth 0.07 square 990 lowpass 2400 fade q 0.003 0.07 0.04 pad 0.06 0
finish blip 0.13 0.05 -v 0.35 "$work/blip.low.wav" -v 0.35 "$work/blip.high.wav"

# pluck: a plucked string (a dial clicking home, a face letting its breath go), with a
# body an octave below; the body's third harmonic voices it on a phone, where the string
# and that harmonic together still sound the low note.
layer pluck.string.wav synth 0.35 pluck 440 fade q 0.002 0.35 0.3
layer pluck.body.wav synth 0.2 sine 220 fade q 0.004 0.2 0.18
layer pluck.body3.wav synth 0.2 sine 660 fade q 0.004 0.2 0.18
finish pluck 0.35 0.25 -v 0.7 "$work/pluck.string.wav" -v 0.14 "$work/pluck.body.wav" -v 0.1 "$work/pluck.body3.wav"

# boom: a soft boom. A sine falling in pitch for the thump; the same fall overdriven and
# band-passed, so its overtones carry the thump where a phone can play it; a blast of dark
# noise that dies fast and a rumble that lingers, both above the thump.
layer boom.thump.wav synth 0.6 sine 110/38 fade q 0.004 fade t 0 0.6 0.6
decaying boom.body.wav 0.6 0.072 sine 120/40 gain -4 overdrive 20 100 highpass 450 highpass 450 lowpass 1600 gain -n -1
decaying boom.blast.wav 0.3 0.036 brownnoise highpass 400 highpass 400 lowpass 2000 gain -n -1
decaying boom.rumble.wav 0.6 0.108 brownnoise highpass 380 highpass 380 lowpass 900 gain -n -1
finish boom 0.6 0.4 -v 0.2 "$work/boom.thump.wav" -v 1.0 "$work/boom.body.wav" \
  -v 0.45 "$work/boom.blast.wav" -v 0.3 "$work/boom.rumble.wav"

# splash: a little splash. Pink noise swept down through a band pass with a watery
# bubble sweeping up under it.
layer splash.spray.wav synth 0.4 pinknoise bandpass 1800 900 fade q 0.005 0.4 0.35
layer splash.drop.wav synth 0.15 sine 500/1400 fade q 0.003 0.15 0.12
finish splash 0.4 0.3 -v 0.45 "$work/splash.spray.wav" -v 0.35 "$work/splash.drop.wav"

"$root/scripts/sound-report.sh"
