# The plugin as an installed package's entry point would load it; with the same name, so both are one.
pytest_plugins = ["kest.pytest_plugin"]
