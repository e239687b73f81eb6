#!/bin/sh
# Runs a Windows program under Wine, for CMake and CTest (the tests, and the
# listing of the tests when they are built) and for the tests that start the
# program themselves:
#
#   run_under_wine.sh [--in-this-process] FOLDER WINE PROGRAM.EXE [ARGUMENT...]
#
# Wine keeps all it writes in FOLDER, which the build gives (build/windows/wine):
# its prefix in FOLDER/prefix, set up on the first start, and a HOME of its own
# in FOLDER/home, with the XDG folders below it. So nothing of the user's is
# read or changed, neither ~/.wine nor the desktop's menus and file types that
# Wine adds (its menu builder is off as well) nor the caches of the libraries
# it loads. Mono and Gecko are left out: no test needs .NET or HTML, and a new
# prefix is set up sooner without looking for them.
#
# Debian's Wine comes without Wine's preloader, which keeps free the addresses
# a Windows process needs: with the address space randomised, a process start
# then fails now and then ("failed to map the shared user data"). setarch -R
# turns randomising off for Wine and every process it starts.
#
# The first program that Wine starts also starts Wine's server and services,
# which inherit its standard error and keep it open until they end, seconds
# after the last program: whoever reads it to the end (CTest, CMake when it
# lists the tests) would wait that long. So the program's standard error goes
# to a file, passed on once the program has ended. With --in-this-process the
# program runs in this very process instead, with standard error as it is,
# for a caller that learns of its end from waitpid or looks into the process.
#
# Debian's Wine and its server meet in a folder that they look for in TMPDIR
# or /tmp (wine-XXXXXX/server-DEVICE-INODE, of the prefix), and make where
# they find none. Programs that start at once with no such folder, as when
# CMake lists the tests of several programs just linked, each make one of
# their own, and all but one fail ("chdir to /tmp/wine-...: No such file or
# directory"). So a new prefix is set up, and the server started, by one
# start at a time: once the server has made its folder, every later program
# finds it. Neither the server nor Wine's services keep the lock: they would
# hold it until they end.
in_this_process=false
if [ "$1" = --in-this-process ]; then
    in_this_process=true
    shift
fi
folder=$1 wine=$2
shift 2
mkdir -p "$folder/home" || exit 125
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
export WINEPREFIX="$folder/prefix" HOME="$folder/home" WINEDEBUG=-all \
    WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
errors=$(mktemp) || exit 125
{
    flock 9 || exit 125
    if [ ! -d "$WINEPREFIX" ]; then
        setarch -R "$wine" wineboot.exe --init 9>&-
    fi
    # Where a server runs already, this one ends at once, with status 2.
    "${wine%/*}/wineserver" 9>&-
} 9>"$folder/server.lock" </dev/null >/dev/null 2>>"$errors"
if $in_this_process; then
    cat "$errors" >&2
    rm -f "$errors"
    exec setarch -R "$wine" "$@"
fi
setarch -R "$wine" "$@" 2>>"$errors"
status=$?
cat "$errors" >&2
rm -f "$errors"
exit $status
