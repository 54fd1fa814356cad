#!/usr/bin/env python3
"""Plays careers with the career bot at the given skill levels and draws the climb: the
cash each run earned and the best wave over the runs, with every purchase marked, as an
SVG. Also prints the milestones of every career as a markdown table.

    scripts/climb.py                       # casual and steady, seeds 1 and 2, into docs/climb.svg
    scripts/climb.py --skills casual --seeds 1,2,3,4 --out /tmp/climb.svg

A career stops once every theme is owned (or after --runs runs). Each one plays headless
and flat out, about 250 times faster than real time: a casual career of some 14 hours of
play takes a few minutes. Needs only Python 3 and a built binary (build/popwave).
"""
import argparse
import csv
import json
import math
import os
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# One colour per upgrade row, in table order, and one for themes.
ROW_COLOURS = ['#5ad1a0', '#57a6f0', '#a77cf2', '#f2875c', '#f5c542', '#ef6a9a']
THEME_COLOUR = '#d9dde8'
INK, SOFT, GRID, BACK = '#e8ebf4', '#8d95ad', '#2a3150', '#141a2e'
SMOOTH_RUNS = 10


def play_career(binary, content, skill, seed, runs, folder):
    """Runs one career; returns its CSV rows. Stops the binary once every theme is owned."""
    save = os.path.join(folder, f'{skill}-{seed}.db')
    table = os.path.join(folder, f'{skill}-{seed}.csv')
    args = [binary, '--bot', '--bot-skill', skill, '--career', str(runs), '--seed', str(seed), '--save', save,
            '--career-csv', table]
    if content:
        args += ['--content', content]
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    with subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env) as career:
        while career.poll() is None:
            time.sleep(1)
            if os.path.exists(table) and 'every theme owned' in open(table).read():
                career.terminate()
                career.wait()
        if career.returncode not in (0, -15):
            sys.exit(f'{" ".join(args)} failed with exit code {career.returncode}')
    return list(csv.DictReader(open(table)))


def upgrade_titles(content):
    with open(os.path.join(content or os.path.join(ROOT, 'content'), 'upgrades.json')) as f:
        return [row['title'] for row in json.load(f)['upgrades']]


def milestones(rows):
    found = {}
    for row in rows:
        for name in filter(None, (m.strip() for m in row['milestones'].split(';'))):
            found[name] = (int(row['run']), float(row['play_s']) / 3600)
    return found


def purchase_kind(label, titles):
    """The lane of a purchase: its upgrade row, or the themes' lane."""
    for i, title in enumerate(titles):
        if label.startswith(title + ' level'):
            return i
    return len(titles)


def nice_step(span, ticks):
    raw = span / max(ticks, 1)
    power = 10 ** math.floor(math.log10(raw)) if raw > 0 else 1
    return next(m * power for m in (1, 2, 5, 10) if m * power >= raw)


class Svg:
    def __init__(self, width, height):
        self.width, self.height, self.parts = width, height, []

    def add(self, text):
        self.parts.append(text)

    def text(self, x, y, s, size=12, colour=INK, anchor='start', weight='normal'):
        s = s.replace('&', '&amp;').replace('<', '&lt;')
        self.add(f'<text x="{x:.1f}" y="{y:.1f}" font-size="{size}" fill="{colour}" text-anchor="{anchor}" '
                 f'font-weight="{weight}">{s}</text>')

    def line(self, x1, y1, x2, y2, colour, width=1, dash=None):
        d = f' stroke-dasharray="{dash}"' if dash else ''
        self.add(f'<line x1="{x1:.1f}" y1="{y1:.1f}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{colour}" '
                 f'stroke-width="{width}"{d}/>')

    def polyline(self, points, colour, width=1.5, opacity=1):
        path = ' '.join(f'{x:.1f},{y:.1f}' for x, y in points)
        self.add(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="{width}" '
                 f'stroke-opacity="{opacity}" stroke-linejoin="round"/>')

    def save(self, path):
        with open(path, 'w') as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                    f'viewBox="0 0 {self.width} {self.height}" font-family="sans-serif">\n')
            f.write(f'<rect width="{self.width}" height="{self.height}" fill="{BACK}"/>\n')
            f.write('\n'.join(self.parts))
            f.write('\n</svg>\n')


def draw_panel(svg, top, skill, seed, rows, titles, width):
    """One career: cash per run (log scale) over best wave, the purchases in lanes below."""
    runs = [r for r in rows if r['run'] != '0']
    if not runs:
        return
    left, right = 100, width - 30
    cash_top, cash_h = top + 40, 150
    wave_top, wave_h = cash_top + cash_h + 24, 110
    lanes_top, lane_h = wave_top + wave_h + 24, 11
    last = int(runs[-1]['run'])
    x = lambda run: left + (right - left) * run / max(last, 1)
    play_h = float(rows[-1]['play_s']) / 3600
    svg.text(left, top + 22, f'{skill}, seed {seed}: {last} runs, {play_h:.1f} h of play', 15, INK, weight='bold')

    # Cash earned per run, on a log scale.
    earned = [max(int(r['cash_earned']), 1) for r in runs]
    hi = 10 ** math.ceil(math.log10(max(earned)))
    lo = 10
    cy = lambda v: cash_top + cash_h * (1 - (math.log10(max(v, lo)) - math.log10(lo)) /
                                        (math.log10(hi) - math.log10(lo)))
    decade = lo
    while decade <= hi:
        svg.line(left, cy(decade), right, cy(decade), GRID)
        svg.text(left - 6, cy(decade) + 4, f'{decade:,}', 10, SOFT, 'end')
        decade *= 10
    svg.text(left, cash_top - 6, 'cash earned per run', 11, SOFT)
    points = [(x(int(r['run'])), cy(v)) for r, v in zip(runs, earned)]
    svg.polyline(points, ROW_COLOURS[4], 0.7, 0.35)
    mean = [sum(earned[max(0, i - SMOOTH_RUNS + 1):i + 1]) / len(earned[max(0, i - SMOOTH_RUNS + 1):i + 1])
            for i in range(len(earned))]
    svg.polyline([(px, cy(v)) for (px, _), v in zip(points, mean)], ROW_COLOURS[4], 2)
    held = [max(int(r['cash']), 1) for r in runs]
    svg.polyline([(x(int(r['run'])), cy(v)) for r, v in zip(runs, held)], SOFT, 0.8, 0.45)
    svg.text(right, cash_top - 6, f'gold: earned (line: mean of {SMOOTH_RUNS} runs); grey: held after shopping', 10,
             SOFT, 'end')

    # Best wave and the wave each run reached.
    best = max(int(r['best_wave']) for r in runs)
    step = nice_step(best, 4)
    top_wave = step * math.ceil(best / step)
    wy = lambda v: wave_top + wave_h * (1 - v / top_wave)
    for v in range(0, top_wave + 1, step):
        svg.line(left, wy(v), right, wy(v), GRID)
        svg.text(left - 6, wy(v) + 4, str(v), 10, SOFT, 'end')
    svg.text(left, wave_top - 6, 'wave reached (dots) and best wave', 11, SOFT)
    for r in runs:
        svg.add(f'<circle cx="{x(int(r["run"])):.1f}" cy="{wy(int(r["wave"])):.1f}" r="1.2" fill="{ROW_COLOURS[1]}" '
                f'fill-opacity="0.45"/>')
    svg.polyline([(x(int(r['run'])), wy(int(r['best_wave']))) for r in runs], INK, 1.5)

    # The purchases, one lane per upgrade and one for themes.
    for lane, name in enumerate(titles + ['themes']):
        y = lanes_top + lane * lane_h
        svg.text(left - 6, y + 9, name, 9, SOFT, 'end')
        colour = ROW_COLOURS[lane % len(ROW_COLOURS)] if lane < len(titles) else THEME_COLOUR
        for r in rows:
            for label in filter(None, (b.strip() for b in r['bought'].split(';'))):
                if purchase_kind(label, titles) == lane:
                    px = x(int(r['run']))
                    svg.line(px, y + 1, px, y + lane_h - 1, colour, 1.2)

    # Milestones: a dashed line through the plots with its name.
    marks = milestones(rows)
    for i, name in enumerate(['first theme', 'every upgrade maxed', 'every theme owned']):
        if name in marks:
            run, hours = marks[name]
            px = x(run)
            svg.line(px, cash_top, px, lanes_top + lane_h * (len(titles) + 1), INK, 0.8, '3,3')
            label = f'{name} ({hours:.1f} h)'
            near_end = px > right - 200
            svg.text(px - 3 if near_end else px + 3, cash_top + 12 + 12 * i, label, 10, INK, 'end' if near_end else 'start')

    # Runs along the bottom, with the play time.
    axis = lanes_top + lane_h * (len(titles) + 1) + 4
    step = nice_step(last, 8)
    for run in range(0, last + 1, step):
        svg.line(x(run), axis, x(run), axis + 4, SOFT)
        row = next((r for r in runs if int(r['run']) >= run), runs[-1])
        hours = float(row['play_s']) / 3600 if run else 0
        svg.text(x(run), axis + 15, f'{run}', 10, SOFT, 'middle')
        svg.text(x(run), axis + 27, f'{hours:.1f} h', 9, SOFT, 'middle')
    svg.text(right, axis + 40, 'runs (and hours of play)', 10, SOFT, 'end')


def summary(results, titles):
    names = ['first purchase', 'first theme'] + [t + ' maxed' for t in titles] + ['every upgrade maxed',
                                                                                   'every theme owned']
    keys = list(results)
    print('| milestone | ' + ' | '.join(f'{s} seed {d}' for s, d in keys) + ' |')
    print('|---|' + '---:|' * len(keys))
    for name in names:
        cells = []
        for key in keys:
            mark = milestones(results[key]).get(name)
            cells.append(f'run {mark[0]}, {mark[1]:.2f} h' if mark else 'not reached')
        print(f'| {name} | ' + ' | '.join(cells) + ' |')
    print('| shortest of runs 1 to 10 | ' + ' | '.join(
        '%.0f s' % min(float(r['game_s']) for r in results[k] if r['run'] != '0' and int(r['run']) <= 10)
        for k in keys) + ' |')
    waits = []
    for key in keys:
        last = longest = 0
        for r in results[key]:
            run = int(r['run'])
            if run == 0 or run > 30:
                continue
            if r['bought']:
                last = run
            longest = max(longest, run - last)
        waits.append(str(longest))
    print('| most runs in a row without a purchase, runs 1 to 30 | ' + ' | '.join(waits) + ' |')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--skills', default='casual,steady')
    parser.add_argument('--seeds', default='1,2')
    parser.add_argument('--runs', type=int, default=3000, help='at most this many runs a career')
    parser.add_argument('--binary', default=os.path.join(ROOT, 'build', 'popwave'))
    parser.add_argument('--content', default='', help='a content folder to tune (default: the built-in one)')
    parser.add_argument('--out', default=os.path.join(ROOT, 'docs', 'climb.svg'))
    parser.add_argument('--jobs', type=int, default=4)
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f'{args.binary}: no binary; build it first (cmake -S . -B build && cmake --build build)')
    skills = [s for s in args.skills.split(',') if s]
    seeds = [int(s) for s in args.seeds.split(',') if s]
    titles = upgrade_titles(args.content)
    with tempfile.TemporaryDirectory() as folder:
        jobs = [(skill, seed) for skill in skills for seed in seeds]
        with ThreadPoolExecutor(args.jobs) as pool:
            tables = pool.map(lambda j: play_career(args.binary, args.content, j[0], j[1], args.runs, folder), jobs)
            results = dict(zip(jobs, tables))
    summary(results, titles)
    width, panel = 980, 490
    svg = Svg(width, panel * len(skills) + 20)
    for i, skill in enumerate(skills):
        draw_panel(svg, 10 + i * panel, skill, seeds[0], results[(skill, seeds[0])], titles, width)
    svg.save(args.out)
    print(f'\nwrote {args.out}')


if __name__ == '__main__':
    main()
