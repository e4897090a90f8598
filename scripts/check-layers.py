#!/usr/bin/env python3
"""Fails when an #include or a target_link_libraries points up or sideways between layers.

Every C++ file of the project belongs to one layer, found by its path in LAYERS; a layer may use
the layers it names there, and whatever those may use in turn. A CMake target belongs to the
layer named in TARGETS, or else to the layer of its sources; it may link only targets of the
layers its own layer may use, and all its sources must belong to its layer.

Usage: scripts/check-layers.py   (from anywhere; exit status 1 when anything is wrong)
"""

import fnmatch
import re
import sys
from pathlib import Path

# ---------------------------------------------------------------------------------------------
# The rules. Adjust them here when files or targets move.

# Layer name -> (paths relative to the repository root, the layers it may use). A path ending
# in "/" covers everything under it; otherwise it names a file, or with "*" files alike. The
# longest matching path decides a file's layer.
LAYERS = {
    # The app's code.
    "platform": (["src/platform/"], []),
    "ui": (["src/ui/"], []),
    "tools": (["src/tools/"], ["platform", "ui"]),
    "screens": (["src/screens/"], ["tools", "ui", "platform"]),
    # The app: main(), MyApp and the theme.
    "app": (["src/app/"],
            ["screens"]),
    # Test support, one fixture per layer: the store's, the kit's, the whole window's, over a
    # wait for an idle event loop that needs Qt Core only (the gallery renders with it too).
    "test-support-idle": (["tests/support/Idle.h"], []),
    "test-support-platform": (["tests/support/TempDataHome.*", "tests/support/StreamCapture.h",
                               "tests/support/SharedProjectFile.h"],
                              ["platform", "test-support-idle"]),
    "test-support-ui": (["tests/support/KitTest.h"], ["ui", "test-support-idle"]),
    "test-support-app": (["tests/support/AppFixture.*", "tests/support/OpenByName.h"],
                         ["app", "test-support-ui", "test-support-platform"]),
    # Each layer's tests, with that layer's fixture.
    "test-ui": (["tests/ui/"], ["ui", "test-support-ui"]),
    "test-platform": (["tests/platform/", "tests/windows/"], ["platform", "test-support-platform"]),
    "test-tools": (["tests/tools/"], ["tools", "test-support-ui", "test-support-platform"]),
    "test-screens": (["tests/screens/"], ["app", "test-support-app"]),
    # The program as a whole, in processes of its own.
    "test-app": (["tests/app/"], ["platform", "test-support-platform"]),
    # Programs beside the app.
    "bench": (["bench/"], ["app", "test-support-idle"]),
    "gallery": (["scripts/gallery/"], ["app", "test-support-idle"]),
    "assetgen": (["scripts/assetgen/"], []),
}

# Targets whose layer is fixed by name; any other target of ours takes the layer of its sources.
TARGETS = {
    "voq_platform": "platform",
    "voq_ui": "ui",
    "voq_tools": "tools",
    "voq_screens": "screens",
    "voq_app": "app",
    "voq": "app",
    "voq_instance": "platform",
    "voq_test_platform": "test-support-platform",
    "voq_test_ui": "test-support-ui",
    "voq_test_app": "test-support-app",
}
# Targets that carry only build settings and may be linked from any layer.
NEUTRAL_TARGETS = {"voq_warnings"}
# Only targets with this prefix are ours; Qt6::Widgets, shell32 and the like are not checked.
OUR_TARGET_PREFIX = "voq"

# Functions of ours that make a target: name -> (the argument keywords naming its sources, the
# keyword naming extra libraries, the libraries the function always links).
TARGET_HELPERS = {
    "voq_add_test": ("SOURCES", "LIBS", ["voq_warnings"]),
}

# Where quoted includes are looked up after the including file's own directory (the
# target_include_directories of our targets).
INCLUDE_ROOTS = ["src", "tests"]
# Generated files that exist only in the build tree.
GENERATED_INCLUDES = re.compile(r"(\.moc|^moc_.*\.cpp|^ui_.*\.h|^qrc_.*\.cpp|^voq_version\.h)$")

# Where the sources and build files are; build trees are never scanned.
SOURCE_DIRS = ["src", "tests", "bench", "scripts"]
CXX_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}

# ---------------------------------------------------------------------------------------------

ROOT = Path(__file__).resolve().parent.parent
problems = []


def report(where, message):
    problems.append(f"{where}: {message}")


def closure():
    """Every layer's usable layers, following the table's arrows transitively."""
    usable = {}
    for layer in LAYERS:
        seen, todo = set(), list(LAYERS[layer][1])
        while todo:
            other = todo.pop()
            if other in seen:
                continue
            if other not in LAYERS:
                sys.exit(f"check-layers: layer {layer} names an unknown layer {other}")
            seen.add(other)
            todo.extend(LAYERS[other][1])
        usable[layer] = seen
    return usable


USABLE = closure()


def may_use(user, used):
    return used == user or used in USABLE[user]


def matches(pattern, rel):
    if pattern.endswith("/"):
        return rel.startswith(pattern)
    return fnmatch.fnmatchcase(rel, pattern)


def layer_of(rel):
    """The layer of a path relative to the root, or None when no rule covers it."""
    best, best_len = None, -1
    for layer, (paths, _) in LAYERS.items():
        for pattern in paths:
            if matches(pattern, rel) and len(pattern) > best_len:
                best, best_len = layer, len(pattern)
    return best


def relative(path):
    return path.resolve().relative_to(ROOT).as_posix()


def source_files():
    for top in SOURCE_DIRS:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in CXX_SUFFIXES and path.is_file():
                yield path


def build_files():
    for top in SOURCE_DIRS:
        for path in sorted((ROOT / top).rglob("*")):
            if path.is_file() and (path.name == "CMakeLists.txt" or path.suffix == ".cmake"):
                yield path


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def resolve_include(path, name, quoted):
    candidates = ([path.parent / name] if quoted else []) + [ROOT / r / name for r in INCLUDE_ROOTS]
    for candidate in candidates:
        if candidate.is_file():
            return candidate
    return None


def check_includes():
    for path in source_files():
        rel = relative(path)
        layer = layer_of(rel)
        if layer is None:
            report(f"{rel}:1", "belongs to no layer; add its directory to LAYERS in scripts/check-layers.py")
            continue
        for number, text in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(text)
            if not match:
                continue
            quoted, name = match.group(1) == '"', match.group(2)
            target = resolve_include(path, name, quoted)
            if target is None:
                if quoted and not GENERATED_INCLUDES.search(Path(name).name):
                    report(f"{rel}:{number}", f'"{name}" is not a file of the project')
                continue  # Qt, the system, or generated
            used = layer_of(relative(target))
            if used is None:
                report(f"{rel}:{number}", f'"{name}" belongs to no layer')
            elif not may_use(layer, used):
                report(f"{rel}:{number}", f'{layer} must not include "{name}" ({used}); '
                       f"{layer} may use: {', '.join(sorted(USABLE[layer])) or 'Qt only'}")


# CMake: just enough to read our own build files, which keep to plain calls.
COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "MODULE", "OBJECT", "WIN32",
            "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL", "MANUAL_FINALIZATION", "IMPORTED", "GLOBAL"}


def strip_comments(text):
    return "\n".join(re.sub(r"#.*", "", line) for line in text.splitlines())


def commands(path):
    """(name, args, line) of every call in a CMake file."""
    text = strip_comments(path.read_text(encoding="utf-8"))
    pos = 0
    while True:
        match = COMMAND.search(text, pos)
        if not match:
            return
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        body = text[match.end():end - 1]
        line = text.count("\n", 0, match.start()) + 1
        yield match.group(1).lower(), body.split(), line
        pos = end


class Target:
    def __init__(self, name, where):
        self.name, self.where = name, where
        self.sources = []   # (relative path, where)
        self.links = []     # (library, where)


def expand(arg, directory):
    arg = arg.strip('"')
    for var in ("CMAKE_SOURCE_DIR", "PROJECT_SOURCE_DIR"):
        arg = arg.replace("${" + var + "}", str(ROOT))
    arg = arg.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(directory))
    return arg


def add_sources(target, args, path, line):
    # Included .cmake files run in the directory of the CMakeLists.txt that includes them.
    directory = path.parent
    for arg in args:
        arg = expand(arg, directory)
        if "$" in arg or arg in KEYWORDS:
            continue
        source = (directory / arg).resolve()
        if source.suffix in CXX_SUFFIXES:
            target.sources.append((relative(source), f"{relative(path)}:{line}"))


def read_targets():
    targets = {}

    def target(name, where):
        return targets.setdefault(name, Target(name, where))

    for path in build_files():
        for name, args, line in commands(path):
            where = f"{relative(path)}:{line}"
            if not args or "$" in args[0]:
                continue  # the helpers' own bodies, e.g. target_link_libraries(${name} ...)
            if name in ("add_library", "qt_add_library", "add_executable", "qt_add_executable"):
                add_sources(target(args[0], where), args[1:], path, line)
            elif name == "target_sources":
                add_sources(target(args[0], where), args[1:], path, line)
            elif name == "target_link_libraries":
                t = target(args[0], where)
                t.links += [(lib, where) for lib in args[1:] if lib not in KEYWORDS]
            elif name in TARGET_HELPERS:
                source_kw, libs_kw, always = TARGET_HELPERS[name]
                t = target(args[0], where)
                groups, current = {}, None
                for arg in args[1:]:
                    if arg in (source_kw, libs_kw, "FIXTURE"):
                        current = arg
                    elif current:
                        groups.setdefault(current, []).append(arg)
                add_sources(t, groups.get(source_kw, []), path, line)
                libs = always + groups.get("FIXTURE", []) + groups.get(libs_kw, [])
                t.links += [(lib, where) for lib in libs]
    return targets


def target_layers(targets):
    """The layer of each of our targets, reporting targets whose sources span layers."""
    layers = {}
    for t in targets.values():
        source_layers = {}
        for rel, where in t.sources:
            source_layers.setdefault(layer_of(rel), []).append((rel, where))
        if t.name in TARGETS:
            layer = TARGETS[t.name]
        else:
            # The one layer that may use all the others, when there is one.
            tops = [l for l in source_layers if l and all(may_use(l, o) for o in source_layers if o)]
            layer = tops[0] if len(tops) == 1 else None
        layers[t.name] = layer
        for other, files in sorted(source_layers.items(), key=lambda kv: str(kv[0])):
            for rel, where in files:
                if layer is None:
                    report(where, f"{t.name} mixes files of layers "
                           f"{', '.join(sorted(str(l) for l in source_layers))}: {rel}")
                elif other != layer and t.name in TARGETS:
                    # A target of lower files only is fine; its users' links say what they get.
                    report(where, f"{t.name} ({layer}) holds {rel}, a file of {other}")
    return layers


def check_links():
    targets = read_targets()
    layers = target_layers(targets)
    for t in targets.values():
        if not t.name.startswith(OUR_TARGET_PREFIX) and t.name not in layers:
            continue
        user = layers.get(t.name)
        for lib, where in t.links:
            if not lib.startswith(OUR_TARGET_PREFIX) or lib in NEUTRAL_TARGETS:
                continue
            used = layers.get(lib)
            if lib not in targets:
                report(where, f"{t.name} links {lib}, which no build file defines")
            elif user is None or used is None:
                continue  # already reported as a target without one layer
            elif not may_use(user, used):
                report(where, f"{t.name} ({user}) must not link {lib} ({used}); "
                       f"{user} may use: {', '.join(sorted(USABLE[user])) or 'Qt only'}")


def main():
    check_includes()
    check_links()
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} arrow(s) point the wrong way", file=sys.stderr)
        return 1
    print("check-layers: every include and link points down a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
