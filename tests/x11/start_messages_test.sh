#!/usr/bin/env bash
# What Qt says while the program starts reaches standard error: the program holds Qt's messages
# back while it tries the displays (to replace Qt's words when none can be opened) and must pass
# them on once one is open. Each case starts the program with something Qt warns about while the
# application is made, and expects that warning, and nothing else, once File > Exit has ended it
# with status 0.
#   start_messages_test.sh PROGRAM
set -euo pipefail
program=$1
shell=$(dirname "$0")/../shell
source "$shell/x11.sh"
source "$shell/program.sh"

# Qt's warning, each line an extended regular expression.
expected=("^QApplication: invalid style override 'nosuchstyle' passed, ignoring it\.\$"
    "^[[:space:]]+Available styles: ")
# name|variables|arguments
cases=(
    "an unknown style on the command line||-style nosuchstyle"
    "an unknown style in the environment|QT_STYLE_OVERRIDE=nosuchstyle|"
    "an unknown style, the platform chosen by the user||-platform xcb -style nosuchstyle"
)

start_xvfb
for entry in "${cases[@]}"; do
    IFS='|' read -r name variables arguments <<<"$entry"
    read -r -a variables <<<"$variables"
    read -r -a arguments <<<"$arguments"
    start_program "${variables[@]}" "$program" "${arguments[@]}"
    choose_from_file_menu x
    expect_clean_exit "File > Exit ($name)" "${expected[@]}"
done
echo PASS
