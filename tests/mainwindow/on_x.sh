#!/usr/bin/env bash
# Runs a test program on a virtual X server with Qt's X platform, for the
# tests that drive windows through the X server (keys and clicks by xdotool).
#   on_x.sh PROGRAM [ARGS]...
# Skipped (exit code 77) only when no X server can be started here.
set -u
if ! command -v xdotool >/dev/null; then
  echo "FAILED: xdotool is not installed (tools/deps.sh installs it)"
  exit 1
fi
if ! command -v xvfb-run >/dev/null || ! xvfb-run -a -s "-screen 0 1280x1024x24" true; then
  echo "SKIPPED: no virtual X server could be started"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
