# Draws the marks inside Carbon's check boxes and radio buttons: check.png, partial.png,
# radio.png and their -disabled variants, each also at twice the size (@2x) for high-density
# screens (run from this folder; needs only Python 3). The frame around them is the
# style sheet's border, so these hold only the mark, on a transparent ground.
import zlib, struct, math

SIZE = 11     # the indicator's inside: 13 px less a 1 px border on each side
SAMPLES = 8   # per pixel and axis, for smooth edges

# The colours match carbon.qss: the text colour when enabled, the disabled text colour.
COLOURS = {'': (0xdd, 0xe1, 0xe5), '-disabled': (0x6b, 0x72, 0x78)}

def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))

# Each shape says, for a point in unit coordinates (0..1 across the mark), whether it is inside.
def tick(x, y):
    pts = [(0.16, 0.52), (0.42, 0.78), (0.86, 0.24)]
    d = min(segment_distance(x, y, *pts[i], *pts[i + 1]) for i in range(len(pts) - 1))
    return d <= 0.095

def partial(x, y):
    return 0.2 <= x <= 0.8 and 0.41 <= y <= 0.59

def dot(x, y):
    return math.hypot(x - 0.5, y - 0.5) <= 0.27

def png(width, height, rgba_rows):
    def chunk(tag, data):
        c = struct.pack('>I', len(data)) + tag + data
        return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
    raw = b''.join(b'\x00' + bytes(row) for row in rgba_rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def draw(shape, size, colour):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size):
                        hits += 1
            row += [*colour, round(255 * hits / (SAMPLES * SAMPLES))]
        rows.append(row)
    return png(size, size, rows)

for name, shape in (('check', tick), ('partial', partial), ('radio', dot)):
    for suffix, colour in COLOURS.items():
        for scale, tag in ((1, ''), (2, '@2x')):
            with open(f'{name}{suffix}{tag}.png', 'wb') as f:
                f.write(draw(shape, SIZE * scale, colour))
