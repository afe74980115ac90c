"""Every Python block of the README is, as it stands, one of the test files that CTest runs (the package's
tests, or the worked binding example's)."""

import pathlib
import re

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]
PYTHON_BLOCK = re.compile(r"^```python\n(.*?)^```$", re.MULTILINE | re.DOTALL)
RUN_BY_THE_TESTS = ("python/tests/*.py", "examples/python/binding/test_*.py")


def test_every_python_block_of_the_readme_is_a_test_file():
    blocks = PYTHON_BLOCK.findall((CHECKOUT / "README.md").read_text())
    files = {path.read_text() for pattern in RUN_BY_THE_TESTS for path in CHECKOUT.glob(pattern)}
    assert len(blocks) >= 3
    assert [block.splitlines()[0] for block in blocks if block not in files] == []
