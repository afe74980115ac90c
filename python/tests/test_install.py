"""The package installs with pip from the checkout, offline, and its plugin loads from the install."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

PACKAGE_ROOT = pathlib.Path(__file__).resolve().parents[1]

USER_TEST = """
import kest as package

def test_uses_the_installed_plugin(kest):
    assert package.__file__.startswith({target!r})
    with kest.engine() as engine:
        assert engine.call("RtcEngine_initialize").code == 0
        assert engine.trigger("RtcEngineEventHandler_onJoinChannelSuccess") == package.DELIVERED
"""


@pytest.fixture(scope="module")
def installed(tmp_path_factory):
    # Built from a copy: setuptools writes its build files beside the sources.
    work = tmp_path_factory.mktemp("install")
    source = work / "source"
    shutil.copytree(PACKAGE_ROOT / "src", source / "src")
    shutil.copy(PACKAGE_ROOT / "pyproject.toml", source)
    target = work / "target"
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PYTHONDONTWRITEBYTECODE="1")
    done = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps",
                           "--target", str(target), str(source)],
                          env=env, capture_output=True, text=True, check=False, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    return target


@pytest.mark.parametrize("options", [[], ["-p", "kest.pytest_plugin"]],
                         ids=["entry point", "entry point and -p"])
def test_the_installed_plugin_gives_the_fixture(installed, tmp_path, options):
    (tmp_path / "test_user.py").write_text(USER_TEST.format(target=str(installed)))
    env = {name: value for name, value in os.environ.items() if name != "PYTEST_DISABLE_PLUGIN_AUTOLOAD"}
    env.update(PYTHONPATH=str(installed), PYTHONDONTWRITEBYTECODE="1")
    command = [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", *options, str(tmp_path)]
    done = subprocess.run(command, cwd=tmp_path, env=env, capture_output=True, text=True, check=False,
                          timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "1 passed" in done.stdout
