#!/usr/bin/env python3
"""Usage: make_names.py OUT.xls. Writes names.xls: one sheet "Data" (1, 2, 3 in
A1:A3) and the names a workbook gathers in use, as Excel stores them.

Names: Whole = Data!$A:$A (an area over all 65,536 rows); Gone = #REF! (its
sheet deleted); GoneRows = Data!#REF! (its rows deleted); Secret = Data!$A$2,
hidden; My.Name = Data!$A$3; on the sheet the built-in names of the
autofilter's database (hidden), the print area and the print titles (row 1),
and the hidden print titles of a custom view.
Formulas: B1 SUM(A:A), C1 My.Name*2, D1 SUM(Whole), C4 COLUMN(1:2)."""
import struct, sys

from biff8_file import bof, compound_file, font, rec, u16str, xf

VIEW_TITLES = 'Z_1A2B3C4D_5E6F_4A1B_9C2D_0E1F2A3B4C5D_.wvu.PrintTitles'
REL = 0xC000  # row and column relative


def area3d(r1, r2, c1, c2):
    return struct.pack('<BHHHHH', 0x3B, 0, r1, r2, c1, c2)


def name(text, tokens, sheet=0, hidden=False, builtin=None):
    flags = (0x0001 if hidden else 0) | (0x0020 if builtin is not None else 0)
    chars = bytes([builtin]) if builtin is not None else text.encode('latin-1')
    body = struct.pack('<HBBHHHBBBB', flags, 0, len(chars), len(tokens), 0, sheet, 0, 0, 0, 0)
    return rec(0x0018, body + b'\x00' + chars + tokens)


NAMES = [
    name('Whole', area3d(0, 0xFFFF, 0, 0)),
    name('Gone', b'\x1C\x17'),
    name('GoneRows', struct.pack('<BHHH', 0x3C, 0, 0, 0)),
    name('Secret', struct.pack('<BHHH', 0x3A, 0, 1, 0), hidden=True),
    name('My.Name', struct.pack('<BHHH', 0x3A, 0, 2, 0)),
    name('', area3d(0, 2, 0, 0), sheet=1, hidden=True, builtin=0x0D),
    name('', area3d(0, 2, 0, 2), sheet=1, builtin=0x06),
    name('', area3d(0, 0, 0, 0xFF), sheet=1, builtin=0x07),
    name(VIEW_TITLES, area3d(0, 0, 0, 0xFF), sheet=1, hidden=True),
]
WHOLE, MY_NAME = 1, 5  # 1-based indexes of the names the formulas use


def globals_(sheet_offset):
    g = bof(0x0005) + rec(0x0042, struct.pack('<H', 1200))
    g += rec(0x003D, struct.pack('<hhHHHHHHH', 0, 0, 0x3000, 0x2000, 0x38, 0, 0, 1, 0x258))
    g += b''.join(font() for _ in range(4))
    g += b''.join(xf(0, True) for _ in range(15)) + xf(0, False)
    g += rec(0x0293, struct.pack('<HBB', 0x8000, 0, 0xFF))
    g += rec(0x0085, struct.pack('<IBB', sheet_offset, 0, 0) + u16str('Data'))
    g += rec(0x01AE, struct.pack('<HBB', 1, 0x01, 0x04))  # SUPBOOK of the workbook itself
    g += rec(0x0017, struct.pack('<HHHH', 1, 0, 0, 0))  # EXTERNSHEET: Data
    g += b''.join(NAMES)
    g += rec(0x000A, b'')
    return g


def formula(row, col, value, tokens):
    return rec(0x0006, struct.pack('<HHHdHIH', row, col, 15, value, 0, 0, len(tokens)) + tokens)


def sheet():
    s = bof(0x0010) + rec(0x0200, struct.pack('<IIHHH', 0, 4, 0, 4, 0))
    for row in range(3):
        s += rec(0x0203, struct.pack('<HHHd', row, 0, 15, row + 1))
    s += formula(0, 1, 6, struct.pack('<BHHHH', 0x25, 0, 0xFFFF, REL, REL) + struct.pack('<BBH', 0x22, 1, 4))
    s += formula(0, 2, 6, struct.pack('<BHH', 0x23, MY_NAME, 0) + struct.pack('<BH', 0x1E, 2) + b'\x05')
    s += formula(0, 3, 6, struct.pack('<BHH', 0x23, WHOLE, 0) + struct.pack('<BBH', 0x22, 1, 4))
    s += formula(3, 2, 1, struct.pack('<BHHHH', 0x25, 0, 1, REL, REL | 0xFF) + struct.pack('<BBH', 0x22, 1, 9))
    s += rec(0x023E, struct.pack('<HHHHHHHHI', 0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0))
    s += rec(0x000A, b'')
    return s


stream = globals_(0)
stream = globals_(len(stream)) + sheet()
with open(sys.argv[1], 'wb') as f:
    f.write(compound_file(stream))
