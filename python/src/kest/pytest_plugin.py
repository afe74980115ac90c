"""The pytest plugin: a `kest` fixture giving each test the harness in a clean state.

Loaded by its entry point once the package is installed, or with `-p kest.pytest_plugin`.
"""

import pytest

from ._harness import load


def pytest_addoption(parser):
    group = parser.getgroup("kest", "KestDebugger harness")
    group.addoption("--kest-library", metavar="PATH", default=None,
                    help="libKestHarness.so to load (default: $KEST_HARNESS_LIBRARY, the checkout's build "
                    "tree, $KEST_PREFIX/lib, /usr/local/lib, /usr/lib)")


@pytest.fixture
def kest(request):
    """The harness. After the test the delivery mode goes back to DELIVER_ON_CALLER (dropping queued
    deliveries), the clock to REAL_CLOCK, the engines still open are closed, the event listeners removed, a
    changed journal limit and log level given back, and the library reset: no mock, rule, journal entry,
    registration or delivery reaches the next test."""
    harness = load(request.config.getoption("kest_library"))
    try:
        yield harness
    finally:
        harness.end_test()
