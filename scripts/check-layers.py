#!/usr/bin/env python3
"""Fails when an #include or a link between targets points up or sideways between layers.

Every C++ file of the project belongs to one layer, found by its path in LAYERS; a layer may use
the layers it names there, and whatever those may use in turn. A CMake target belongs to the
layer named in TARGETS, or else to the layer of its sources; it may link only targets of the
layers its own layer may use, and all its sources must belong to its layer. The targets, their
sources and their links are CMake's own account of the build (its file API), so a link made by
any command or helper function is seen. Every path and target the tables name must exist.

Usage: scripts/check-layers.py [--build DIR]   (from anywhere; DIR is a configured build tree,
       build/default unless given; exit status 1 when anything is wrong)
"""

import argparse
import fnmatch
import json
import re
import subprocess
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
    # The guide's fixed texts, colours and pictures.
    "content": (["src/content/"], []),
    # The notes, wherever they live: the two stores, the project file, DataManager.
    "notes": (["src/notes/"], ["platform"]),
    "screens": (["src/screens/"], ["notes", "content", "ui", "platform"]),
    # The app: main(), MyApp and the theme.
    "app": (["src/app/"],
            ["screens"]),
    # Test support, one fixture per layer: the store's, the kit's, the whole window's, over a
    # wait for an idle event loop that needs Qt Core only (the gallery renders with it too).
    "test-support-idle": (["tests/support/Idle.h"], []),
    # Linked into every test program: a temporary home of its own; Qt only.
    "test-support-home": (["tests/support/IsolatedHome.cpp"], []),
    "test-support-platform": (["tests/support/StreamCapture.h"], ["platform", "test-support-idle"]),
    "test-support-notes": (["tests/support/TempDataHome.*", "tests/support/SharedProjectFile.h"],
                           ["notes", "test-support-platform"]),
    "test-support-ui": (["tests/support/KitTest.h"], ["ui", "test-support-idle"]),
    # Input as an X server delivers it, for the tests of the whole window; Qt only.
    "test-support-input": (["tests/support/FakeInput.h"], []),
    # The steps of the drivers that Qt loads into the real program, on Linux and on Windows; Qt
    # only.
    "test-support-driver": (["tests/support/DriverSteps.h"], []),
    "test-support-app": (["tests/support/AppFixture.*", "tests/support/OpenByName.h",
                          "tests/support/FreshRunTest.h", "tests/support/HomeTabOrder.h",
                          "tests/support/TeamProject.h", "tests/support/UrlCatcher.h",
                          "tests/support/ProjectInWindow.h"],
                         ["app", "test-support-ui", "test-support-notes"]),
    # Each layer's tests, with that layer's fixture.
    "test-ui": (["tests/ui/"], ["ui", "test-support-ui"]),
    "test-platform": (["tests/platform/", "tests/windows/"],
                      ["platform", "test-support-platform", "test-support-driver"]),
    "test-notes": (["tests/notes/"], ["notes", "test-support-notes"]),
    # The pictures are made by the pages' ImageManager, so the content's tests reach the pages.
    "test-content": (["tests/content/"], ["content", "screens", "test-support-ui"]),
    "test-screens": (["tests/screens/"], ["app", "test-support-app", "test-support-input"]),
    # The program as a whole, in processes of its own.
    "test-app": (["tests/app/"], ["platform", "test-support-platform", "test-support-driver"]),
    # Programs beside the app.
    "bench": (["bench/"], ["app", "test-support-idle"]),
    "gallery": (["scripts/gallery/"], ["app", "test-support-idle"]),
    "assetgen": (["scripts/assetgen/"], []),
}

# Targets whose layer is fixed by name; any other target of ours takes the layer of its sources.
TARGETS = {
    "voq_platform": "platform",
    "voq_ui": "ui",
    "voq_notes": "notes",
    "voq_content": "content",
    "voq_screens": "screens",
    "voq_app": "app",
    "voq": "app",
    "voq_instance": "platform",
    "voq_test_notes": "test-support-notes",
    "voq_test_app": "test-support-app",
}
# Targets that every test program gets without using anything of them, and may be linked from any
# layer. Interface libraries (voq_warnings, voq_test_ui) are no targets of CMake's account: what
# they link is among the links of the targets that use them, and is checked there.
NEUTRAL_TARGETS = {"voq_test_home"}
# Qt compiles a target's resources as a target of their own, in the target's layer.
RESOURCES_TARGET = re.compile(r"^(.*)_resources_\d+$")

# Where quoted includes are looked up after the including file's own directory (the
# target_include_directories of our targets).
INCLUDE_ROOTS = ["src", "tests"]
# Generated files that exist only in the build tree.
GENERATED_INCLUDES = re.compile(r"(\.moc|^moc_.*\.cpp|^ui_.*\.h|^qrc_.*\.cpp|^voq_version\.h)$")

# Where the sources are; build trees are never scanned.
SOURCE_DIRS = ["src", "tests", "bench", "scripts"]
DEFAULT_BUILD = "build/default"
CXX_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".cxx"}
# What a target compiles; the headers it lists hold no code of its own (an interface library's
# headers are listed by every target that links it), and their includes are checked anyway.
COMPILED_SUFFIXES = {".cpp", ".cc", ".cxx"}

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


# CMake's own account of the targets: its file API, in the build tree. The query is ours alone
# (a client of its own), and CMake answers it at every configure, including the one a build starts
# when a build file has changed.
CLIENT = "client-check-layers"


class Target:
    def __init__(self, name, where):
        self.name, self.where = name, where
        self.sources = []   # (relative path, where)
        self.links = []     # (target name, where)


def configure(build):
    query = build / ".cmake/api/v1/query" / CLIENT / "codemodel-v2"
    query.parent.mkdir(parents=True, exist_ok=True)
    query.touch()
    # Configuring again is quick, and answers the query from the build files as they are now.
    done = subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"check-layers: configuring {build} failed:\n{done.stderr}")


def read_reply(build):
    reply = build / ".cmake/api/v1/reply"
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        sys.exit(f"check-layers: CMake left no reply in {reply}")
    index = json.loads(indexes[-1].read_text(encoding="utf-8"))
    try:
        codemodel = index["reply"][CLIENT]["codemodel-v2"]["jsonFile"]
    except KeyError:
        sys.exit(f"check-layers: CMake did not answer the codemodel query in {reply}")
    model = json.loads((reply / codemodel).read_text(encoding="utf-8"))
    configuration = model["configurations"][0]
    return reply, configuration["targets"]


def where_of(backtrace, graph):
    """The innermost call of the backtrace that is in one of our files, as path:line."""
    while backtrace is not None:
        node = graph["nodes"][backtrace]
        path = Path(graph["files"][node["file"]])
        path = path if path.is_absolute() else ROOT / path
        if path.resolve().is_relative_to(ROOT) and "line" in node:
            return f"{relative(path)}:{node['line']}"
        backtrace = node.get("parent")
    return "CMake"


def command_of(backtrace, graph):
    node = graph["nodes"][backtrace]
    return graph["commands"][node["command"]] if "command" in node else None


def read_targets(build):
    configure(build)
    reply, entries = read_reply(build)
    datas = [json.loads((reply / entry["jsonFile"]).read_text(encoding="utf-8")) for entry in entries]
    # moc, rcc and the like: nothing of ours is compiled or linked there.
    datas = [data for data in datas if data["type"] != "UTILITY"]
    names = {data["id"]: data["name"] for data in datas}
    artifacts = {}
    for data in datas:
        for artifact in data.get("artifacts", []):
            artifacts[(build / artifact["path"]).resolve()] = data["name"]
    targets = {}
    for data in datas:
        graph = data.get("backtraceGraph", {"nodes": [], "files": [], "commands": []})
        t = Target(data["name"], where_of(data.get("backtrace"), graph))
        for source in data.get("sources", []):
            path = Path(source["path"])
            path = path if path.is_absolute() else ROOT / path
            if source.get("isGenerated") or path.suffix not in COMPILED_SUFFIXES:
                continue
            t.sources.append((relative(path), t.where))
        links = {}
        # What the target links, directly or through the libraries it links, by whatever
        # command. An ordering (add_dependencies: a program a test starts) uses no code of the
        # other. CMake leaves out the backtrace of a link it had to break a cycle of static
        # libraries at; the target itself is named then.
        for dependency in data.get("dependencies", []):
            name = names.get(dependency["id"])
            backtrace = dependency.get("backtrace")
            if name is None or (backtrace is not None and
                                command_of(backtrace, graph) == "add_dependencies"):
                continue
            links.setdefault(name, t.where if backtrace is None else where_of(backtrace, graph))
        # And what the linker is handed, which holds every library the static ones bring along.
        for fragment in data.get("link", {}).get("commandFragments", []):
            if fragment["role"] != "libraries":
                continue
            path = Path(fragment["fragment"].strip('"'))
            name = artifacts.get((path if path.is_absolute() else build / path).resolve())
            if name is not None and name != t.name:
                links.setdefault(name, t.where)
        t.links = sorted(links.items())
        targets[t.name] = t
    return targets


def resources_owner(name, targets):
    """The target whose resources `name` holds: Qt compiles them as <target>_resources_<n>."""
    match = RESOURCES_TARGET.match(name)
    return match.group(1) if match and match.group(1) in targets else None


def target_layers(targets):
    """The layer of each of our targets, reporting targets whose sources span layers."""
    layers = {}
    for t in targets.values():
        if not t.sources and resources_owner(t.name, targets):
            continue  # takes its owner's layer, below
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
    for t in targets.values():
        owner = resources_owner(t.name, targets)
        if t.name not in layers and owner:
            layers[t.name] = layers.get(owner)
    return layers


def check_table(targets):
    """Every path of LAYERS matches a file, every name of TARGETS is a target of the build."""
    files = [relative(path) for path in source_files()]
    for layer, (paths, _) in LAYERS.items():
        for pattern in paths:
            if not any(matches(pattern, rel) for rel in files):
                report("scripts/check-layers.py", f'layer {layer}: "{pattern}" matches no file')
    for name in sorted(set(TARGETS) | NEUTRAL_TARGETS):
        if name not in targets:
            report("scripts/check-layers.py", f"{name} is not a target of the build")


def check_links(targets):
    layers = target_layers(targets)
    for t in targets.values():
        user = layers.get(t.name)
        for lib, where in t.links:
            if lib in NEUTRAL_TARGETS:
                continue
            used = layers.get(lib)
            if user is None or used is None:
                continue  # already reported as a target without one layer
            if not may_use(user, used):
                report(where, f"{t.name} ({user}) must not link {lib} ({used}); "
                       f"{user} may use: {', '.join(sorted(USABLE[user])) or 'Qt only'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / DEFAULT_BUILD),
                        help=f"a configured build tree (default: {DEFAULT_BUILD})")
    build = Path(parser.parse_args().build).resolve()
    if not (build / "CMakeCache.txt").is_file():
        sys.exit(f"check-layers: {build} is not a configured build; run cmake --preset default first")
    targets = read_targets(build)
    check_table(targets)
    check_includes()
    check_links(targets)
    for problem in problems:
        print(problem)
    sys.stdout.flush()
    if problems:
        print(f"check-layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("check-layers: every include and link points down a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
