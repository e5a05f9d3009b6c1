#!/usr/bin/python3
"""Writes the mapping lists of this folder from the public sources installed on a Debian
machine (packages libtcl8.6, locales, python3.11). Run by a developer when a list is to be
re-derived; the build never runs it. Each list names its source in its header; the
deviations this library wants are not applied here but in patches.txt."""

import codecs
import gzip
import os
import sys

TCL = "/usr/share/tcltk/tcl8.6/encoding/"
CHARMAPS = "/usr/share/i18n/charmaps/"
OUT = os.path.dirname(os.path.abspath(__file__))


def tcl_enc(name):
    """Pairs (code, unit) of a Tcl .enc file, main pages only (its trailing R section of extra
    encoder mappings is not read). Unit 0 is 'unmapped' except for code 0."""
    lines = open(TCL + name + ".enc", encoding="ascii").read().split("\n")
    kind = lines[1].strip()
    pages = int(lines[2].split()[2])
    pairs = []
    i = 3
    for _ in range(pages):
        page = int(lines[i], 16)
        i += 1
        data = "".join(lines[i:i + 16])
        i += 16
        for low in range(256):
            unit = int(data[low * 4:low * 4 + 4], 16)
            code = page * 256 + low if kind != "S" else low
            if unit != 0 or code == 0:
                pairs.append((code, unit))
    return pairs


def charmap(name):
    """Pairs (bytes, unit) of a glibc charmap, BMP only."""
    pairs = []
    with gzip.open(CHARMAPS + name + ".gz", "rt", encoding="latin-1") as f:
        inside = False
        for line in f:
            if line.startswith("CHARMAP"):
                inside = True
                continue
            if line.startswith("END CHARMAP"):
                break
            if not inside or not line.startswith("<U"):
                continue
            fields = line.split()
            if ".." in fields[0]:
                continue
            unit = int(fields[0][2:-1], 16)
            if unit > 0xFFFF:
                continue
            code = bytes(int(b, 16) for b in fields[1].split("/x")[1:])
            pairs.append((code, unit))
    return pairs


def python_codec(codec, leads, trails):
    pairs = []
    for lead in leads:
        for trail in trails:
            try:
                text = bytes([lead, trail]).decode(codec)
            except UnicodeDecodeError:
                continue
            if len(text) == 1 and ord(text) <= 0xFFFF:
                pairs.append((lead * 256 + trail, ord(text)))
    return pairs


def write(name, description, source, pairs, width):
    with open(os.path.join(OUT, name + ".txt"), "w", encoding="ascii") as f:
        f.write("# %s\n# source: %s\n# key unit, hexadecimal; keys not listed are not mapped\n"
                % (description, source))
        for code, unit in sorted(pairs):
            f.write("0x%0*X 0x%04X\n" % (width, code, unit))


def main():
    tcl = "Tcl 8.6 encoding file %s.enc (Debian libtcl8.6)"
    write("jis0208", "JIS X 0208, row/cell keys", tcl % "jis0208" + ", main pages only",
          tcl_enc("jis0208"), 4)
    write("jis0212", "JIS X 0212, row/cell keys", tcl % "jis0212", tcl_enc("jis0212"), 4)
    write("jis0201", "JIS X 0201, one byte", tcl % "jis0201", tcl_enc("jis0201"), 2)
    write("ksc5601", "KS C 5601-1987, row/cell keys", tcl % "ksc5601", tcl_enc("ksc5601"), 4)
    write("latin1", "ISO 8859-1", tcl % "iso8859-1", tcl_enc("iso8859-1"), 2)
    for n in range(2, 10):
        write("iso8859-%d" % n, "ISO 8859-%d" % n, tcl % ("iso8859-%d" % n),
              tcl_enc("iso8859-%d" % n), 2)
    write("macroman", "Mac OS Roman", tcl % "macRoman", tcl_enc("macRoman"), 2)
    write("symbol", "Apple Symbol font encoding", tcl % "symbol", tcl_enc("symbol"), 2)
    write("dingbats", "Apple (Zapf) Dingbats font encoding", tcl % "macDingbats",
          tcl_enc("macDingbats"), 2)

    py = "Python %d.%d codec '%%s' (Debian python3.11), every two-byte code decoded" % sys.version_info[:2]
    write("big5", "Big5, two-byte codes (lead, trail)", py % "big5",
          python_codec("big5", range(0xA1, 0xFA), list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))), 4)
    gb = python_codec("gb2312", range(0xA1, 0xFF), range(0xA1, 0xFF))
    write("gb2312", "GB 2312-80, row/cell keys", py % "gb2312" + " from its EUC form",
          [(code & 0x7F7F, unit) for code, unit in gb], 4)

    plane1, plane2 = [], []
    for code, unit in charmap("EUC-TW"):
        if len(code) == 2:
            plane1.append(((code[0] << 8 | code[1]) & 0x7F7F, unit))
        elif len(code) == 4 and code[1] == 0xA2:
            plane2.append(((code[2] << 8 | code[3]) & 0x7F7F, unit))
    src = "glibc charmap EUC-TW (Debian locales), %s"
    write("cns11643-1", "CNS 11643-1992 plane 1, row/cell keys", src % "its two-byte codes", plane1, 4)
    write("cns11643-2", "CNS 11643-1992 plane 2, row/cell keys", src % "its 8E A2 codes", plane2, 4)


main()
