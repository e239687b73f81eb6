// Clearing the processor's registers of what the program last worked on.
#pragma once

// Sets to zero every vector register and every general register that a call
// may change; only registers the calling convention has the callee preserve
// keep their caller's values. Each processor has its
// own file (registers_x86_64.cpp, registers_portable.cpp).
void clear_registers();
