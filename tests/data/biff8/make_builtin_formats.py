#!/usr/bin/env python3
"""Usage: make_builtin_formats.py OUT.xls. Writes builtin_formats.xls: the value 12345.6789 under each built-in number
format id of the binary Excel format (column B), the id in column A. The file
holds no FORMAT records, so every reader must know the ids itself."""
import struct, sys

from biff8_file import bof, compound_file, font, rec, u16str, xf

IDS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
       37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49]
VALUE = 12345.6789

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
with open(sys.argv[1], 'wb') as f:
    f.write(compound_file(stream))
