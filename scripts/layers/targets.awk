# Reads CMakeLists.txt files and prints, for the targets they declare:
#   source <path from the source root> <target>   a source the target is built from
#   links <target> <library>                       a library the target links
# Understood: add_library, add_executable, target_link_libraries, and the helpers
# velmorant_add_fuzzer / velmorant_add_bench (<name> USES <libraries>, built from <name>.cpp) and
# velmorant_support_library (<layer> USES <libraries>, the library vm_testsupport_<layer>).

function flush(    text, cmd, args, n, a, i, name, dir, kind, path) {
  if (body == "") return
  dir = dirname
  text = body
  body = ""
  while (match(text, /(add_library|add_executable|target_link_libraries|velmorant_add_fuzzer|velmorant_add_bench|velmorant_support_library)[ \t]*\([^)]*\)/)) {
    cmd = substr(text, RSTART, RLENGTH)
    text = substr(text, RSTART + RLENGTH)
    kind = cmd
    sub(/[ \t]*\(.*/, "", kind)
    args = cmd
    sub(/^[^(]*\(/, "", args)
    sub(/\)$/, "", args)
    n = split(args, a, /[ \t\n]+/)
    i = 1
    while (i <= n && a[i] == "") i++
    name = a[i++]
    if (kind == "velmorant_support_library") {
      for (; i <= n && a[i] != "USES"; i++) {}
      for (i++; i <= n && a[i] !~ /^[A-Z]+$/; i++)
        if (a[i] != "") print "links", "vm_testsupport_" name, a[i]
    } else if (kind == "velmorant_add_fuzzer" || kind == "velmorant_add_bench") {
      print "source", path_of(dir, name ".cpp"), (kind == "velmorant_add_fuzzer" ? "fuzz_" name : name)
      for (; i <= n && a[i] != "USES"; i++) {}
      for (i++; i <= n && a[i] !~ /^[A-Z]+$/; i++)
        if (a[i] != "") print "links", (kind == "velmorant_add_fuzzer" ? "fuzz_" name : name), a[i]
    } else if (kind == "target_link_libraries") {
      for (; i <= n; i++)
        if (a[i] != "" && a[i] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/) print "links", name, a[i]
    } else {
      for (; i <= n; i++) {
        if (a[i] == "" || a[i] ~ /^(STATIC|SHARED|OBJECT|INTERFACE|MODULE)$/) continue
        path = a[i]
        if (sub(/^\$\{CMAKE_CURRENT_SOURCE_DIR\}\//, "", path)) path = path_of(dir, path)
        else if (sub(/^\$\{PROJECT_SOURCE_DIR\}\//, "", path)) {}
        else if (path ~ /\$/) continue
        else path = path_of(dir, path)
        print "source", path, name
      }
    }
  }
}

function path_of(dir, file) {
  return dir == "." ? file : dir "/" file
}

FNR == 1 {
  flush()
  dirname = FILENAME
  if (!sub(/\/[^\/]*$/, "", dirname)) dirname = "."
}
{
  line = $0
  sub(/(^|[ \t])#.*$/, "", line)
  body = body line "\n"
}
END { flush() }
