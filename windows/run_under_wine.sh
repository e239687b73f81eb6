#!/bin/sh
# Runs a Windows program under Wine, for CMake and CTest: the tests, and the
# listing of the tests when they are built.
#
#   run_under_wine.sh WINE PROGRAM.EXE [ARGUMENT...]
#
# The first program that Wine starts also starts Wine's server and services,
# which inherit its standard error and keep it open until they end, seconds
# after the last program: whoever reads it to the end (CTest, CMake when it
# lists the tests) would wait that long. So the program's standard error goes
# to a file, passed on once the program has ended.
#
# Debian's Wine comes without Wine's preloader, which keeps free the addresses
# a Windows process needs: with the address space randomised, a process start
# then fails now and then ("failed to map the shared user data"). setarch -R
# turns randomising off for Wine and every process it starts.
wine=$1
shift
errors=$(mktemp) || exit 125
WINEDEBUG=-all setarch -R "$wine" "$@" 2>"$errors"
status=$?
cat "$errors" >&2
rm -f "$errors"
exit $status
