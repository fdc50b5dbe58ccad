#!/usr/bin/env bash
# Runs a test program on a virtual X server with Qt's X platform, for the
# tests that drive windows through the X server (keys and clicks by xdotool).
#   on_x.sh PROGRAM [ARGS]...
# The screen is 1280x1024 unless CAD_X_SCREEN gives another (1366x768x24).
# Skipped (exit code 77) only when no X server can be started here.
set -u
if ! command -v xdotool >/dev/null; then
  echo "FAILED: xdotool is not installed (tools/deps.sh installs it)"
  exit 1
fi
screen="${CAD_X_SCREEN:-1280x1024x24}"
if ! command -v xvfb-run >/dev/null || ! xvfb-run -a -s "-screen 0 $screen" true; then
  echo "SKIPPED: no virtual X server could be started"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 $screen" env QT_QPA_PLATFORM=xcb "$@"
