// Keeping entries that may be secrets off the screen, out of memory and out of
// core dumps.
#pragma once

#include <string>
#include <string_view>

// Between hide_typing and show_typing, while standard input is a terminal
// read by the program's own console streams, no core dump is written and the
// terminal does not echo what is typed; line editing and Ctrl-C still work,
// and nothing typed ahead is lost. The terminal is put back as it was by
// show_typing, and also if the program is ended or stopped by a signal
// meanwhile; after any stop, typing is hidden again when the program is
// continued, and if it was waiting for an entry and standard output is a
// terminal, prompt is written again.
// Anywhere else these do nothing at all.
void hide_typing(std::string_view prompt);
void show_typing();

// Overwrites entry, and every byte of standard input read so far, and empties
// entry; what is typed ahead stays, to be read next. read_word puts each word
// into its target in one piece, so a target forgotten after every word leaves
// no copy behind in memory it grew out of. The registers are cleared too,
// and, when the next read may wait, what reading and comparing entries left
// on the stack below the caller is wiped; call it from the frame that reads
// the entries.
void forget_entry(std::string& entry);

// Once the prompt is left: clears the registers and wipes the stack below the
// caller, where reading the entries went, as far as reading and comparing
// them can reach. Call it from the caller of the frame that read them.
void forget_entry_traces();
