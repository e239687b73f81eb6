"""Reads the texts of the dialogue written out once for the tests
(tests/dialogue/texts/, whose format dialogue/README.md gives), for the
tests written in Python."""

import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dialogue")


def text(name):
    """The text name as the program writes it, decoded as Latin-1 so that
    every byte is one character."""
    path = os.path.join(FOLDER, "texts", name)
    if os.path.exists(path + ".txt"):
        with open(path + ".txt", "rb") as file:
            return file.read().decode("latin-1")
    with open(path + ".parts", encoding="ascii") as file:
        return "".join(text(part) for part in file.read().split())
