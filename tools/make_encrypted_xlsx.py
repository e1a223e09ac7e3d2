#!/usr/bin/env python3
"""Makes password-protected .xlsx files with standard encryption (AES, SHA-1
key derivation with 50000 rounds) from plain packages, for the test fixtures.

    tools/make_encrypted_xlsx.py PLAIN.xlsx OUT.xlsx --bits 128|192|256
        [--password celvane] [--version 3|4] [--seed N]
    tools/make_encrypted_xlsx.py PLAIN.xlsx OUT.xlsx --agile [--password celvane]

--agile writes agile encryption instead (an XML descriptor, SHA-512 with 100000
rounds, AES-256 in CBC mode over 4096-byte segments, an HMAC of the package),
as current office programs write by default.

Runs on Debian's python3 with python3-cryptography (AES) and nothing else. The
compound file is written here too, following the public description of the
format: 512-byte sectors, streams under 4096 bytes in the mini stream. The
same seed gives the same bytes, so fixtures can be made again. Other scripts
import the compound file, the key and the standard encryption from here: they
may give their own AES-ECB and then need no python3-cryptography.
"""
import argparse
import base64
import hashlib
import hmac
import random
import struct
import sys

ALG_IDS = {128: 0x660E, 192: 0x660F, 256: 0x6610}
SPIN_COUNT = 50000
CSP_NAME = "Microsoft Enhanced RSA and AES Cryptographic Provider"

ENDOFCHAIN = 0xFFFFFFFE
FREESECT = 0xFFFFFFFF
FATSECT = 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF
SECTOR = 512
MINI_SECTOR = 64
MINI_CUTOFF = 4096


def derive_key(password, salt, bits):
    h = hashlib.sha1(salt + password.encode("utf-16-le")).digest()
    for i in range(SPIN_COUNT):
        h = hashlib.sha1(struct.pack("<I", i) + h).digest()
    h = hashlib.sha1(h + struct.pack("<I", 0)).digest()
    x1 = hashlib.sha1(bytes(b ^ 0x36 for b in h) + b"\x36" * 44).digest()
    x2 = hashlib.sha1(bytes(b ^ 0x5C for b in h) + b"\x5C" * 44).digest()
    return (x1 + x2)[: bits // 8]


def aes_ecb(key, data):
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def encryption_info(key, bits, salt, verifier, major, encrypt=aes_ecb):
    csp = (CSP_NAME + "\0").encode("utf-16-le")
    header = struct.pack("<8I", 0x24, 0, ALG_IDS[bits], 0x8004, bits, 24, 0, 0) + csp
    verifier_hash = hashlib.sha1(verifier).digest() + b"\0" * 12
    return (
        struct.pack("<HHII", major, 2, 0x24, len(header))
        + header
        + struct.pack("<I", 16)
        + salt
        + encrypt(key, verifier)
        + struct.pack("<I", 20)
        + encrypt(key, verifier_hash)
    )


def encrypted_package(key, package, rng, encrypt=aes_ecb):
    # Random padding, so that a reader that ignores the stored size fails.
    padding = (-len(package)) % 16
    padded = package + bytes(rng.randrange(256) for _ in range(padding))
    return struct.pack("<Q", len(package)) + encrypt(key, padded)


AGILE_SPIN_COUNT = 100000
AGILE_BLOCK_KEYS = {
    "verifier_input": bytes.fromhex("fea7d2763b4b9e79"),
    "verifier_hash": bytes.fromhex("d7aa0f6d3061344e"),
    "key_value": bytes.fromhex("146e0be7abacd0d6"),
    "hmac_key": bytes.fromhex("5fb2ad010cb9e1f6"),
    "hmac_value": bytes.fromhex("a0677f02b22c8433"),
}


def aes_cbc(key, iv, data):
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

    data = data + b"\0" * ((-len(data)) % 16)
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def agile_encryption(package, password, rng):
    def random_bytes(n):
        return bytes(rng.randrange(256) for _ in range(n))

    key_salt = random_bytes(16)
    password_salt = random_bytes(16)
    secret_key = random_bytes(32)
    verifier_input = random_bytes(16)
    hmac_key = random_bytes(64)

    h = hashlib.sha512(password_salt + password.encode("utf-16-le")).digest()
    for i in range(AGILE_SPIN_COUNT):
        h = hashlib.sha512(struct.pack("<I", i) + h).digest()

    def password_key(block):
        return hashlib.sha512(h + AGILE_BLOCK_KEYS[block]).digest()[:32]

    def key_iv(block):
        return hashlib.sha512(key_salt + AGILE_BLOCK_KEYS[block]).digest()[:16]

    encrypted = struct.pack("<Q", len(package))
    for i in range(0, len(package), 4096):
        iv = hashlib.sha512(key_salt + struct.pack("<I", i // 4096)).digest()[:16]
        encrypted += aes_cbc(secret_key, iv, package[i : i + 4096])
    hmac_value = hmac.new(hmac_key, encrypted, hashlib.sha512).digest()

    def b64(data):
        return base64.b64encode(data).decode("ascii")

    common = (
        'saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" '
        'cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512"'
    )
    descriptor = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
        '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
        'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
        '<keyData %s saltValue="%s"/>'
        '<dataIntegrity encryptedHmacKey="%s" encryptedHmacValue="%s"/>'
        '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
        '<p:encryptedKey spinCount="%d" %s saltValue="%s" encryptedVerifierHashInput="%s" '
        'encryptedVerifierHashValue="%s" encryptedKeyValue="%s"/>'
        "</keyEncryptor></keyEncryptors></encryption>"
    ) % (
        common,
        b64(key_salt),
        b64(aes_cbc(secret_key, key_iv("hmac_key"), hmac_key)),
        b64(aes_cbc(secret_key, key_iv("hmac_value"), hmac_value)),
        AGILE_SPIN_COUNT,
        common,
        b64(password_salt),
        b64(aes_cbc(password_key("verifier_input"), password_salt, verifier_input)),
        b64(aes_cbc(password_key("verifier_hash"), password_salt, hashlib.sha512(verifier_input).digest())),
        b64(aes_cbc(password_key("key_value"), password_salt, secret_key)),
    )
    info = struct.pack("<HHI", 4, 4, 0x40) + descriptor.encode("utf-8")
    return info, encrypted


def directory_entry(name, kind, color, left, right, child, start, size):
    encoded = (name + "\0").encode("utf-16-le") if name else b""
    return (
        encoded.ljust(64, b"\0")
        + struct.pack("<HBB", len(encoded), kind, color)
        + struct.pack("<III", left, right, child)
        + b"\0" * 16  # class id
        + b"\0" * 4  # state bits
        + b"\0" * 16  # creation and modification times
        + struct.pack("<IQ", start, size)
    )


def compound_file(streams):
    """A version 3 compound file whose root holds the given (name, bytes) streams,
    in the order given, which must also be their order in the directory tree
    (shorter names first)."""
    sectors = []
    fat = []

    def chain(data):
        if not data:
            return ENDOFCHAIN
        start = len(sectors)
        count = (len(data) + SECTOR - 1) // SECTOR
        for i in range(count):
            sectors.append(data[i * SECTOR : (i + 1) * SECTOR].ljust(SECTOR, b"\0"))
            fat.append(start + i + 1 if i < count - 1 else ENDOFCHAIN)
        return start

    mini = b""
    minifat = []
    placed = []
    for name, data in streams:
        if len(data) < MINI_CUTOFF:
            start = len(mini) // MINI_SECTOR
            count = (len(data) + MINI_SECTOR - 1) // MINI_SECTOR
            minifat += [start + i + 1 if i < count - 1 else ENDOFCHAIN for i in range(count)]
            mini += data.ljust(count * MINI_SECTOR, b"\0")
            placed.append((name, start if data else ENDOFCHAIN, len(data)))
        else:
            placed.append((name, chain(data), len(data)))
    mini_start = chain(mini)
    minifat_bytes = b"".join(struct.pack("<I", e) for e in minifat)
    minifat_bytes += struct.pack("<I", FREESECT) * ((-len(minifat)) % (SECTOR // 4))
    minifat_start = chain(minifat_bytes) if minifat else ENDOFCHAIN
    minifat_count = len(minifat_bytes) // SECTOR if minifat else 0

    # Root, then the streams as a right-leaning chain: black root child, red below.
    root_child = 1 if placed else NOSTREAM
    entries = [directory_entry("Root Entry", 5, 1, NOSTREAM, NOSTREAM, root_child, mini_start, len(mini))]
    for i, (name, start, size) in enumerate(placed):
        right = i + 2 if i + 1 < len(placed) else NOSTREAM
        entries.append(directory_entry(name, 2, 1 if i == 0 else 0, NOSTREAM, right, NOSTREAM, start, size))
    while len(entries) % (SECTOR // 128):
        entries.append(directory_entry("", 0, 0, NOSTREAM, NOSTREAM, NOSTREAM, 0, 0))
    directory_start = chain(b"".join(entries))

    fat_count = 1
    while fat_count * (SECTOR // 4) < len(sectors) + fat_count:
        fat_count += 1
    assert fat_count <= 109
    fat_start = len(sectors)
    for _ in range(fat_count):
        sectors.append(b"")
        fat.append(FATSECT)
    fat += [FREESECT] * (fat_count * (SECTOR // 4) - len(fat))
    fat_bytes = b"".join(struct.pack("<I", e) for e in fat)
    for i in range(fat_count):
        sectors[fat_start + i] = fat_bytes[i * SECTOR : (i + 1) * SECTOR]

    difat = [fat_start + i for i in range(fat_count)] + [FREESECT] * (109 - fat_count)
    header = (
        bytes.fromhex("D0CF11E0A1B11AE1")
        + b"\0" * 16
        + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
        + b"\0" * 6
        + struct.pack("<IIII", 0, fat_count, directory_start, 0)
        + struct.pack("<IIIII", MINI_CUTOFF, minifat_start, minifat_count, ENDOFCHAIN, 0)
        + b"".join(struct.pack("<I", d) for d in difat)
    )
    assert len(header) == SECTOR
    return header + b"".join(sectors)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("plain")
    parser.add_argument("out")
    parser.add_argument("--bits", type=int, choices=sorted(ALG_IDS))
    parser.add_argument("--agile", action="store_true")
    parser.add_argument("--password", default="celvane")
    parser.add_argument("--version", type=int, choices=(3, 4), default=4)
    parser.add_argument("--seed", type=int, default=46)
    args = parser.parse_args()
    if args.agile == (args.bits is not None):
        parser.error("give either --bits or --agile")

    rng = random.Random(args.seed * 1000 + (args.bits or 0))
    with open(args.plain, "rb") as f:
        package = f.read()
    if args.agile:
        info, encrypted = agile_encryption(package, args.password, rng)
    else:
        salt = bytes(rng.randrange(256) for _ in range(16))
        verifier = bytes(rng.randrange(256) for _ in range(16))
        key = derive_key(args.password, salt, args.bits)
        info = encryption_info(key, args.bits, salt, verifier, args.version)
        encrypted = encrypted_package(key, package, rng)
    data = compound_file([("EncryptionInfo", info), ("EncryptedPackage", encrypted)])
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
