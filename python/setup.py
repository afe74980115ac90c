"""Records, in the built package, the checkout it was built from: installed elsewhere, the package still finds
that checkout's build tree (build/default/debug/libKestHarness.so). Everything else is in pyproject.toml."""

import pathlib

from setuptools import setup
from setuptools.command.build_py import build_py

# A file only a KestDebugger checkout has; this file is <checkout>/python/setup.py.
CHECKOUT_MARK = "debug/kest_harness.h"
RECORD = "kest/_installed_from.py"


class BuildRecordingTheCheckout(build_py):
    def run(self):
        super().run()
        checkout = pathlib.Path(__file__).resolve().parent.parent
        found = str(checkout) if (checkout / CHECKOUT_MARK).is_file() else None
        record = pathlib.Path(self.build_lib) / RECORD
        record.write_text(f'"""Written when the package was built."""\n\nCHECKOUT = {found!r}\n')


setup(cmdclass={"build_py": BuildRecordingTheCheckout})
