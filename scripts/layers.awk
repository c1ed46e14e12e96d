# The direction of includes, read from the table of layers in ARCHITECTURE.md (the fenced block
# marked "layers"), so that the document and the gate are one text.
# Usage: awk -f scripts/layers.awk ARCHITECTURE.md FILE...  (paths relative to the repository root)
# Prints each wrong-way include or platform test as "FILE:LINE: what"; exits 1 if it printed any,
# 2 if the table is missing or malformed.
#
# A table row is "PREFIX  ALLOWED...  OS": a file belongs to the row whose PREFIX is the longest that
# begins its path, and so does an included header. A file may include its own row's headers and those
# of the rows named in ALLOWED ("-" for none; "*" for every row, "!PREFIX" then taking a row and the
# rows under it out again). A test file (*_test.cpp, *_test_util.*) may also include testing/. OS
# "no" refuses OS and toolkit headers and #if on a platform macro. An include that climbs ("../" or
# "./") or names no row is refused everywhere. Written for mawk (Debian's awk): no gawk extensions.

BEGIN {
  os_header = "^(windows|winbase|commctrl|shellapi|shlobj|userenv|io|unistd|fcntl|dirent|dlfcn|" \
              "iconv|pwd|grp|spawn|sched|poll|signal|strings|syslog|termios)\\.h$" \
              "|^(sys|linux|gtk|gdk|gdk-pixbuf|gio|glib|X11|fontconfig)/|^glib"
  platform_macro = "(^|[^A-Za-z0-9_])(_WIN32|_WIN64|WIN32|__linux__|__linux|__unix__|__unix|" \
                   "__APPLE__|_MSC_VER|__MINGW32__|__MINGW64__|__CYGWIN__|_POSIX_VERSION)" \
                   "([^A-Za-z0-9_]|$)"
  rows = 0
  found = 0
  fatal = 0
}

# The table: the first file named.
FILENAME == ARGV[1] {
  if ($0 ~ /^```layers[[:space:]]*$/) { in_table = 1; next }
  if (in_table && $0 ~ /^```/) { in_table = 0; next }
  if (!in_table || $0 ~ /^[[:space:]]*(#|$)/) next
  if (NF < 3 || ($NF != "yes" && $NF != "no")) {
    printf "%s:%d: a row of the table of layers is PREFIX ALLOWED... yes|no\n", FILENAME, FNR
    fatal = 2
    exit
  }
  rows++
  key[rows] = $1
  os[$1] = $NF
  allowed[$1] = ""
  for (i = 2; i < NF; i++) allowed[$1] = allowed[$1] " " $i
  next
}

# The row a path belongs to: the longest prefix of the table that begins it ("" for none).
function row_of(path,    i, best) {
  best = ""
  for (i = 1; i <= rows; i++)
    if (index(path, key[i]) == 1 && length(key[i]) > length(best)) best = key[i]
  return best
}

# Whether a file of row FROM (a test file when TEST) may include a header of row TO.
function may_include(from, to, test,    n, i, list, any) {
  if (to == from || (test && to == "testing/")) return 1
  n = split(allowed[from], list, " ")
  any = 0
  for (i = 1; i <= n; i++) {
    if (list[i] == to) return 1
    if (list[i] == "*") any = 1
  }
  if (!any) return 0
  for (i = 1; i <= n; i++)
    if (substr(list[i], 1, 1) == "!" && index(to, substr(list[i], 2)) == 1) return 0
  return 1
}

function refuse(what) {
  printf "%s:%d: %s\n", FILENAME, FNR, what
  found = 1
}

FNR == 1 {
  if (rows == 0) {
    printf "%s: no table of layers (a fenced block marked layers)\n", ARGV[1]
    fatal = 2
    exit
  }
  own = row_of(FILENAME)
  test = FILENAME ~ /_test\.cpp$/ || FILENAME ~ /_test_util\.[a-z]+$/
  if (own == "") refuse("is in no row of the table of layers (ARCHITECTURE.md)")
}

/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]/ && own != "" {
  line = $0
  sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", line)
  quoted = substr(line, 1, 1) == "\""
  header = substr(line, 2)
  sub(/[">].*$/, "", header)
  if (quoted && (header ~ /^\.\.?\// || header ~ /\/\.\.?\//)) {
    refuse("#include \"" header "\": includes are rooted at the repository, never relative")
    next
  }
  to = row_of(header)
  if (to == "" && quoted) {
    refuse("#include \"" header "\": names no folder of the table of layers")
  } else if (to != "" && !may_include(own, to, test)) {
    refuse("#include " (quoted ? "\"" header "\"" : "<" header ">") ": " own " may not include " to)
  } else if (to == "" && os[own] == "no" && header ~ os_header) {
    refuse("#include <" header ">: " own " includes no OS or toolkit header")
  }
  next
}

/^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif|elifdef|elifndef)([^A-Za-z0-9_]|$)/ && own != "" {
  if (os[own] == "no" && $0 ~ platform_macro) refuse(own " tests no platform macro")
}

END { exit fatal ? fatal : found }
