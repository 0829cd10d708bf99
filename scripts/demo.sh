#!/usr/bin/env bash
# Starts Kelvo on a sample game made for the purpose: two packages, one of which does
# not compile, and a stand-in compiler that plays the game's ucc: it builds the listed
# packages from their sources, printing a heading per package and a line per class
# with a short pause after each (KELVO_STANDIN_PACE milliseconds, 300 by default). Everything lives in a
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
    'EditPackages=Core' \
    'EditPackages=Engine' \
    'EditPackages=HelloMod' \
    'EditPackages=BrokenMod' \
    > "$system/DemoGame.ini"

cat > "$game/HelloMod/Classes/HelloActor.uc" <<'UC'
class HelloActor extends Actor;

function PostBeginPlay()
{
    local int Unused;

    Log("Hello from HelloMod");
}
UC

cat > "$game/HelloMod/Classes/HelloGame.uc" <<'UC'
class HelloGame extends GameInfo;

var config string Greeting;

event PostLogin(PlayerController NewPlayer)
{
    Super.PostLogin(NewPlayer);
    NewPlayer.ClientMessage(Greeting);
}

defaultproperties
{
    Greeting="Hello"
}
UC

# HelloHud builds on a class of BrokenMod, listed after HelloMod: the order check finds it.
cat > "$game/HelloMod/Classes/HelloHud.uc" <<'UC'
class HelloHud extends BrokenHud;
UC

cat > "$game/BrokenMod/Classes/BrokenActor.uc" <<'UC'
class BrokenActor extends Actor;

var int Health

function PostBeginPlay()
{
    Health = 100;
}
UC

cat > "$game/BrokenMod/Classes/BrokenHud.uc" <<'UC'
class BrokenHud extends HUD;
UC

# Two stock packages (compiled, no sources) and a BrokenMod.u from a build before its
# sources changed: a failed compile puts it back as it was.
printf 'stand-in package %s\n' Core > "$system/Core.u"
printf 'stand-in package %s\n' Engine > "$system/Engine.u"
printf 'stand-in package %s\n' BrokenMod > "$system/BrokenMod.u"
touch -d '2025-01-01 12:00' "$system/Core.u" "$system/Engine.u" "$system/BrokenMod.u"

# The stand-in builds the packages of DemoGame.ini, UT2004 style; it finds the missing
# ";" in BrokenActor and the unused local variable in HelloActor.
printf '%s\n' 'make=1' 'gameini=DemoGame.ini' 'headings=ut2004' "pace=${KELVO_STANDIN_PACE:-300}" > "$system/ucc-standin.ini"

cat > "$settings/kelvo.ini" <<INI
[Main]
bShowLog=false
HWndPos=80,60
HWndSize=295,590
ActiveView=0

[Compiler]
Params=-silent
bBackup=True

[Packages]
NumPkg=4
Package0=Core,False
Package1=Engine,False
Package2=HelloMod,True
Package3=BrokenMod,True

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
echo "Press Compile: HelloMod compiles with a warning, BrokenMod fails with one error"
echo "and its last good BrokenMod.u is put back."
exec "$bin/kelvo" --config-dir "$settings" "$@"
