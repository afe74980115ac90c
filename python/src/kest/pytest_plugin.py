"""The pytest plugin: a `kest` fixture giving each test the harness in a clean state, the test's journal
snapshots, and at the end of the run what the run's tests reached of the engine's surface.

Loaded by its entry point once the package is installed, or with `-p kest.pytest_plugin`.
"""

import json
import os
import pathlib

import pytest

from . import _harness
from ._checks import SnapshotTest
from ._harness import load

# The plugin object holding the run's state, by its name in the plugin manager.
_RUN = "kest-run"
# A pytest-xdist worker's counts, in its workeroutput, for the controller to sum.
SURFACE_OUTPUT = "kest_surface"
# An environment variable that makes the run a CI run when set to anything but the empty text.
CI_ENV = "CI"


def pytest_addoption(parser):
    group = parser.getgroup("kest", "KestDebugger harness")
    group.addoption("--kest-library", metavar="PATH", default=None,
                    help="libKestHarness.so to load (default: $KEST_HARNESS_LIBRARY, the checkout's build "
                    "tree, $KEST_PREFIX/lib, /usr/local/lib, /usr/lib)")
    group.addoption("--kest-update-snapshots", action="store_true", default=False,
                    help="rewrite the journal snapshots that differ instead of failing")
    group.addoption("--kest-ci", action="store_true", default=False,
                    help=f"a missing journal snapshot fails instead of being written (also when ${CI_ENV} is set)")
    group.addoption("--kest-surface", metavar="FILE", default=None,
                    help="write the run's counts of every event triggered and delivered and every API called "
                    "to FILE, as JSON")
    group.addoption("--kest-no-poison", action="store_true", default=False,
                    help="leave poisoning off in the kest fixture: by default every test runs with the "
                    "texts, buffers and records a callback was handed overwritten with 0xDD once it returns, "
                    "so a binding layer reading them later fails the same way every run")


def pytest_configure(config):
    config.pluginmanager.register(_Run(config), _RUN)


@pytest.fixture
def kest(request):
    """The harness, with poisoning on (harness.set_poison(True); off with --kest-no-poison): a binding layer
    that reads what a callback was handed after the callback returned reads 0xDD bytes. After the test the
    delivery mode goes back to DELIVER_ON_CALLER (dropping queued deliveries), the clock to REAL_CLOCK, the
    engines still open are closed, the event listeners removed, a changed journal limit, log level and slow
    callback threshold given back, poisoning turned off, and the library reset: no mock, rule, journal entry,
    registration or delivery reaches the next test."""
    harness = load(request.config.getoption("kest_library"))
    # Set either way: every test starts the same, whatever ran before it.
    harness.set_poison(not request.config.getoption("kest_no_poison"))
    run = request.config.pluginmanager.get_plugin(_RUN)
    run.used = True
    harness._snapshot_test = run.snapshot_test(request.node)  # pylint: disable=protected-access
    try:
        yield harness
    finally:
        harness._snapshot_test = None  # pylint: disable=protected-access
        harness.end_test()


def add_surfaces(first, second):
    """Two runs' surface counts (as KestSurfaceJson gives them) added up, name by name."""
    total = {}
    for part in ("apis", "events"):
        total[part] = {}
        for counts in (first[part], second[part]):
            for name, numbers in counts.items():
                summed = total[part].setdefault(name, {})
                for number, value in numbers.items():
                    summed[number] = summed.get(number, 0) + value
    return total


def surface_line(surface):
    """The terminal summary's line: events delivered at least once of every event, APIs called."""
    delivered = sum(1 for counts in surface["events"].values() if counts["delivered"] > 0)
    called = sum(1 for counts in surface["apis"].values() if counts["calls"] > 0)
    return (f"kest: {delivered} of {len(surface['events'])} events delivered, {called} "
            f"API{'' if called == 1 else 's'} called")


class _Run:
    """One pytest run: whether a test used the fixture, and the counts of the surface the run reached. Under
    pytest-xdist each worker hands its counts to the controller, which adds them up."""

    def __init__(self, config):
        self.config = config
        self.used = False
        self.workers = None
        self.surface = None

    def snapshot_test(self, node):
        path = pathlib.Path(str(getattr(node, "path", None) or node.fspath))
        # The node id after the module's path: a class's tests are its name and theirs.
        test = node.nodeid.split("::", 1)[1].replace("::", ".") if "::" in node.nodeid else node.name
        ci = "--kest-ci" if self.config.getoption("kest_ci") else None
        if ci is None and os.environ.get(CI_ENV):
            ci = f"{CI_ENV}={os.environ[CI_ENV]}"
        return SnapshotTest(path.parent, path.stem, test, self.config.getoption("kest_update_snapshots"), ci)

    def pytest_sessionstart(self, session):  # pylint: disable=unused-argument
        # The library counts from when it is loaded: a run counts itself only.
        if _harness._loaded is not None:  # pylint: disable=protected-access
            _harness._loaded.clear_surface()  # pylint: disable=protected-access

    @pytest.hookimpl(optionalhook=True)
    def pytest_testnodedown(self, node, error):  # pylint: disable=unused-argument
        counts = getattr(node, "workeroutput", {}).get(SURFACE_OUTPUT)
        if counts is not None:
            self.workers = counts if self.workers is None else add_surfaces(self.workers, counts)

    def pytest_sessionfinish(self, session):  # pylint: disable=unused-argument
        if self.used:
            self.surface = load(self.config.getoption("kest_library")).surface()
        if hasattr(self.config, "workeroutput"):
            if self.surface is not None:
                self.config.workeroutput[SURFACE_OUTPUT] = self.surface
            return
        if self.workers is not None:
            self.surface = self.workers if self.surface is None else add_surfaces(self.workers, self.surface)
        destination = self.config.getoption("kest_surface")
        if destination is not None:
            # Asked for: a run whose tests never used the fixture gets every event with zeros.
            surface = self.surface if self.surface is not None else load(
                self.config.getoption("kest_library")).surface()
            pathlib.Path(destination).write_text(json.dumps(surface, indent=2, sort_keys=True) + "\n")

    def pytest_terminal_summary(self, terminalreporter):
        if self.surface is not None:
            terminalreporter.write_line(surface_line(self.surface))
