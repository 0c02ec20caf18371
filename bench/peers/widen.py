#!/usr/bin/python3
# widen.py -- writes a copy of an XM module with every pattern's channels repeated N times, to
# time the players on more channels than the real modules at hand have.
#   widen.py IN.xm OUT.xm N
import struct
import sys


def unpack(data, rows, channels):
    cells, i = [], 0
    for _ in range(rows * channels):
        if not data:
            cells.append(b"\0\0\0\0\0")
            continue
        b = data[i]
        if b & 0x80:
            i += 1
            cell = bytearray(5)
            for k in range(5):
                if b & (1 << k):
                    cell[k] = data[i]
                    i += 1
            cells.append(bytes(cell))
        else:
            cells.append(bytes(data[i:i + 5]))
            i += 5
    return cells


def widen(image, times):
    header_size = struct.unpack_from("<I", image, 60)[0]
    channels, patterns = struct.unpack_from("<HH", image, 68)
    out = bytearray(image[:60 + header_size])
    struct.pack_into("<H", out, 68, channels * times)
    at = 60 + header_size
    for _ in range(patterns):
        length, _, rows, packed = struct.unpack_from("<IBHH", image, at)
        cells = unpack(image[at + length:at + length + packed], rows, channels)
        body = b"".join(b"".join(cells[r * channels:(r + 1) * channels]) * times
                        for r in range(rows))
        out += struct.pack("<IBHH", 9, 0, rows, len(body)) + body
        at += length + packed
    return bytes(out + image[at:])


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        image = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(widen(image, int(sys.argv[3])))
