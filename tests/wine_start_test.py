#!/usr/bin/env python3
"""Windows programs started all at once under Wine, where Wine has never run:

    wine_start_test.py RUN_UNDER_WINE.SH WINE PROGRAM.EXE

as when CMake lists the tests of the programs it has just linked, in a build
folder made a moment ago. Each is started as CMake and CTest start them, in a
Wine folder of the test's own, with a temporary folder of its own, so that
neither a prefix nor the folder where Wine's server meets its programs is
there before the programs start. Each must give the whole dialogue of an input
that ends at once, and end with status 0.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no cache beside the sources
import dialogue  # noqa: E402

PROGRAMS = 6
# Setting up a prefix on a busy machine can take a minute; this only keeps a
# hung start from hanging the test.
PATIENCE = 600


def main(run_under_wine, wine, program):
    expected = (dialogue.text("first_screen") + dialogue.text("end_of_input")).encode("latin-1")
    # In the build folder: a prefix is large, and a temporary folder may be
    # held in memory.
    folder = tempfile.mkdtemp(prefix="wine_start.", dir=os.getcwd())
    environment = dict(os.environ, TMPDIR=os.path.join(folder, "tmp"))
    os.mkdir(environment["TMPDIR"])
    wine_folder = os.path.join(folder, "wine")
    # Each start waits at a gate, a line to read from a pipe, so that all go
    # within a moment once the gate opens; then the program reads an input
    # that ends at once.
    gate, opening = os.pipe()
    try:
        starts = [
            subprocess.Popen(
                ["/bin/sh", "-c", 'read line && exec "$@" </dev/null', "gate"]
                + ["/bin/sh", run_under_wine, wine_folder, wine, program],
                stdin=gate,
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                env=environment,
            )
            for _ in range(PROGRAMS)
        ]
        os.close(gate)
        os.write(opening, b"\n" * PROGRAMS)
        os.close(opening)
        failures = 0
        for number, start in enumerate(starts, 1):
            output, errors = start.communicate(timeout=PATIENCE)
            if output != expected or start.returncode != 0:
                failures += 1
                print(
                    f"program {number} of {PROGRAMS}: status {start.returncode},"
                    f" {'the' if output == expected else 'not the'} dialogue expected;"
                    f" its standard error: {errors.decode('latin-1')!r}"
                )
        return 1 if failures else 0
    finally:
        # Wine's server ends a few seconds after the last program; it must
        # be gone before its folders are.
        server_environment = dict(environment, WINEPREFIX=os.path.join(wine_folder, "prefix"))
        wineserver = os.path.join(os.path.dirname(wine), "wineserver")
        subprocess.run([wineserver, "-k"], env=server_environment, stderr=subprocess.DEVNULL)
        subprocess.run([wineserver, "-w"], env=server_environment, stderr=subprocess.DEVNULL)
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
