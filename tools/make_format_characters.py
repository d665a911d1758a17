#!/usr/bin/env python3
"""Writes src/text/format_characters.h: the code point ranges of Unicode's general category
Cf (format characters: bidi controls, zero-width characters, the soft hyphen…), which names
may not hold. Reads UnicodeData.txt from Debian's unicode-data package.

Usage: tools/make_format_characters.py [UnicodeData.txt] > src/text/format_characters.h
"""
import sys

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt"
ranges = []
version = ""
with open(source, encoding="ascii") as data:
    for line in data:
        fields = line.split(";")
        if fields[2] != "Cf":
            continue
        code = int(fields[0], 16)
        if ranges and ranges[-1][1] + 1 == code:
            ranges[-1][1] = code
        else:
            ranges.append([code, code])

print("#pragma once")
print()
print("#include <array>")
print()
print("struct CodePointRange {")
print("    char32_t first;")
print("    char32_t last;")
print("};")
print()
print("// Unicode's format characters (general category Cf), as ranges of code points, lowest first.")
print("// Made by tools/make_format_characters.py from UnicodeData.txt (Debian's unicode-data).")
print(f"inline constexpr std::array<CodePointRange, {len(ranges)}> FORMAT_CHARACTERS{{{{")
for low, high in ranges:
    print(f"    {{0x{low:04X}, 0x{high:04X}}},")
print("}};")
