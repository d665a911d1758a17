#!/usr/bin/env python3
"""Synthesises the game's jingles and effects into src/sounds/ (16-bit mono WAV).

Run it again after changing a melody; the output is committed so the build needs no Python.
"""
import math
import pathlib
import struct
import wave

RATE = 22050
ROOT = pathlib.Path(__file__).resolve().parent.parent / "src" / "sounds"


def note_frequency(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def tone(frequency, seconds, volume=0.35):
    """A square-ish tone (fundamental plus odd harmonics) with a short attack and decay."""
    count = int(RATE * seconds)
    samples = []
    for i in range(count):
        t = i / RATE
        wave_value = sum(math.sin(2 * math.pi * frequency * k * t) / k for k in (1, 3, 5))
        attack = min(1.0, i / (0.01 * RATE))
        decay = 1.0 - i / count
        samples.append(volume * wave_value * attack * decay ** 0.6)
    return samples


def melody(notes):
    samples = []
    for semitones, seconds in notes:
        samples += tone(note_frequency(semitones), seconds) if semitones is not None else [0.0] * int(RATE * seconds)
    return samples


def write(name, samples):
    path = ROOT / name
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        peak = max(1e-9, max(abs(s) for s in samples))
        scale = 0.9 * 32767 / max(1.0, peak)
        out.writeframes(b"".join(struct.pack("<h", int(s * scale)) for s in samples))
    print(f"wrote {path}")


# A rising arpeggio that ends on a held octave: off you go.
START = [(3, 0.12), (7, 0.12), (10, 0.12), (15, 0.12), (10, 0.12), (15, 0.12), (19, 0.12), (22, 0.12), (27, 0.5)]
# A slow chromatic fall with a low thud at the end.
GAME_OVER = [(10, 0.25), (9, 0.25), (8, 0.25), (7, 0.35), (None, 0.08), (-2, 0.18), (-14, 0.7)]

# A caught player: a sharp fall with a buzz under it, over in under half a second.
LIFE_LOST = [(7, 0.08), (2, 0.08), (-3, 0.1), (-15, 0.2)]
# A big pellet: one quick upward blip.
BIG_SEED = [(15, 0.05), (22, 0.09)]
# A cherry: three bright rising notes.
CHERRY = [(19, 0.07), (23, 0.07), (26, 0.07), (31, 0.16)]
# A cleared maze: a short fanfare that lands on the tonic.
MAZE_WON = [(3, 0.1), (7, 0.1), (10, 0.1), (15, 0.22), (None, 0.05), (10, 0.1), (15, 0.45)]

if __name__ == "__main__":
    write("start_of_game.wav", melody(START))
    write("game_over.wav", melody(GAME_OVER))
    write("life_lost.wav", melody(LIFE_LOST))
    write("big_seed.wav", melody(BIG_SEED))
    write("cherry.wav", melody(CHERRY))
    write("maze_won.wav", melody(MAZE_WON))
