"""Reads the dialogue written out once for the tests (tests/dialogue/, whose
README.md gives the format), for the tests written in Python."""

import os
import re

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dialogue")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "v": "\v", "f": "\f", "\\": "\\", '"': '"'}


def text(name):
    """The text name as the program writes it, decoded as Latin-1 so that
    every byte is one character."""
    path = os.path.join(FOLDER, "texts", name)
    if os.path.exists(path + ".txt"):
        with open(path + ".txt", "rb") as file:
            return file.read().decode("latin-1")
    with open(path + ".parts", encoding="ascii") as file:
        return "".join(text(part) for part in file.read().split())


def literal(body):
    """The inside of a quoted literal, with its escapes."""
    return re.sub(r'\\x([0-9a-fA-F]{2})|\\(.)',
                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else ESCAPES[m.group(2)], body)


def words(line):
    """What the words of a session's line stand for: texts and literals."""
    return "".join(literal(word[1:-1]) if word.startswith('"') else text(word)
                   for word in re.findall(r'"(?:[^"\\]|\\.)*"|[^ \t"]+', line))


def session(name):
    """The session group/name: its input, output and rest, and its status."""
    parts = {"input": "", "output": "", "rest": "", "status": None}
    with open(os.path.join(FOLDER, "sessions", name + ".session"), encoding="ascii") as file:
        for line in file.read().splitlines():
            key, _, value = line.strip().replace("\t", " ").partition(" ")
            if key in ("input", "output", "rest"):
                parts[key] += words(value)
            elif key == "status":
                parts[key] = int(value)
            elif key and not key.startswith("#"):
                raise ValueError(f"{name}.session: cannot read the line {line!r}")
    return parts


def fixed_answers():
    """The commands that read nothing and answer with one fixed text."""
    answers = {}
    with open(os.path.join(FOLDER, "fixed_answers"), encoding="ascii") as file:
        for line in file.read().splitlines():
            word, _, value = line.strip().replace("\t", " ").partition(" ")
            if word and not word.startswith("#"):
                answers[word] = words(value)
    return answers
