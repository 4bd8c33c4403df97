#!/usr/bin/env bash
# Builds every deliverable, test and tool as 32-bit ARM (Debian armhf) programs with Debian's cross
# compiler, in build-armhf/, and runs the suite under qemu-user, JVM tests included (an armhf JVM).
# Usage: scripts/test-armhf.sh [--packages-only | --labelled] [ctest arguments that pick tests...]
#   --packages-only: installs what is missing and stops there.
#   --labelled: builds only what the tests labelled armhf need (file formats, records, offsets,
#   fixed-point math, JNI record conversion: where the word size matters) and runs those alone.
# Installs what is missing (as root): the armhf architecture, the cross compiler, qemu-user and its
# binfmt handler (child programs the tests start are ARM programs too), and the armhf -dev packages
# at the versions of their amd64 twins (upgrading a twin whose version the archive no longer
# offers, with its pair in one transaction). Packages that cannot be installed beside their amd64
# twins (the JVM, Allegro's -dev package, whose configuration header differs per architecture) are
# unpacked into build-armhf/armhf-root. No sanitizers: the leak checker cannot run under qemu.
# KQ_ARMHF_JOBS sets the build's and the suite's parallelism (default: every core), KQ_ARMHF_BUILD
# the build folder, KQ_ARMHF_APT_FLAGS extra flags of the package step's apt-get install (-s shows
# what it would do; with APT_CONFIG naming lists of its own, the step can be tried without
# touching the machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KQ_ARMHF_BUILD:-$root/build-armhf}
jobs=${KQ_ARMHF_JOBS:-$(nproc)}
triplet=arm-linux-gnueabihf
# The emulated CPU (as cmake/armhf-toolchain.cmake runs test programs).
KQ_QEMU_CPU=cortex-a15,neon=off
target=all
labels=()
packages_only=0
if [ "${1:-}" = --packages-only ]; then
  shift
  packages_only=1
elif [ "${1:-}" = --labelled ]; then
  shift
  target=armhf_tests
  labels=(-L armhf)
fi
export PATH=/usr/lib/jvm/java-17-openjdk-amd64/bin:$PATH
. "$root/scripts/timing.sh"

# armhf packages installed beside their amd64 twins (Multi-Arch: same); the last two are what the
# unpacked JVM's image decoding loads. Nothing of the host is ever removed for them.
armhf_packages=(
  libc6-dev libstdc++6 zlib1g-dev libpng-dev libvorbisidec-dev flite1-dev libssl-dev
  libfreetype-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgtest-dev libgmock-dev
  libbenchmark-dev libpixman-1-dev libboost1.74-dev liballegro4.4 libgeographiclib23
  libjpeg62-turbo liblcms2-2
)
# -dev packages that conflict with their amd64 twins, each with its installed armhf runtime: they
# are unpacked into the build's armhf root at the runtime's version.
unpacked_dev=(liballegro4-dev:liballegro4.4 libgeographiclib-dev:libgeographiclib23)
host_packages=("g++-$triplet" qemu-user qemu-user-binfmt)

# apt options of the package step. apt installs a Multi-Arch: same pair only at one version, and
# pulls in dependencies only at their candidates, which it keeps in step across architectures.
# So every installed amd64 package whose version the archive still offers for armhf is pinned at
# that version on both architectures: the armhf packages and the runtimes they pull in come at the
# host's versions, and nothing of the host changes. A package whose installed version the archive
# no longer offers (the host lags it) is not pinned, so its twins meet at the archive's version
# (see plan_packages). The machine's own preferences stay in force.
pin_twins() {
  local dir=$build/apt-preferences
  rm -rf "$dir" && mkdir -p "$dir"
  cp /etc/apt/preferences.d/* "$dir"/ 2>/dev/null || true
  local host
  host=$(dpkg-query -W -f='${Package} ${Architecture} ${Version} ${db:Status-Abbrev}\n' |
    awk '$2 == "amd64" && $4 ~ /^ii/ { print $1, $3 }')
  # The armhf pins first: where a pin takes, the armhf candidate is the installed amd64 version.
  awk '{ printf "Package: %s:armhf\nPin: version %s\nPin-Priority: 990\n\n", $1, $2 }' \
    <<< "$host" > "$dir/kq-armhf-twins.pref"
  apt_opts=(-o "Dir::Etc::PreferencesParts=$dir")
  # shellcheck disable=SC2046
  apt-cache "${apt_opts[@]}" policy $(awk '{ print $1 ":armhf" }' <<< "$host") 2>/dev/null |
    awk 'NR == FNR { version[$1] = $2; next }
      /^[^ ].*:armhf:$/ { name = substr($0, 1, length($0) - 7) }
      /^  Candidate:/ && name in version && $2 == version[name] {
        printf "Package: %s:amd64\nPin: version %s\nPin-Priority: 990\n\n", name, $2 }' \
      <(echo "$host") - >> "$dir/kq-armhf-twins.pref"
}

# The apt-get install arguments, one a line: each missing armhf package at its candidate (the
# pinned version). Where the candidate differs from the installed amd64 twin's version (the host
# lags the archive, which no longer offers the twin's version), the twin is named too, so apt
# upgrades it to the same version in the same transaction: a Multi-Arch: same pair (and a -dev
# package's exact-version runtime, which apt moves along) must match.
plan_packages() {
  local names=() p
  for p in "${host_packages[@]}"; do names+=("$p"); done
  for p in "${armhf_packages[@]}"; do names+=("$p:armhf" "$p:amd64"); done
  apt-cache "${apt_opts[@]}" policy "${names[@]}" | awk -v native="$(dpkg --print-architecture)" '
    /^[^ ].*:$/ { name = substr($0, 1, length($0) - 1); if (name !~ /:/) name = name ":" native }
    /^  Installed:/ { installed[name] = $2 }
    /^  Candidate:/ { candidate[name] = $2 }
    END {
      n = split(hosts, h, " ")
      for (i = 1; i <= n; i++)
        if (installed[h[i] ":" native] == "(none)") print h[i]
      n = split(pkgs, a, " ")
      for (i = 1; i <= n; i++) {
        arm = a[i] ":armhf"; amd = a[i] ":amd64"
        if (!(arm in candidate) || candidate[arm] == "(none)") {
          print "no armhf version of " a[i] " in the archive" > "/dev/stderr"; failed = 1; continue
        }
        if (installed[arm] != "(none)") continue
        print arm
        if ((amd in installed) && installed[amd] != "(none)" && installed[amd] != candidate[arm])
          print amd "=" candidate[arm]
      }
      exit failed
    }' hosts="${host_packages[*]}" pkgs="${armhf_packages[*]}"
}

install_packages() {
  local missing=() plan apt_opts=()
  # apt's own view of the architectures (dpkg's, unless its configuration names them); grep reads
  # to the end, as a reader that stops early would cut apt-config off (a failure under pipefail).
  local armhf='APT::Architectures:: "armhf";'
  if ! apt-config dump APT::Architectures | grep -x "$armhf" >/dev/null; then
    need_root
    dpkg --add-architecture armhf
    apt-get update -qq  # the armhf versions are looked up below
  fi
  pin_twins
  plan=$(plan_packages) || return 1
  [ -n "$plan" ] || return 0
  need_root
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  plan=$(plan_packages) || return 1  # again, on the lists just read
  mapfile -t missing <<< "$plan"
  echo "installing: ${missing[*]}"
  apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends --no-remove \
    ${KQ_ARMHF_APT_FLAGS:-} "${missing[@]}"
}

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "armhf packages missing and not root" >&2
    exit 1
  fi
}

# Registers qemu's ARM handler with the kernel when it is not (a container without systemd).
register_binfmt() {
  local dir=/proc/sys/fs/binfmt_misc
  [ -e $dir/qemu-arm ] && return 0
  need_root
  [ -e $dir/register ] || mount -t binfmt_misc binfmt_misc $dir
  [ -e $dir/qemu-arm ] || cat /usr/lib/binfmt.d/qemu-arm.conf > $dir/register
}

# The armhf JVM and the conflicting -dev packages, unpacked into the build's armhf root.
unpack_root() {
  local unpack=$build/armhf-root stamp pkgs=() pair dev ver so
  for pair in "${unpacked_dev[@]}"; do
    dev=${pair%%:*}
    ver=$(dpkg-query -W -f='${Version}' "${pair#*:}:armhf")
    pkgs+=("$dev:armhf=$ver")
  done
  pkgs+=("openjdk-17-jre-headless:armhf=$(apt-cache policy openjdk-17-jre-headless:armhf |
    awk '/Candidate/{print $2}')")
  stamp="${pkgs[*]}"
  if [ -f "$unpack/.stamp" ] && [ "$(cat "$unpack/.stamp")" = "$stamp" ]; then
    return 0
  fi
  rm -rf "$unpack" && mkdir -p "$unpack/debs"
  (cd "$unpack/debs" && apt-get download "${pkgs[@]}" 2>/dev/null)
  for deb in "$unpack"/debs/*.deb; do dpkg -x "$deb" "$unpack"; done
  rm -rf "$unpack/debs"
  # Link names point at the installed armhf runtimes; pkg-config files at this root, so its
  # headers come before the amd64 ones in /usr/include.
  for so in "$unpack/usr/lib/$triplet"/*.so; do
    ln -sf "/usr/lib/$triplet/$(readlink "$so")" "$so"
  done
  sed -i "s|^prefix=/usr\$|prefix=$unpack/usr|" "$unpack/usr/lib/$triplet"/pkgconfig/*.pc
  # The JVM's configuration link points into /etc, which holds only the amd64 one.
  local jvm="$unpack/usr/lib/jvm/java-17-openjdk-armhf"
  rm -f "$jvm/lib/jvm.cfg" && cp "$jvm/lib/jvm.cfg-default" "$jvm/lib/jvm.cfg"
  echo "$stamp" > "$unpack/.stamp"
}

# Optimised as the normal build, without debug information (nothing is debugged here, and it is most
# of the compile time); the benchmarks are not built (they measure this machine, not the emulator).
configure() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DKQ_BENCHMARKS=OFF -DKQ_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/armhf-toolchain.cmake" \
    -DKQ_ARMHF_ROOT="$build/armhf-root" \
    -DJava_JAVA_EXECUTABLE="$build/armhf-root/usr/lib/jvm/java-17-openjdk-armhf/bin/java" \
    >/dev/null
}

# The suite as one CTest run in build-armhf/armhf-suite: each GoogleTest program in a few shards
# (GoogleTest's own sharding, scripts/gtest_whole.sh --shard), since under the emulator loading a
# program and its libraries costs more than most of its tests, and every other test (JVM programs,
# scripts) as it is, with its own command and properties. The selection is CTest's: the arguments
# given (and the exclusions below) pick tests as they would pick them from the build's own suite;
# a program whose tests were only partly picked runs with a filter naming them. A program gets one
# shard per 40 picked tests, at most one per job; CTest keeps each shard's time and starts the
# longest first on the next run. A failing shard prints the output of its failing tests (or of
# the test that was running when it stopped); its whole output stays in armhf-suite/logs.
make_suite() {
  local dir=$build/armhf-suite
  rm -rf "$dir/logs" "$dir/CTestTestfile.cmake" && mkdir -p "$dir"
  ctest --test-dir "$build" --show-only=json-v1 >"$dir/all.json" || return 1
  ctest --test-dir "$build" --show-only=json-v1 "$@" >"$dir/picked.json" || return 1
  python3 - "$dir" "$build/gtest_programs.txt" "$root/scripts/gtest_whole.sh" "$jobs" <<'EOF'
import collections, json, os, sys

out, program_list, runner, jobs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
per_shard = 40
# Programs whose pictures take many minutes under the emulator (Mesa's rasteriser and the game's
# art generation, floating point emulated in software): more shards, started before the rest, so
# that on few cores the longest runs do not begin last. Nothing of them is left out.
slow = {"game_flight_play_test": 2, "game_flight_screens_test": 2,
        "game_flight_screen_sizes_test": 2, "game_flight_craft_test": 1,
        "game_flight_controller_test": 1, "game_screens_test": 4}
programs = {l.split("\t")[0] for l in open(program_list) if l.strip()}


def tests(name):
    with open(os.path.join(out, name)) as f:
        return json.load(f)["tests"]


def props(t):
    return {p["name"]: p["value"] for p in t.get("properties", [])}


def gtest(t):  # (its command without the filter, test name) of a GoogleTest test, else None
    cmd = t.get("command") or []
    for i, a in enumerate(cmd):
        if a in programs:
            rest = [x for x in cmd[i + 1:] if not x.startswith("--gtest_filter=")]
            for x in cmd[i + 1:]:
                if x.startswith("--gtest_filter="):
                    return tuple(cmd[: i + 1] + rest), x[len("--gtest_filter="):]
    return None


def q(s):
    return '"' + str(s).replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def value(v):
    if isinstance(v, bool):
        return "ON" if v else "OFF"
    if isinstance(v, list):
        return ";".join(str(x) for x in v)
    return str(v)


everything = collections.defaultdict(set)
for t in tests("all.json"):
    g = gtest(t)
    if g:
        everything[g[0]].add(g[1])

lines = []
groups = collections.OrderedDict()
for t in tests("picked.json"):
    p = props(t)
    if p.get("DISABLED"):
        continue
    g = gtest(t)
    if g is None:
        lines.append("add_test(%s %s)" % (q(t["name"]), " ".join(q(a) for a in t["command"])))
        if p:
            lines.append("set_tests_properties(%s PROPERTIES %s)" % (
                q(t["name"]), " ".join("%s %s" % (k, q(value(v))) for k, v in p.items())))
        continue
    key = (g[0], p.get("WORKING_DIRECTORY", ""), tuple(p.get("ENVIRONMENT", [])))
    groups.setdefault(key, []).append((g[1], p))

for (cmd, wd, env), picked in groups.items():
    names = [n for n, _ in picked]
    left_out = sorted(everything[cmd] - set(names))
    if not left_out:
        flt = ""
    elif len(left_out) < len(names):
        flt = "-" + ":".join(left_out)
    else:
        flt = ":".join(names)
    labels = sorted({l for _, p in picked for l in p.get("LABELS", [])})
    program = os.path.basename(next(a for a in cmd if a in programs))
    total = max(1, min(jobs, len(names) // per_shard))
    if program in slow:
        total = max(total, min(slow[program], len(names)))
    for i in range(total):
        name = "%s:%d/%d" % (program, i + 1, total)
        log = os.path.join(out, "logs", "%s.%d.log" % (program, i + 1))
        command = ["bash", runner, "--shard", log, str(i), str(total), flt] + list(cmd)
        lines.append("add_test(%s %s)" % (q(name), " ".join(q(a) for a in command)))
        p = {"WORKING_DIRECTORY": wd, "LABELS": labels, "ENVIRONMENT": list(env),
             "COST": 100000 if program in slow else 0}
        p = {k: v for k, v in p.items() if v}
        if p:
            lines.append("set_tests_properties(%s PROPERTIES %s)" % (
                q(name), " ".join("%s %s" % (k, q(value(v))) for k, v in p.items())))

with open(os.path.join(out, "CTestTestfile.cmake"), "w") as f:
    f.write("\n".join(lines) + "\n")
EOF
}

# The suite's temporary files go to a fresh folder on tmpfs: the armhf JVM lists folders with
# 32-bit directory offsets, which a large file system's 64-bit ones overflow under the emulator.
# The emulated CPU has no NEON unit (QEMU_CPU, also for the programs the kernel hands to qemu: the
# JVM, child programs), as Debian's armhf baseline: Mesa's software rasteriser, which compiles its
# texture sampling to NEON code when the CPU has it, draws textured pictures wrong under qemu-arm
# there (a 1 x 8 texture magnified with linear filtering comes out as one blend) and right without.
# The table of searches around a point is recorded on a province generated with the standard
# library's integer distributions, which draw other numbers where the generator's word is 32 bits:
# the same searches meet other places there, so that one table is checked on 64-bit builds only.
suite() {
  local tmp
  tmp=$(mktemp -d /dev/shm/kq-armhf.XXXXXX)
  local rc=0
  (
    export TMPDIR="$tmp" MESA_SHADER_CACHE_DISABLE=true QEMU_CPU="$KQ_QEMU_CPU"
    export JAVA_TOOL_OPTIONS="-Djava.io.tmpdir=$tmp -XX:-UsePerfData"
    make_suite -LE intelligibility ${labels[@]+"${labels[@]}"} \
      -E '^PoiAnswers[.]AroundAPointAsRecorded$' "$@" &&
      ctest --test-dir "$build/armhf-suite" --output-on-failure -j"$jobs"
  ) || rc=$?
  rm -rf "$tmp"
  return $rc
}

phase "packages (armhf)" install_packages
[ $packages_only -eq 1 ] && exit 0
phase "binfmt (qemu-arm)" register_binfmt
mkdir -p "$build"
phase "unpack (armhf JVM, conflicting -dev packages)" unpack_root
phase "configure (armhf)" configure
phase "build (armhf)" cmake --build "$build" -j"$jobs" --target "$target"
phase "suite (armhf, qemu-user)" suite "$@"
