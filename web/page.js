// The page's terminal: xterm.js draws it, and this script does for the
// program what a terminal's line discipline does. It echoes what is typed,
// handles Backspace, hands a line over at Enter, takes a paste as typed, and
// reads Ctrl-D as the end of input at the start of a line or as "hand over
// what is typed so far" in the middle of one. Ctrl-C copies a selection, and
// without one ends the program. When the program ends, the page says so and
// starts it afresh at Enter.

import { Terminal } from "./xterm.js";
import create_pobblewick from "./pobblewick.js";

// As at a Linux terminal: a line holds up to 4095 bytes and its line feed.
const line_capacity = 4096;
const encoder = new TextEncoder();

const terminal = new Terminal({
    convertEol: true, // the program's bytes are Linux's: a line feed starts a new line
    cols: 100,
    rows: 30,
    scrollback: 5000,
    cursorBlink: true,
    fontFamily: "'DejaVu Sans Mono', 'Liberation Mono', monospace",
});
terminal.open(document.getElementById("terminal"));
terminal.focus();

// What the page has shown, for the line the page writes when the program ends.
const shown = {at_line_start: true, last_output_ms: null};

function show(text)
{
    if (text.length === 0)
        return;
    shown.at_line_start = text.endsWith("\n");
    terminal.write(text);
}

// One run of the program, and the line discipline's state for it.
function new_run()
{
    return {
        echo: true,
        line: new Uint8Array(line_capacity),
        length: 0,
        handed: [], // lines handed over and not yet read, zeroed as they are read
        reader: null, // the program's read that waits for a line
        ended: false,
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
    run.handed.push({bytes: run.line.slice(0, run.length), taken: 0});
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
    if (run.echo)
        show("\b \b");
}

function add_to_line(character)
{
    const bytes = encoder.encode(character);
    // The last byte of room is kept for the line feed.
    if (run.length + bytes.length < line_capacity) {
        run.line.set(bytes, run.length);
        run.length += bytes.length;
        if (run.echo)
            show(character);
    }
    bytes.fill(0);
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

// Forgets everything typed for this run and says, on a line of its own
// after the program's last byte, that the program has ended.
function finish(how)
{
    if (run.ended)
        return;
    run.ended = true;
    zero_line();
    for (const entry of run.handed)
        if (entry !== "end")
            entry.bytes.fill(0);
    run.handed = [];
    run.reader = null;
    if (!shown.at_line_start)
        show("\n");
    show(`\x1b[2m[Pobblewick ${how}. Press Enter to start it again.]\x1b[0m\n`);
}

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
            shown.at_line_start = bytes.at(-1) === 10;
            terminal.write(bytes, () => {
                shown.last_output_ms = performance.now();
            });
        },
        echo(on)
        {
            this_run.echo = on;
        },
    };
}

async function start()
{
    run = new_run();
    const this_run = run;
    try {
        const program = await create_pobblewick({terminal: terminal_for(this_run)});
        const status = await program.ccall("main", "number", [], [], {async: true});
        if (this_run === run)
            finish(`has ended with status ${status}`);
    } catch (error) {
        if (this_run === run)
            finish(`has stopped (${error})`);
    }
}

terminal.onData(data => {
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
});

// Ctrl-C with text selected copies it, as in most terminal windows.
terminal.attachCustomKeyEventHandler(event => {
    if (event.type === "keydown" && event.ctrlKey && event.key === "c" && terminal.hasSelection()) {
        // Refused only when the page lacks the focus: nothing to copy then.
        navigator.clipboard?.writeText(terminal.getSelection()).catch(() => {});
        return false;
    }
    return true;
});

// For the browser test, and for anyone curious at the browser's console.
window.pobblewick_page = {terminal, shown};

start();
