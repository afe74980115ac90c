# The plugin as an installed package's entry point would load it; with the same name, so both are one.
# pytester runs the plugin's own behaviour in pytest runs of their own.
pytest_plugins = ["kest.pytest_plugin", "pytester"]
