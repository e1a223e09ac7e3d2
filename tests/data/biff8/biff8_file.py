"""Pieces of hand-made BIFF8 workbook streams and the compound file that holds
one, shared by the fixture scripts beside this file."""
import struct


def rec(rid, body):
    return struct.pack('<HH', rid, len(body)) + body


def u16str(text, length_bytes=1):
    # BIFF8 unicode string: count, option byte (1 = 16-bit chars), chars
    count = struct.pack('<B', len(text)) if length_bytes == 1 else struct.pack('<H', len(text))
    return count + b'\x01' + text.encode('utf-16-le')


def bof(kind):
    return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x1FD2, 0x07CD, 0, 0x0006))


def font():
    return rec(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + u16str('Arial'))


def xf(fmt, style):
    # font 0, format, type/protection (style XF: 0xFFF5), alignment..., borders, colours
    typ = 0xFFF5 if style else 0x0001
    attrs = 0 if style else 0xFC  # cell XFs that set their own number format
    return rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, fmt, typ, 0x20, 0, 0, attrs, 0, 0, 0x20C0))


def compound_file(stream):
    """A compound file: sector 0 the FAT, then the stream "Workbook", then the directory."""
    stream += b'\0' * max(0, 4096 - len(stream))  # past the mini-stream cutoff
    sec = 512
    nstream = (len(stream) + sec - 1) // sec
    size = len(stream)
    stream += b'\0' * (nstream * sec - len(stream))
    dir_sector = 1 + nstream
    fat = [0xFFFFFFFD] + [i + 2 for i in range(nstream - 1)] + [0xFFFFFFFE] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    header = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16
    header += struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6
    header += struct.pack('<IIIIIIIII', 0, 1, dir_sector, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    header += struct.pack('<I', 0) + struct.pack('<I', 0xFFFFFFFF) * 108

    def entry(name, typ, child, start, length):
        n = name.encode('utf-16-le') + b'\0\0'
        return (n + b'\0' * (64 - len(n)) +
                struct.pack('<HBBIII', len(n), typ, 1, 0xFFFFFFFF, 0xFFFFFFFF, child) + b'\0' * 16 +
                b'\0' * 4 + b'\0' * 16 + struct.pack('<IQ', start, length))

    directory = entry('Root Entry', 5, 1, 0xFFFFFFFE, 0) + entry('Workbook', 2, 0xFFFFFFFF, 1, size)
    directory += b'\0' * (sec - len(directory))
    return header + struct.pack('<128I', *fat) + stream + directory
