#!/usr/bin/env bash
# Fails when a folder below src/ includes a header of a folder above it, so dependencies run one way.
# Lists every offending include as "file:line: folder/ includes header (layer/ is above folder/)" and
# exits 1. Includes listed in scripts/check-deps.allow ("file header" per line) are tolerated for now.
set -euo pipefail
cd "$(dirname "$0")/.."

# Layers from the bottom; a folder may include its own layer and those below. Folders on one line are peers.
layers='
model
diagram/style diagram/routing
diagram/items
diagram/edges
diagram/scene
ui
exchange imageimport dbimport
sync
details explorer dialogs
app
'
# Inside the diagram, sources may reach up where headers may not: an entity moves its edges and asks the
# scene for dialogs, an edge asks the scene for its edit dialog.
source_exceptions='
diagram/items diagram/edges
diagram/items diagram/scene
diagram/edges diagram/scene
'

allow_file=scripts/check-deps.allow
[ -f "$allow_file" ] || allow_file=/dev/null

# Every file below src/, then every quoted include as "file:line:text", in file and line order.
{
  find src -type f | sed 's/^/F /'
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp' |
    sort -t: -k1,1 -k2,2n | sed 's/^/I /'
} | awk -v layers="$layers" -v exceptions="$source_exceptions" -v allow_file="$allow_file" '
function folder_of(path,   parts, n) {
    n = split(path, parts, "/")
    if (parts[1] == "diagram" && n >= 3)
        return "diagram/" parts[2]
    return n >= 2 ? parts[1] : ""
}
BEGIN {
    n = split(layers, lines, "\n")
    r = 0
    for (i = 1; i <= n; ++i) {
        if (lines[i] == "")
            continue
        m = split(lines[i], names, " ")
        for (j = 1; j <= m; ++j)
            rank[names[j]] = r
        ++r
    }
    n = split(exceptions, lines, "\n")
    for (i = 1; i <= n; ++i)
        if (lines[i] != "")
            exception[lines[i]] = 1
    while ((getline entry < allow_file) > 0) {
        if (entry ~ /^[[:space:]]*(#|$)/)
            continue
        split(entry, f, " ")
        allowed[f[1] " " f[2]] = 0
    }
}
$1 == "F" {
    path = substr($2, 5)
    present[path] = 1
    # A form generated header belongs to the folder of its .ui file.
    if (path ~ /\.ui$/) {
        base = path
        sub(/.*\//, "", base)
        sub(/\.ui$/, "", base)
        form["ui_" base ".h"] = folder_of(path)
    }
    next
}
$1 == "I" {
    rest = substr($0, 3)
    split(rest, parts, ":")
    file = parts[1]
    line = parts[2]
    header = rest
    sub(/^[^"]*"/, "", header)
    sub(/".*$/, "", header)
    from = folder_of(substr(file, 5))
    if (header ~ /\//) {
        if (!(header in present))
            next # beside the includer or outside src/
        to = folder_of(header)
    } else if (header in form) {
        to = form[header]
    } else {
        next
    }
    if (!(from in rank) || !(to in rank)) {
        printf "%s:%s: folder %s/ has no layer in scripts/check-deps.sh\n", file, line, (from in rank) ? to : from
        ++unknown
        next
    }
    if (rank[to] <= rank[from])
        next
    if (file ~ /\.cpp$/ && ((from " " to) in exception))
        next
    if ((file " " header) in allowed) {
        allowed[file " " header] = 1
        next
    }
    printf "%s:%s: %s/ includes %s (%s/ is above %s/)\n", file, line, from, header, to, from
    ++violations
}
END {
    for (entry in allowed)
        if (!allowed[entry])
            printf "note: %s lists an include that no longer exists: %s\n", allow_file, entry
    if (violations || unknown) {
        printf "check-deps: %d include(s) against the direction of dependencies, %d with a folder without a layer\n",
               violations, unknown
        exit 1
    }
    print "check-deps: dependencies run one way"
}'
