#!/usr/bin/env python3
"""pe_resources.py FILE.exe: prints what a Windows program says about itself,
read from the resource section of the file as Windows reads it.

  version NUMBERS         the fixed file version (a.b.c.d)
  string KEY VALUE        each entry of the version resource's string table
  manifest                then the application manifest, as stored

Only the standard library, so that it runs on any machine that builds the
program. Exits 1 when the file has no resource section, version or manifest.
"""
import struct
import sys

RT_VERSION = 16
RT_MANIFEST = 24


def fail(message):
    sys.exit(f"pe_resources: {message}")


def resources(data):
    """The resources as {(type id, name id): bytes}, first language of each."""
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe : pe + 4] != b"PE\0\0":
        fail("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_size == 0:
        fail("no resource section")
    table = optional + optional_size
    spans = []
    for i in range(sections):
        vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        spans.append((rva, max(vsize, raw_size), raw))

    def offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        fail(f"address {rva:#x} outside every section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for type_id, types in entries(0):
        for name_id, names in entries(types & 0x7FFFFFFF):
            languages = list(entries(names & 0x7FFFFFFF))
            leaf = languages[0][1]
            rva, size = struct.unpack_from("<II", data, base + leaf)
            found[(type_id, name_id)] = data[offset(rva) : offset(rva) + size]
    return found


def version_block(blob, at=0):
    """One node of the version resource: (key, value, children, end)."""
    length, value_length, text = struct.unpack_from("<HHH", blob, at)
    end = at + length
    key_end = at + 6
    while blob[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[at + 6 : key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if text:
        value = blob[pos : pos + 2 * value_length].decode("utf-16-le").rstrip("\0")
        pos += 2 * value_length
    else:
        value = blob[pos : pos + value_length]
        pos += value_length
    children = []
    pos = (pos + 3) & ~3
    while pos < end:
        child = version_block(blob, pos)
        children.append(child)
        pos = (child[3] + 3) & ~3
    return key, value, children, end


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: pe_resources.py FILE.exe")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    found = resources(data)
    version = next((v for (t, _), v in found.items() if t == RT_VERSION), None)
    manifest = next((v for (t, _), v in found.items() if t == RT_MANIFEST), None)
    if version is None or manifest is None:
        fail("no version resource" if version is None else "no manifest")
    key, fixed, children, _ = version_block(version)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed, 0)[0] != 0xFEEF04BD:
        fail("damaged version resource")
    ms, ls = struct.unpack_from("<II", fixed, 8)
    print(f"version {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
    for child in children:
        if child[0] != "StringFileInfo":
            continue
        for table in child[2]:
            for entry in table[2]:
                print(f"string {entry[0]} {entry[1]}")
    print("manifest")
    sys.stdout.write(manifest.decode("utf-8"))


if __name__ == "__main__":
    main()
