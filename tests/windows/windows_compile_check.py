#!/usr/bin/env python3
"""Compiles the Windows branches of the product sources with the MinGW-w64 cross compiler.

Usage: windows_compile_check.py SOURCE_DIR BUILD_DIR/compile_commands.json

There is no Qt for Windows on these machines, so each source is only checked for syntax and types
(-fsyntax-only) against the Linux build's Qt headers, with the compiler's Windows headers
(<windows.h>, <tlhelp32.h>, <winsock2.h>, <sql.h>, ...) and _WIN32 defined, hence Q_OS_WIN. The
sources checked are the program's (not the tests', benchmarks' or the local portal's) that have a
Windows branch or include a POSIX or the ODBC header; their include folders and definitions are the ones of the
Linux build (compile_commands.json). What this cannot see: Qt's own Windows-only declarations
(qt_windows.h and the like), MSVC's dialect and warnings, linking, and anything at run time.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

COMPILERS = ("x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++")
PRODUCT_EXCLUDED = ("tests/", "bench/", "portal/", "build/")
# A Windows branch, a POSIX header, or the ODBC headers (whose calls differ under UNICODE).
WINDOWS_OR_POSIX = re.compile(
    r"Q_OS_WIN|_WIN32|#\s*include\s*<(unistd|fcntl|csignal|signal|pwd|dlfcn|poll|termios|sys/|arpa/|netinet/"
    r"|sql\.h|sqlext\.h)")
# System folders of the Linux build: the cross compiler brings its own C and C++ library headers.
SYSTEM_FOLDERS = ("/usr/include", "/usr/local/include", "/usr/include/x86_64-linux-gnu")
# As the Windows build defines them (the root CMakeLists.txt).
FLAGS = ["-fsyntax-only", "-std=c++20", "-DUNICODE", "-D_UNICODE", "-DWIN32_LEAN_AND_MEAN", "-DNOMINMAX",
         "-Wall", "-Wextra", "-Werror",
         # Qt's headers declare functions dllimport once and not again; harmless here.
         "-Wno-attributes"]


def checked_sources(source_dir, entries):
    for entry in entries:
        path = os.path.relpath(entry["file"], source_dir)
        if path.startswith("..") or path.startswith(PRODUCT_EXCLUDED):
            continue
        with open(entry["file"], encoding="utf-8") as f:
            if WINDOWS_OR_POSIX.search(f.read()):
                yield path, entry


def cross_arguments(entry):
    """The include folders and definitions of the Linux compile command, fit for the cross compiler."""
    args = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    out = []
    i = 1
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem"):
            folder = args[i + 1]
            i += 2
            if folder not in SYSTEM_FOLDERS and "/mkspecs/" not in folder:
                out += [a, folder]
            continue
        if a.startswith("-I") and len(a) > 2:
            if a[2:] not in SYSTEM_FOLDERS:
                out.append(a)
        elif a.startswith("-D"):
            out.append(a)
        i += 1
    return out


def main():
    source_dir, commands = sys.argv[1], sys.argv[2]
    compiler = next((c for c in COMPILERS if shutil.which(c)), None)
    if compiler is None:
        print("no MinGW-w64 C++ compiler (Debian package g++-mingw-w64-x86-64-posix); scripts/deps.sh installs it")
        return 1
    with open(commands, encoding="utf-8") as f:
        entries = json.load(f)
    sources = sorted(checked_sources(source_dir, entries), key=lambda s: s[0])
    if not sources:
        print("no sources with Windows branches found in", commands)
        return 1

    def check(item):
        path, entry = item
        run = subprocess.run([compiler] + FLAGS + cross_arguments(entry) + [entry["file"]],
                             cwd=entry["directory"], capture_output=True, text=True)
        return path, run.returncode, run.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, code, errors in pool.map(check, sources):
            print(("ok      " if code == 0 else "FAILED  ") + path)
            if code != 0:
                failed += 1
                print(errors)
    print(f"{len(sources) - failed} of {len(sources)} sources compile for Windows ({compiler})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
