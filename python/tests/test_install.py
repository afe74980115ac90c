"""The README's install steps, as written, from a checkout whose library is built: offline, into a virtual
environment and into a directory, each leaving a package whose plugin loads and which finds the library
with nothing set."""

import os
import pathlib
import shutil
import subprocess

import pytest

import kest as package

PACKAGE_ROOT = pathlib.Path(__file__).resolve().parents[1]
# What the package's distribution is built from.
PACKAGE_FILES = ("src", "pyproject.toml", "setup.py")

USER_TEST = """
import kest as package

def test_uses_the_installed_plugin(kest):
    assert package.__file__.startswith({installed!r})
    assert kest.path == {library!r}
    with kest.engine() as engine:
        assert engine.call("RtcEngine_initialize").code == 0
        assert engine.trigger("RtcEngineEventHandler_onJoinChannelSuccess") == kest.DELIVERED
"""

# The steps as the README gives them, with /path/to/KestDebugger for the checkout and DIR for the target.
README_STEPS = {
    "venv": ["/usr/bin/python3 -m venv --system-site-packages .venv",
             ".venv/bin/python -m pip install --no-build-isolation --no-deps /path/to/KestDebugger/python"],
    "target": ["/usr/bin/python3 -m pip install --no-build-isolation --no-deps --target DIR "
               "/path/to/KestDebugger/python"],
}


def clean_environment(**settings):
    # Nothing names the library, and the package's installed entry point is the plugin.
    env = {name: value for name, value in os.environ.items()
           if name not in ("PYTEST_DISABLE_PLUGIN_AUTOLOAD", package.LIBRARY_ENV, package.PREFIX_ENV,
                           "PYTHONPATH")}
    return dict(env, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PYTHONDONTWRITEBYTECODE="1",
                **settings)


def run(command, cwd, env):
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, check=False, timeout=300)
    assert done.returncode == 0, f"{command}\n{done.stdout}{done.stderr}"
    return done.stdout


@pytest.fixture(scope="module")
def checkout(tmp_path_factory):
    """A checkout (its package, and the mark the package knows a checkout by) whose build tree holds the
    library this run tests. Built from a copy: pip writes its build files beside the sources."""
    root = tmp_path_factory.mktemp("install") / "KestDebugger"
    for name in PACKAGE_FILES:
        copy = shutil.copytree if (PACKAGE_ROOT / name).is_dir() else shutil.copy
        copy(PACKAGE_ROOT / name, root / "python" / name)
    (root / "debug").mkdir()
    (root / "debug/kest_harness.h").touch()
    library = root / "build/default/debug" / package.LIBRARY_NAME
    library.parent.mkdir(parents=True)
    library.symlink_to(package.load().path)
    return root


@pytest.mark.parametrize("steps", README_STEPS)
def test_the_readme_steps_install_a_package_that_finds_the_library(checkout, tmp_path, steps):
    user = tmp_path / "user"
    user.mkdir()
    env = clean_environment()
    for step in README_STEPS[steps]:
        command = step.replace("/path/to/KestDebugger", str(checkout)).replace("DIR", str(user / "DIR"))
        run(command.split(), user, env)
    if steps == "venv":
        python, installed = str(user / ".venv/bin/python"), str(user / ".venv")
    else:
        python, installed = "/usr/bin/python3", str(user / "DIR")
        env["PYTHONPATH"] = installed
    (user / "test_user.py").write_text(USER_TEST.format(
        installed=installed, library=str(checkout / "build/default/debug" / package.LIBRARY_NAME)))
    for options in ([], ["-p", "kest.pytest_plugin"]):
        output = run([python, "-m", "pytest", "-q", "-p", "no:cacheprovider", *options, "test_user.py"], user,
                     env)
        assert "1 passed" in output
