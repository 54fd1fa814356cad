#!/usr/bin/env bash
# Prints a table of figures for the game's sound effects, one row per WAV (all of
# content/sounds/ unless files are named), to judge by numbers how each one will sound,
# above all through a phone's own speaker, which plays little below 300 Hz. Columns:
#   length     seconds;  bytes: the file's size (the browser build downloads it)
#   peak, rms  peak level and RMS level over the whole sound, dBFS
#   <300       share of the energy below 300 Hz, which a phone speaker barely plays
#   phone      share of the energy in 300 Hz-3 kHz, what a phone speaker plays best
#   at 0.8, at 1.2  that share when the sound plays at pitch 0.8 and 1.2, the ends of the
#              range the game's sound registry picks from at every play
#   phone rms  the RMS level of 300 Hz-3 kHz alone, dBFS: how loud it is on a phone
#   loudest    the loudest 50 ms of 300 Hz-3 kHz, dBFS: how loud it seems on a phone
#   start, end the largest level in the first and the last millisecond as a share of the
#              peak: a sound that starts or stops at a high level clicks
# Usage: scripts/sound-report.sh [file.wav ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then set -- "$root"/content/sounds/*.wav; fi

below=(sinc -t 30 -300)
phone=(sinc -t 30 300-3000 -t 30)

# One figure of `sox FILE -n [effects] stats`, by the start of its line ("RMS lev dB").
figure() {
  local file=$1 key=$2; shift 2
  sox "$file" -n "$@" stats 2>&1 | awk -v key="$key" 'index($0, key) == 1 { print $NF; exit }'
}

# The share of the energy, in percent, of a band whose RMS level is bandDb in a sound whose
# RMS level is allDb (the two are over the same length).
share() { awk -v band="$1" -v all="$2" 'BEGIN { printf "%.0f%%", 100 * 10 ^ ((band - all) / 10) }'; }

# The phone share at a pitch: played faster or slower as the mixer does (length changes).
shareAtPitch() {
  local file=$1 pitch=$2
  share "$(figure "$file" "RMS lev dB" speed "$pitch" "${phone[@]}")" "$(figure "$file" "RMS lev dB" speed "$pitch")"
}

# Reads `sox -t dat` lines (time, sample) of the phone band and prints its loudest 50 ms.
loudest() {
  sox "$1" -t dat - "${phone[@]}" | awk '
    /^;/ { next }
    { w = int($1 / 0.05); e[w] += $2 * $2; c[w]++ }
    END { for (w in e) if (c[w] > 0 && e[w] / c[w] > best) best = e[w] / c[w]
          printf "%.1f", (best > 0 ? 10 * log(best) / log(10) : -999) }'
}

# The peak of the first and the last millisecond against the whole sound's peak.
ends() {
  sox "$1" -t dat - | awk '
    /^;/ { next }
    { v = $2 < 0 ? -$2 : $2; n++; s[n] = v; if (v > peak) peak = v; if ($1 < 0.001 && v > first) first = v }
    END { window = 44; last = 0
          for (i = n - window + 1; i <= n; i++) if (s[i] > last) last = s[i]
          printf "%.0f%% | %.0f%%", 100 * first / peak, 100 * last / peak }'
}

printf '| sound | length s | bytes | peak dB | rms dB | <300 Hz | phone | at 0.8 | at 1.2 | phone rms dB | loudest 50 ms dB | start | end |\n'
printf '|---|---|---|---|---|---|---|---|---|---|---|---|---|\n'
for file in "$@"; do
  rms=$(figure "$file" "RMS lev dB")
  band=$(figure "$file" "RMS lev dB" "${phone[@]}")
  printf '| %s | %.3f | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' \
    "$(basename "$file" .wav)" "$(soxi -D "$file")" "$(wc -c <"$file")" "$(figure "$file" "Pk lev dB")" "$rms" \
    "$(share "$(figure "$file" "RMS lev dB" "${below[@]}")" "$rms")" "$(share "$band" "$rms")" \
    "$(shareAtPitch "$file" 0.8)" "$(shareAtPitch "$file" 1.2)" "$band" "$(loudest "$file")" "$(ends "$file")"
done
