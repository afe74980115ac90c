"""Every Python block of the README and of docs/*.md is, as it stands, one of the test files that CTest runs
(the package's tests, or the worked binding example's); the install steps docs/python.md gives are the ones
test_install runs."""

import pathlib
import re

from test_install import README_STEPS

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]
DOCUMENTS = ["README.md", *sorted(str(path.relative_to(CHECKOUT)) for path in CHECKOUT.glob("docs/*.md"))]
PYTHON_BLOCK = re.compile(r"^```python\n(.*?)^```$", re.MULTILINE | re.DOTALL)
SHELL_BLOCK = re.compile(r"^```sh\n(.*?)^```$", re.MULTILINE | re.DOTALL)
RUN_BY_THE_TESTS = ("python/tests/*.py", "examples/python/binding/test_*.py")


def blocks(pattern, document):
    return pattern.findall((CHECKOUT / document).read_text())


def test_every_python_block_of_the_documents_is_a_test_file():
    files = {path.read_text() for pattern in RUN_BY_THE_TESTS for path in CHECKOUT.glob(pattern)}
    found = {document: blocks(PYTHON_BLOCK, document) for document in DOCUMENTS}
    assert len(found["README.md"]) >= 2 and len(found["docs/python.md"]) >= 3
    assert [f"{document}: {block.splitlines()[0]}" for document, listed in found.items() for block in listed
            if block not in files] == []


def test_the_install_steps_are_the_ones_test_install_runs():
    [steps] = [block for block in blocks(SHELL_BLOCK, "docs/python.md") if "pip install" in block]
    assert steps.splitlines() == [step for name in ("venv", "target") for step in README_STEPS[name]]
