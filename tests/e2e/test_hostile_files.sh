#!/usr/bin/env bash
# A program root whose level is a FIFO, whose player picture claims 12000 x 12000 pixels and
# whose picture facing left inflates to 1 GiB: the game refuses them with their lines, plays on
# (with the placeholder picture), stays responsive and ends on SIGTERM within a second.
source "$(dirname "$0")/lib.sh"

PLACEHOLDER=255,100,100

# write_png KIND FILE: a grey PNG, one of
#   big: 12000 x 12000 black, compressed to a few hundred KB;
#   inflating: 1024 x 1024, about 1 MB, whose pixel data inflates to 1 GiB (one compressed
#     megabyte of zeros, repeated after a full flush).
write_png() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
kind, path = sys.argv[1], sys.argv[2]
def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
packer = zlib.compressobj(9)
if kind == "big":
    side = 12000
    row = b"\0" * (side + 1)
    data = b"".join(packer.compress(row) for _ in range(side)) + packer.flush()
else:
    side = 1024
    data = packer.compress(b"\0" * (side * (side + 1))) + packer.flush(zlib.Z_FULL_FLUSH)
    piece = packer.compress(b"\0" * (1 << 20)) + packer.flush(zlib.Z_FULL_FLUSH)
    data += piece * 1023 + packer.flush()
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 0, 0, 0, 0))
              + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
}

count() { grep -c -F -- "$1" "$E2E_TMP/game.out" || true; }

# Waits up to 10 s for at least n lines holding text.
wait_for_lines() {
  local n=$1 text=$2
  for _ in $(seq 100); do [ "$(count "$text")" -ge "$n" ] && return 0; sleep 0.1; done
  fail "expected $n lines with: $text"
}

# SIGTERM, then the process must be gone within a second.
terminate_within_a_second() {
  kill -TERM "$GAME_PID"
  for _ in $(seq 20); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$GAME_PID" 2>/dev/null && fail "still running a second after SIGTERM"
  wait "$GAME_PID" || fail "exit status $? after SIGTERM"
  GAME_PID=""
}

start_xvfb
ROOT=$(make_root)
write_png big "$ROOT/images/nomnik-right.png"
write_png inflating "$ROOT/images/nomnik-left.png"
mv "$ROOT/logic/field" "$E2E_TMP/field"
mkfifo "$ROOT/logic/field"

# The FIFO level reads as empty: the game gives up and returns to the menu, every time.
start_game
for round in 1 2; do
  click 576 409      # Start
  wait_for_lines "$round" "⚠️ В уровне нечего собирать, возврат в меню"
done
wait_for_lines 2 "Ошибка при загрузке поля: Not a regular file: 'logic/field'"
wait_for_lines 1 "Error loading images/nomnik-right.png: a picture of 12000 x 12000 pixels"
terminate_within_a_second

# With a real level the game plays on with the placeholder in the big picture's place.
rm "$ROOT/logic/field"
cp "$E2E_TMP/field" "$ROOT/logic/field"
start_game
click 576 409      # Start
press d            # every turn to the right loads the picture again
wait_for_pixel 266 671 "$PLACEHOLDER" >/dev/null
[ "$(count "⚠️ Creating placeholder for: nomnik-right.png")" -ge 2 ] || fail "the picture was not refused again"
for _ in 1 2 3; do press a; press d; done   # the inflating picture, asked for again and again
wait_for_lines 3 "⚠️ Creating placeholder for: nomnik-left.png"
wait_for_lines 1 "Error loading images/nomnik-left.png: compressed pixel data goes on past the picture's last row"
terminate_within_a_second
echo "hostile files: ok"
