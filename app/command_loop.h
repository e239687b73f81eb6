// The program's driver: the banner, the command list, then command words read
// and run until the user confirms leaving.
#pragma once

// Runs the whole dialogue on standard input and output and returns the exit
// status, which is always 0. When standard input ends, the dialogue stops at
// once with a single line feed, so that the shell's prompt starts on a fresh line.
int run_command_loop();
