#!/usr/bin/env python3
"""Usage: make_framed_link.py OUT.xls. Writes framed_link.xls: hyperlinks that
open in a named target frame, as Excel stores a link whose frame is "_blank".
A1 (flags 0x83): the frame, then the URL moniker. A2 (flags 0x9F): display
name, frame, URL moniker and a location. A3 (flags 0x103): the target saved as
a plain string instead of a moniker."""
import struct, sys

from biff8_file import bof, compound_file, font, rec, u16str, xf

LINK_CLSID = bytes.fromhex('D0C9EA79F9BACE118C8200AA004BA90B')
URL_MONIKER = bytes.fromhex('E0C9EA79F9BACE118C8200AA004BA90B')


def hstring(text):
    # count of UTF-16 units including the terminating null, then the units
    return struct.pack('<I', len(text) + 1) + text.encode('utf-16-le') + b'\0\0'


def url_moniker(url):
    data = url.encode('utf-16-le') + b'\0\0'
    return URL_MONIKER + struct.pack('<I', len(data)) + data


def hlink(row, flags, parts):
    return rec(0x01B8, struct.pack('<HHHH', row, row, 0, 0) + LINK_CLSID + struct.pack('<II', 2, flags) + parts)


def globals_(sheet_offset):
    g = bof(0x0005) + rec(0x0042, struct.pack('<H', 1200))
    g += rec(0x003D, struct.pack('<hhHHHHHHH', 0, 0, 0x3000, 0x2000, 0x38, 0, 0, 1, 0x258))
    g += b''.join(font() for _ in range(4))
    g += b''.join(xf(0, True) for _ in range(15)) + xf(0, False)
    g += rec(0x0293, struct.pack('<HBB', 0x8000, 0, 0xFF))
    g += rec(0x0085, struct.pack('<IBB', sheet_offset, 0, 0) + u16str('Links'))
    g += rec(0x000A, b'')
    return g


def label(row, text):
    return rec(0x0204, struct.pack('<HHH', row, 0, 15) + u16str(text, 2))


def sheet():
    s = bof(0x0010) + rec(0x0200, struct.pack('<IIHHH', 0, 3, 0, 1, 0))
    s += label(0, 'framed') + label(1, 'shown') + label(2, 'as text')
    s += rec(0x023E, struct.pack('<HHHHHHHHI', 0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0))
    s += hlink(0, 0x83, hstring('_blank') + url_moniker('https://example.org/framed'))
    s += hlink(1, 0x9F, hstring('shown') + hstring('_blank') + url_moniker('https://example.org/page') +
               hstring('part'))
    s += hlink(2, 0x103, hstring('https://example.org/as-text'))
    s += rec(0x000A, b'')
    return s


stream = globals_(0)
stream = globals_(len(stream)) + sheet()
with open(sys.argv[1], 'wb') as f:
    f.write(compound_file(stream))
