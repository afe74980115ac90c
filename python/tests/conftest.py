import pathlib

import pytest

import kest as package

# The plugin as an installed package's entry point would load it; with the same name, so both are one.
# pytester runs the plugin's own behaviour in pytest runs of their own.
pytest_plugins = ["kest.pytest_plugin", "pytester"]

SOURCE = pathlib.Path(package.__file__).resolve().parents[1]


@pytest.fixture
def received(kest):
    """Every event the stand-in forwards during the test, as (event, data) pairs in the order they came."""
    events = []
    kest.on_event(lambda event, data: events.append((event, data)))
    return events


@pytest.fixture
def run(pytester, monkeypatch):
    """Runs pytest in pytester's directory, in a new process, with the plugin and this run's library."""
    monkeypatch.setenv("PYTHONPATH", str(SOURCE))
    monkeypatch.setenv(package.LIBRARY_ENV, package.load().path)
    monkeypatch.setenv("PYTEST_DISABLE_PLUGIN_AUTOLOAD", "1")
    monkeypatch.delenv("CI", raising=False)

    def run_pytest(*options):
        return pytester.runpytest_subprocess("-p", "kest.pytest_plugin", "-p", "no:cacheprovider", *options,
                                             timeout=120)
    return run_pytest
