#!/usr/bin/env bash
# CheckLayerLinks.sh LIBDIR LAYER:DEP,DEP,... ...: the link half of the layer
# rule. A lower layer can declare what a higher one defines (a header names a
# function, a source above defines it) and compile; every symbol a layer's
# library leaves undefined must therefore be defined by the layer itself or by
# the layers it links, never by another of ours. Each layer's own undefined
# symbols that its dependencies do define are counted too, so a reading of nm
# that found nothing fails rather than passes.
set -euo pipefail
libdir=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
layers=()
for spec in "$@"; do
    name=${spec%%:*}
    layers+=("$name")
    nm --defined-only "$libdir/lib$name.a" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TWVDRBu]/ {print $3}' | sort -u > "$work/$name.defined"
    nm --undefined-only "$libdir/lib$name.a" 2>/dev/null | awk '{print $NF}' | sort -u > "$work/$name.undefined"
done
faults=0
: > "$work/taken"
for spec in "$@"; do
    name=${spec%%:*}
    deps=${spec#*:}
    [[ $spec == *:* ]] || deps=""
    cat "$work/$name.defined" > "$work/allowed.unsorted"
    for dep in ${deps//,/ }; do cat "$work/$dep.defined" >> "$work/allowed.unsorted"; done
    sort -u "$work/allowed.unsorted" > "$work/allowed"
    comm -23 "$work/$name.undefined" "$work/allowed" > "$work/unresolved"
    comm -12 "$work/$name.undefined" "$work/allowed" >> "$work/taken"
    for other in "${layers[@]}"; do
        [[ $other == "$name" || ",$deps," == *",$other,"* ]] && continue
        if comm -12 "$work/unresolved" "$work/$other.defined" > "$work/reached" && [[ -s $work/reached ]]; then
            echo "$name reaches $other, which it does not link:" >&2
            head -5 "$work/reached" | c++filt | sed 's/^/    /' >&2
            faults=$((faults + 1))
        fi
    done
done
if [[ ! -s $work/taken ]]; then
    echo "no layer takes a symbol from another: nm read nothing?" >&2
    faults=$((faults + 1))
fi
exit $((faults > 0))
