#!/usr/bin/env python3
"""Benchmarks pobblewick on scripted input and prints a table.

Builds the release binary and the benchmark's helpers, generates the
workloads deterministically into a temporary folder, and runs each workload
several times, interleaved with an I/O floor that moves the same bytes:

  script     a million command words, output through a pipe to a reader;
             floor: cat of a file of the same output, to the same reader
  script     the same, output to /dev/null: the program's CPU time per command
  long word  one word of 1 GiB, then quit and y; floor: cat FILE > /dev/null,
             which reads the same bytes the same way (and writes them where
             writing costs nothing)
  startup    quit and y alone; floor: a trivial program writing the first screen

The table gives each workload's median and the range of its rounds' medians:
the spread that a change must beat to count. It reports and asserts nothing
about speed; it only checks that every run ended as it should and wrote the
same bytes.
"""

import argparse
import hashlib
import os
import random
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import dialogue  # noqa: E402  the texts the tests expect (tests/dialogue/)

FAREWELL = dialogue.text("farewell").encode("latin-1")

COMMANDS = ["help", "calc", "tux", "root", "invalid", "quit", "exit"]
WEIGHTS = [12, 12, 12, 10, 30, 18, 6]
INVALID = ["helpme", "HELP", "Quit", "cal", "rooot", "tuxx", "ls", "y", "n", "\u00e9t\u00e9", "42"]


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--commands", type=int, default=1_000_000,
                        help="command words in the script workload")
    parser.add_argument("--long-word-mib", type=int, default=1024,
                        help="length of the long word, in MiB")
    parser.add_argument("--startup-runs", type=int, default=200,
                        help="runs of the startup workload (and of its floor) per round")
    parser.add_argument("--rounds", type=int, default=5,
                        help="interleaved rounds of every workload; medians are quoted")
    parser.add_argument("--dir", default=None,
                        help="where to put the workloads (made if it does not exist)")
    return parser.parse_args()


def build(build_dir):
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "pobblewick", "first_screen",
                    "measure"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return (os.path.join(build_dir, "pobblewick"),
            os.path.join(build_dir, "bench", "first_screen"),
            os.path.join(build_dir, "bench", "measure"))


def separator(rng):
    """What goes between two words: mostly a line end, sometimes blanks."""
    roll = rng.random()
    if roll < 0.70:
        return "\n"
    if roll < 0.80:
        return "\r\n"
    if roll < 0.90:
        return " "
    return "\t"


def script_words(rng, count):
    """Yields the words of the script; count of them are read at the prompt."""
    for _ in range(count - 1):
        command = rng.choices(COMMANDS, WEIGHTS)[0]
        if command == "invalid":
            yield rng.choice(INVALID)
        elif command == "tux":
            yield "tux"
            for _ in range(3):
                yield rng.choice(["y", "n", "Y", "yes", "no"])
        elif command == "root":
            yield "root"
            for _ in range(rng.randrange(4)):
                yield rng.choice(["hunter2", "letmein", "p4ssw0rd", "Q"])
            yield "q"
        elif command in ("quit", "exit"):
            yield command
            yield rng.choice(["n", "n", "n", "x", "N", "nope"])
        else:
            yield command
    yield "quit"
    yield "y"


def write_script(path, count):
    rng = random.Random(20261222)
    with open(path, "w", encoding="utf-8", newline="") as out:
        pieces = []
        for word in script_words(rng, count):
            pieces.append(word)
            pieces.append(separator(rng))
            if len(pieces) > 100_000:
                out.write("".join(pieces))
                pieces.clear()
        out.write("".join(pieces))


def write_long_word(path, mib):
    chunk = bytes(range(0x21, 0x7f)) + bytes(range(0x80, 0x100))
    chunk = (chunk * (1024 * 1024 // len(chunk) + 1))[: 1024 * 1024]
    with open(path, "wb") as out:
        for _ in range(mib):
            out.write(chunk)
        out.write(b"\nquit\ny\n")


def write_startup(path):
    with open(path, "w") as out:
        out.write("quit\ny\n")


class Sample:
    def __init__(self, line):
        fields = line.split()
        self.wall = float(fields[0])
        self.cpu = float(fields[1]) + float(fields[2])
        self.rss_kib = int(fields[3])
        self.reads = int(fields[4])
        self.writes = int(fields[5])
        self.status = int(fields[6])


def measure(helper, result, command, stdin, stdout):
    """Runs command under the helper; stdout is a path or 'pipe' to a reader."""
    if stdout != "pipe":
        subprocess.run([helper, result, stdin, stdout] + command, check=True)
    else:
        reader = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        subprocess.run([helper, result, stdin, "-"] + command, stdout=reader.stdin, check=True)
        reader.stdin.close()
        reader.wait()
    with open(result) as lines:
        sample = Sample(lines.read())
    if sample.status != 0:
        sys.exit(f"bench: {' '.join(command)} ended with status {sample.status}")
    return sample


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def median(samples, field):
    return statistics.median(getattr(s, field) for s in samples)


def main():
    args = parse_arguments()
    program, first_screen, helper = build(args.build_dir)
    if args.dir is not None:
        os.makedirs(args.dir, exist_ok=True)

    with tempfile.TemporaryDirectory(dir=args.dir, prefix="pobblewick-bench-") as work:
        def at(name):
            return os.path.join(work, name)

        print("generating workloads ...", file=sys.stderr)
        write_script(at("script"), args.commands)
        write_long_word(at("long_word"), args.long_word_mib)
        write_startup(at("startup"))

        # One run whose output becomes the script floor's input, and the
        # reference every later run must match byte for byte.
        measure(helper, at("result"), [program], at("script"), at("script.out"))
        expected = digest(at("script.out"))
        if not open(at("script.out"), "rb").read().endswith(FAREWELL):
            sys.exit("bench: the script did not end with the farewell")

        runs = {name: [] for name in ("script pipe", "script floor", "script null",
                                      "long word", "long word floor",
                                      "startup", "startup floor")}
        for round_number in range(args.rounds):
            print(f"round {round_number + 1} of {args.rounds} ...", file=sys.stderr)
            runs["script pipe"].append(
                measure(helper, at("result"), [program], at("script"), "pipe"))
            runs["script floor"].append(
                measure(helper, at("result"), ["cat", at("script.out")], "/dev/null", "pipe"))
            runs["script null"].append(
                measure(helper, at("result"), [program], at("script"), "/dev/null"))
            measure(helper, at("result"), [program], at("script"), at("script.again"))
            if digest(at("script.again")) != expected:
                sys.exit("bench: the script's output changed between runs")

            runs["long word floor"].append(
                measure(helper, at("result"), ["cat", at("long_word")], "/dev/null", "/dev/null"))
            runs["long word"].append(
                measure(helper, at("result"), [program], at("long_word"), "/dev/null"))

            for _ in range(args.startup_runs):
                runs["startup"].append(
                    measure(helper, at("result"), [program], at("startup"), "/dev/null"))
                runs["startup floor"].append(
                    measure(helper, at("result"), [first_screen], "/dev/null", "/dev/null"))

        output_bytes = os.path.getsize(at("script.out"))

    report(args, runs, output_bytes)


def round_walls(samples, rounds):
    """The median wall time of each round's runs of one workload."""
    per_round = len(samples) // rounds
    return [median(samples[i * per_round:(i + 1) * per_round], "wall") for i in range(rounds)]


def report(args, runs, output_bytes):
    def row(name, floor=None):
        samples = runs[name]
        wall = median(samples, "wall")
        walls = round_walls(samples, args.rounds)
        spread = f"{min(walls) * 1000:.2f}-{max(walls) * 1000:.2f}"
        line = (f"| {name:<16} | {wall * 1000:10.2f} | {spread:>17} | "
                f"{median(samples, 'cpu') * 1000:10.2f} | "
                f"{max(s.rss_kib for s in samples) / 1024:8.2f} | "
                f"{median(samples, 'reads'):>9.0f} | {median(samples, 'writes'):>9.0f} |")
        if floor:
            line += f" {wall / median(runs[floor], 'wall'):5.2f}x |"
        else:
            line += "        |"
        print(line)

    print()
    print(f"commands: {args.commands:,}; script output: {output_bytes:,} bytes; "
          f"long word: {args.long_word_mib} MiB; rounds: {args.rounds}; "
          f"startup runs: {args.startup_runs} a round")
    print()
    print("| workload         |  wall (ms) | rounds' wall (ms) |   cpu (ms) | RSS (MiB)|"
          "    read(2)|   write(2)| /floor |")
    print("|------------------|-----------:|------------------:|-----------:|---------:|"
          "----------:|----------:|-------:|")
    row("script pipe", "script floor")
    row("script floor")
    row("script null")
    row("long word", "long word floor")
    row("long word floor")
    row("startup", "startup floor")
    row("startup floor")
    print()
    def ratio(name, floor):
        return median(runs[name], "wall") / median(runs[floor], "wall")

    def peak(name):
        return max(s.rss_kib for s in runs[name]) / 1024

    writes = median(runs["script pipe"], "writes")
    cpu = median(runs["script null"], "cpu")
    print(f"script to a pipe: {ratio('script pipe', 'script floor'):.2f} times its floor, "
          f"{output_bytes / max(writes, 1) / 1024:.1f} KiB of output per write(2), "
          f"peak RSS {peak('script pipe'):.2f} MiB")
    print(f"script to /dev/null: {cpu / args.commands * 1e9:.0f} ns of CPU per command")
    print(f"long word: {ratio('long word', 'long word floor'):.2f} times cat FILE > /dev/null, "
          f"peak RSS {peak('long word'):.2f} MiB")
    print(f"startup: {ratio('startup', 'startup floor'):.2f} times the trivial program")


if __name__ == "__main__":
    main()
