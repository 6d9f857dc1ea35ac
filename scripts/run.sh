#!/usr/bin/env bash
# Sets up, builds and starts the program (arguments are handed on, e.g. DEBUG).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/src/app/Zolmar64 "$@"
