#!/usr/bin/env python3
"""Compiles every product source for Windows with the MinGW-w64 cross compiler.

Usage: windows_compile_check.py SOURCE_DIR BUILD_DIR/compile_commands.json [PATH_REGEX]
(with PATH_REGEX only the sources whose path matches, and the list is not compared)

Each source of the programs (not the tests', benchmarks' or the local portal's) is checked for syntax
and types (-fsyntax-only) against the Linux build's Qt headers, with the compiler's Windows headers
(<windows.h>, <tlhelp32.h>, <winsock2.h>, <sql.h>, ...) and _WIN32 defined, hence Q_OS_WIN; without
the precompiled header, so that every source has to include what it uses. The libraries are built as
unity sources on Linux: their batches in compile_commands.json are opened up into the sources they
include. The third-party headers (OpenSSL, libxlsxwriter, QtKeychain, zlib, MariaDB Connector/C)
come from a folder of links made here, so that the build machine's C library headers stay out.

The sources with a Windows branch are listed below (WINDOWS_SOURCES): the check fails when one of them
is not compiled (the build lost it) or when a source with a Windows branch is not listed (the list is
behind). What this cannot see: Qt's own Windows-only declarations, MSVC's dialect and warnings,
linking, and anything at run time; the cross build (scripts/windows.sh) does.
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

COMPILERS = ("x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++")
PRODUCT_EXCLUDED = ("tests/", "bench/", "portal/", "build/")
WINDOWS_BRANCH = re.compile(r"Q_OS_WIN|_WIN32")
# The product sources with code of their own for Windows.
WINDOWS_SOURCES = {
    "app/ProcessCount.cpp",
    "app/ProxyBridge.cpp",
    "app/ProxyPasswordStore.cpp",
    "app/VersionInfo.cpp",
    "ferrolink/ClientStream.cpp",
    "ferrolink/ParentLink.cpp",
    "import/NorvexConnection.cpp",
    "ui/NarrowPath.cpp",
    "updater/FileAside.cpp",
    "updater/ProcessControl.cpp",
    "updater/ProcessNames.cpp",
    "updater/ReleaseKey.cpp",
    "updater/UpdateSequence.cpp",
    "updater/UpdaterFolders.cpp",
    "updater/main.cpp",
}
# System folders of the Linux build: the cross compiler brings its own C and C++ library headers.
SYSTEM_FOLDERS = ("/usr/include", "/usr/local/include", "/usr/include/x86_64-linux-gnu")
# Third-party headers the sources include, taken from the system folders into a folder of their own.
THIRD_PARTY = ("openssl", "xlsxwriter.h", "xlsxwriter", "qt6keychain", "zlib.h", "zconf.h", "mariadb",
               "mysql")
# Definitions of the Linux build that the Windows build does not have.
LINUX_ONLY_DEFINITIONS = ("-DDOMARIX_HAS_XCB",)
# As the Windows build defines them (the root CMakeLists.txt).
FLAGS = ["-fsyntax-only", "-std=c++20", "-DUNICODE", "-D_UNICODE", "-DWIN32_LEAN_AND_MEAN", "-DNOMINMAX",
         "-Wall", "-Wextra", "-Werror",
         # Qt's headers declare functions dllimport once and not again; harmless here.
         "-Wno-attributes"]
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def third_party_folder(target):
    """Links to the third-party headers of the system folders; a folder found in two (OpenSSL's
    configuration headers live in the architecture folder) is merged file by file."""
    for base in SYSTEM_FOLDERS:
        for name in THIRD_PARTY:
            source = os.path.join(base, name)
            link = os.path.join(target, name)
            if os.path.isdir(source):
                os.makedirs(link, exist_ok=True)
                for entry in os.listdir(source):
                    if not os.path.lexists(os.path.join(link, entry)):
                        os.symlink(os.path.join(source, entry), os.path.join(link, entry))
            elif os.path.isfile(source) and not os.path.lexists(link):
                os.symlink(source, link)
    return target


def product_sources(source_dir, entries):
    """(relative path, compile entry) of every product source, unity batches opened up."""
    seen = {}
    for entry in entries:
        files = [entry["file"]]
        if "/Unity/unity_" in entry["file"]:
            with open(entry["file"], encoding="utf-8") as f:
                files = UNITY_INCLUDE.findall(f.read())
        for file in files:
            path = os.path.relpath(file, source_dir)
            if path.startswith("..") or path.startswith(PRODUCT_EXCLUDED):
                continue
            seen.setdefault(path, (file, entry))
    return seen


def cross_arguments(entry, third_party):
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
        elif a.startswith("-D") and a not in LINUX_ONLY_DEFINITIONS:
            out.append(a)
        i += 1
    return out + ["-idirafter", third_party]


def main():
    source_dir, commands = os.path.abspath(sys.argv[1]), sys.argv[2]
    compiler = next((c for c in COMPILERS if shutil.which(c)), None)
    if compiler is None:
        print("no MinGW-w64 C++ compiler (Debian package g++-mingw-w64-x86-64-posix); scripts/deps.sh installs it")
        return 1
    with open(commands, encoding="utf-8") as f:
        sources = product_sources(source_dir, json.load(f))
    if not sources:
        print("no product sources found in", commands)
        return 1

    problems = []
    if len(sys.argv) > 3:
        only = re.compile(sys.argv[3])
        sources = {p: s for p, s in sources.items() if only.search(p)}
    else:
        for path in sorted(WINDOWS_SOURCES - sources.keys()):
            problems.append(f"{path}: listed as a Windows source, but the build does not compile it")
        for path, (file, _) in sorted(sources.items()):
            with open(file, encoding="utf-8") as f:
                if WINDOWS_BRANCH.search(f.read()) and path not in WINDOWS_SOURCES:
                    problems.append(f"{path}: has a Windows branch but is not in WINDOWS_SOURCES of "
                                    f"{os.path.basename(sys.argv[0])}")

    with tempfile.TemporaryDirectory(prefix="windows-check-") as tmp:
        third_party = third_party_folder(tmp)

        def check(item):
            path, (file, entry) = item
            run = subprocess.run([compiler] + FLAGS + cross_arguments(entry, third_party) + [file],
                                 cwd=entry["directory"], capture_output=True, text=True)
            return path, run.returncode, run.stderr

        failed = 0
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            for path, code, errors in pool.map(check, sorted(sources.items())):
                mark = "W" if path in WINDOWS_SOURCES else " "
                print(("ok     " if code == 0 else "FAILED ") + mark + " " + path)
                if code != 0:
                    failed += 1
                    print(errors)
    print(f"{len(sources) - failed} of {len(sources)} product sources compile for Windows ({compiler}); "
          f"{len(WINDOWS_SOURCES & sources.keys())} of them with a Windows branch")
    for problem in problems:
        print("FAILED", problem)
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
