#!/usr/bin/python3
"""The page as a person uses it: served by a local static server on 127.0.0.1,
opened in headless Chromium, typed at with key events, and read back from the
terminal's whole buffer, scrollback included.

    browser_test.py SITE_FOLDER ARTEFACT_FOLDER [unittest options]

Needs Debian's chromium, chromium-driver and python3-selenium; run it with
Debian's own interpreter, which is the one that has selenium. Saves a
screenshot after the dialogue, and the time from loading the page to the
first screen, in ARTEFACT_FOLDER.
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SITE, ARTEFACTS = None, None

# The program's texts as the terminal shows them, written out here once.
BANNER = "\nPobblewick v0.01 alpha"
COMMAND_LIST = ("\n\nRecognized commands:\n"
                "\ncalc          calculate"
                "\nroot          become root"
                "\nhelp          list valid commands"
                "\nexit          exit the program"
                "\nquit          same as quit"
                "\ntux")
PROMPT = "\n\nWhat is thy bidding, O Master?\n>"
FIRST_SCREEN = BANNER + COMMAND_LIST + PROMPT
CALC_REFUSAL = ("Calculate??  Calculate?????  Go f*** yourself, "
                "I ain't doin' no calculations for ya!!")
ROOT_PROMPT = "Enter root password:\n"
REFUSAL = "Pff.  That password is SO obvious--try something harder.\n"
PARTING = "Sure, give up.  Whatever--I'll be waiting when you get smarter."
PENGUINS = "\n\nSay, do you like penguins? (y/n) "
LINUX = "Have you ever wanted to try Linux? (y/n) "
TAPIOCA = "How about pudding?  Do you like tapioca? "
WELL_ROUNDED = "My, but you are a well-rounded individual!"
LEAVE_QUESTION = "\n\nDo you really want to leave? (y/n) "
FAREWELL = "See ya 'round!"
# The page's own lines.
ENDED = "[Pobblewick has ended with status 0. Press Enter to start it again.]\n"
STOPPED = "[Pobblewick was stopped by Ctrl-C. Press Enter to start it again.]\n"

# Typed at the root prompt, and never to be seen on the page.
SECRET = "Quokka-Marmalade-4711"

# The whole buffer as lines of text, a wrapped line joined to the one before.
READ_BUFFER = """
const buffer = window.pobblewick_page.terminal.buffer.active;
const lines = [];
for (let i = 0; i < buffer.length; i++) {
    const line = buffer.getLine(i);
    const next = buffer.getLine(i + 1);
    const text = line.translateToString(!(next && next.isWrapped));
    if (line.isWrapped)
        lines[lines.length - 1] += text;
    else
        lines.push(text);
}
return lines.join("\\n");
"""

PASTE = """
const data = new DataTransfer();
data.setData("text/plain", arguments[0]);
document.querySelector(".xterm-helper-textarea").dispatchEvent(
    new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
"""


def as_shown(transcript):
    """What a terminal shows of these bytes, without the empty lines below
    the last one written."""
    return transcript.rstrip("\n")


class quiet_handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(quiet_handler, directory=SITE)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/"

        cls.profile = tempfile.mkdtemp(prefix="pobblewick-chromium-")
        options = Options()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        # This machine may have no network beyond loopback: nothing in the
        # background that reaches out.
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1000,900",
                     f"--user-data-dir={cls.profile}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        cls.browser = webdriver.Chrome(service=Service(executable_path=driver), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.browser.get(self.url)
        self.keyboard = self.browser.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
        self.transcript = ""

    def screen(self):
        return self.browser.execute_script(READ_BUFFER)

    def expect(self, more, seconds=10):
        """Waits until the terminal shows everything so far and then more."""
        self.transcript += more
        wanted = as_shown(self.transcript)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.screen().rstrip("\n") == wanted:
                return
            time.sleep(0.005)
        self.assertEqual(self.screen().rstrip("\n"), wanted)

    def type(self, keys):
        self.keyboard.send_keys(keys)

    def ctrl(self, letter):
        # Control stays down until the end of the keys sent together.
        self.keyboard.send_keys(Keys.CONTROL + letter)

    def test_first_screen_appears_as_the_program_writes_it(self):
        # Timed as a first visit: every file fetched from the server again.
        self.browser.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        try:
            self.setUp()
            self.expect(FIRST_SCREEN)
        finally:
            self.browser.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
        shown_ms = self.browser.execute_script("return window.pobblewick_page.shown.last_output_ms")
        with open(os.path.join(ARTEFACTS, "first_screen_ms.txt"), "w") as out:
            out.write(f"{shown_ms:.0f}\n")
        print(f"\nfirst screen in the terminal {shown_ms:.0f} ms after the page began to load",
              file=sys.stderr)

    def test_whole_dialogue_from_help_to_the_farewell(self):
        self.expect(FIRST_SCREEN)
        self.type("help" + Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)
        self.type("calc" + Keys.ENTER)
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)

        # Neither the entry nor its Enter is echoed; the give-up letter is
        # typed while typing is still hidden too.
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(SECRET + Keys.ENTER)
        self.expect(REFUSAL + ROOT_PROMPT)
        self.type("q" + Keys.ENTER)
        self.expect(PARTING + PROMPT)
        self.assertNotIn(SECRET, self.screen())

        self.type("tux" + Keys.ENTER)
        self.expect("tux\n" + PENGUINS)
        self.type("y" + Keys.ENTER)
        self.expect("y\n" + LINUX)
        self.type("y" + Keys.ENTER)
        self.expect("y\n" + TAPIOCA)
        self.type("y" + Keys.ENTER)
        self.expect("y\n" + WELL_ROUNDED + PROMPT)

        self.type("quit" + Keys.ENTER)
        self.expect("quit\n" + LEAVE_QUESTION)
        self.type("y" + Keys.ENTER)
        # The farewell ends without a line feed: the page's line starts a new one.
        self.expect("y\n" + FAREWELL + "\n" + ENDED)
        self.assertNotIn(SECRET, self.screen())
        self.browser.save_screenshot(os.path.join(ARTEFACTS, "dialogue.png"))

    def test_ctrl_d_at_the_prompt_ends_the_program_and_enter_starts_it_again(self):
        self.expect(FIRST_SCREEN)
        self.ctrl("d")
        # The program's own line feed at the end of input, then the page's line.
        self.expect("\n" + ENDED)
        self.type(Keys.ENTER)
        self.expect(FIRST_SCREEN)
        self.type("calc" + Keys.ENTER)
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)

    def test_backspace_and_ctrl_d_in_the_middle_of_a_line_edit_and_hand_over(self):
        self.expect(FIRST_SCREEN)
        # Backspace takes back a character, echoed as the terminal does.
        self.type("calx" + Keys.BACKSPACE + "c" + Keys.ENTER)
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)
        # A character outside ASCII is taken back whole, all of its bytes.
        self.type("hel\u00e9" + Keys.BACKSPACE + "p" + Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)
        # Ctrl-D hands over "hel": the word goes on with what is typed next.
        self.type("hel")
        self.ctrl("d")
        self.type("p" + Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)

    def test_a_paste_is_taken_as_typed_each_line_end_sending_a_line(self):
        self.expect(FIRST_SCREEN)
        self.browser.execute_script(PASTE, "help\ncalc\n")
        # All of the paste is echoed before the program answers its first line.
        self.expect("help\ncalc\n" + COMMAND_LIST + PROMPT + CALC_REFUSAL + PROMPT)

    def test_ctrl_c_at_the_hidden_prompt_stops_the_program_and_echo_comes_back(self):
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(SECRET[:6])
        self.ctrl("c")
        # Nothing typed at the hidden prompt is echoed, not even the ^C.
        self.expect(STOPPED)
        self.type(Keys.ENTER)
        self.expect(FIRST_SCREEN)
        self.type("help" + Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)
        self.assertNotIn(SECRET[:6], self.screen())

    def test_ctrl_c_with_text_selected_copies_it_and_the_program_goes_on(self):
        self.browser.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.expect(FIRST_SCREEN)
        # The banner's line: the first screen starts with an empty one.
        self.browser.execute_script("window.pobblewick_page.terminal.selectLines(1, 1)")
        self.ctrl("c")
        copied = self.browser.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0], e => arguments[0](String(e)))")
        self.assertEqual(copied.rstrip("\n"), BANNER.strip("\n"))
        self.type("calc" + Keys.ENTER)
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)


if __name__ == "__main__":
    SITE, ARTEFACTS = sys.argv[1], sys.argv[2]
    os.makedirs(ARTEFACTS, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
