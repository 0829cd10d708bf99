# Draws kelvo.ico, the Windows icon, from the shapes of io.github.kelvo_tool.Kelvo.svg
# (run from this folder; needs only Python 3). Every size is a PNG inside the ICO.
import math
import struct
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
SAMPLES = 4  # per pixel and axis


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hex_colour(h):
    return tuple(int(h[i:i + 2], 16) / 255 for i in (1, 3, 5))


TILE = (hex_colour('#414959'), hex_colour('#1b1f27'))
LETTER = (hex_colour('#ffa347'), hex_colour('#e06a12'))
GREEN = hex_colour('#62d26f')


def in_rounded_rect(x, y, x0, y0, w, h, r):
    if x < x0 or y < y0 or x > x0 + w or y > y0 + h:
        return False
    cx = min(max(x, x0 + r), x0 + w - r)
    cy = min(max(y, y0 + r), y0 + h - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def sample(x, y):
    """The colour and opacity at (x, y) in the SVG's 128 x 128 units."""
    colour, alpha = (0, 0, 0), 0.0

    def over(c, a):
        nonlocal colour, alpha
        out = a + alpha * (1 - a)
        if out > 0:
            colour = tuple((ci * a + co * alpha * (1 - a)) / out for ci, co in zip(c, colour))
        alpha = out

    if in_rounded_rect(x, y, 8, 8, 112, 112, 24):
        over(lerp(TILE[0], TILE[1], (y - 8) / 112), 1.0)
        if not in_rounded_rect(x, y, 9, 9, 110, 110, 23):
            over((0, 0, 0), 0.4)
    if in_rounded_rect(x, y, 30, 26, 17, 76, 3):
        over(lerp(LETTER[0], LETTER[1], (y - 26) / 76), 1.0)
    if segment_distance(x, y, 47, 70, 86, 31) <= 8.5:
        over(lerp(LETTER[0], LETTER[1], min(1, max(0, (y - 31) / 39))), 1.0)
    if min(segment_distance(x, y, 56, 80, 71, 95), segment_distance(x, y, 71, 95, 99, 61)) <= 6.5:
        over(GREEN, 1.0)
    return colour, alpha


def render(size):
    rows = []
    scale = 128 / size
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    (cr, cg, cb), ca = sample((px + (sx + 0.5) / SAMPLES) * scale, (py + (sy + 0.5) / SAMPLES) * scale)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            n = SAMPLES * SAMPLES
            if a > 0:
                row += bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a / n * 255)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b''.join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    images = [render(size) for size in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open('kelvo.ico', 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main()
