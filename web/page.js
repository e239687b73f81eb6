// The page's terminal: xterm.js draws it, and this script does for the
// program what a terminal's line discipline does. It echoes what is typed,
// handles Backspace, hands a line over at Enter, takes a paste as typed, and
// reads Ctrl-D as the end of input at the start of a line or as "hand over
// what is typed so far" in the middle of one. Ctrl-C copies a selection, and
// without one ends the program; the buttons below the terminal do what those
// two keys do, for keyboards that have no Ctrl, and Shift-Tab reaches them
// from the terminal. When the program ends, the page says so and starts it
// afresh at Enter. The terminal fits the window, redraws the line being typed
// when it is sized anew, keeps the focus, and tells screen readers what the
// program writes.

import { Terminal } from "./xterm.js";
import create_pobblewick from "./pobblewick.js";

// As at a Linux terminal: a line holds up to 4095 bytes and its line feed.
const line_capacity = 4096;
const encoder = new TextEncoder();
// The terminal's size: as many cells as the window holds, within these.
const size_limits = {min_cols: 20, max_cols: 100, min_rows: 10, max_rows: 30};
// xterm.js draws its scrollbar over the right edge of its element.
const scrollbar_width = 14;

// The script runs: the page is served as it must be, and the terminal shows.
document.getElementById("served-from-file").hidden = true;
const console_box = document.getElementById("console");
console_box.hidden = false;
const terminal_box = document.getElementById("terminal");
const keys = document.getElementById("keys");

const terminal = new Terminal({
    convertEol: true, // the program's bytes are Linux's: a line feed starts a new line
    cols: size_limits.max_cols,
    rows: size_limits.max_rows,
    scrollback: 5000,
    cursorBlink: true,
    fontFamily: "'DejaVu Sans Mono', 'Liberation Mono', monospace",
    // What the program writes goes to the accessibility tree and a live region.
    screenReaderMode: true,
});
terminal.open(terminal_box);
// Backspace at the start of a row that the line wrapped onto goes back to the
// end of the row above, as it does at a Linux terminal, and after the last
// column of a row it takes back that column's character.
terminal.write("\x1b[?45h");
const composition_view = terminal.element.querySelector(".composition-view");

// What the terminal shows on the cursor's line: the program's prompt and what
// was echoed after it, kept to draw the line again when the terminal is sized
// anew. xterm.js rewraps the lines above, but leaves the line the cursor is on
// to whoever echoes it, as a shell's line editor redraws it on SIGWINCH.
const shown = {line: "", last_output_ms: null};
const output_decoder = new TextDecoder();
// While the terminal is being sized anew, what is written waits here, in order.
let held = null;
// The size being given to the terminal, while that is under way.
let new_size = null;

// Writes data to the terminal, or what data(line) gives for the cursor's line
// at the time; next_line says what that line is after it.
function to_terminal(data, next_line, done)
{
    if (held) {
        held.push([data, next_line, done]);
        return;
    }
    if (typeof data === "function")
        data = data(shown.line);
    shown.line = next_line(shown.line);
    terminal.write(data, done);
}

// The line after text is written on it.
function line_after(line, text)
{
    const end = text.lastIndexOf("\n");
    return end === -1 ? line + text : text.slice(end + 1);
}

function show(text)
{
    if (text.length > 0)
        to_terminal(text, line => line_after(line, text));
}

// Gives the terminal its new size, and the cursor's line drawn anew. The line
// comes off the screen while it still has the width it was drawn at, from its
// first row (the nearest above the cursor that the line did not wrap onto),
// and goes back at the new width, with the cursor at its end. A line longer
// than the screen keeps its rows above it as they were drawn.
function resize(cols, rows, width)
{
    const under_way = new_size !== null;
    new_size = {cols, rows, width};
    if (under_way)
        return;
    held = [];
    terminal.write("", () => {
        // All that was written before is on the screen now.
        const buffer = terminal.buffer.active;
        let up = 0;
        while (up < buffer.cursorY && buffer.getLine(buffer.baseY + buffer.cursorY - up)?.isWrapped)
            up++;
        terminal.write(`\r${up > 0 ? `\x1b[${up}A` : ""}\x1b[J`, () => {
            terminal.resize(new_size.cols, new_size.rows);
            terminal.element.style.width = new_size.width;
            new_size = null;
            const waiting = held;
            held = null;
            terminal.write(shown.line);
            for (const [data, next_line, done] of waiting)
                to_terminal(data, next_line, done);
        });
    });
}

// Takes as many columns as the page's width holds, and as many rows as leave
// the whole page (the heading and the words above the terminal, the keys
// below it) in the visible height. Where not even the fewest rows leave room
// for all of it, the rows are as many as the visible height holds with the
// keys below them, so that on a phone the prompt and the keys stay above the
// open keyboard. The size of a cell is read off the screen xterm.js draws,
// which is cols by rows of them.
function fit()
{
    const screen = terminal.element.querySelector(".xterm-screen").getBoundingClientRect();
    const cell_width = screen.width / terminal.cols;
    const cell_height = screen.height / terminal.rows;
    if (!(cell_width > 0 && cell_height > 0))
        return;
    const box = getComputedStyle(terminal_box);
    const width = console_box.clientWidth - parseFloat(box.paddingLeft) -
                  parseFloat(box.paddingRight) - scrollbar_width;
    const visible_height = window.visualViewport?.height ?? window.innerHeight;
    // Everything on the page but the terminal's rows, margins included; a
    // pixel to spare for the rounding of the page's height.
    const page_bottom = document.body.getBoundingClientRect().bottom + window.scrollY;
    let height = visible_height - (page_bottom - screen.height) - 1;
    if (height < size_limits.min_rows * cell_height) {
        // The keys, and the gap above them.
        const below = keys.getBoundingClientRect().bottom -
                      terminal_box.getBoundingClientRect().bottom;
        height = visible_height - parseFloat(box.paddingTop) - parseFloat(box.paddingBottom) -
                 below;
    }
    const within = (value, low, high) => Math.max(low, Math.min(high, Math.floor(value)));
    const cols = within(width / cell_width, size_limits.min_cols, size_limits.max_cols);
    const rows = within(height / cell_height, size_limits.min_rows, size_limits.max_rows);
    const element_width = `${cols * cell_width + scrollbar_width}px`;
    const size = new_size ?? {cols: terminal.cols, rows: terminal.rows};
    if (cols !== size.cols || rows !== size.rows)
        resize(cols, rows, element_width);
    else if (new_size)
        new_size.width = element_width;
    else
        terminal.element.style.width = element_width;
}

fit();
terminal.focus();
window.addEventListener("resize", fit);
// A phone's keyboard opening or closing changes only the visible height.
window.visualViewport?.addEventListener("resize", () => {
    fit();
    if (terminal_box.contains(document.activeElement))
        keys.scrollIntoView({block: "nearest"});
});

// One run of the program, and the line discipline's state for it.
function new_run()
{
    const line = new Uint8Array(line_capacity);
    return {
        echo: true,
        line,
        length: 0,
        handed: [], // lines handed over and not yet read, zeroed as they are read
        // Every array that has held typed bytes in this run, all zeroed once
        // used, kept so that anyone can see that they are (the browser test does).
        arrays: [line],
        reader: null, // the program's read that waits for a line
        ended: false,
        program: null, // the module, once it has been made
    };
}

let run = null;

function zero_line()
{
    run.line.fill(0, 0, run.length);
    run.length = 0;
}

// Gives the waiting read as much of the first line handed over as fits.
function serve_reader()
{
    if (!run.reader || run.handed.length === 0)
        return;
    const {target, resolve} = run.reader;
    run.reader = null;
    const next = run.handed[0];
    if (next === "end") {
        run.handed.shift();
        resolve(0);
        return;
    }
    const size = Math.min(target.length, next.bytes.length - next.taken);
    const part = next.bytes.subarray(next.taken, next.taken + size);
    target.set(part);
    part.fill(0);
    next.taken += size;
    if (next.taken === next.bytes.length)
        run.handed.shift();
    resolve(size);
}

function hand_over()
{
    const bytes = run.line.slice(0, run.length);
    run.arrays.push(bytes);
    run.handed.push({bytes, taken: 0});
    zero_line();
    serve_reader();
}

function end_of_input()
{
    run.handed.push("end");
    serve_reader();
}

// Removes the last character, all of its UTF-8 bytes.
function rub_out()
{
    if (run.length === 0)
        return;
    // A character typed outside ASCII is several bytes: its continuation
    // bytes (10xxxxxx) go, and then the byte that began it.
    let byte;
    do {
        byte = run.line[--run.length];
        run.line[run.length] = 0;
    } while (run.length > 0 && (byte & 0xc0) === 0x80);
    // Back one column (at the start of a row that the line wrapped onto, to
    // the end of the row above) and that column's character erased, which
    // leaves its cell empty rather than holding a space.
    if (run.echo)
        to_terminal("\b\x1b[X", line => [...line].slice(0, -1).join(""));
}

function add_to_line(character)
{
    // Encoded straight into the line, so that no other array holds it. The
    // last byte of room is kept for the line feed; a character whose bytes do
    // not all fit is not taken at all.
    const room = run.line.subarray(run.length, line_capacity - 1);
    const {read, written} = encoder.encodeInto(character, room);
    if (read === 0)
        return;
    run.length += written;
    if (run.echo)
        show(character);
}

function take_typed(character)
{
    switch (character) {
    case "\r":
    case "\n":
        run.line[run.length++] = 10;
        if (run.echo)
            show("\n");
        hand_over();
        break;
    case "\x04": // Ctrl-D
        if (run.length === 0)
            end_of_input();
        else
            hand_over();
        break;
    case "\x03": // Ctrl-C, with nothing selected
        if (run.echo)
            show("^C");
        finish("was stopped by Ctrl-C");
        break;
    case "\x7f":
    case "\b":
        rub_out();
        break;
    default:
        // Tab separates words; other control characters mean nothing here.
        if (character === "\t" || character >= " ")
            add_to_line(character);
    }
}

// The page's own words, broken at spaces into lines of the terminal's width.
function wrapped(words)
{
    const width = terminal.cols;
    const lines = [];
    for (const word of words.split(" ")) {
        const last = lines.length - 1;
        if (last >= 0 && lines[last].length + 1 + word.length <= width)
            lines[last] += ` ${word}`;
        else
            lines.push(word);
    }
    return lines.join("\n");
}

// Forgets everything typed for this run and says, on a line of its own
// after the program's last byte, that the program has ended.
function finish(how)
{
    if (run.ended)
        return;
    run.ended = true;
    set_echo(run, true);
    zero_line();
    for (const entry of run.handed)
        if (entry !== "end")
            entry.bytes.fill(0);
    run.handed = [];
    run.reader = null;
    const notice = `[Pobblewick ${how}. Press Enter to start it again.]`;
    to_terminal(line => `${line === "" ? "" : "\n"}\x1b[2m${wrapped(notice)}\x1b[0m\n`, () => "");
}

// Where xterm.js keeps what a keyboard types or composes: its text area, and
// the view of the word being composed, which it never empties.
function forget_typed_text()
{
    terminal.textarea.value = "";
    composition_view.textContent = "";
}

// While typing is hidden, the word a phone's keyboard is composing is not
// shown; what it typed is gone from the page once taken, and again when
// typing is shown once more.
function set_echo(this_run, on)
{
    this_run.echo = on;
    terminal_box.classList.toggle("typing-hidden", !on);
    forget_typed_text();
}

// A composition ended, committed or given up: while typing is hidden, the
// word it composed goes from the view (xterm.js has already read what was
// committed from the text area, or reads it there next).
terminal.textarea.addEventListener("compositionend", () => {
    if (!run.echo)
        composition_view.textContent = "";
});

// The side of the terminal that the program's console calls use.
function terminal_for(this_run)
{
    return {
        read(target)
        {
            return new Promise(resolve => {
                if (this_run !== run || this_run.ended)
                    return; // a program that was stopped waits for ever
                run.reader = {target, resolve};
                serve_reader();
            });
        },
        write(bytes)
        {
            if (this_run !== run || this_run.ended)
                return;
            const text = output_decoder.decode(bytes, {stream: true});
            to_terminal(bytes, line => line_after(line, text), () => {
                shown.last_output_ms = performance.now();
            });
        },
        echo(on)
        {
            if (this_run === run && !this_run.ended)
                set_echo(this_run, on);
        },
    };
}

async function start()
{
    run = new_run();
    const this_run = run;
    try {
        const program = await create_pobblewick({terminal: terminal_for(this_run)});
        this_run.program = program;
        const status = await program.ccall("main", "number", [], [], {async: true});
        if (this_run === run)
            finish(`has ended with status ${status}`);
    } catch (error) {
        if (this_run === run)
            finish(`has stopped (${error})`);
    }
}

// What is typed, pasted or pressed on the page's keys.
function take_data(data)
{
    if (run.ended) {
        if (data.includes("\r"))
            start();
        return;
    }
    // Arrow and function keys: no line editing beyond Backspace.
    if (data.startsWith("\x1b"))
        return;
    for (const character of data) {
        take_typed(character);
        if (run.ended)
            return;
    }
    // A phone's keyboard types into the text area, and xterm.js takes what
    // it finds there: once taken, a hidden entry does not stay in it.
    if (!run.echo)
        forget_typed_text();
}

terminal.onData(take_data);

// What a key typed while typing is hidden means at this terminal.
function hidden_key(event)
{
    const special = {Enter: "\r", Backspace: "\x7f", Tab: "\t"}[event.key];
    if (special)
        return special;
    // Ctrl and a letter is that letter's control character, as xterm.js
    // sends it: Ctrl-C, Ctrl-D, Ctrl-H (Backspace), Ctrl-M (Enter) and the rest.
    if (event.ctrlKey && !event.altKey && !event.metaKey) {
        const letter = /^[a-z]$/i.test(event.key) ? event.key.toUpperCase() : null;
        return letter ? String.fromCharCode(letter.charCodeAt(0) & 0x1f) : "";
    }
    const character = [...event.key].length === 1;
    const modified = event.ctrlKey || event.altKey || event.metaKey;
    return character && (!modified || event.getModifierState("AltGraph")) ? event.key : "";
}

function copy_selection()
{
    // Refused only when the page lacks the focus: nothing to copy then.
    navigator.clipboard?.writeText(terminal.getSelection()).catch(() => {});
}

terminal.attachCustomKeyEventHandler(event => {
    // Shift-Tab leaves the terminal for the keys before it in the page's
    // order, as the page says; Tab goes to the program.
    if (event.key === "Tab" && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey)
        return false;
    // Ctrl-C with text selected copies it, as in most terminal windows.
    if (event.type === "keydown" && event.ctrlKey && event.key === "c" && terminal.hasSelection()) {
        copy_selection();
        return false;
    }
    // In screen-reader mode xterm.js lets each key into its text area, where
    // screen readers find it, and keeps it to tell its echo from the
    // program's output. While typing is hidden the page takes the keys
    // itself and keeps them out of both. A phone's keyboard, which composes
    // (key code 229), goes the usual way and is emptied in take_data.
    if (!run.echo && event.type === "keydown" && !event.isComposing && event.keyCode !== 229) {
        event.preventDefault();
        take_data(hidden_key(event));
        return false;
    }
    return true;
});

// The on-screen keys do what Ctrl-C and Ctrl-D do at the terminal, and leave
// the focus (and a phone's keyboard) with it.
for (const [id, data] of [["ctrl-c", "\x03"], ["ctrl-d", "\x04"]]) {
    const button = document.getElementById(id);
    button.addEventListener("mousedown", event => event.preventDefault());
    button.addEventListener("click", () => {
        if (data === "\x03" && terminal.hasSelection())
            copy_selection();
        else
            take_data(data);
        terminal.focus();
    });
}

// A click anywhere else gives the terminal the focus, unless it selected
// text of the page to copy.
document.addEventListener("click", event => {
    if (!event.target.closest("button") && document.getSelection().isCollapsed)
        terminal.focus();
});

// For the browser test, and for anyone curious at the browser's console.
window.pobblewick_page = {
    terminal,
    shown,
    get run()
    {
        return run;
    },
};

start();
