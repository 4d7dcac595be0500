#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and the host, and runs the host on
# the built-in demo signal (extra arguments go to `velmora-host process`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
build/host/velmora-host process build/Velmora.aaxplugin --out build/demo-out.wav "$@"
