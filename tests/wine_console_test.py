#!/usr/bin/env python3
"""The Windows program at a real console: Wine's, at a terminal driven by tmux.

    wine_console_test.py CASE TMUX KEEPER.EXE EVENT_FIXTURE.EXE PROGRAM.EXE
                         WINE-COMMAND...

Wine gives a console program started at a terminal a console of its own and
draws it there, so what tmux shows is what a person at that console sees. The
program runs under console_keeper.exe, which keeps the console after the
program has ended and reports its exit code and what it left of the console's
input mode: under Wine the console goes with the last program at it, and Wine
puts the terminal back itself. The end is learnt from that report, never from
tmux: tmux misses the end of a program now and then when the terminal closes
just before it (it runs its utmp helper with SIGCHLD at its default then).
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no cache beside the sources
import dialogue  # noqa: E402

# The texts as tmux shows the pane: without the blank lines and spaces around.
PROMPT = dialogue.text("prompt").strip()
ROOT_PROMPT = dialogue.text("root_prompt").strip()
REFUSAL = dialogue.text("refusal").strip()
PARTING = dialogue.text("parting").strip()
INVALID_COMMAND = dialogue.text("invalid_command").strip()
# Its first words: the pane wraps the line.
CALC_REFUSAL = dialogue.text("calc_refusal")[:27]
LEAVE_QUESTION = dialogue.text("leave_question").strip()
FAREWELL = dialogue.text("farewell").strip()
SECRET = "s3cr3t"

# The exit code of a program that Ctrl-C or Ctrl-Break ended, as Windows' own
# handler gives it; a Unix parent of Wine sees its low byte, 58.
STATUS_CONTROL_C_EXIT = 0xC000013A
# The console's input mode bit that shows what is typed.
ENABLE_ECHO_INPUT = 0x4

# Time enough for a program to start at a console under Wine on a busy
# machine; a test waits for what the program does, and fails only when it
# does not come within this.
PATIENCE = 60


def windows_path(path):
    """A path of the host as the Windows programs name it: Wine's drive Z: is
    the host's root."""
    return "Z:" + path


# Where the program's standard input comes from: the console; a pipe that
# stays open, which the test writes into; a pipe from a program started at
# the console with it (sleep), which Ctrl-C ends as well.
CONSOLE, PIPE, PIPE_FROM_THE_CONSOLE = "console", "pipe", "pipe from the console"
# Where the program's standard output goes besides the console: a file that
# the test can keep from growing, as a full disk does; a write past that
# limit then fails (SIGXFSZ, which would end the program, is ignored).
TO_A_FILE = "a file"
# The variable that marks the processes of one test's console.
MARK = "POBBLEWICK_CONSOLE_TEST"


class console:
    """A program under the keeper at a console of Wine's in a pane of 80 by
    24, on a tmux server of its own."""

    def __init__(self, setup, program, input_from=CONSOLE, output_to=CONSOLE):
        self.tmux = [setup.tmux, "-S", os.path.join(setup.folder, "tmux"),
                     "-f", os.path.join(setup.folder, "conf")]
        self.report = os.path.join(setup.folder, "report")
        self.pipe = None
        fifo = os.path.join(setup.folder, "input")
        self.output = os.path.join(setup.folder, "output")
        # The script is given the test's folder, where its input pipe and
        # output file are, and exports it as the mark of this test's
        # processes, which tells them from those of other tests that run at
        # the same time.
        folder = '"$%s"' % MARK
        run = {CONSOLE: 'exec "$@"', PIPE: f'exec "$@" <{folder}/input',
               PIPE_FROM_THE_CONSOLE: 'sleep 120 | "$@"'}[input_from]
        if output_to == TO_A_FILE:
            # SIGXFSZ, which would end the program at the file's limit, ignored.
            run = f"trap '' XFSZ && {run} >{folder}/output"
        # Ctrl-Z reaches Wine's console as the key it is at a Windows console,
        # rather than stopping Wine as the terminal's suspend character.
        script = f"stty susp undef && export {MARK}=$1 && shift && {run}"
        if input_from == PIPE:
            os.mkfifo(fifo)
            # Held open for reading and writing, so that the program's end
            # of it opens at once and never sees the input end.
            self.pipe = os.open(fifo, os.O_RDWR)
        command = ["sh", "-c", script, "sh", setup.folder,
                   *setup.wine, setup.keeper, windows_path(self.report), *program]
        self.tell("new-session", "-d", "-s", "console", "-x", "80", "-y", "24", *command)

    def tell(self, *words):
        return subprocess.run(self.tmux + list(words), check=True, capture_output=True,
                              text=True).stdout

    def screen(self):
        # Without the blank lines below the text.
        return self.tell("capture-pane", "-p", "-t", "console").rstrip("\n")

    def type(self, text):
        self.tell("send-keys", "-t", "console", "-l", text)

    def press(self, key):
        self.tell("send-keys", "-t", "console", key)

    def send(self, text):
        """Writes text into the program's standard input, the pipe."""
        os.write(self.pipe, text.encode("latin-1"))

    def ending(self):
        """The keeper's report once the program has ended: its exit code and
        the console's input mode before it started and after it ended; None
        until then."""
        if not os.path.exists(self.report):
            return None
        with open(self.report) as report:
            words = report.read().split()
        return {"exit code": int(words[2], 16), "before": int(words[5], 16),
                "after": int(words[7], 16)}

    def written(self):
        """What the program has written to its file so far."""
        if not os.path.exists(self.output):
            return ""
        with open(self.output, "rb") as output:
            return output.read().decode("latin-1")

    def let_the_file_grow_no_more(self, program):
        """Limits the file size of the program's process, the host's process
        running program, to what it has written so far; false if there is no
        such process."""
        size = len(self.written())
        folder = os.path.dirname(self.output)
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    marked = f"{MARK}={folder}".encode() in environ.read().split(b"\0")
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    runs = cmdline.read().split(b"\0")[0] == windows_path(program).encode()
                if marked and runs:
                    resource.prlimit(int(pid), resource.RLIMIT_FSIZE, (size, size))
                    return True
            except OSError:
                continue
        return False

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)
        if self.pipe is not None:
            os.close(self.pipe)


failures = []


def check(condition, what, shown):
    if not condition:
        failures.append(f"{what}; the console showed:\n{shown}\n")
    return condition


def wait_until(session, ready, what):
    """Waits until ready(screen) holds; returns whether it came in time."""
    deadline = time.monotonic() + PATIENCE
    while True:
        shown = session.screen()
        if ready(shown):
            return True
        if time.monotonic() > deadline:
            return check(False, f"no {what}", shown)
        time.sleep(0.05)


def ends_with(text):
    return lambda shown: shown.endswith(text)


def check_end(session, exit_code, last_shown=None, key=""):
    """Waits for the program's end; checks its exit code, that the console's
    input mode is as it was before the program started, and, if given, that
    the screen still ends with last_shown, or with it and the echo of the
    control key pressed last (^C, ^Z: the terminal's or the console's own)."""
    if not wait_until(session, lambda s: session.ending(), "end of the program"):
        return
    ending, shown = session.ending(), session.screen()
    check(ending["exit code"] == exit_code,
          f"exit code {ending['exit code']:#x}, not {exit_code:#x}", shown)
    check(ending["after"] == ending["before"],
          f"the console's input mode left at {ending['after']:#x}, "
          f"not put back to {ending['before']:#x}", shown)
    check(ending["before"] & ENABLE_ECHO_INPUT, "the console did not echo to begin with", shown)
    if last_shown is not None:
        written = shown[:-len(key)].rstrip("\n") if key and shown.endswith(key) else shown
        check(written.endswith(last_shown), "more written at the end", shown)


def confirm_the_leave(session):
    """Answers the leave question with y; checks the farewell and the end."""
    wait_until(session, ends_with(LEAVE_QUESTION), "leave question")
    session.type("y")
    session.press("Enter")
    check_end(session, 0, FAREWELL)


def hidden_entry_and_give_up(setup):
    """An entry at the root prompt is not shown as it is typed, nor after
    Enter, nor when typed ahead; after the give-up letter typing shows again."""
    session = setup.start([windows_path(setup.program)])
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
    # Echoed typing would stay on the screen: seen at the refusal if at all.
    session.type(SECRET)
    session.press("Enter")
    wait_until(session, ends_with(REFUSAL + "\n" + ROOT_PROMPT), "refusal")
    check(SECRET not in session.screen(), "the entry showed", session.screen())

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
    confirm_the_leave(session)


def hidden_again_at_the_next_root_prompt(setup):
    """Each root prompt hides typing anew: after one is given up, the next
    one does not show what is typed either, and giving it up shows typing
    again."""
    session = setup.start([windows_path(setup.program)])
    if not wait_until(session, ends_with(PROMPT), "first prompt"):
        return
    for round in 1, 2:
        if not to_the_root_prompt(session, CONSOLE):
            return
        entry = f"{SECRET}{round}"
        session.type(entry)
        session.press("Enter")
        wait_until(session, ends_with(REFUSAL + "\n" + ROOT_PROMPT), "refusal")
        check(entry not in session.screen(), f"the entry at root prompt {round} showed",
              session.screen())
        session.type("q")
        session.press("Enter")
        if not wait_until(session, ends_with(PARTING + "\n\n" + PROMPT), "parting words"):
            return
    session.type("quit")
    if not wait_until(session, ends_with(PROMPT + "quit"), "typing shown after the last give-up"):
        return
    session.press("Enter")
    confirm_the_leave(session)


def write_error_at_the_root_prompt(setup):
    """A write that fails at the root prompt (standard output to a file on a
    full disk, input from the console) ends the program with status 1 and
    the reason on the console, and puts back the echo it took."""
    session = setup.start([windows_path(setup.program)], output_to=TO_A_FILE)
    wait_until(session, lambda s: session.written().endswith(dialogue.text("prompt")),
               "first prompt in the file")
    session.type("root")
    session.press("Enter")
    if not wait_until(session, lambda s: session.written().endswith(dialogue.text("root_prompt")),
                      "root prompt in the file"):
        return
    if not check(session.let_the_file_grow_no_more(setup.program),
                 "no process of the program found", session.screen()):
        return
    session.type(SECRET)
    session.press("Enter")
    check_end(session, 1)
    shown = session.screen()
    check("pobblewick: write error: " in shown, "no write error shown", shown)
    check(SECRET not in shown, "the entry showed", shown)


def to_the_root_prompt(session, input_from):
    """Enters root, typed at the console or written into the pipe; returns
    whether the root prompt came."""
    if input_from == PIPE:
        session.send("root\n")
    else:
        session.type("root")
        session.press("Enter")
    return wait_until(session, ends_with(ROOT_PROMPT), "root prompt")


def ctrl_c(setup, at_root_prompt, input_from):
    """Ctrl-C ends the program with the status that tells a script it was
    interrupted, whether the program reads the console or a pipe, even one
    whose writer the same Ctrl-C ends, and leaves the console's mode as it
    was: at the root prompt with input from the console, the program's
    handler puts back the echo it took."""
    session = setup.start([windows_path(setup.program)], input_from)
    # The prompt comes once the program is ready for the next line: its
    # control handler is there from the start, and at the root prompt the
    # console's echo is off before the prompt is written.
    if not wait_until(session, ends_with(PROMPT), "first prompt"):
        return
    if at_root_prompt and not to_the_root_prompt(session, input_from):
        return
    session.press("C-c")
    check_end(session, STATUS_CONTROL_C_EXIT, ROOT_PROMPT if at_root_prompt else PROMPT, "^C")


def ctrl_z(setup, at_root_prompt):
    """Ctrl-Z at the start of a console line, then Enter, ends the input as
    Windows consoles mark its end: the program ends as it does at the end of
    any input (status 0, the echo back at the root prompt). Anywhere else in a
    line it is a character like any other."""
    session = setup.start([windows_path(setup.program)])
    if not wait_until(session, ends_with(PROMPT), "first prompt"):
        return
    session.type("x")
    session.press("C-z")
    session.press("Enter")
    if not wait_until(session, lambda s: INVALID_COMMAND in s and s.endswith(PROMPT),
                      "Ctrl-Z after a letter taken as a command"):
        return
    last_shown = PROMPT
    if at_root_prompt:
        if not to_the_root_prompt(session, CONSOLE):
            return
        last_shown = ROOT_PROMPT
    session.press("C-z")
    session.press("Enter")
    check_end(session, 0, last_shown, "^Z")


# The console control events by number, as SetConsoleCtrlHandler gives them.
CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT = 0, 1, 2
CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT = 5, 6


def console_event(setup, event):
    """The program's control handler, handed an event while typing is hidden,
    puts the console's echo back; it ends the program itself at Ctrl-C and
    Ctrl-Break, and passes the other events on to the system's handler (the
    fixture's exit code 0), which ends the program."""
    session = setup.start([windows_path(setup.event_fixture), str(event)])
    ends = event in (CTRL_C_EVENT, CTRL_BREAK_EVENT)
    check_end(session, STATUS_CONTROL_C_EXIT if ends else 0)


CASES = {
    "hidden_entry_shows_again_after_giving_up": hidden_entry_and_give_up,
    "a_second_root_prompt_hides_typing_again": hidden_again_at_the_next_root_prompt,
    "a_write_error_at_the_root_prompt_puts_the_echo_back_and_ends_with_status_1":
        write_error_at_the_root_prompt,
    "ctrl_c_at_the_command_prompt_ends_with_status_control_c_exit":
        lambda setup: ctrl_c(setup, at_root_prompt=False, input_from=CONSOLE),
    "ctrl_c_at_the_root_prompt_ends_with_status_control_c_exit_and_the_echo_back":
        lambda setup: ctrl_c(setup, at_root_prompt=True, input_from=CONSOLE),
    "ctrl_c_at_the_command_prompt_with_input_from_a_pipe_ends_with_status_control_c_exit":
        lambda setup: ctrl_c(setup, at_root_prompt=False, input_from=PIPE),
    "ctrl_c_at_the_root_prompt_with_input_from_a_pipe_ends_with_status_control_c_exit":
        lambda setup: ctrl_c(setup, at_root_prompt=True, input_from=PIPE),
    "ctrl_c_that_also_ends_the_writer_of_its_input_pipe_ends_with_status_control_c_exit":
        lambda setup: ctrl_c(setup, at_root_prompt=False, input_from=PIPE_FROM_THE_CONSOLE),
    "ctrl_z_at_the_start_of_a_line_at_the_command_prompt_ends_the_input":
        lambda setup: ctrl_z(setup, at_root_prompt=False),
    "ctrl_z_at_the_start_of_a_line_at_the_root_prompt_ends_the_input_with_the_echo_back":
        lambda setup: ctrl_z(setup, at_root_prompt=True),
    "ctrl_break_puts_the_echo_back_and_ends_with_status_control_c_exit":
        lambda setup: console_event(setup, CTRL_BREAK_EVENT),
    "closing_the_console_puts_the_echo_back_and_passes_the_event_on":
        lambda setup: console_event(setup, CTRL_CLOSE_EVENT),
    "logging_off_puts_the_echo_back_and_passes_the_event_on":
        lambda setup: console_event(setup, CTRL_LOGOFF_EVENT),
    "shutting_down_puts_the_echo_back_and_passes_the_event_on":
        lambda setup: console_event(setup, CTRL_SHUTDOWN_EVENT),
}


class test_setup:
    """What every case needs: the programs, and a folder of its own for tmux,
    the pipe and the report; start() starts a session, closed at the end."""

    def __init__(self, arguments):
        self.tmux, self.keeper, self.event_fixture, self.program = arguments[:4]
        self.wine = arguments[4:]
        self.folder = tempfile.mkdtemp(prefix="pobblewick-console-")
        with open(os.path.join(self.folder, "conf"), "w") as conf:
            conf.write("set -g remain-on-exit on\nset -g remain-on-exit-format ''\n")
        self.session = None

    def start(self, program, input_from=CONSOLE, output_to=CONSOLE):
        self.session = console(self, program, input_from, output_to)
        return self.session

    def close(self):
        if self.session:
            self.session.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    setup = test_setup(sys.argv[2:])
    try:
        CASES[sys.argv[1]](setup)
    finally:
        setup.close()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
