#!/usr/bin/python3
"""planetview import of a 21600 x 10800 height map beside libpng's decoding
alone and PIL's box resize of the same picture to 256 x 128, in one run.

    /usr/bin/python3 bench/import_speed.py build/release [RUNS]

Makes grey and RGB pictures in a scratch folder (python3-pil), then times
each program RUNS times (3 unless told) and shows the best wall time of each
and the import's ratio to the decoding alone."""

import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

WIDTH, HEIGHT = 21600, 10800


def make_picture(path, mode):
    # Smooth terrain with some fine grain, as a real height map has: noise
    # blown up, then noise of its own on top.
    coarse = Image.effect_noise((WIDTH // 40, HEIGHT // 40), 80).resize((WIDTH, HEIGHT), Image.BICUBIC)
    fine = Image.effect_noise((WIDTH, HEIGHT), 8)
    grey = Image.blend(coarse, fine, 0.1)
    if mode == "RGB":
        grey = Image.merge("RGB", (grey, grey.point(lambda v: 255 - v), grey.transpose(Image.FLIP_LEFT_RIGHT)))
    grey.save(path, compress_level=6)


def best_of(runs, command):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None or elapsed < best else best
    return best


PIL_RESIZE = ("import sys; from PIL import Image; Image.MAX_IMAGE_PIXELS = None; "
              "Image.open(sys.argv[1]).resize((256, 128), Image.BOX)")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    planetview = os.path.join(build, "planetview", "planetview")
    decode = os.path.join(build, "bench", "png_decode")
    with tempfile.TemporaryDirectory() as folder:
        print(f"{WIDTH} x {HEIGHT}, best of {runs} wall-clock runs")
        print(f"{'picture':8} {'MB':>6} {'decoding':>9} {'import':>8} {'ratio':>6} {'PIL box':>8}")
        for mode in ("L", "RGB"):
            path = os.path.join(folder, f"height-{mode}.png")
            make_picture(path, mode)
            size = os.path.getsize(path) / 1e6
            decoding = best_of(runs, [decode, path])
            imported = best_of(runs, [planetview, "import", path, "-q", "-o", os.path.join(folder, "TALU.DAT")])
            pil = best_of(runs, [sys.executable, "-c", PIL_RESIZE, path])
            name = "grey" if mode == "L" else "RGB"
            print(f"{name:8} {size:6.1f} {decoding:8.2f}s {imported:7.2f}s {imported / decoding:6.2f} {pil:7.2f}s")


if __name__ == "__main__":
    main()
