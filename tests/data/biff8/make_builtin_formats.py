#!/usr/bin/env python3
"""Usage: make_builtin_formats.py OUT.xls. Writes builtin_formats.xls: the value 12345.6789 under each built-in number
format id of the binary Excel format (column B), the id in column A. The file
holds no FORMAT records, so every reader must know the ids itself."""
import struct, sys

def rec(rid, body):
    return struct.pack('<HH', rid, len(body)) + body

def u16str(text, length_bytes=1):
    # BIFF8 unicode string: count, option byte (1 = 16-bit chars), chars
    count = struct.pack('<B', len(text)) if length_bytes == 1 else struct.pack('<H', len(text))
    return count + b'\x01' + text.encode('utf-16-le')

def bof(kind):
    return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x1FD2, 0x07CD, 0, 0x0006))

IDS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
       37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49]
VALUE = 12345.6789

def font():
    return rec(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + u16str('Arial'))

def xf(fmt, style):
    # font 0, format, type/protection (style XF: 0xFFF5), alignment..., borders, colours
    typ = 0xFFF5 if style else 0x0001
    attrs = 0 if style else 0xFC  # cell XFs that set their own number format
    return rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, fmt, typ, 0x20, 0, 0, attrs, 0, 0, 0x20C0))

def globals_(sheet_offset):
    g = bof(0x0005) + rec(0x0042, struct.pack('<H', 1200))
    g += rec(0x003D, struct.pack('<hhHHHHHHH', 0, 0, 0x3000, 0x2000, 0x38, 0, 0, 1, 0x258))
    g += b''.join(font() for _ in range(4))
    g += b''.join(xf(0, True) for _ in range(15))
    g += xf(0, False)  # XF 15, the default cell XF
    g += b''.join(xf(i, False) for i in IDS)  # XF 16 + n
    g += rec(0x0293, struct.pack('<HBB', 0x8000, 0, 0xFF))  # STYLE Normal
    g += rec(0x0085, struct.pack('<IBB', sheet_offset, 0, 0) + u16str('Formats'))
    g += rec(0x000A, b'')
    return g

def sheet():
    s = bof(0x0010)
    s += rec(0x007D, struct.pack('<HHHHHH', 1, 1, 256 * 24, 15, 0, 0))  # COLINFO: column B wide
    s += rec(0x0200, struct.pack('<IIHHH', 0, len(IDS), 0, 2, 0))  # DIMENSIONS
    for row, fid in enumerate(IDS):
        s += rec(0x0203, struct.pack('<HHHd', row, 0, 15, fid))
        s += rec(0x0203, struct.pack('<HHHd', row, 1, 16 + row, VALUE))
    s += rec(0x023E, struct.pack('<HHHHHHHHI', 0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0))  # WINDOW2
    s += rec(0x000A, b'')
    return s

stream = globals_(0)
stream = globals_(len(stream)) + sheet()
stream += b'\0' * max(0, 4096 - len(stream))  # past the mini-stream cutoff

# A compound file: sector 0 the FAT, then the stream, then the directory.
SEC = 512
nstream = (len(stream) + SEC - 1) // SEC
stream += b'\0' * (nstream * SEC - len(stream))
dir_sector = 1 + nstream
fat = [0xFFFFFFFD] + [i + 2 for i in range(nstream - 1)] + [0xFFFFFFFE] + [0xFFFFFFFE]
fat += [0xFFFFFFFF] * (128 - len(fat))
header = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16
header += struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6
header += struct.pack('<IIIIIIIII', 0, 1, dir_sector, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
header += struct.pack('<I', 0) + struct.pack('<I', 0xFFFFFFFF) * 108

def entry(name, typ, child, start, size):
    n = name.encode('utf-16-le') + b'\0\0'
    return (n + b'\0' * (64 - len(n)) + struct.pack('<HBBIII', len(n), typ, 1, 0xFFFFFFFF, 0xFFFFFFFF, child)
            + b'\0' * 16 + b'\0' * 4 + b'\0' * 16 + struct.pack('<IQ', start, size))

directory = entry('Root Entry', 5, 1, 0xFFFFFFFE, 0) + entry('Workbook', 2, 0xFFFFFFFF, 1, len(stream))
directory += b'\0' * (SEC - len(directory))
with open(sys.argv[1], 'wb') as f:
    f.write(header + struct.pack('<128I', *fat) + stream + directory)
