#!/usr/bin/env bash
# Generates the game's sound effects with sox into content/sounds/ (the WAVs are committed;
# run this again only to change a sound). Every file is 44.1 kHz, 16-bit, mono, with its
# peak normalised to -3 dBFS and short fades at both ends so it never clicks on or off.
#
# Most players hear these through a phone's own speaker, which plays little below 300 Hz:
# a low body is voiced again by its overtones (the ear hears the low note from its
# harmonics), so it keeps its weight on a phone and sounds the same on headphones. The
# game plays every sound at a random pitch from 0.8 to 1.2, so melodies sit from about
# 370 Hz up. At the end the script prints each sound's figures (scripts/sound-report.sh).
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

# One note of a chime, starting delaySeconds into its sound: a sine at hz that rings for
# seconds with its octave for gloss, which dies three times as fast.
note() {
  local file=$1 hz=$2 delaySeconds=$3 seconds=$4
  decaying "$file.tone.wav" "$seconds" "$(awk -v s="$seconds" 'BEGIN { print 0.18 * s }')" sine "$hz"
  decaying "$file.gloss.wav" "$seconds" "$(awk -v s="$seconds" 'BEGIN { print 0.06 * s }')" sine "$((hz * 2))"
  "${sox_cmd[@]}" -m -v 0.8 "$work/$file.tone.wav" -v 0.2 "$work/$file.gloss.wav" "${raw[@]}" "$work/$file" \
    pad "$delaySeconds" 0
}

# A note of a soft, muted horn, starting delaySeconds into its sound: a sine with a reedy
# square under it, filtered dark, that swells in and dies away with halfLifeSeconds; the
# rest of the arguments are effects for both (a wobble).
horn() {
  local file=$1 hz=$2 delaySeconds=$3 seconds=$4 halfLifeSeconds=$5; shift 5
  decaying "$file.sine.wav" "$seconds" "$halfLifeSeconds" sine "$hz" "$@"
  decaying "$file.reed.wav" "$seconds" "$halfLifeSeconds" square "$hz" gain -6 lowpass 700 "$@"
  "${sox_cmd[@]}" -m -v 0.6 "$work/$file.sine.wav" -v 0.5 "$work/$file.reed.wav" "${raw[@]}" "$work/$file" \
    fade h 0.04 pad "$delaySeconds" 0
}

# Final shaping shared by every sound: mix the layers, gentle band limit, fade both ends,
# normalise the peak to -3 dBFS, write 16-bit.
finish() {
  local name=$1 lengthSeconds=$2 fadeOutSeconds=$3; shift 3
  "${sox_cmd[@]}" -m "$@" "${raw[@]}" "$work/$name.mix.wav"
  "${sox_cmd[@]}" "$work/$name.mix.wav" -r 44100 -c 1 -b 16 -e signed-integer "$out/$name.wav" \
    highpass 70 lowpass 7000 fade q 0.004 "$lengthSeconds" "$fadeOutSeconds" gain -n -3
}

# --- The sounds of things popping and clicking -------------------------------------------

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

# --- Bosses -----------------------------------------------------------------------------

# boss_tap: a tap that lands on a boss without popping it. A round, rubbery knock: a sine
# falling a fifth, quick to die, with a soft tick of noise; lower and rounder than the
# UI click so the two never read as each other.
decaying boss_tap.knock.wav 0.1 0.009 sine 720/480
layer boss_tap.tick.wav synth 0.01 pinknoise lowpass 3000 fade q 0.001 0.01 0.008 pad 0 0.09
finish boss_tap 0.1 0.05 -v 0.7 "$work/boss_tap.knock.wav" -v 0.1 "$work/boss_tap.tick.wav"

# boss_pop: a boss bursts. The pop made bigger: a bigger, slower bubble, a second one just
# behind it, a fuller body, a louder burst and two high sparkles as it goes.
layer boss_pop.bubble.wav synth 0.32 sine 300/1000 fade q 0.003 0.32 0.26
layer boss_pop.bubble2.wav synth 0.18 sine 450/1500 fade q 0.003 0.18 0.14 pad 0.05 0
layer boss_pop.body.wav synth 0.3 sine 140/230 fade q 0.006 0.3 0.26
layer boss_pop.body2.wav synth 0.3 sine 280/460 fade q 0.006 0.3 0.26
layer boss_pop.body3.wav synth 0.3 sine 420/690 fade q 0.006 0.3 0.26
layer boss_pop.burst.wav synth 0.06 pinknoise lowpass 3000 fade q 0.002 0.06 0.05
note boss_pop.spark1.wav 2093 0.1 0.2
note boss_pop.spark2.wav 2637 0.17 0.23
finish boss_pop 0.4 0.2 \
  -v 0.45 "$work/boss_pop.bubble.wav" -v 0.3 "$work/boss_pop.bubble2.wav" -v 0.18 "$work/boss_pop.body.wav" \
  -v 0.14 "$work/boss_pop.body2.wav" -v 0.07 "$work/boss_pop.body3.wav" -v 0.12 "$work/boss_pop.burst.wav" \
  -v 0.1 "$work/boss_pop.spark1.wav" -v 0.08 "$work/boss_pop.spark2.wav"

# boss_wave: a boss wave begins. The horn going "dun-DUUN", up a fourth, the second note
# held with a wobble, over a bubble gulping downwards.
horn boss_wave.horn1.wav 392 0 0.14 0.1
horn boss_wave.horn2.wav 523 0.15 0.4 0.25 tremolo 7 40
layer boss_wave.gulp.wav synth 0.25 sine 900/400 fade q 0.004 0.25 0.2 pad 0.15 0
finish boss_wave 0.55 0.2 -v 0.45 "$work/boss_wave.horn1.wav" -v 0.45 "$work/boss_wave.horn2.wav" \
  -v 0.3 "$work/boss_wave.gulp.wav"

# --- Moments of a run and of the shops -----------------------------------------------------

# wave_clear: a wave cleared. A bubble rising into three quick notes up a chord (E, G, C).
layer wave_clear.bubble.wav synth 0.08 sine 500/1300 fade q 0.003 0.08 0.06
note wave_clear.n1.wav 659 0.02 0.12
note wave_clear.n2.wav 784 0.09 0.12
note wave_clear.n3.wav 1047 0.16 0.3
finish wave_clear 0.46 0.2 -v 0.25 "$work/wave_clear.bubble.wav" -v 0.4 "$work/wave_clear.n1.wav" \
  -v 0.4 "$work/wave_clear.n2.wav" -v 0.45 "$work/wave_clear.n3.wav"

# best_wave: a new best wave. A bright run up five notes of the chord, plucked and sung,
# landing on a shimmering chord that rings out.
for step in 1:523:0 2:659:0.07 3:784:0.14 4:1047:0.21 5:1319:0.28; do
  IFS=: read -r i hz delay <<<"$step"
  note "best_wave.n$i.wav" "$hz" "$delay" 0.25
  layer "best_wave.p$i.wav" synth 0.25 pluck "$hz" fade q 0.002 0.25 0.2 pad "$delay" 0
done
layer best_wave.chord.wav synth 0.55 sine 1047 sine mix 1319 sine mix 1568 tremolo 6 30 fade q 0.05 0.55 0.4 pad 0.35 0
finish best_wave 0.9 0.4 \
  -v 0.3 "$work/best_wave.n1.wav" -v 0.3 "$work/best_wave.n2.wav" -v 0.3 "$work/best_wave.n3.wav" \
  -v 0.3 "$work/best_wave.n4.wav" -v 0.3 "$work/best_wave.n5.wav" \
  -v 0.15 "$work/best_wave.p1.wav" -v 0.15 "$work/best_wave.p2.wav" -v 0.15 "$work/best_wave.p3.wav" \
  -v 0.15 "$work/best_wave.p4.wav" -v 0.15 "$work/best_wave.p5.wav" -v 0.2 "$work/best_wave.chord.wav"

# purchase: something bought in a shop. A soft coin: two bright bell notes a fourth apart,
# the second ringing, after a tiny tick.
layer purchase.tick.wav synth 0.012 whitenoise gain -6 highpass 2500 lowpass 6000 fade q 0.001 0.012 0.01
note purchase.n1.wav 988 0.005 0.08
note purchase.n2.wav 1319 0.07 0.3
finish purchase 0.37 0.2 -v 0.08 "$work/purchase.tick.wav" -v 0.45 "$work/purchase.n1.wav" \
  -v 0.5 "$work/purchase.n2.wav"

# lose: a run lost. The horn going "wah-wahh", the second note sliding down and wobbling:
# sorry, not scolding.
horn lose.wah1.wav 466 0 0.22 0.12
horn lose.wah2.wav 440:370 0.24 0.5 0.2 tremolo 5 40
finish lose 0.74 0.3 -v 0.5 "$work/lose.wah1.wav" -v 0.5 "$work/lose.wah2.wav"

"$root/scripts/sound-report.sh"
