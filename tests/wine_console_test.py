#!/usr/bin/env python3
"""The Windows program at a real console: Wine's, at a terminal driven by tmux.

    wine_console_test.py CASE TMUX WINE-COMMAND... PROGRAM.EXE

Wine gives a console program started at a terminal a console of its own and
draws it there, so what tmux shows is what a person at that console sees.
Wine keeps the terminal in its own mode and puts it back itself when the
program exits, so only what happens while the program runs can be seen here.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialogue  # noqa: E402

# The texts as tmux shows the pane: without the blank lines and spaces around.
PROMPT = dialogue.text("prompt").strip()
ROOT_PROMPT = dialogue.text("root_prompt").strip()
REFUSAL = dialogue.text("refusal").strip()
PARTING = dialogue.text("parting").strip()
# Its first words: the pane wraps the line.
CALC_REFUSAL = dialogue.text("calc_refusal")[:27]
LEAVE_QUESTION = dialogue.text("leave_question").strip()
FAREWELL = dialogue.text("farewell").strip()
SECRET = "s3cr3t"


class console:
    """The program on a tmux server of its own, one pane of 80 by 24."""

    def __init__(self, tmux, command, folder, name):
        self.tmux = [tmux, "-S", os.path.join(folder, name), "-f", os.path.join(folder, "conf")]
        self.name = name
        self.tell("new-session", "-d", "-s", name, "-x", "80", "-y", "24", *command)

    def tell(self, *words):
        return subprocess.run(self.tmux + list(words), check=True, capture_output=True,
                              text=True).stdout

    def screen(self):
        # Without the blank lines below the text.
        return self.tell("capture-pane", "-p", "-t", self.name).rstrip("\n")

    def type(self, text):
        self.tell("send-keys", "-t", self.name, "-l", text)

    def press(self, key):
        self.tell("send-keys", "-t", self.name, key)

    def ending(self):
        """"status N" or "signal N" once the program (Wine) has ended, else "".
        tmux may see the terminal close before it learns the status."""
        status, signal = self.tell("display-message", "-p", "-t", self.name,
                                   "#{pane_dead_status}|#{pane_dead_signal}").strip().split("|")
        return f"status {status}" if status else f"signal {signal}" if signal else ""

    def waits_for_input(self):
        """Whether the program (the pane's process, which Wine runs it in)
        sleeps, as it does in a read of the console."""
        pid = self.tell("display-message", "-p", "-t", self.name, "#{pane_pid}").strip()
        try:
            with open(f"/proc/{pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] == "S"
        except (OSError, IndexError):
            return False

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


failures = []


def check(condition, what, shown):
    if not condition:
        failures.append(f"{what}; the console showed:\n{shown}\n")
    return condition


def wait_until(session, ready, what, seconds=30):
    """Waits until ready(screen) holds, for a generous while at most (Wine's
    first start in a fresh prefix is slow); returns whether it came."""
    deadline = time.monotonic() + seconds
    while True:
        shown = session.screen()
        if ready(shown):
            return True
        if time.monotonic() > deadline:
            return check(False, f"no {what}", shown)
        time.sleep(0.1)


def ends_with(text):
    return lambda shown: shown.endswith(text)


def hidden_entry_and_give_up(session):
    """An entry at the root prompt is not shown as it is typed, nor after
    Enter, nor when typed ahead; after the give-up letter typing shows again."""
    wait_until(session, ends_with(PROMPT), "first prompt")
    # At the command prompt typing shows, so the checks below could see it.
    session.type("help")
    if not wait_until(session, ends_with(PROMPT + "help"), "typing shown at the prompt"):
        return
    session.press("Enter")
    wait_until(session, lambda s: s.count(PROMPT) == 2, "second prompt")

    session.type("root")
    session.press("Enter")
    if not wait_until(session, ends_with(ROOT_PROMPT), "root prompt"):
        return
    session.type(SECRET)
    time.sleep(1)
    check(SECRET not in session.screen(), "the entry showed as it was typed", session.screen())
    session.press("Enter")
    wait_until(session, ends_with(REFUSAL + "\n" + ROOT_PROMPT), "refusal")
    check(SECRET not in session.screen(), "the entry showed after Enter", session.screen())

    # Two entries on one line, typed before the program asks: both refused,
    # neither lost nor shown.
    session.type("one two")
    session.press("Enter")
    wait_until(session, lambda s: s.count(REFUSAL) == 3 and s.endswith(ROOT_PROMPT),
               "refusals of both entries typed ahead")
    shown = session.screen()
    check("one" not in shown and "two" not in shown, "entries typed ahead showed", shown)

    session.type("q")
    session.press("Enter")
    if not wait_until(session, ends_with(PARTING + "\n\n" + PROMPT), "parting words"):
        return
    session.type("calc")
    wait_until(session, ends_with(PROMPT + "calc"), "typing shown again after the give-up letter")
    session.press("Enter")
    wait_until(session, lambda s: CALC_REFUSAL in s and s.endswith(PROMPT), "calc refusal")

    session.type("quit")
    session.press("Enter")
    wait_until(session, ends_with(LEAVE_QUESTION), "leave question")
    session.type("y")
    session.press("Enter")
    if wait_until(session, lambda s: session.ending(), "end of the program"):
        check(FAREWELL in session.screen(), "no farewell", session.screen())
        check(session.ending() == "status 0", f"ended by {session.ending()}", session.screen())


# Windows' own handler ends a program that Ctrl-C ends with
# STATUS_CONTROL_C_EXIT, 0xC000013A; Wine hands its Unix parent the low byte.
CONTROL_C_EXIT = "status 58"


def ctrl_c(session, at_root_prompt):
    """Ctrl-C ends the program with the status that tells a script it was
    interrupted; at the root prompt, after the program's handler has put the
    console's mode back (which only Windows itself could show)."""
    wait_until(session, ends_with(PROMPT), "first prompt")
    last_shown = PROMPT
    if at_root_prompt:
        session.type("root")
        session.press("Enter")
        if not wait_until(session, ends_with(ROOT_PROMPT), "root prompt"):
            return
        last_shown = ROOT_PROMPT
    # At the prompt: in the read that waits for what is typed next, not on
    # the way there.
    wait_until(session, lambda s: session.waits_for_input(), "the program waiting to read")
    session.press("C-c")
    if wait_until(session, lambda s: session.ending(), "end of the program after Ctrl-C"):
        check(session.screen().endswith(last_shown), "more written after Ctrl-C", session.screen())
        check(session.ending() == CONTROL_C_EXIT, f"ended by {session.ending()}",
              session.screen())


CASES = {
    "hidden_entry_shows_again_after_giving_up": hidden_entry_and_give_up,
    "ctrl_c_at_the_command_prompt_ends_with_status_control_c_exit":
        lambda session: ctrl_c(session, at_root_prompt=False),
    "ctrl_c_at_the_root_prompt_ends_with_status_control_c_exit":
        lambda session: ctrl_c(session, at_root_prompt=True),
}


def main():
    case, tmux, wine, program = sys.argv[1], sys.argv[2], sys.argv[3:-1], sys.argv[-1]
    os.environ["WINEDEBUG"] = "-all"
    folder = tempfile.mkdtemp(prefix="pobblewick-console-")
    try:
        with open(os.path.join(folder, "conf"), "w") as conf:
            # Kept after the program ends, to read its last screen and status.
            conf.write("set -g remain-on-exit on\nset -g remain-on-exit-format ''\n")
        session = console(tmux, wine + [program], folder, "console")
        try:
            CASES[case](session)
        finally:
            session.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
