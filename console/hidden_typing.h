// Hiding what the user types, for entries that may be secrets.
#pragma once

// While typing is hidden and standard input is a terminal read by the
// program's own console streams, the terminal does not echo what is typed;
// line editing and Ctrl-C still work, and nothing typed ahead is lost. The
// terminal is put back as it was by show_typing, and also if the program is
// ended or stopped by a signal meanwhile; after a stop, typing is hidden again
// when the program is continued. Anywhere else these do nothing at all.
void hide_typing();
void show_typing();
