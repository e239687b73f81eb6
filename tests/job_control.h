// Runs a program on a pseudo-terminal as the foreground job of a session whose
// leader does only what a shell's job control does: it takes the terminal back
// when the job stops and hands it over again on fg. Unlike a shell it never
// changes the terminal's settings, so whatever they are after a stop, the
// program left them so.
#pragma once

#include "terminal_session.h"

// session.child is the leader, session.program the job; the leader ends the
// way the job ended, so that wait_for_exit tells how the program ended.
terminal_session start_as_job(const char* path, const char* const argv[]);

// Waits, for a generous while at most, until the job stops; returns the signal
// that stopped it, or 0 if it did not stop.
int job_stopped_by(terminal_session& session);

// What fg and bg do: the job is continued in the foreground or the background.
void continue_in_foreground(const terminal_session& session);
void continue_in_background(const terminal_session& session);
