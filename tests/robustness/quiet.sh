#!/bin/sh
# Runs a test program and fails it if it wrote anything to stderr: the test
# library logs to stdout, so anything there came from Qt or the program.
err=$(mktemp)
"$@" 2>"$err"
status=$?
if [ -s "$err" ]; then
    echo "--- stderr:"
    cat "$err"
    rm -f "$err"
    exit 1
fi
rm -f "$err"
exit $status
