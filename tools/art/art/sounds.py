"""Every sound, synthesised with numpy: music loops (chords, bass, melody, drums), reel and wheel
mechanics, coin and gem chimes, whooshes, crowds. Each is mastered to one loudness (gated RMS of
-16 dBFS, peaks soft-limited under -1 dBFS) and written as .ogg and .mp3 with the same base name.

Loops are rendered on a circular buffer: every note's tail wraps round to the start, and noise
beds are made periodic in the frequency domain, so the end runs into the start without a click."""

import math
import os
import subprocess
import wave

import numpy as np

from . import common as C

SR = 44100
TARGET_DB = -16.0
PEAK = 0.8  # about -2 dBFS, leaves room for the lossy encoders


def T(sec):
    return int(round(sec * SR))


class Track:
    """A stereo buffer; `loop` makes every write wrap round modulo its length."""

    def __init__(self, seconds, loop=False):
        self.n = T(seconds)
        self.buf = np.zeros((2, self.n), np.float64)
        self.loop = loop

    def add(self, sig, at, gain=1.0, pan=0.0):
        sig = np.asarray(sig, np.float64) * gain
        start = T(at)
        lg, rg = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        idx = np.arange(start, start + len(sig))
        if self.loop:
            idx %= self.n
            np.add.at(self.buf[0], idx, sig * lg * 1.414)
            np.add.at(self.buf[1], idx, sig * rg * 1.414)
        else:
            keep = idx < self.n
            self.buf[0, idx[keep]] += sig[keep] * lg * 1.414
            self.buf[1, idx[keep]] += sig[keep] * rg * 1.414


# ---------------------------------------------------------------- building blocks


def t_axis(sec):
    return np.arange(T(sec)) / SR


def env(sec, a=0.005, d=0.1, s=0.0, r=0.05, hold=None):
    n = T(sec)
    t = np.arange(n) / SR
    hold = sec - a - d - r if hold is None else hold
    e = np.interp(t, [0, a, a + d, a + d + max(hold, 0), sec], [0, 1, s, s, 0])
    return e


def expdec(sec, tau):
    return np.exp(-t_axis(sec) / tau)


def sine(f, sec, phase=0.0):
    t = t_axis(sec)
    if np.ndim(f):
        return np.sin(2 * np.pi * np.cumsum(f) / SR + phase)
    return np.sin(2 * np.pi * f * t + phase)


def additive(f, sec, harmonics):
    out = np.zeros(T(sec))
    for k, a in enumerate(harmonics, 1):
        if f * k < SR / 2 - 1000:
            out += a * sine(f * k, sec)
    return out


def saw(f, sec, n=24):
    return additive(f, sec, [1 / k for k in range(1, n + 1)])


def square(f, sec, n=15):
    return additive(f, sec, [(1 / k if k % 2 else 0) for k in range(1, n + 1)])


def bell(f, sec, tau=0.5, index=2.0, ratio=3.5):
    """FM bell: a bright strike that mellows."""
    t = t_axis(sec)
    mod = index * np.exp(-t / (tau * 0.5)) * np.sin(2 * np.pi * f * ratio * t)
    return np.sin(2 * np.pi * f * t + mod) * np.exp(-t / tau)


def pluck(f, sec, r, bright=0.5):
    """Karplus-Strong string."""
    p = max(2, int(SR / f))
    buf = r.uniform(-1, 1, p)
    out = np.zeros(T(sec))
    for i in range(len(out)):
        out[i] = buf[i % p]
        buf[i % p] = 0.5 * (buf[i % p] + buf[(i + 1) % p]) * (0.994 + 0.005 * bright)
    return out


def noise(sec, r):
    return r.uniform(-1, 1, T(sec))


def periodic_noise(n, r, lo=20, hi=20000, tilt=0.0):
    """Noise whose spectrum lives on the loop's own harmonics, so it repeats seamlessly."""
    freqs = np.fft.rfftfreq(n, 1 / SR)
    spectrum = (r.normal(size=len(freqs)) + 1j * r.normal(size=len(freqs)))
    spectrum[(freqs < lo) | (freqs > hi)] = 0
    spectrum *= np.where(freqs > 0, (np.maximum(freqs, 1) / 1000.0) ** tilt, 0)
    out = np.fft.irfft(spectrum, n)
    return out / (np.max(np.abs(out)) + 1e-9)


def band(sig, lo, hi, periodic=False):
    """Brick-wall-ish band filter with soft edges, done in the frequency domain."""
    n = len(sig)
    m = n if periodic else 1 << (n + 4096).bit_length()
    spectrum = np.fft.rfft(sig, m)
    f = np.fft.rfftfreq(m, 1 / SR)
    mask = 1 / (1 + (lo / np.maximum(f, 1)) ** 4) if lo > 0 else np.ones_like(f)
    if hi:
        mask = mask / (1 + (f / hi) ** 4)
    return np.fft.irfft(spectrum * mask, m)[:n]


def formants(sig, peaks):
    n = len(sig)
    m = 1 << (n + 4096).bit_length()
    spectrum = np.fft.rfft(sig, m)
    f = np.fft.rfftfreq(m, 1 / SR)
    mask = np.zeros_like(f)
    for fc, bw, g in peaks:
        mask += g / (1 + ((f - fc) / bw) ** 2)
    return np.fft.irfft(spectrum * mask, m)[:n]


def reverb(track, seconds=1.2, mix=0.25, seed="verb"):
    """Convolution with a decaying noise tail (circular for loops)."""
    r = np.random.default_rng(sum(map(ord, seed)))
    ir_n = T(seconds)
    tt = np.arange(ir_n) / SR
    for ch in range(2):
        ir = r.normal(size=ir_n) * np.exp(-tt / (seconds / 5))
        ir = band(ir, 200, 7000)
        ir /= np.sqrt(np.sum(ir ** 2)) + 1e-9
        x = track.buf[ch]
        if track.loop:
            pad = np.zeros(track.n)
            pad[: min(ir_n, track.n)] = ir[: track.n]
            wet = np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(pad), track.n)
        else:
            m = 1 << (track.n + ir_n).bit_length()
            wet = np.fft.irfft(np.fft.rfft(x, m) * np.fft.rfft(ir, m), m)[: track.n]
        track.buf[ch] = x + mix * wet


NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7,
        "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def hz(name):
    """'A4' -> 440."""
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((NOTE[pitch] + 12 * (octave + 1) - 69) / 12)


def kick(sec=0.35):
    t = t_axis(sec)
    f = 50 + 110 * np.exp(-t / 0.04)
    return sine(f, sec) * np.exp(-t / 0.12)


def snare(r, sec=0.22):
    t = t_axis(sec)
    body = sine(190, sec) * np.exp(-t / 0.05) * 0.5
    return body + band(noise(sec, r), 1500, 9000) * np.exp(-t / 0.06) * 1.2


def hat(r, sec=0.06, open_=False):
    t = t_axis(sec)
    return band(noise(sec, r), 7000, 16000) * np.exp(-t / (0.08 if open_ else 0.015))


def clap(r, sec=0.2):
    t = t_axis(sec)
    e = np.zeros_like(t)
    for k in range(4):
        e += np.exp(-np.maximum(t - k * 0.01, 0) / 0.008) * (t >= k * 0.01)
    e += 0.5 * np.exp(-t / 0.06)
    return band(noise(sec, r), 900, 5000) * e


def brass(f, sec, r=None):
    t = t_axis(sec)
    bright = np.minimum(1, t / 0.08)
    tone = np.zeros(T(sec))
    for k in range(1, 14):
        if f * k > 12000:
            break
        tone += (1 / k) * (bright ** (k * 0.35)) * sine(f * k * (1 + 0.0015 * math.sin(k)), sec)
    vib = 1 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.minimum(1, t / 0.3)
    return tone * env(sec, 0.04, 0.15, 0.75, 0.12) * vib


def master(track):
    x = track.buf
    x -= x.mean(axis=1, keepdims=True)
    block = T(0.4)
    powers = [np.mean(x[:, i:i + block] ** 2) for i in range(0, x.shape[1] - block // 2, block // 2)] or [np.mean(x ** 2)]
    powers = np.array(powers)
    gated = powers[powers > (powers.max() * 10 ** (-4))]
    rms = math.sqrt(np.mean(gated)) if len(gated) else 1e-9
    x *= 10 ** (TARGET_DB / 20) / max(rms, 1e-9)
    # soft knee limiter above 0.6
    over = np.abs(x) > 0.6
    x[over] = np.sign(x[over]) * (0.6 + (PEAK - 0.6) * np.tanh((np.abs(x[over]) - 0.6) / (PEAK - 0.6)))
    if not track.loop:
        fade = min(T(0.01), x.shape[1])
        x[:, -fade:] *= np.linspace(1, 0, fade)
        x[:, :T(0.002)] *= np.linspace(0, 1, T(0.002))
    return x


def write(track, rel_base):
    """rel_base like 'sounds/tap' -> sounds/tap.ogg and sounds/tap.mp3."""
    x = master(track)
    pcm = (np.clip(x, -1, 1) * 32767).astype("<i2").T.copy()
    os.makedirs(C.CACHE, exist_ok=True)
    wav = os.path.join(C.CACHE, "snd.wav")
    with wave.open(wav, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
    ogg, mp3 = C.out(rel_base + ".ogg"), C.out(rel_base + ".mp3")
    serial = sum(ord(c) * (i + 1) for i, c in enumerate(rel_base)) % 2147483647
    subprocess.run(["oggenc", "-Q", "-q", "5", "--serial", str(serial), "-o", ogg, wav], check=True)
    subprocess.run(["lame", "--quiet", "-V", "3", "--noreplaygain", wav, mp3], check=True)
    C.record("sound", rel_base + ".ogg")
    C.record("sound", rel_base + ".mp3")


# ---------------------------------------------------------------- effects


def fx_tap():
    tr = Track(0.09)
    r = np.random.default_rng(1)
    tr.add(sine(1500, 0.05) * expdec(0.05, 0.012) * 0.8, 0)
    tr.add(sine(2400, 0.04) * expdec(0.04, 0.008) * 0.4, 0.004)
    tr.add(band(r.uniform(-1, 1, T(0.01)), 2000, 9000) * 0.5, 0)
    write(tr, "sounds/tap")


def fx_reelstop():
    tr = Track(0.25)
    r = np.random.default_rng(2)
    t = t_axis(0.2)
    tr.add(sine(150 * np.exp(-t / 0.05) + 60, 0.2) * np.exp(-t / 0.06), 0)
    tr.add(band(r.uniform(-1, 1, T(0.03)), 800, 6000) * np.exp(-t_axis(0.03) / 0.006) * 0.8, 0)
    tr.add(bell(1320, 0.2, 0.06, 1.0, 2.0) * 0.2, 0.002)
    write(tr, "sounds/reelstop")


def loop_reelspinning():
    r = np.random.default_rng(3)
    tr = Track(1.6, loop=True)
    hum = periodic_noise(tr.n, r, 120, 900, -0.5)
    wob = 0.7 + 0.3 * np.sin(2 * np.pi * np.arange(tr.n) / tr.n * 8)
    tr.add(hum * wob * 0.25, 0)
    for k in range(32):  # 20 ticks a second
        tick = band(r.uniform(-1, 1, T(0.02)), 1500, 8000) * np.exp(-t_axis(0.02) / 0.004)
        tick += sine(2600 + (k % 4) * 180, 0.02) * np.exp(-t_axis(0.02) / 0.005) * 0.4
        tr.add(tick, k * 0.05, 0.7 if k % 4 == 0 else 0.45, pan=0.3 * math.sin(k))
    # a soft shimmering pad underneath, on the loop's own period
    for f in (hz("C5"), hz("E5"), hz("G5")):
        n = tr.n
        tt = np.arange(n) / SR
        cyc = round(f * n / SR)
        tr.add(np.sin(2 * np.pi * cyc * tt * SR / n) * 0.05, 0)
    write(tr, "sounds/reelspinning")


def loop_drumroll():
    r = np.random.default_rng(4)
    tr = Track(1.2, loop=True)
    for k in range(36):  # 30 strokes a second
        s = snare(r, 0.12) * (0.55 + 0.2 * ((k % 2) == 0))
        tr.add(s, k / 30.0, 1.0, pan=-0.2 if k % 2 else 0.2)
    tr.add(periodic_noise(tr.n, r, 60, 200) * 0.15, 0)
    write(tr, "sounds/drumroll")


def fx_payout():
    tr = Track(1.2)
    notes = ["C6", "E6", "G6", "C7"]
    for k, n in enumerate(notes):
        tr.add(bell(hz(n), 0.7, 0.25, 1.5, 3.5) * 0.6, k * 0.07, pan=-0.4 + k * 0.27)
    r = np.random.default_rng(5)
    for k in range(10):
        tr.add(bell(r.uniform(2500, 4200), 0.3, 0.07, 2.5, 2.76) * 0.25, 0.05 + k * 0.045, pan=r.uniform(-0.8, 0.8))
    reverb(tr, 0.9, 0.25)
    write(tr, "sounds/payout")


def fx_payoutbig():
    tr = Track(3.0)
    r = np.random.default_rng(6)
    for k, n in enumerate(["C5", "E5", "G5", "C6", "E6", "G6", "C7"]):
        tr.add(bell(hz(n), 0.8, 0.3, 1.8, 3.5) * 0.5, k * 0.06, pan=-0.6 + k * 0.2)
    for n in ("C4", "E4", "G4", "C5"):
        tr.add(brass(hz(n), 1.6) * 0.18, 0.42)
    for k in range(60):
        at = 0.3 + r.uniform(0, 2.0) ** 1.2
        tr.add(bell(r.uniform(2200, 5000), 0.35, 0.08, 2.5, 2.76) * r.uniform(0.1, 0.3), min(at, 2.6), pan=r.uniform(-1, 1))
    tr.add(kick(0.5) * 0.8, 0.42)
    reverb(tr, 1.4, 0.3)
    write(tr, "sounds/payoutbig")


def fx_wild():
    tr = Track(1.2)
    t = t_axis(0.9)
    sweep = sine(400 * 2 ** (t / 0.35), 0.9) * env(0.9, 0.02, 0.3, 0.4, 0.4)
    tr.add(band(sweep, 200, 6000) * 0.25, 0)
    for k, n in enumerate(["G5", "B5", "D6", "G6", "B6"]):
        tr.add(bell(hz(n), 0.7, 0.3, 2.0, 4.0) * 0.45, 0.05 + k * 0.06, pan=math.sin(k * 1.7) * 0.6)
    r = np.random.default_rng(7)
    for k in range(14):
        tr.add(sine(r.uniform(5000, 8000), 0.05) * expdec(0.05, 0.015) * 0.15, r.uniform(0.1, 0.9), pan=r.uniform(-1, 1))
    reverb(tr, 1.0, 0.35)
    write(tr, "sounds/wild")


def fx_wildspread():
    tr = Track(1.3)
    r = np.random.default_rng(8)
    t = t_axis(1.0)
    f = 900 * np.exp(-t / 0.25) + 80
    zap = np.sign(sine(f, 1.0)) * 0.3 * env(1.0, 0.005, 0.2, 0.3, 0.6)
    tr.add(band(zap, 100, 5000), 0)
    whoosh = band(noise(1.0, r), 300, 6000) * np.sin(np.pi * np.minimum(t / 1.0, 1)) ** 2
    tr.add(whoosh * 0.6, 0, pan=-0.3)
    for k in range(25):
        at = r.uniform(0, 0.8)
        tr.add(band(r.uniform(-1, 1, T(0.01)), 3000, 12000) * 0.7, at, pan=r.uniform(-1, 1))
    tr.add(bell(hz("D6"), 0.6, 0.2) * 0.35, 0.55)
    reverb(tr, 0.8, 0.3)
    write(tr, "sounds/wildspread")


def fx_diamonds():
    tr = Track(1.2)
    r = np.random.default_rng(9)
    for k, n in enumerate(["E6", "B6", "E7", "G#7", "B7"]):
        tr.add(bell(hz(n), 0.6, 0.22, 1.0, 5.0) * 0.45, k * 0.05 + r.uniform(0, 0.01), pan=-0.5 + k * 0.25)
    for k in range(8):
        tr.add(sine(r.uniform(6000, 9000), 0.08) * expdec(0.08, 0.02) * 0.12, r.uniform(0.05, 0.6), pan=r.uniform(-1, 1))
    reverb(tr, 1.2, 0.4)
    write(tr, "sounds/diamonds")


def fx_levelup():
    tr = Track(3.4)
    beat = 0.16
    seq = [("C4", 0, 1), ("E4", 1, 1), ("G4", 2, 1), ("C5", 3, 3), ("A4", 6, 1), ("C5", 7, 1), ("D5", 8, 2),
           ("E5", 10, 8)]
    for n, b, d in seq:
        tr.add(brass(hz(n), d * beat + 0.2) * 0.45, b * beat)
        tr.add(brass(hz(n) * 2, d * beat + 0.2) * 0.12, b * beat)
    chords = [(0, ["C3", "G3", "C4"]), (6 * beat, ["F3", "A3", "C4"]), (10 * beat, ["C3", "E3", "G3", "C4"])]
    for at, ch in chords:
        for n in ch:
            tr.add(brass(hz(n), 2.0 if at > 1 else 6 * beat + 0.1) * 0.15, at)
    r = np.random.default_rng(10)
    for b in (0, 3, 6, 10):
        tr.add(kick(0.4), b * beat, 0.7)
    tr.add(band(noise(1.6, r), 4000, 14000) * expdec(1.6, 0.5) * 0.25, 10 * beat)  # cymbal
    for k in range(12):
        tr.add(bell(r.uniform(2000, 4500), 0.4, 0.1) * 0.15, 10 * beat + k * 0.07, pan=r.uniform(-1, 1))
    reverb(tr, 1.5, 0.3)
    write(tr, "sounds/levelup")


# ---------------------------------------------------------------- music loops


def loop_freespins():
    """Upbeat lounge loop, 128 BPM, 8 bars: I - vi - IV - V twice, with a hook on top."""
    bpm = 128
    b = 60 / bpm
    tr = Track(32 * b, loop=True)
    r = np.random.default_rng(11)
    prog = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]] * 2
    bass = ["C2", "A1", "F1", "G1"] * 2
    for bar in range(8):
        t0 = bar * 4 * b
        for n in prog[bar]:
            for hit in (0, 1.5, 2, 3.5):  # syncopated stabs
                tr.add(additive(hz(n), 0.35, [1, 0.5, 0.3, 0.2, 0.1]) * env(0.35, 0.005, 0.1, 0.4, 0.15) * 0.12,
                       t0 + hit * b, pan=-0.3)
        for k, hit in enumerate((0, 0.75, 1.5, 2, 2.75, 3.5)):
            f = hz(bass[bar]) * (2 if k in (1, 4) else 1)
            tr.add(additive(f, 0.3, [1, 0.6, 0.2]) * env(0.3, 0.005, 0.1, 0.5, 0.1) * 0.5, t0 + hit * b)
        for beat in range(4):
            tr.add(kick(), t0 + beat * b, 0.9)
            if beat in (1, 3):
                tr.add(snare(r), t0 + beat * b, 0.45)
                tr.add(clap(r), t0 + beat * b, 0.3)
            for half in (0, 0.5):
                tr.add(hat(r, open_=half == 0.5), t0 + (beat + half) * b, 0.25 if half else 0.15, pan=0.4)
    hook = [("E5", 0, 0.5), ("G5", 0.5, 0.5), ("C6", 1, 1), ("B5", 2, 0.5), ("G5", 2.5, 1.5),
            ("A5", 4, 0.5), ("C6", 4.5, 0.5), ("E6", 5, 1), ("D6", 6, 0.5), ("C6", 6.5, 1.5),
            ("A5", 8, 0.5), ("F5", 8.5, 0.5), ("A5", 9, 1), ("C6", 10, 1), ("A5", 11, 1),
            ("B5", 12, 0.5), ("D6", 12.5, 0.5), ("G6", 13, 1.5), ("F6", 14.5, 0.5), ("D6", 15, 1)]
    for rep in (0, 16):
        for n, at, d in hook:
            dur = d * b + 0.15
            tone = bell(hz(n), dur + 0.3, 0.35, 1.2, 2.0) * 0.5 + square(hz(n), dur + 0.3, 7) * env(
                dur + 0.3, 0.01, 0.1, 0.5, 0.2) * 0.15
            tr.add(tone * 0.5, (rep + at) * b, pan=0.2)
    reverb(tr, 1.0, 0.2)
    write(tr, "sounds/freespins")


def loop_pharaoh():
    """Desert night loop, 100 BPM, Phrygian dominant on D: plucked oud, drone, darbuka."""
    bpm = 100
    b = 60 / bpm
    tr = Track(16 * b, loop=True)
    r = np.random.default_rng(12)
    scale = ["D4", "Eb4", "F#4", "G4", "A4", "Bb4", "C5", "D5"]
    tr.add(periodic_noise(tr.n, r, 70, 160) * 0.08, 0)
    for f in (hz("D2"), hz("A2")):
        cyc = round(f * tr.n / SR)
        tt = np.arange(tr.n)
        tr.add(np.sin(2 * np.pi * cyc * tt / tr.n) * 0.12, 0)
    melody = [0, 1, 2, 1, 0, -1, 0, 2, 3, 4, 3, 2, 1, 2, 1, 0, 4, 5, 4, 3, 2, 3, 2, 1, 0, 1, 2, 4, 3, 2, 1, 0]
    for k, deg in enumerate(melody):
        f = hz(scale[deg]) if deg >= 0 else hz("C4")
        tr.add(pluck(f, 0.6, r) * 0.35, k * 0.5 * b, pan=0.25)
    for bar in range(4):
        t0 = bar * 4 * b
        for at, kind in ((0, "dum"), (1, "tek"), (1.5, "tek"), (2, "dum"), (3, "tek"), (3.5, "ka")):
            if kind == "dum":
                tr.add(sine(110 * np.exp(-t_axis(0.3) / 0.1) + 70, 0.3) * expdec(0.3, 0.12) * 0.8, t0 + at * b)
            else:
                tr.add(band(noise(0.08, r), 2500, 9000) * expdec(0.08, 0.02) * (0.5 if kind == "tek" else 0.3),
                       t0 + at * b, pan=-0.3)
    reverb(tr, 1.5, 0.3)
    write(tr, "minigames/pharaoh_chest/sounds/bg")


# ---------------------------------------------------------------- minigame effects


def whoosh(r, sec=0.35, lo=400, hi=5000):
    t = t_axis(sec)
    shape = np.sin(np.pi * t / sec) ** 2
    return band(noise(sec, r), lo, hi) * shape


def crowd(seconds, r, mood="cheer"):
    tr = Track(seconds)
    t = t_axis(seconds)
    swell = np.interp(t, [0, 0.25, seconds * 0.6, seconds], [0, 1, 0.8, 0])
    voices = np.zeros(T(seconds))
    for _ in range(24):
        f0 = r.uniform(140, 380)
        if mood == "cheer":
            f = f0 * (1 + 0.25 * np.sin(2 * np.pi * r.uniform(0.3, 1.2) * t + r.uniform(0, 6)))
        else:
            f = f0 * np.interp(t, [0, seconds], [1.25, 0.7])
        ph = np.cumsum(f) / SR
        v = (ph % 1.0) * 2 - 1
        voices += v * (0.6 + 0.4 * np.sin(2 * np.pi * r.uniform(0.5, 3) * t + r.uniform(0, 6)))
    peaks = [(800, 120, 1.0), (1200, 150, 0.7), (2600, 250, 0.3)] if mood == "cheer" else \
        [(650, 110, 1.0), (1000, 130, 0.6), (2400, 250, 0.2)]
    vox = formants(voices, peaks) * swell
    tr.add(vox / (np.max(np.abs(vox)) + 1e-9) * 0.6, 0)
    tr.add(band(noise(seconds, r), 800, 8000) * swell * (0.25 if mood == "cheer" else 0.08), 0)
    if mood == "cheer":
        for _ in range(70):
            tr.add(clap(r, 0.12) * r.uniform(0.2, 0.5), r.uniform(0.1, seconds - 0.4), pan=r.uniform(-1, 1))
        for k in range(2):
            sec = 0.9
            tt = t_axis(sec)
            f = 1800 + 900 * np.sin(np.pi * tt / sec) + 40 * np.sin(2 * np.pi * 7 * tt)
            tr.add(sine(f, sec) * env(sec, 0.05, 0.1, 0.8, 0.2) * 0.25, 0.3 + k * 1.1, pan=0.6 - k * 1.2)
    reverb(tr, 1.2, 0.3)
    return tr


def minigame_sounds():
    r = np.random.default_rng(20)
    w = "minigames/wheel/sounds/"
    tr = Track(1.0, loop=True)
    for k in range(12):
        click = band(r.uniform(-1, 1, T(0.015)), 1200, 7000) * np.exp(-t_axis(0.015) / 0.003)
        click += sine(900, 0.015) * expdec(0.015, 0.004) * 0.5
        tr.add(click, k / 12, 0.9)
    tr.add(periodic_noise(tr.n, r, 150, 600) * 0.08, 0)
    write(tr, w + "wheelspinning")
    tr = Track(1.4)
    tr.add(kick(0.3) * 0.7, 0)
    tr.add(bell(hz("G5"), 1.2, 0.4) * 0.4, 0.02)
    tr.add(bell(hz("C6"), 1.2, 0.45) * 0.45, 0.14)
    reverb(tr, 1.0, 0.3)
    write(tr, w + "wheelstop")
    write(crowd(3.2, r), w + "cheering")

    s = "minigames/select_card/sounds/"
    tr = Track(0.35)
    tr.add(whoosh(r, 0.3, 1500, 9000) * 0.8, 0)
    write(tr, s + "swipe")
    tr = Track(0.2)
    tr.add(band(r.uniform(-1, 1, T(0.04)), 1000, 8000) * expdec(0.04, 0.008), 0)
    tr.add(band(r.uniform(-1, 1, T(0.04)), 2000, 9000) * expdec(0.04, 0.006) * 0.6, 0.05)
    write(tr, s + "flip")
    tr = Track(1.0)
    for k, n in enumerate(["C6", "E6", "G6"]):
        tr.add(bell(hz(n), 0.7, 0.25) * 0.5, k * 0.08, pan=-0.4 + 0.4 * k)
    reverb(tr, 0.8, 0.3)
    write(tr, s + "winner")
    tr = Track(0.8)
    for k in range(26):
        at = 0.6 * (k / 26) ** 0.8
        tr.add(band(r.uniform(-1, 1, T(0.012)), 1500, 8000) * expdec(0.012, 0.003), at, 0.6, pan=r.uniform(-0.5, 0.5))
    write(tr, s + "shuffle")
    tr = Track(1.0)
    tt = t_axis(0.4)
    tr.add(sine(300 * 2 ** (tt / 0.12), 0.4) * env(0.4, 0.01, 0.1, 0.6, 0.1) * 0.3, 0)
    tr.add(bell(hz("E6"), 0.6, 0.25) * 0.5, 0.35)
    tr.add(bell(hz("E7"), 0.6, 0.2) * 0.35, 0.45)
    reverb(tr, 0.8, 0.3)
    write(tr, s + "multiplier")
    tr = Track(1.8)
    tt = t_axis(1.6)
    tr.add(band(noise(1.6, r), 30, 1200) * expdec(1.6, 0.35), 0)
    tr.add(sine(60 * np.exp(-tt / 0.4) + 30, 1.6) * expdec(1.6, 0.4) * 0.9, 0)
    tr.add(band(noise(0.1, r), 2000, 10000) * expdec(0.1, 0.02) * 0.8, 0)
    reverb(tr, 1.5, 0.3)
    write(tr, s + "bomb")

    p = "minigames/pharaoh_chest/sounds/"
    tr = Track(0.45)
    for k in range(4):
        tr.add(band(noise(0.06, r), 300, 2500) * expdec(0.06, 0.015) * 0.8, k * 0.075, pan=0.4 * (-1) ** k)
        tr.add(bell(r.uniform(3000, 4500), 0.15, 0.04, 3, 2.76) * 0.25, k * 0.075 + 0.01, pan=r.uniform(-1, 1))
    write(tr, p + "shake")

    c = "minigames/cut_rope/sounds/"
    write(crowd(1.6, r, "aww"), c + "aww")
    tr = Track(0.7)
    for f, a in ((523, 1), (1367, 0.6), (2213, 0.4), (3120, 0.25)):
        tr.add(sine(f, 0.6) * expdec(0.6, 0.18) * a * 0.4, 0)
    tr.add(band(r.uniform(-1, 1, T(0.02)), 1000, 8000) * 0.6, 0)
    write(tr, c + "ballhitcan")
    tr = Track(0.4)
    tr.add(whoosh(r, 0.35, 500, 5000), 0)
    write(tr, c + "woosh")
    write(crowd(2.6, r), c + "cheering")


def build():
    fx_tap()
    fx_reelstop()
    loop_reelspinning()
    loop_drumroll()
    fx_payout()
    fx_payoutbig()
    fx_wild()
    fx_wildspread()
    fx_diamonds()
    fx_levelup()
    loop_freespins()
    loop_pharaoh()
    minigame_sounds()
