#!/usr/bin/env bash
# Starts Kelvo on a sample game made for the purpose: two packages, one of which does
# not compile, and a stand-in compiler that plays the game's ucc. Everything lives in a
# temporary folder, Kelvo's settings included, so nothing of a real setup is touched.
#   scripts/demo.sh                 make the sample and start Kelvo on it
#   scripts/demo.sh --prepare DIR   only make the sample in DIR (used by screenshots.sh)
# KELVO_BIN_DIR names the folder holding kelvo and kelvo-ucc-standin (build/default/bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${KELVO_BIN_DIR:-$root/build/default/bin}"

prepare_only=0
demo=""
if [ "${1:-}" = --prepare ]; then
    prepare_only=1
    demo="${2:?--prepare needs a folder}"
    mkdir -p "$demo"
else
    demo="$(mktemp -d "${TMPDIR:-/tmp}/kelvo-demo.XXXXXX")"
fi

for program in kelvo kelvo-ucc-standin; do
    if [ ! -x "$bin/$program" ]; then
        echo "demo: $bin/$program is missing; build first (./run demo does)" >&2
        exit 1
    fi
done

game="$demo/DemoGame"
settings="$demo/settings"
system="$game/System"
mkdir -p "$system" "$settings" "$game/HelloMod/Classes" "$game/BrokenMod/Classes"

cp "$bin/kelvo-ucc-standin" "$system/ucc"
chmod +x "$system/ucc"

printf '%s\r\n' \
    '[Engine.Engine]' \
    'GameRenderDevice=Engine.NullRenderDevice' \
    '' \
    '[Editor.EditorEngine]' \
    'CacheSizeMegs=32' \
    'EditPackages=HelloMod' \
    'EditPackages=BrokenMod' \
    > "$system/DemoGame.ini"

cat > "$game/HelloMod/Classes/HelloActor.uc" <<'UC'
class HelloActor extends Actor;

function PostBeginPlay()
{
    Log("Hello from HelloMod");
}
UC

cat > "$game/BrokenMod/Classes/BrokenActor.uc" <<'UC'
class BrokenActor extends Actor;

var int Health

function PostBeginPlay()
{
    Health = 100;
}
UC

# What the stand-in prints while it runs and leaves behind as ucc.log.
printf '%s\r\n' \
    'Log: Log file open, 01/02/25 10:00:00' \
    'Init: Name subsystem initialized' \
    'Init: Version: 3369' \
    'Log: Executing Class Editor.MakeCommandlet' \
    '--------------------HelloMod - Release--------------------' \
    'Analyzing...' \
    'Parsing HelloActor' \
    'Compiling HelloActor' \
    "Warning: $game/HelloMod/Classes/HelloActor.uc(5) : Warning, Log is only meant for debugging" \
    '--------------------BrokenMod - Release--------------------' \
    'Analyzing...' \
    'Parsing BrokenActor' \
    "Error: $game/BrokenMod/Classes/BrokenActor.uc(3) : Error, Missing ';' after 'var int Health'" \
    'Compile aborted due to errors.' \
    'Failure - 1 error(s), 1 warning(s)' \
    'Exit: Preparing to exit.' \
    'Log: Log file closed, 01/02/25 10:00:02' \
    > "$system/demo-ucc.txt"
printf '%s\n' 'log=demo-ucc.txt' 'pace=150' 'exit=0' > "$system/ucc-standin.ini"

cat > "$settings/kelvo.ini" <<INI
[Main]
bShowLog=false
HWndPos=80,60
HWndSize=295,590
ActiveView=0

[Compiler]
Params=-silent
bBackup=False

[Packages]
NumPkg=2
Package0=HelloMod,True
Package1=BrokenMod,True

[InstalledGames]
NumGames=1
ActiveGame=0
Game0=Demo Game|$game|DemoGame.ini|True
INI

if [ "$prepare_only" = 1 ]; then
    exit 0
fi
echo "Sample game: $game"
echo "Settings:    $settings/kelvo.ini"
echo "Press Compile: HelloMod compiles, BrokenMod fails with one error."
exec "$bin/kelvo" --config-dir "$settings" "$@"
