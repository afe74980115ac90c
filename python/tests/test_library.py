"""Finding the library: a missing one is an error naming every place that was looked at. Each case runs in
a fresh interpreter, since this one has the library loaded already."""

import json
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import kest as package

PROBE = """
import json, sys, kest
try:
    kest.load(*sys.argv[1:])
except kest.LibraryNotFoundError as error:
    print(json.dumps({"tried": error.tried, "message": str(error)}))
else:
    sys.exit("loaded " + kest.load().path)
"""


@pytest.fixture
def checkout(tmp_path):
    """A copy of the package inside a bare checkout, whose build tree has no library."""
    root = tmp_path / "checkout"
    shutil.copytree(pathlib.Path(package.__file__).parent, root / "python/src/kest")
    (root / "debug").mkdir()
    (root / "debug/kest_harness.h").touch()
    return root


def probe(checkout, *arguments, **environment):
    env = {name: value for name, value in os.environ.items()
           if name not in (package.LIBRARY_ENV, package.PREFIX_ENV, "LD_LIBRARY_PATH")}
    env.update(environment, PYTHONPATH=str(checkout / "python/src"), PYTHONDONTWRITEBYTECODE="1")
    done = subprocess.run([sys.executable, "-c", PROBE, *arguments], env=env, capture_output=True, text=True,
                          check=False, timeout=60)
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    return [tuple(place) for place in report["tried"]], report["message"]


def test_an_explicit_path_is_the_only_place(checkout, tmp_path):
    missing = str(tmp_path / "nowhere/libKestHarness.so")
    tried, message = probe(checkout, missing, KEST_HARNESS_LIBRARY=str(tmp_path))
    assert tried == [("explicit path", missing, "no such file")]
    assert missing in message and "KEST_HARNESS_LIBRARY" in message


def test_the_environment_variable_is_the_only_place(checkout, tmp_path):
    not_a_library = tmp_path / "libKestHarness.so"
    not_a_library.write_text("not a shared library\n" * 100)
    tried, _ = probe(checkout, KEST_HARNESS_LIBRARY=str(not_a_library))
    [(place, path, why)] = tried
    assert (place, path) == ("KEST_HARNESS_LIBRARY", str(not_a_library)) and "ELF" in why


def test_a_library_without_the_harness_functions_is_refused(checkout):
    [(_, _, why)] = probe(checkout, "libm.so.6")[0]
    assert why.startswith("not the harness library: it lacks CreateDebugApiEngine")


def test_the_search_lists_the_build_tree_the_prefixes_and_the_linker(checkout, tmp_path):
    prefix = tmp_path / "prefix"
    tried, message = probe(checkout, KEST_PREFIX=str(prefix))
    paths = [path for _, path, _ in tried]
    assert tried[0] == ("build tree", str(checkout / "build/default/debug/libKestHarness.so"), "no such file")
    assert paths.index(str(prefix / "lib/libKestHarness.so")) == 1
    assert "/usr/local/lib/libKestHarness.so" in paths and "/usr/lib/libKestHarness.so" in paths
    assert tried[-1][:2] == ("dynamic linker search path", "libKestHarness.so")
    assert all(path in message for path in paths)


def test_the_fixture_carries_the_modules_constants_and_errors(kest):
    shared = [name for name in package.__all__ if name.isupper() or name.endswith("Error")]
    assert {"QUEUED", "DELIVERED", "DELIVER_ON_ENGINE_THREAD", "UnknownEventError"} <= set(shared)
    assert [name for name in shared if getattr(kest, name, None) is not getattr(package, name)] == []
    assert (kest.QUEUED, kest.DELIVERED, kest.DELIVER_ON_ENGINE_THREAD) == (0, 0, 1)
