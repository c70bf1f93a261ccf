#!/usr/bin/env bash
# The export and the bid package beside Info-ZIP zip, 7-Zip and pigz on the same cores, with
# scanned-style data: PDFs of JPEG pages (made with ImageMagick), a project database, and for the
# bid package an envelope of random bytes (as ciphertext is).
# Usage: bench/zip_compare.sh <build folder> <data folder> [cores (0-3)] [rounds (5)]
# The data folder is made when it does not exist yet and kept for the next run.
# Needs: convert (ImageMagick), python3, zip, 7zz or 7z, pigz, taskset, /usr/bin/time.
set -euo pipefail
build=$(realpath "${1:?build folder}")
work=${2:?data folder}
cores=${3:-0-3}
rounds=${4:-5}
threads=$(taskset -c "$cores" nproc)
sevenzip=$(command -v 7zz || command -v 7z)
password='!~#=-qwxyzhkpmsn;?:ccdjo'

if [ ! -e "$work/SigInfo.txt" ]; then
mkdir -p "$work"
# Scanned pages: paper noise, blur and dark text lines, JPEG at quality 85 (about 0.3 to 0.6 MB).
mkdir -p "$work/pages"
for i in $(seq 1 8); do
  convert -size 1654x2339 xc:white -seed "$i" -attenuate 0.35 +noise Gaussian -blur 0x0.6 \
    -fill gray20 -draw "rectangle 150,$((200 + i * 20)) 1500,$((230 + i * 20))" \
    -draw "rectangle 150,600 $((900 + i * 60)),625" -draw "rectangle 150,1800 1400,1830" \
    $([ $((i % 2)) = 0 ] && echo "-colorspace Gray") -quality 85 "$work/pages/p$i.jpg"
done
project="$work/project"
mkdir -p "$project/TBFile/File" "$project/TBFile/Data" "$project/ZBFile/File" "$project/ZBFile/Data"
# pdf <out> <pages>: a PDF whose every page is one of the JPEG scans, embedded as it is (DCTDecode).
pdf() {
  python3 - "$1" "$2" "$work/pages" <<'PY'
import sys, os
out, count, pages = sys.argv[1], int(sys.argv[2]), sys.argv[3]
jpegs = [open(os.path.join(pages, f"p{i}.jpg"), "rb").read() for i in range(1, 9)]
objects = []
def add(body):
    objects.append(body)
    return len(objects)
catalog, tree = add(None), add(None)
kids = []
for n in range(count):
    jpeg = jpegs[(n * 5 + len(out)) % 8]
    gray = b"/DeviceGray" if ((n * 5 + len(out)) % 8) % 2 == 1 else b"/DeviceRGB"
    image = add(b"<< /Type /XObject /Subtype /Image /Width 1654 /Height 2339 /ColorSpace " + gray +
                b" /BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % len(jpeg) + jpeg + b"\nendstream")
    content = b"q 595 0 0 842 0 0 cm /Im0 Do Q"
    stream = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>" % (tree, image, stream)))
objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % tree
objects[tree - 1] = b"<< /Type /Pages /Count %d /Kids [" % count + b" ".join(b"%d 0 R" % k for k in kids) + b"] >>"
with open(out, "wb") as f:
    f.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(f.tell())
        f.write(b"%d 0 obj\n" % i + body + b"\nendobj\n")
    xref = f.tell()
    f.write(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    for o in offsets:
        f.write(b"%010d 00000 n \n" % o)
    f.write(b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref))
PY
}
pdf "$project/TBFile/File/投标文件.pdf" 240
for a in 1 2 3 4 5 6 7 8 9 10 11 12; do pdf "$project/TBFile/File/附件$a.pdf" $((a * 6 + 8)); done
pdf "$project/ZBFile/File/招标文件.pdf" 120
# A project database: text rows, compressible.
python3 - "$project/TBFile/Data/STZBPack.db" "$project/ZBFile/Data/SSZBPack.db" <<'PY'
import sqlite3, sys
for path in sys.argv[1:]:
    db = sqlite3.connect(path)
    db.execute("create table t(a text, b text, c integer)")
    db.executemany("insert into t values (?,?,?)",
                   ((f"医用耗材 项目 {i}", f"无菌纱布 规格 {i % 97} 批号 {i * 7919 % 100003}", i) for i in range(60000)))
    db.commit()
PY
cat "$project"/*/*/* > "$work/all.bin"
head -c $((400 * 1024 * 1024)) /dev/urandom > "$work/envelope.SSK"
printf '{"code":"0","data":{"bidFileName":"envelope.SSK"}}' > "$work/SigInfo.txt"
fi
work=$(realpath "$work")
project="$work/project"
echo "export data: $(du -sb "$project" | cut -f1) bytes in $(find "$project" -type f | wc -l) files; cores $cores ($threads)"

run() { # run <label> <command...>: the median wall time of the rounds, in seconds
  local label=$1; shift
  local times=()
  for r in $(seq 0 "$rounds"); do
    rm -f "$work"/out.*
    /usr/bin/time -f %e -o "$work/time.txt" taskset -c "$cores" "$@" >/dev/null 2>&1
    [ "$r" -gt 0 ] && times+=("$(tail -1 "$work/time.txt")")  # the first round warms the caches
  done
  local median; median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${#times[@]} + 1) / 2 ))p")
  local size; size=$(stat -c %s "$work"/out.* 2>/dev/null | head -1 || echo -)
  printf '%-28s %8s s  %12s bytes\n' "$label" "$median" "$size"
}
cd "$work"
echo "== export (project folder)"
run "velmorant export" "$build/bench/bench_zip" export project out.zip
run "zip -r -6" zip -qr -6 out.zip project
run "7z -tzip -mx=5 -mmt=$threads" "$sevenzip" a -bd -tzip -mx=5 "-mmt=$threads" out.zip ./project/
# The export syncs its archive to disk before it renames it; pigz's output is synced alike.
run "pigz -p$threads -6 (one stream)" sh -c "pigz -p$threads -6 -c all.bin > out.gz && sync out.gz"
echo "== bid package (envelope of $(stat -c %s envelope.SSK) bytes)"
run "velmorant package" "$build/bench/bench_zip" package envelope.SSK SigInfo.txt out.bFile
run "zip -6 -P" zip -q -6 -P "$password" out.zip envelope.SSK SigInfo.txt
run "7z -tzip ZipCrypto -mmt=$threads" "$sevenzip" a -bd -tzip -mem=ZipCrypto "-p$password" "-mmt=$threads" out.zip envelope.SSK SigInfo.txt
