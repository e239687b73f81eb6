#!/usr/bin/python3
"""The page as a person uses it: served by a local static server on 127.0.0.1,
opened in headless Chromium, typed at with key events, and read back from the
terminal's whole buffer, scrollback included.

    browser_test.py SITE_FOLDER ARTEFACT_FOLDER [unittest options]

Needs Debian's chromium, chromium-driver and python3-selenium; run it with
Debian's own interpreter, which is the one that has selenium. Saves
screenshots of the page in a wide window after the dialogue (dialogue.png), in
a 600-pixel window (narrow.png), in a laptop's window of 1366 by 768 pixels
(laptop.png) and on a phone (phone.png), and the time from loading the page to
the first screen, in ARTEFACT_FOLDER.
"""

import base64
import functools
import http.server
import os
import shutil
import sys
import tempfile
import textwrap
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SITE, ARTEFACTS = None, None

# The program's texts as the terminal shows them, written out once for every
# test in tests/dialogue/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import dialogue  # noqa: E402

BANNER = dialogue.text("banner")
COMMAND_LIST = dialogue.text("command_list")
PROMPT = dialogue.text("prompt")
FIRST_SCREEN = dialogue.text("first_screen")
CALC_REFUSAL = dialogue.text("calc_refusal")
ROOT_PROMPT = dialogue.text("root_prompt")
REFUSAL = dialogue.text("refusal")
PARTING = dialogue.text("parting")
PENGUINS = dialogue.text("penguins_question")
LINUX = dialogue.text("linux_question")
TAPIOCA = dialogue.text("tapioca_question")
WELL_ROUNDED = dialogue.text("reply_yes_yes_yes")
LEAVE_QUESTION = dialogue.text("leave_question")
FAREWELL = dialogue.text("farewell")
INVALID = dialogue.text("invalid_command")
# The page's own lines, notices that the terminal's width breaks at spaces.
ENDED = "[Pobblewick has ended with status 0. Press Enter to start it again.]\n"
STOPPED = "[Pobblewick was stopped by Ctrl-C. Press Enter to start it again.]\n"

# Typed at the root prompt, and never to be seen on the page.
SECRET = "Quokka-Marmalade-4711"
# Typed ahead on the command line, after other words, and taken as an entry.
TYPED_AHEAD = "Wombat-Typed-Ahead-77"
# The notice of a page opened from a file, and the command it gives.
SERVE_OVER_HTTP = "This page must be served over http"
SERVE_COMMAND = "python3 -m http.server --bind 127.0.0.1 --directory build/web/site 8000"

# Entries of lengths on either side of every boundary the program's copies
# and scans have (8, 16, 32 and 64 bytes), and a long one.
ENTRY_LENGTHS = (8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200)


def entry_of(length):
    """An entry of that many bytes, its first eight its own."""
    return (f"Entry{length:03}" + "-Platypus-Lamington-Bunyip-Galah" * 7)[:length]


# Composed with an input method at the root prompt, as a phone's keyboard does.
COMPOSED = "Bilby-Composed-Quandong-9021"

# A line at the command prompt of 300 characters, each place in it its own;
# three Backspaces leave a long word and "help", which the program answers.
LONG_LINE = "".join(f"{i:03}-" for i in range(73)) + " helpxyz"

WIDE_WINDOW = (1000, 900)
NARROW_WIDTH = 390
# The windows of laptops, in which the whole page fits at load.
LAPTOP_WINDOWS = ((1366, 768), (1280, 800), (1000, 760))
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}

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

# Where any 8 bytes of the text given (as bytes) lie in the module's memory.
SCAN_MEMORY = """
const memory = window.pobblewick_page.run.program.HEAPU8;
const text = arguments[0];
const found = [];
for (let start = 0; start + 8 <= text.length; start++) {
    const bytes = text.slice(start, start + 8);
    for (let at = memory.indexOf(bytes[0]); at !== -1; at = memory.indexOf(bytes[0], at + 1))
        if (bytes.every((byte, i) => memory[at + i] === byte))
            found.push(`${String.fromCharCode(...bytes)} at ${at}`);
}
return found;
"""

# The bytes of the page's own arrays for this run that are not zero.
NONZERO_IN_ARRAYS = """
return window.pobblewick_page.run.arrays.map(array => array.filter(byte => byte !== 0).length)
    .reduce((sum, count) => sum + count, 0);
"""

# Records all that the terminal's live region is ever given to announce.
WATCH_LIVE_REGION = """
const region = document.querySelector(".xterm .live-region");
window.announced = [];
new MutationObserver(() => window.announced.push(region.textContent))
    .observe(region, {childList: true, characterData: true, subtree: true});
"""

# How the page lies in the window: what scrolls, and where the terminal is.
LAYOUT = """
const page = window.pobblewick_page;
const terminal = page.terminal;
const box = document.getElementById("terminal").getBoundingClientRect();
const keys = document.getElementById("keys").getBoundingClientRect();
const room = document.getElementById("console").getBoundingClientRect();
const screen = terminal.element.querySelector(".xterm-screen").getBoundingClientRect();
return {
    inner_width: window.innerWidth,
    client_width: document.documentElement.clientWidth,
    scroll_width: document.documentElement.scrollWidth,
    visible_height: window.visualViewport.height,
    cols: terminal.cols,
    rows: terminal.rows,
    cell_width: screen.width / terminal.cols,
    cell_height: screen.height / terminal.rows,
    box_left: box.left,
    box_right: box.right,
    room_right: room.right,
    box_top: box.top,
    keys_bottom: keys.bottom,
    page_height: document.body.getBoundingClientRect().bottom + window.scrollY,
};
"""

# How many rows of the terminal's buffer the line starting with the text takes.
ROWS_OF_LINE = """
const buffer = window.pobblewick_page.terminal.buffer.active;
for (let i = 0; i < buffer.length; i++)
    if (buffer.getLine(i).translateToString(true).startsWith(arguments[0])) {
        let rows = 1;
        while (buffer.getLine(i + rows)?.isWrapped)
            rows++;
        return rows;
    }
return 0;
"""

# Every text of the page: its text nodes, its attributes, the values of its fields.
PAGE_TEXTS = """
const texts = [];
const walker = document.createTreeWalker(document, NodeFilter.SHOW_TEXT);
while (walker.nextNode())
    texts.push(walker.currentNode.nodeValue);
for (const element of document.querySelectorAll("*")) {
    for (const attribute of element.attributes)
        texts.push(attribute.value);
    if (typeof element.value === "string")
        texts.push(element.value);
}
return texts;
"""

# Where the page stands in the window, and how tall it is.
PAGE_IN_WINDOW = """
const heading = document.querySelector("h1").getBoundingClientRect();
const keys = document.getElementById("keys").getBoundingClientRect();
return {
    scroll_y: window.scrollY,
    inner_height: window.innerHeight,
    scroll_height: document.documentElement.scrollHeight,
    heading_top: heading.top,
    keys_bottom: keys.bottom,
};
"""

# The rows of the terminal's buffer as drawn, wrapped ones apart.
ROWS = """
const buffer = window.pobblewick_page.terminal.buffer.active;
const rows = [];
for (let i = 0; i < buffer.length; i++)
    rows.push(buffer.getLine(i).translateToString(true));
return rows;
"""

# A condition for a breakpoint where Asyncify gives a save area back, which
# records how many of the area's bytes past its header are not zero then,
# and never stops there.
SAVE_AREA_CONDITION = """(
    window.save_areas_given_back = window.save_areas_given_back || [],
    window.save_areas_given_back.push(
        HEAPU8.subarray(Asyncify.currData + 12, HEAP32[(Asyncify.currData + 4) >> 2])
            .reduce((count, byte) => count + (byte !== 0 ? 1 : 0), 0)),
    false)"""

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

        # Chromium's profile, and a HOME of its own for what it keeps beside
        # it (~/.pki, ~/.cache, ~/.config), all in the artefacts' folder.
        cls.profile = tempfile.mkdtemp(prefix="chromium-", dir=ARTEFACTS)
        home = os.path.join(cls.profile, "home")
        os.mkdir(home)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        options = Options()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        # This machine may have no network beyond loopback: nothing in the
        # background that reaches out.
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size={},{}".format(*WIDE_WINDOW),
                     f"--user-data-dir={os.path.join(cls.profile, 'profile')}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses root
        driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
        cls.browser = webdriver.Chrome(service=Service(executable_path=driver, env=environment),
                                       options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.load()

    def load(self):
        self.browser.get(self.url)
        self.keyboard = self.browser.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
        self.transcript = ""

    def emulate_phone(self, **metrics):
        """Chromium's mobile emulation, with touch, for the rest of the test."""
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {**PHONE, **metrics})
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                     {"enabled": True, "maxTouchPoints": 5})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled",
                        {"enabled": False})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})

    def wait_for(self, condition, seconds=10):
        """Waits until condition() holds, and returns what it returned."""
        deadline = time.monotonic() + seconds
        while not (result := condition()) and time.monotonic() < deadline:
            time.sleep(0.01)
        return result

    def layout(self):
        return self.browser.execute_script(LAYOUT)

    def assert_nothing_scrolls_sideways(self, layout):
        self.assertLessEqual(layout["scroll_width"], layout["client_width"])
        self.assertGreaterEqual(layout["box_left"], 0)
        self.assertLessEqual(layout["box_right"], layout["client_width"])

    def assert_terminal_fits(self, layout):
        """As many columns and rows as the window holds, within the limits."""
        self.assert_nothing_scrolls_sideways(layout)
        # The scrollbar stands beside the text: less than a column is left.
        room = layout["room_right"] - layout["box_right"]
        self.assertTrue(20 <= layout["cols"] <= 100, layout)
        self.assertTrue(layout["cols"] == 100 or 0 <= room < layout["cell_width"], layout)
        self.assertTrue(10 <= layout["rows"] <= 30, layout)
        visible, cell = layout["visible_height"], layout["cell_height"]
        # The whole page fits the visible height, and one row more would not;
        # or not even the fewest rows leave room for all of it, and then the
        # terminal and the keys below it fit, and one row more would not.
        page = layout["page_height"]
        if page - (layout["rows"] - 10) * cell <= visible:
            self.assertLessEqual(page, visible, layout)
            self.assertTrue(layout["rows"] == 30 or page + cell > visible, layout)
        else:
            height = layout["keys_bottom"] - layout["box_top"]
            self.assertTrue(layout["rows"] == 10 or height <= visible, layout)
            self.assertTrue(layout["rows"] == 30 or height + cell > visible, layout)

    def notice(self, text):
        """A notice of the page as the terminal shows it, broken at spaces
        into lines of the terminal's width."""
        cols = self.browser.execute_script("return window.pobblewick_page.terminal.cols")
        lines = textwrap.wrap(text.rstrip("\n"), cols, break_long_words=False,
                              break_on_hyphens=False)
        return "\n".join(lines) + "\n"

    def page_texts(self):
        return self.browser.execute_script(PAGE_TEXTS)

    def assert_no_text_of_the_page_holds(self, entry):
        """No text node, attribute or field of the page holds 8 bytes of it."""
        windows = {entry[start:start + 8] for start in range(len(entry) - 7)}
        holding = [text for text in self.page_texts() if any(part in text for part in windows)]
        self.assertEqual(holding, [])

    def compose(self, text):
        """An input method's word being composed, as a phone's keyboard shows it."""
        self.browser.execute_cdp_cmd("Input.imeSetComposition", {
            "text": text, "selectionStart": len(text), "selectionEnd": len(text)})

    def commit(self, text):
        """The input method hands the word over."""
        self.browser.execute_cdp_cmd("Input.insertText", {"text": text})

    def line_length(self):
        return self.browser.execute_script("return window.pobblewick_page.run.length")

    def save_phone_screenshot(self, name):
        """The phone's screen in CSS pixels: a third of the device's, and small."""
        shot = self.browser.execute_cdp_cmd("Page.captureScreenshot", {"clip": {
            "x": 0, "y": 0, "width": PHONE["width"], "height": PHONE["height"],
            "scale": 1 / PHONE["deviceScaleFactor"]}})
        with open(os.path.join(ARTEFACTS, name), "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def tap(self, button_id):
        """A finger's tap on the middle of an on-screen key."""
        button = self.browser.find_element(By.ID, button_id)
        self.browser.execute_script("arguments[0].scrollIntoView({block: 'nearest'})", button)
        box = self.browser.execute_script(
            "const r = arguments[0].getBoundingClientRect();"
            "return [r.x + r.width / 2, r.y + r.height / 2]", button)
        point = {"x": box[0], "y": box[1]}
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent",
                                     {"type": "touchStart", "touchPoints": [point]})
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent",
                                     {"type": "touchEnd", "touchPoints": []})

    def assert_focus_in_terminal(self):
        self.assertTrue(self.browser.execute_script(
            "return document.activeElement === window.pobblewick_page.terminal.textarea"))

    def scan_memory(self, text):
        return self.browser.execute_script(SCAN_MEMORY, list(text.encode()))

    def accessibility_texts(self):
        """Every name, value and description in Chromium's accessibility tree."""
        texts = []
        for node in self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]:
            for field in ("name", "value", "description"):
                value = node.get(field, {}).get("value")
                if isinstance(value, str) and value:
                    texts.append(value)
            for property in node.get("properties", []):
                value = property.get("value", {}).get("value")
                if isinstance(value, str) and value:
                    texts.append(value)
        return "\n".join(texts)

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

    def play_dialogue_to_the_last_prompt(self):
        """help, calc, a refused root entry and giving up, and the quiz."""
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

    def test_whole_dialogue_from_help_to_the_farewell(self):
        self.play_dialogue_to_the_last_prompt()
        self.type("quit" + Keys.ENTER)
        self.expect("quit\n" + LEAVE_QUESTION)
        self.type("y" + Keys.ENTER)
        # The farewell ends without a line feed: the page's line starts a new one.
        self.expect("y\n" + FAREWELL + "\n" + self.notice(ENDED))
        self.assertNotIn(SECRET, self.screen())
        self.assert_terminal_fits(self.layout())
        self.browser.save_screenshot(os.path.join(ARTEFACTS, "dialogue.png"))

    def test_on_a_phone_the_dialogue_plays_and_the_on_screen_keys_end_and_stop_it(self):
        self.emulate_phone()
        self.load()
        self.play_dialogue_to_the_last_prompt()
        self.save_phone_screenshot("phone.png")
        # The terminal keeps the focus all through a tap on a key, so that a
        # phone's keyboard stays open: not even for a moment does it go.
        self.browser.execute_script(
            "window.terminal_blurs = 0; window.pobblewick_page.terminal.textarea"
            ".addEventListener('blur', () => { window.terminal_blurs++; });")
        # Ctrl-D at the start of a line: the end of input.
        self.tap("ctrl-d")
        self.expect("\n" + self.notice(ENDED))
        self.assert_focus_in_terminal()
        self.type(Keys.ENTER)
        self.expect(FIRST_SCREEN)
        # Ctrl-C, with nothing selected, stops the program.
        self.tap("ctrl-c")
        self.expect("^C\n" + self.notice(STOPPED))
        self.assert_focus_in_terminal()
        self.assertEqual(self.browser.execute_script("return window.terminal_blurs"), 0)

    def fills_a_row(self, text):
        """Whether a line of the notice, broken at spaces, is exactly as long as
        the terminal is wide."""
        cols = self.browser.execute_script("return window.pobblewick_page.terminal.cols")
        return any(len(line) == cols for line in self.notice(text).splitlines())

    def test_on_a_phone_the_page_breaks_its_own_notice_at_spaces(self):
        # Narrower by a few pixels at a time, the phone comes to a width where a
        # line of the notice is exactly as long as a row: it stays on that row.
        cases = {"as_wide_as_the_phone": lambda: True,
                 "with_a_line_as_long_as_a_row": lambda: self.fills_a_row(ENDED)}
        for name, wanted in cases.items():
            with self.subTest(name):
                for width in range(PHONE["width"], PHONE["width"] // 2, -4):
                    self.emulate_phone(width=width)
                    self.load()
                    self.transcript = ""
                    self.expect(FIRST_SCREEN)
                    if wanted():
                        break
                self.assertTrue(wanted(), "no width tried gives such a line")
                self.ctrl("d")
                self.expect("\n" + self.notice(ENDED))
                cols = self.browser.execute_script("return window.pobblewick_page.terminal.cols")
                self.assertLess(cols, len(ENDED.strip()))
                rows = self.browser.execute_script(ROWS)
                first = next(i for i, row in enumerate(rows) if row.startswith(ENDED[:12]))
                notice_rows = rows[first:first + len(self.notice(ENDED).splitlines())]
                # Whole words on every row, none longer than the terminal is wide.
                self.assertEqual(" ".join(notice_rows), ENDED.strip())
                self.assertTrue(all(len(row) <= cols for row in notice_rows), notice_rows)

    def test_on_a_phone_the_page_is_as_wide_as_the_device_and_the_terminal_fits_and_reflows(self):
        self.emulate_phone()
        self.load()
        self.expect(FIRST_SCREEN)
        self.type("calc" + Keys.ENTER)
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)
        upright = self.layout()
        self.assertEqual(upright["inner_width"], PHONE["width"])
        self.assert_terminal_fits(upright)
        rows_upright = self.browser.execute_script(ROWS_OF_LINE, CALC_REFUSAL[:20])
        self.assertGreater(rows_upright, 1)

        # Turned on its side: more columns, fewer rows, the long line rewrapped.
        self.emulate_phone(width=PHONE["height"], height=PHONE["width"])
        turned = self.wait_for(
            lambda: (layout := self.layout())["rows"] != upright["rows"] and layout)
        self.assertTrue(turned, "the terminal was not sized again")
        self.assert_terminal_fits(turned)
        self.assertGreater(turned["cols"], upright["cols"])
        self.assertLess(turned["rows"], upright["rows"])
        self.assertLess(self.browser.execute_script(ROWS_OF_LINE, CALC_REFUSAL[:20]), rows_upright)

        # The keyboard open leaves half the height: the keys stay above it.
        self.emulate_phone(height=PHONE["height"] // 2)
        self.wait_for(lambda: self.layout()["inner_width"] == PHONE["width"])
        self.type("help" + Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)
        keyboard_open = self.layout()
        self.assert_terminal_fits(keyboard_open)
        # Scrolled by whole pixels, the keys may stand less than one below.
        self.assertLess(keyboard_open["keys_bottom"], keyboard_open["visible_height"] + 1)

    def test_in_a_600_pixel_window_nothing_scrolls_sideways(self):
        self.browser.set_window_size(600, WIDE_WINDOW[1])
        self.addCleanup(self.browser.set_window_size, *WIDE_WINDOW)
        self.load()
        self.expect(FIRST_SCREEN)
        self.type("calc" + Keys.ENTER)
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)
        self.assert_terminal_fits(self.layout())
        self.browser.save_screenshot(os.path.join(ARTEFACTS, "narrow.png"))

    def test_accessibility_tree_holds_what_is_written_and_never_a_root_entry(self):
        self.expect(FIRST_SCREEN)
        lines = [line for line in FIRST_SCREEN.split("\n") if line]
        # xterm.js brings the tree up to date a moment after it draws.
        texts = self.wait_for(lambda: (texts := self.accessibility_texts()) and
                              all(line in texts for line in lines) and texts)
        for line in lines:
            self.assertIn(line, texts or "")
        self.browser.execute_script(WATCH_LIVE_REGION)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(SECRET)
        self.assertNotIn(SECRET[:8], self.accessibility_texts())
        # Not even its last character is left in the terminal's input field.
        fields = [node.get("value", {}).get("value", "") for node in
                  self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
                  if node.get("role", {}).get("value") == "textbox"]
        self.assertEqual(fields, [""])
        self.type(Keys.ENTER)
        self.expect(REFUSAL + ROOT_PROMPT)
        self.type("q" + Keys.ENTER)
        self.expect(PARTING + PROMPT)
        self.assertNotIn(SECRET[:8], self.accessibility_texts())
        # The live region says the refusal whole, a moment after it is drawn,
        # and nothing of the entry.
        def announced_so_far():
            announced = self.browser.execute_script("return window.announced")
            return any(PARTING in text for text in announced) and announced
        announced = self.wait_for(announced_so_far)
        self.assertTrue(announced)
        self.assertTrue(any(REFUSAL.strip() in text for text in announced), announced)
        self.assertFalse([text for text in announced if SECRET[:8] in text])

    def test_no_copy_of_a_root_entry_in_the_module_memory_or_the_page_arrays(self):
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(SECRET + Keys.ENTER)
        self.expect(REFUSAL + ROOT_PROMPT)
        self.assertEqual(self.scan_memory(SECRET), [], "after the refusal")
        self.assertEqual(self.browser.execute_script(NONZERO_IN_ARRAYS), 0)
        # Asyncify's save areas, where the locals of the functions waiting for
        # a line are kept, are zeroed as they are given back.
        self.assertGreater(self.browser.execute_script(
            "return window.pobblewick_page.run.program.save_areas_wiped ?? 0"), 0)
        self.type("q" + Keys.ENTER)
        self.expect(PARTING + PROMPT)
        self.assertEqual(self.scan_memory(SECRET), [], "after giving up")

        # An entry typed ahead on the command line, after other words.
        self.type(f"help root {TYPED_AHEAD} more" + Keys.ENTER)
        self.expect(f"help root {TYPED_AHEAD} more\n" + COMMAND_LIST + PROMPT + ROOT_PROMPT +
                    REFUSAL + ROOT_PROMPT + REFUSAL + ROOT_PROMPT)
        self.type("q" + Keys.ENTER)
        self.expect(PARTING + PROMPT)
        self.assertEqual(self.scan_memory(TYPED_AHEAD), [], "typed ahead, after giving up")

    def test_ctrl_d_at_the_prompt_ends_the_program_and_enter_starts_it_again(self):
        self.expect(FIRST_SCREEN)
        self.ctrl("d")
        # The program's own line feed at the end of input, then the page's line.
        self.expect("\n" + self.notice(ENDED))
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

    def test_no_copy_of_a_root_entry_of_any_length_in_the_module_memory(self):
        self.expect(FIRST_SCREEN)
        for length in ENTRY_LENGTHS:
            with self.subTest(entry_bytes=length):
                entry = entry_of(length)
                self.type("root" + Keys.ENTER)
                self.expect("root\n" + ROOT_PROMPT)
                self.type(entry + Keys.ENTER)
                self.expect(REFUSAL + ROOT_PROMPT)
                self.assertEqual(self.scan_memory(entry), [], "after the refusal")
                self.type("q" + Keys.ENTER)
                self.expect(PARTING + PROMPT)
                self.assertEqual(self.scan_memory(entry), [], "after giving up")

    def test_lines_still_unread_when_ctrl_c_stops_the_program_are_zeroed(self):
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        # Pasted and stopped in one go: the program has not read the second
        # entry when the on-screen Ctrl-C ends it.
        self.browser.execute_script(PASTE + "document.getElementById('ctrl-c').click();",
                                    f"{SECRET}\n{SECRET}\n")
        self.expect(self.notice(STOPPED))
        self.assertEqual(self.browser.execute_script(NONZERO_IN_ARRAYS), 0)

    def test_a_line_of_4096_bytes_keeps_its_line_feed(self):
        self.expect(FIRST_SCREEN)
        # The line holds 4095 of the x and its line feed; the rest is dropped.
        self.browser.execute_script(PASTE, "x" * 4100 + "\ncalc\n")
        self.expect("x" * 4095 + "\ncalc\n" + INVALID + PROMPT + CALC_REFUSAL + PROMPT)

    def test_tab_separates_words(self):
        self.expect(FIRST_SCREEN)
        self.type("help" + Keys.TAB + "calc" + Keys.ENTER)
        # The echoed Tab moves to the next tab stop, after the prompt's ">".
        self.expect("help   calc\n" + COMMAND_LIST + PROMPT + CALC_REFUSAL + PROMPT)

    def test_after_a_click_on_the_heading_typing_reaches_the_program(self):
        self.expect(FIRST_SCREEN)
        self.browser.find_element(By.TAG_NAME, "h1").click()
        self.assert_focus_in_terminal()
        ActionChains(self.browser).send_keys("calc" + Keys.ENTER).perform()
        self.expect("calc\n" + CALC_REFUSAL + PROMPT)
        # A drag that selects the page's text keeps it selected to copy.
        words = self.browser.find_element(By.TAG_NAME, "p")
        start = -words.size["width"] // 2 + 2
        ActionChains(self.browser).move_to_element_with_offset(words, start, 0) \
            .click_and_hold().move_by_offset(150, 0).release().perform()
        selected = self.browser.execute_script("return document.getSelection().toString()")
        self.assertNotEqual(selected, "")

    def test_on_screen_keys_pressed_from_the_keyboard_give_the_focus_back(self):
        self.expect(FIRST_SCREEN)
        key = self.browser.find_element(By.ID, "ctrl-d")
        self.browser.execute_script("arguments[0].focus()", key)
        key.send_keys(Keys.ENTER)
        self.expect("\n" + self.notice(ENDED))
        self.assert_focus_in_terminal()
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.expect(FIRST_SCREEN)

    def test_opened_from_a_file_the_page_says_to_serve_it_over_http(self):
        notice = self.browser.find_element(By.ID, "served-from-file")
        self.assertFalse(notice.is_displayed())
        self.browser.get("file://" + os.path.abspath(os.path.join(SITE, "index.html")))
        text = self.browser.find_element(By.TAG_NAME, "body").text
        self.assertIn(SERVE_OVER_HTTP, text)
        self.assertIn(SERVE_COMMAND, text)
        self.assertFalse(self.browser.find_element(By.ID, "console").is_displayed())

    def test_a_paste_is_taken_as_typed_each_line_end_sending_a_line(self):
        self.expect(FIRST_SCREEN)
        self.browser.execute_script(PASTE, "help\ncalc\n")
        # All of the paste is echoed before the program answers its first line.
        self.expect("help\ncalc\n" + COMMAND_LIST + PROMPT + CALC_REFUSAL + PROMPT)

    def test_ctrl_c_at_the_hidden_prompt_stops_the_program_and_echo_comes_back(self):
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        # Backspace takes back a character and writes nothing either.
        self.type(SECRET[:6] + Keys.BACKSPACE)
        self.ctrl("c")
        # Nothing typed at the hidden prompt is echoed, not even the ^C, and
        # what was half typed is zeroed.
        self.expect(self.notice(STOPPED))
        self.assertEqual(self.browser.execute_script(NONZERO_IN_ARRAYS), 0)
        self.type(Keys.ENTER)
        self.expect(FIRST_SCREEN)
        # In the new run, typing shows again: a word being composed too.
        self.compose("hel")
        self.assertNotEqual(self.browser.execute_script(
            "return getComputedStyle(document.querySelector('.composition-view')).display"),
            "none")
        self.commit("help")
        self.type(Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)
        self.assertNotIn(SECRET[:6], self.screen())

    def test_keys_at_the_hidden_prompt_edit_the_entry_as_at_the_command_prompt(self):
        self.expect(FIRST_SCREEN)
        cases = {
            "backspace_takes_back_a_character": ("qx" + Keys.BACKSPACE, PARTING + PROMPT),
            "tab_separates_words": ("one" + Keys.TAB + "q", REFUSAL + ROOT_PROMPT + PARTING + PROMPT),
            "rubbed_out_bytes_leave_nothing": (SECRET[:6] + Keys.BACKSPACE * 6 + "q",
                                               PARTING + PROMPT),
        }
        for name, (keys, answer) in cases.items():
            with self.subTest(name):
                self.type("root" + Keys.ENTER)
                self.expect("root\n" + ROOT_PROMPT)
                self.type(keys + Keys.ENTER)
                self.expect(answer)
                self.assertEqual(self.browser.execute_script(NONZERO_IN_ARRAYS), 0)
        self.assertNotIn(SECRET[:6], self.screen())

    def test_arrow_keys_are_not_taken_as_text(self):
        self.expect(FIRST_SCREEN)
        self.type(Keys.UP + Keys.LEFT + "help" + Keys.ENTER)
        self.expect("help\n" + COMMAND_LIST + PROMPT)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(Keys.UP + "q" + Keys.DOWN + Keys.ENTER)
        self.expect(PARTING + PROMPT)

    def test_asyncify_save_areas_hold_nothing_when_given_back(self):
        # A breakpoint where an area is given back, with a condition that
        # counts its bytes that are not zero and lets the page run on.
        with open(os.path.join(SITE, "pobblewick.js"), encoding="utf-8") as script:
            source = script.read()
        at = source.index("_free(Asyncify.currData)")
        line = source.count("\n", 0, at)
        column = at - (source.rfind("\n", 0, at) + 1)
        self.browser.execute_cdp_cmd("Debugger.enable", {})
        self.addCleanup(self.browser.execute_cdp_cmd, "Debugger.disable", {})
        breakpoint = self.browser.execute_cdp_cmd("Debugger.setBreakpointByUrl", {
            "lineNumber": line, "columnNumber": column, "urlRegex": r".*/pobblewick\.js$",
            "condition": SAVE_AREA_CONDITION})
        self.addCleanup(self.browser.execute_cdp_cmd, "Debugger.removeBreakpoint",
                        {"breakpointId": breakpoint["breakpointId"]})
        self.load()
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(entry_of(200) + Keys.ENTER)
        self.expect(REFUSAL + ROOT_PROMPT)
        self.type("q" + Keys.ENTER)
        self.expect(PARTING + PROMPT)
        given_back = self.browser.execute_script("return window.save_areas_given_back")
        # One area for each line read: root, the entry and the give-up letter.
        self.assertGreaterEqual(len(given_back or []), 3, given_back)
        self.assertEqual(set(given_back), {0})

    def test_a_root_entry_composed_by_an_input_method_leaves_no_text_in_the_page(self):
        self.expect(FIRST_SCREEN)
        # How a keyboard that composes words ends each composition: what it
        # composes in turn, and what it commits (None: nothing).
        cases = {
            "committed": ([COMPOSED[:5], COMPOSED], COMPOSED),
            "cancelled": ([COMPOSED[:5], COMPOSED, ""], None),
            "committed_after_backspace_within_it": ([COMPOSED, COMPOSED[:-1]], COMPOSED[:-1]),
        }
        for name, (compositions, committed) in cases.items():
            with self.subTest(name):
                self.type("root" + Keys.ENTER)
                self.expect("root\n" + ROOT_PROMPT)
                for text in compositions:
                    self.compose(text)
                if committed is None:
                    # Nothing reaches the program: the next line gives up.
                    self.type("q" + Keys.ENTER)
                    self.expect(PARTING + PROMPT)
                else:
                    self.commit(committed)
                    self.assertTrue(self.wait_for(lambda: self.line_length() == len(committed)))
                    # Taken, and so gone from the page before Enter too.
                    self.assert_no_text_of_the_page_holds(COMPOSED)
                    self.type(Keys.ENTER)
                    self.expect(REFUSAL + ROOT_PROMPT)
                    self.assert_no_text_of_the_page_holds(COMPOSED)
                    self.type("q" + Keys.ENTER)
                    self.expect(PARTING + PROMPT)
                self.assert_no_text_of_the_page_holds(COMPOSED)
        self.assertEqual(self.scan_memory(COMPOSED[:-1]), [])

    def test_a_composition_at_the_hidden_prompt_leaves_no_text_however_it_ends(self):
        self.expect(FIRST_SCREEN)
        # A keyboard that ends a composition it gives up with no word at all,
        # without first emptying it (Chromium empties it first).
        with self.subTest("ended_without_emptying_it"):
            self.type("root" + Keys.ENTER)
            self.expect("root\n" + ROOT_PROMPT)
            self.browser.execute_script("""
                const field = document.querySelector(".xterm-helper-textarea");
                field.dispatchEvent(new CompositionEvent("compositionstart", {data: ""}));
                field.dispatchEvent(new CompositionEvent("compositionupdate", {data: arguments[0]}));
                field.dispatchEvent(new CompositionEvent("compositionend", {data: ""}));
            """, COMPOSED)
            self.assert_no_text_of_the_page_holds(COMPOSED)
            self.type("q" + Keys.ENTER)
            self.expect(PARTING + PROMPT)
        # Ctrl-C ends the run while a word is still being composed: typing
        # shows again, and the word is not shown with it.
        with self.subTest("program_stopped_while_composing"):
            self.type("root" + Keys.ENTER)
            self.expect("root\n" + ROOT_PROMPT)
            self.compose(COMPOSED)
            self.browser.execute_script("document.getElementById('ctrl-c').click()")
            self.expect(self.notice(STOPPED))
            self.assert_no_text_of_the_page_holds(COMPOSED)
            self.type(Keys.ENTER)
            self.expect(FIRST_SCREEN)
            self.assert_no_text_of_the_page_holds(COMPOSED)

    def assert_long_line_typed_with_resizes(self, keys_between_resizes):
        """LONG_LINE typed at the command prompt, the window's width changed
        after the keys given, in turn narrow and wide: the line shows whole,
        and Backspace takes back what it shows."""
        self.addCleanup(self.browser.set_window_size, *WIDE_WINDOW)
        self.expect(FIRST_SCREEN)
        widths = [NARROW_WIDTH, WIDE_WINDOW[0]]
        typed = 0
        for count, width in zip(keys_between_resizes, widths * len(keys_between_resizes)):
            self.type(LONG_LINE[typed:typed + count])
            typed += count
            self.browser.set_window_size(width, WIDE_WINDOW[1])
        self.type(LONG_LINE[typed:])
        self.expect(LONG_LINE)
        self.browser.set_window_size(*WIDE_WINDOW)
        self.type(Keys.BACKSPACE * 3)
        self.transcript = self.transcript[:-3]
        self.expect("")
        self.type(Keys.ENTER)
        self.expect("\n" + INVALID + PROMPT + COMMAND_LIST + PROMPT)

    def test_a_resize_redraws_the_line_being_typed(self):
        self.assert_long_line_typed_with_resizes([50])

    def test_a_resize_every_ten_keys_redraws_the_line_being_typed(self):
        self.assert_long_line_typed_with_resizes([10] * 29)

    def test_a_resize_at_the_hidden_prompt_shows_nothing_typed(self):
        self.addCleanup(self.browser.set_window_size, *WIDE_WINDOW)
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        self.type(SECRET[:10])
        self.browser.set_window_size(NARROW_WIDTH, WIDE_WINDOW[1])
        self.type(SECRET[10:])
        self.expect("")
        self.browser.set_window_size(*WIDE_WINDOW)
        self.expect("")
        self.type(Keys.ENTER)
        self.expect(REFUSAL + ROOT_PROMPT)
        self.assertNotIn(SECRET[:8], self.screen())

    def test_in_a_laptop_window_the_whole_page_fits_at_load(self):
        self.addCleanup(self.browser.set_window_size, *WIDE_WINDOW)
        for width, height in LAPTOP_WINDOWS:
            with self.subTest(f"{width}x{height}"):
                self.browser.set_window_size(width, height)
                self.load()
                self.expect(FIRST_SCREEN)
                page = self.browser.execute_script(PAGE_IN_WINDOW)
                self.assertEqual(page["scroll_y"], 0, page)
                self.assertLessEqual(page["scroll_height"], page["inner_height"], page)
                self.assertGreaterEqual(page["heading_top"], 0, page)
                self.assertLessEqual(page["keys_bottom"], page["inner_height"], page)
                self.assert_terminal_fits(self.layout())
        self.browser.set_window_size(*LAPTOP_WINDOWS[0])
        self.load()
        self.play_dialogue_to_the_last_prompt()
        self.browser.save_screenshot(os.path.join(ARTEFACTS, "laptop.png"))

    def test_shift_tab_leaves_the_terminal_for_the_keys_and_tab_comes_back(self):
        self.expect(FIRST_SCREEN)
        self.assertIn("Shift-Tab", self.browser.find_element(By.TAG_NAME, "p").text)
        def back():
            ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.TAB) \
                .key_up(Keys.SHIFT).perform()
        focused = "return document.activeElement.id"
        back()
        self.assertEqual(self.browser.execute_script(focused), "ctrl-d")
        back()
        self.assertEqual(self.browser.execute_script(focused), "ctrl-c")
        ActionChains(self.browser).send_keys(Keys.TAB).perform()
        ActionChains(self.browser).send_keys(Keys.TAB).perform()
        self.assert_focus_in_terminal()
        # Tab in the terminal still goes to the program; the keys work from
        # the keyboard.
        self.type("help" + Keys.TAB + "calc" + Keys.ENTER)
        self.expect("help   calc\n" + COMMAND_LIST + PROMPT + CALC_REFUSAL + PROMPT)
        back()
        ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        self.expect("\n" + self.notice(ENDED))
        self.assert_focus_in_terminal()
        # At the hidden prompt too, Shift-Tab leaves.
        self.type(Keys.ENTER)
        self.expect(FIRST_SCREEN)
        self.type("root" + Keys.ENTER)
        self.expect("root\n" + ROOT_PROMPT)
        back()
        self.assertEqual(self.browser.execute_script(focused), "ctrl-d")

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
