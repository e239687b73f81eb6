// A program at a pseudo-terminal (child_process.h), as a person at a terminal
// would meet it: keys typed on the master side, the screen read back from it,
// and the slave side kept open so the terminal's settings can be checked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <termios.h>

#include "child_process.h"

// Reads what the terminal shows until what is new since the last call ends
// with wanted, and returns the new part. Gives up after a generous while and
// returns what came, so a program that never shows it fails instead of hanging.
std::string screen_until(child_process& session, std::string_view wanted);

// Types quit and y at the command prompt, and returns whether the program then
// exits with status 0.
bool leaves_with_status_0(child_process& session);

// Types root at the command prompt, which the program has shown, and waits,
// for a generous while at most, until it has written the root password
// prompt, hidden typing and gone to sleep in its read after the prompt;
// returns whether it has. What it writes is read from its output pipe when
// it writes to one, else from the screen; when it writes elsewhere (a file),
// written is checked until it tells that the prompt is there.
bool to_root_prompt(child_process& session, const std::function<bool()>& written = {});

// The same for a program just started: first reads its first screen, up to
// the command prompt, and returns false if that is not what it shows.
bool to_root_prompt_from_the_start(child_process& session);

// Whether the terminal echoes what is typed.
bool echo_is_on(const child_process& session);

// The terminal's settings, and whether two are the same in every flag and
// special character.
termios settings_of(const child_process& session);
bool same_settings(const termios& one, const termios& other);

// Waits, for a generous while at most, until echo is on or off as wanted;
// returns whether it is.
bool echo_becomes(const child_process& session, bool on);

// What a program's text looks like on the terminal, which turns each line feed
// into a carriage return and a line feed.
std::string on_screen(std::string_view text);
