"""examples/python/kest_ffi_example.py with its default paths, in a checkout where scripts/demo built only
what it builds (the harness library and the stand-in, not libKestDebugger.so), and in one with nothing."""

import pathlib
import shutil
import subprocess
import sys

import pytest

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples/python/kest_ffi_example.py"


@pytest.fixture
def checkout(tmp_path):
    (tmp_path / "examples/python").mkdir(parents=True)
    shutil.copy(EXAMPLE, tmp_path / "examples/python")
    return tmp_path


def run_example(checkout):
    return subprocess.run([sys.executable, str(checkout / "examples/python/kest_ffi_example.py")],
                          capture_output=True, text=True, check=False, timeout=60)


def test_the_example_runs_after_the_demo_build(kest, checkout):
    built = pathlib.Path(kest.path)
    for library, directory in ((built, "debug"), (built.parents[1] / "wrapper/libTevraRtcWrapper.so", "wrapper")):
        (checkout / "build/default" / directory).mkdir(parents=True)
        (checkout / "build/default" / directory / library.name).symlink_to(library)
    done = run_example(checkout)
    assert done.returncode == 0, done.stdout + done.stderr
    assert "call RtcEngine_enterChannel -> -17" in done.stdout
    assert "trigger VideoFrameObserver_onCaptureVideoFrame {}\n  -> -7" in done.stdout


def test_with_nothing_built_the_example_says_how_to_build_it(checkout):
    done = run_example(checkout)
    assert done.returncode == 2 and done.stdout == ""
    assert "libKestDebugger.so is not built: cmake --preset default && cmake --build" in done.stderr
