"""Runs clang-tidy over the translation units of a compile database, a few at a time, and
remembers the clean ones: a unit whose preprocessed text, command line, clang-tidy options and
configuration match an earlier clean run is not checked again. Prints clang-tidy's output for
each unit with a finding; exits with 1 when there was any.

Usage: lint_files.py BUILD_DIR ROOT_REGEX [FILE_REGEX]
Environment: LINT_JOBS (default 2), LINT_CACHE (a folder; empty turns the memory off),
CLANG_TIDY (default clang-tidy-16).
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLANG_TIDY = os.environ.get("CLANG_TIDY", "clang-tidy-16")
# Function templates are parsed when a unit instantiates them: the bodies of the many that the
# system's headers declare and this unit never uses are not built and walked for nothing. Ours
# are checked where they are used; one used nowhere is dead code.
EXTRA_ARGS = ["--extra-arg=-fdelayed-template-parsing"]
# clang-tidy counts the warnings it found in system headers and did not show.
NOT_SHOWN = re.compile(r"^\d+ warnings? generated\.\n", re.MULTILINE)


def units(build_dir, pattern):
    """(file, directory, arguments) of each unit whose file matches, each file once."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    seen = {}
    for entry in database:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path in seen or not re.search(pattern, path):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        seen[path] = (path, entry["directory"], arguments)
    return sorted(seen.values())


def preprocessed(directory, arguments):
    """The unit as the compiler sees it after the preprocessor, or None when that fails."""
    command = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument != "-c":
            command.append(argument)
    result = subprocess.run(command + ["-E", "-o", "-"], cwd=directory, capture_output=True)
    return result.stdout if result.returncode == 0 else None


def run(build_dir, header_filter, fixed_key, cache, unit):
    """(file, output or None when clean, whether the memory answered)."""
    path, directory, arguments = unit
    key = None
    if cache:
        text = preprocessed(directory, arguments)
        if text is not None:
            digest = hashlib.sha256(fixed_key)
            # Paths of this checkout are left out, so that other checkouts share the memory.
            digest.update(" ".join(arguments).replace(ROOT, "<root>").encode())
            digest.update(text.replace(ROOT.encode(), b"<root>"))
            key = os.path.join(cache, digest.hexdigest())
            if os.path.exists(key):
                return path, None, True
    result = subprocess.run(
        [CLANG_TIDY, "-p", build_dir, "-quiet", "-header-filter=" + header_filter, *EXTRA_ARGS,
         path],
        capture_output=True, text=True)
    if result.returncode != 0:
        return path, NOT_SHOWN.sub("", result.stdout + result.stderr), False
    if key:
        os.makedirs(cache, exist_ok=True)
        with open(key, "w", encoding="utf-8"):
            pass
    return path, None, False


def fixed_key(header_filter):
    """What every unit's result depends on besides the unit: the tool, the configuration files
    and this script."""
    digest = hashlib.sha256()
    version = subprocess.run([CLANG_TIDY, "--version"], capture_output=True, check=True).stdout
    digest.update(version)
    digest.update(header_filter.replace(ROOT, "<root>").encode())
    for folder, _, files in os.walk(ROOT):
        if os.path.relpath(folder, ROOT).split(os.sep)[0] in ("build", ".git", "node_modules"):
            continue
        if ".clang-tidy" in files:
            digest.update(os.path.relpath(folder, ROOT).encode())
            with open(os.path.join(folder, ".clang-tidy"), "rb") as f:
                digest.update(f.read())
    with open(os.path.abspath(__file__), "rb") as f:
        digest.update(f.read())
    return digest.digest()


def main():
    build_dir, header_filter = sys.argv[1], sys.argv[2]
    pattern = sys.argv[3] if len(sys.argv) > 3 else header_filter
    jobs = int(os.environ.get("LINT_JOBS") or 2)
    cache = os.environ.get("LINT_CACHE", "")
    todo = units(build_dir, pattern)
    if not todo:
        sys.exit(f"lint: no translation unit matches {pattern}")
    key = fixed_key(header_filter) if cache else b""
    start = time.monotonic()
    failed = []
    remembered = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for path, output, cached in pool.map(
                lambda unit: run(build_dir, header_filter, key, cache, unit), todo):
            remembered += cached
            if output is not None:
                failed.append(path)
                print(f"lint: {os.path.relpath(path, ROOT)}\n{output}", flush=True)
    print(f"lint: {len(todo)} files, {len(todo) - remembered} checked, {remembered} clean before, "
          f"{len(failed)} with findings, {time.monotonic() - start:.0f} s")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
