#!/usr/bin/env python3
"""Removes from corpus folders the inputs that hold a run of a fixture's bytes.

The fixtures stay in ../shared and are not ours to copy into the tree; a fuzzer that starts
from them keeps long runs of their bytes in what it saves. An input that is a whole fixture
file, or that has a run of RUN varied bytes that also stands in a fixture file, is removed.

  drop_fixture_copies.py FIXTURES_DIR CORPUS_DIR...
"""
import pathlib
import sys

RUN = 64
STEP = RUN // 2  # every run of RUN bytes holds a whole aligned piece of STEP bytes


def fixture_pieces(folder):
    """The fixture files whole, and every piece of STEP bytes of them."""
    files = set()
    pieces = set()
    for path in pathlib.Path(folder).rglob("*"):
        if path.is_file():
            data = path.read_bytes()
            files.add(data)
            for at in range(0, len(data) - STEP + 1):
                pieces.add(data[at:at + STEP])
    return files, pieces


def holds_fixture_run(data, pieces):
    # Pieces of few distinct bytes (runs of zeros or spaces, repeated words) stand in any text
    # and any archive: only varied ones tell a copy.
    for at in range(0, len(data) - STEP + 1, STEP):
        piece = data[at:at + STEP]
        if len(set(piece)) >= STEP // 2 and piece in pieces:
            return True
    return False


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    fixtures = pathlib.Path(sys.argv[1])
    if not fixtures.is_dir():
        print(f"no fixtures at {fixtures}: nothing to compare with", file=sys.stderr)
        return 0
    files, pieces = fixture_pieces(fixtures)
    for folder in sys.argv[2:]:
        dropped = 0
        for path in sorted(pathlib.Path(folder).iterdir()):
            # A small hostile fixture of few distinct bytes has no varied run: it is caught whole.
            data = path.read_bytes() if path.is_file() else None
            if data is not None and (data in files or holds_fixture_run(data, pieces)):
                path.unlink()
                dropped += 1
        print(f"{folder}: {dropped} inputs with fixture bytes dropped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
