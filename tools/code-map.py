#!/usr/bin/env python3
"""Prints a map of the code: lines and files per folder of src/ and server/src/, the includes
that point from a lower layer to a higher one (or into a platform service's internal/ from
outside src/platform/), and the ten longest functions.

Usage: tools/code-map.py [checkout]   (default: the checkout this script lives in)

The function lengths come from matching braces on the text with comments and literals blanked
out, not from a compiler: good enough to find the long ones, not an exact count.
"""
import os
import re
import sys

# The layers of src/, lowest first: a file may include its own layer and those below it.
# text: code points and lines; config: constants; rules: the headless game; platform: the one
# seam to SDL, curl and the OS; logic: the game's data and files; then what draws and plays it.
LAYERS = [
    ["text"],
    ["config"],
    ["rules"],
    ["platform"],
    ["logic"],
    ["objects", "widgets", "sounds"],
    ["scenes"],
    [""],  # src/*.cpp: main, application, resource_manager
]
LAYER_OF = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
CODE = (".cpp", ".h")


def code_files(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(CODE):
                yield os.path.join(folder, name)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def print_sizes(checkout):
    print("== Lines and files per folder (files directly in it; total below it)")
    for top in ("src", "server/src"):
        root = os.path.join(checkout, top)
        if not os.path.isdir(root):
            continue
        own = {}
        for path in code_files(root):
            folder = os.path.relpath(os.path.dirname(path), checkout)
            files, lines = own.get(folder, (0, 0))
            own[folder] = (files + 1, lines + read(path).count("\n"))
        for folder in sorted(own):
            below = [v for k, v in own.items() if k == folder or k.startswith(folder + "/")]
            total_files = sum(v[0] for v in below)
            total_lines = sum(v[1] for v in below)
            print(f"  {folder:32} {own[folder][1]:6} lines {own[folder][0]:4} files"
                  f"   (below: {total_lines:6} lines {total_files:4} files)")


def layer_of(src_relative):
    parts = src_relative.split("/")
    return LAYER_OF.get(parts[0] if len(parts) > 1 else "")


def print_upward_includes(checkout):
    print("== Upward includes (layers, lowest first: "
          + " < ".join("/".join(f or "top" for f in layer) for layer in LAYERS) + ")")
    root = os.path.join(checkout, "src")
    found = 0
    for path in code_files(root):
        source = os.path.relpath(path, root)
        here = layer_of(source)
        for number, line in enumerate(read(path).splitlines(), 1):
            match = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not match or "/" not in match.group(1):
                continue
            there = layer_of(match.group(1))
            if here is not None and there is not None and there > here:
                print(f"  src/{source}:{number} -> {match.group(1)}")
                found += 1
            elif "/internal/" in match.group(1) and not source.startswith("platform/"):
                print(f"  src/{source}:{number} -> {match.group(1)} (a service's own part)")
                found += 1
    print(f"  ({found} upward)")


def blank_comments_and_literals(text):
    """The text with comments, strings and characters replaced by spaces, newlines kept."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == 'R' and text.startswith('"', i + 1) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = ")" + text[i + 2:open_paren] + '"'
            end = text.find(delimiter, open_paren)
            end = n if end < 0 else end + len(delimiter)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and text[i - 1].isdigit():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


CONTROL = re.compile(r"^\s*(if|for|while|switch|catch|do|else|return|try)\b")
SIGNATURE_END = re.compile(r"\)\s*(const|noexcept(\s*\([^)]*\))?|override|final|mutable|&&|&|->[^{;()]*|\s)*$")
INITIALISERS = re.compile(r"\)\s*:(?!:)")
NAME = re.compile(r"([~\w:<>=!+\-*/\[\]]+)\s*\($")


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


def function_name(header):
    """The name before the parameter list of a header such as 'int A::f(int x) const'."""
    depth = 0
    for i in range(len(header) - 1, -1, -1):
        if header[i] == ")":
            depth += 1
        elif header[i] == "(":
            depth -= 1
            if depth == 0:
                match = NAME.search(header[:i + 1])
                if match and match.group(1) not in ("operator",):
                    before = header[:i].rstrip()
                    # An initialiser list: the name is before the first ') :'.
                    if INITIALISERS.search(header[:i]):
                        return function_name(INITIALISERS.split(header[:i], 1)[0] + ")")
                    return match.group(1) or before.split()[-1]
    return header.strip().split("\n")[-1][:40]


def functions(text):
    """(name, first line, lines) of every function body outside other function bodies."""
    found = []
    header_start = 0
    parens = 0
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "(":
            parens += 1
        elif c == ")":
            parens -= 1
        elif c in ";}":
            header_start = i + 1
            parens = 0
        elif c == "{" and parens > 0:
            i = matching_brace(text, i) + 1  # an argument in braces
            continue
        elif c == "{":
            header = text[header_start:i]
            flat = " ".join(header.split())
            if INITIALISERS.search(flat) and re.search(r"[\w>]\s*$", flat):
                # A member initialised with braces inside a constructor's initialiser list.
                i = matching_brace(text, i) + 1
                continue
            is_function = (SIGNATURE_END.search(flat) or
                           (INITIALISERS.search(flat) and re.search(r"[)}]\s*$", flat)))
            if is_function and not CONTROL.match(flat) and "=" not in flat.split("(")[0]:
                end = matching_brace(text, i)
                offset = len(header) - len(header.lstrip())
                first = text.count("\n", 0, header_start + offset) + 1
                last = text.count("\n", 0, end) + 1
                found.append((function_name(flat), first, last - first + 1))
                i = end + 1
                header_start = i
                continue
            if re.search(r"\b(namespace|class|struct|union|extern)\b", flat) and "=" not in flat:
                header_start = i + 1  # look inside for member functions
            else:
                i = matching_brace(text, i) + 1  # an initialiser, an enum or a lambda
                header_start = i
                continue
        i += 1
    return found


def print_longest_functions(checkout, count=10):
    print(f"== The {count} longest functions (lines, from signature to closing brace)")
    everything = []
    for top in ("src", "server/src"):
        root = os.path.join(checkout, top)
        if not os.path.isdir(root):
            continue
        for path in code_files(root):
            text = blank_comments_and_literals(read(path))
            for name, line, length in functions(text):
                everything.append((length, f"{os.path.relpath(path, checkout)}:{line}", name))
    everything.sort(key=lambda entry: (-entry[0], entry[1]))
    for length, where, name in everything[:count]:
        print(f"  {length:4}  {where:44} {name}")


def main():
    checkout = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    print_sizes(checkout)
    print_upward_includes(checkout)
    print_longest_functions(checkout)


if __name__ == "__main__":
    main()
