# Checks every #include of the sources given after two tables:
#   1. the targets outside the layer folders, as scripts/layers/targets.awk prints them;
#   2. every file of the tree, one path a line (an include is resolved against these).
# The variable layers holds the layer list from the ground up. Prints each include that runs up and
# each source that stands on no layer; exits 1 when there is any.

function norm(path,    n, p, i, out, k) {
  n = split(path, p, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (p[i] == "" || p[i] == ".") continue
    if (p[i] == "..") {
      if (k == 0) return ""
      k--
    } else out[++k] = p[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}

# The rank of a target: the highest layer it links, directly or through other targets.
function target_rank(t,    r, i, lib, lr) {
  if (t in trank) return trank[t]
  if (t in visiting) return -1
  visiting[t] = 1
  r = -1
  for (i = 1; i <= nlinks[t]; i++) {
    lib = link[t, i]
    if (lib ~ /^vm_/ && substr(lib, 4) in rank) lr = rank[substr(lib, 4)]
    else if (lib in nlinks) lr = target_rank(lib)
    else lr = -1
    if (lr > r) r = lr
  }
  delete visiting[t]
  trank[t] = r
  return r
}

# The rank a file stands on, or -1 with why set when it stands on none.
function file_rank(path,    c, n) {
  n = split(path, c, "/")
  why = ""
  if (n > 1 && c[1] in rank) return rank[c[1]]
  if (c[1] == "tests" && n > 2 && c[2] in rank) return rank[c[2]]
  if (c[1] == "tests" && c[2] == "support" && n > 3 && c[3] in rank) return rank[c[3]]
  if (path in owner) {
    why = "its target " owner[path] " links no layer"
    return target_rank(owner[path])
  }
  if (n == 1) why = "a source outside the layer folders"
  else if (c[1] == "tests" || c[1] == "bench" || c[1] == "fuzz") why = "no target in " c[1] "/ is built from it"
  else why = c[1] "/ holds sources but the README's layer list does not name it"
  return -1
}

BEGIN {
  nl = split(layers, layer, " ")
  for (i = 1; i <= nl; i++) rank[layer[i]] = i - 1
  bad = 0
}

FILENAME == ARGV[1] {
  if ($0 ~ /\$/) next
  if ($1 == "source") owner[$2] = $3
  else if ($1 == "links") link[$2, ++nlinks[$2]] = $3
  next
}
FILENAME == ARGV[2] {
  exists[$0] = 1
  if ($0 !~ /\.(h|cpp)$/ || file_rank($0) >= 0) next
  # One line for a folder the layer list misses, one for each other source that stands nowhere.
  n = split($0, c, "/")
  top = (n > 1 && c[1] != "tests" && c[1] != "bench" && c[1] != "fuzz") ? c[1] "/" : $0
  if (!(top in told)) print top ": " why > "/dev/stderr"
  told[top] = 1
  bad = 1
  next
}

FNR == 1 {
  self = FILENAME
  selfrank = file_rank(self)
  split(self, sc, "/")
  product = (sc[1] in rank)
  dir = self
  if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
}

/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  if (selfrank < 0) next
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  quoted = (substr(line, 1, 1) == "\"")
  name = substr(line, 2)
  sub(/[">].*/, "", name)

  # The bottom layer links Qt Core alone: a window header named with its module (<QtWidgets/QWidget>)
  # would still be found through Qt's common include folder.
  if (selfrank == 0 && name ~ /^Qt(Gui|Widgets|Pdf|PdfWidgets|PrintSupport|Svg|OpenGL)\//) {
    print self ":" FNR ": " layer[1] "/ includes a window module of Qt (" name ")" > "/dev/stderr"
    bad = 1
    next
  }

  # As the compiler does: a quoted name beside the including file first, then from the source root.
  target = ""
  if (quoted) {
    cand = norm((dir == "" ? "" : dir "/") name)
    if (cand in exists) target = cand
  }
  if (target == "") {
    cand = norm(name)
    if (cand in exists) target = cand
  }
  if (target == "") next

  split(target, tc, "/")
  if (product && !(tc[1] in rank)) {
    print self ":" FNR ": the product includes " target ", which is not product code" > "/dev/stderr"
    bad = 1
    next
  }
  r = file_rank(target)
  if (r > selfrank) {
    print self ":" FNR ": includes " target " of " layer[r + 1] "/, above " layer[selfrank + 1] \
      "/ where this file stands" > "/dev/stderr"
    bad = 1
  }
}

END { exit bad }
