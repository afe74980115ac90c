import pytest

# The plugin as an installed package's entry point would load it; with the same name, so both are one.
# pytester runs the plugin's own behaviour in pytest runs of their own.
pytest_plugins = ["kest.pytest_plugin", "pytester"]


@pytest.fixture
def received(kest):
    """Every event the stand-in forwards during the test, as (event, data) pairs in the order they came."""
    events = []
    kest.on_event(lambda event, data: events.append((event, data)))
    return events
