# Draws banner.png, the About box banner (run from this folder; needs only Python 3).
import zlib, struct, math
W, H = 1122, 300
def lerp(a, b, t): return a + (b - a) * t
rows = []
for y in range(H):
    row = bytearray([0])
    for x in range(W):
        t = x / W
        # dark carbon gradient, slightly bluish to the right
        r = lerp(22, 34, t); g = lerp(25, 42, t); b = lerp(30, 56, t)
        # carbon-fibre weave: alternating 12px diagonal cells
        cx, cy = x // 12, y // 12
        fx, fy = (x % 12) / 12, (y % 12) / 12
        if (cx + cy) % 2 == 0:
            s = 0.5 - abs(fx - 0.5)
        else:
            s = 0.5 - abs(fy - 0.5)
        shade = (s - 0.25) * 14
        r += shade; g += shade; b += shade
        # concentric arcs on the right, like a compiler's spinning wheel
        dx, dy = x - 960, y - 150
        d = math.hypot(dx, dy)
        for radius, width, col, alpha in ((120, 5, (241, 136, 38), 0.85), (150, 2, (86, 176, 214), 0.6), (90, 2, (86, 176, 214), 0.45)):
            ang = math.atan2(dy, dx)
            if abs(d - radius) < width and (math.sin(ang * 3 + radius) > -0.2):
                a = alpha * (1 - abs(d - radius) / width)
                r = lerp(r, col[0], a); g = lerp(g, col[1], a); b = lerp(b, col[2], a)
        # soft glow behind the arcs
        glow = max(0.0, 1 - d / 260) ** 2 * 0.35
        r = lerp(r, 60, glow); g = lerp(g, 90, glow); b = lerp(b, 120, glow)
        # accent line along the bottom
        if y >= H - 6:
            a = 0.9 * (1 - t * 0.6)
            r = lerp(r, 241, a); g = lerp(g, 136, a); b = lerp(b, 38, a)
        row += bytes(max(0, min(255, int(v))) for v in (r, g, b))
    rows.append(bytes(row))
raw = b''.join(rows)
def chunk(tag, data):
    c = struct.pack('>I', len(data)) + tag + data
    return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open('banner.png', 'wb').write(png)
