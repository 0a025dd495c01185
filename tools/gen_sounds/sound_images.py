#!/usr/bin/env python3
"""Pictures and measurements of the generated sounds, for judging them by eye.

For every sound: a PNG with the waveform over a spectrogram (of the decoded file, so the
GSM and MP3 round trips show), and with --plain, the same picture of the sound before its
encoding. Prints each sound's peak and RMS level, its DC offset and, for the loops, how
well the end meets the beginning. The music is rendered with FluidSynth first.
"""
import argparse
import math
import pathlib
import subprocess
import sys
import tempfile
import wave

import numpy as np
from PIL import Image, ImageDraw

LOOPS = {"raft_loop.wav", "sky_ambience.wav"}
WIDTH = 1200


def read_pcm(path):
    with wave.open(str(path), "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    return data.reshape(-1, channels).mean(axis=1), rate


def db(x):
    return 20.0 * math.log10(max(x, 1e-9))


def measure(name, x, rate):
    peak, rms = np.max(np.abs(x)), math.sqrt(np.mean(x * x))
    line = f"{name:24s} {len(x) / rate:6.3f} s  peak {db(peak):6.1f} dBFS  rms {db(rms):6.1f} dBFS  dc {np.mean(x):+.5f}"
    if name in LOOPS:
        # The seam: the step from the last sample to the first against the typical step,
        # and the level of the last and first 50 ms.
        steps = np.abs(np.diff(x))
        seam = abs(x[0] - x[-1]) / max(np.percentile(steps, 99), 1e-9)
        edge = int(0.05 * rate)
        head, tail = math.sqrt(np.mean(x[:edge] ** 2)), math.sqrt(np.mean(x[-edge:] ** 2))
        line += f"  seam step {seam:4.2f} of 99th pct  tail/head {db(tail) - db(head):+5.1f} dB"
    print(line)


def waveform(x, height=200):
    img = Image.new("RGB", (WIDTH, height), "white")
    draw = ImageDraw.Draw(img)
    mid = height / 2
    for level in (-3, -6, -12):  # guide lines
        for sign in (1, -1):
            y = mid - sign * (10 ** (level / 20)) * mid
            draw.line([(0, y), (WIDTH, y)], fill=(225, 225, 235))
    columns = np.array_split(x, WIDTH)
    for i, c in enumerate(columns):
        if len(c):
            draw.line([(i, mid - c.max() * mid), (i, mid - c.min() * mid)], fill=(30, 80, 160))
    draw.line([(0, mid), (WIDTH, mid)], fill=(160, 160, 160))
    return img


def picture(pcm_path, title, out_png):
    x, rate = read_pcm(pcm_path)
    with tempfile.TemporaryDirectory() as tmp:
        spectrogram_png = pathlib.Path(tmp) / "spectrogram.png"
        subprocess.run(["sox", str(pcm_path), "-n", "remix", "-", "spectrogram", "-x", str(WIDTH - 144),
                        "-y", "257", "-z", "90", "-t", title, "-o", str(spectrogram_png)], check=True)
        spectrogram = Image.open(spectrogram_png).convert("RGB")
    wave_img = waveform(x)
    sheet = Image.new("RGB", (max(WIDTH, spectrogram.width), wave_img.height + spectrogram.height), "white")
    sheet.paste(wave_img, (0, 0))
    sheet.paste(spectrogram, (0, wave_img.height))
    sheet.save(out_png)
    return x, rate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--preview", required=True, help="the sound_preview program")
    parser.add_argument("--sounds", required=True, help="folder of the generated sounds")
    parser.add_argument("--plain", help="folder of the sounds before encoding (gen_sounds --plain)")
    parser.add_argument("--soundfont", default="/usr/share/sounds/sf2/FluidR3_GM.sf2")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    sounds = pathlib.Path(args.sounds)
    for path in sorted(sounds.glob("*.wav")):
        decoded = out / f"{path.stem}.decoded.wav"
        subprocess.run([args.preview, "decode", str(path), str(decoded)], check=True)
        x, rate = picture(decoded, path.name, out / f"{path.stem}.png")
        measure(path.name, x, rate)
        if args.plain:
            plain = pathlib.Path(args.plain) / path.name
            picture(plain, f"{path.name} before encoding", out / f"{path.stem}.plain.png")
    for midi in sorted(sounds.glob("*.mid")):
        rendered = out / f"{midi.stem}.wav"
        subprocess.run([args.preview, "midi", str(midi), args.soundfont, str(rendered)], check=True)
        x, rate = picture(rendered, midi.name, out / f"{midi.stem}.png")
        measure(f"{midi.stem}.wav", x, rate)
    print(f"pictures in {out}")


if __name__ == "__main__":
    sys.exit(main())
