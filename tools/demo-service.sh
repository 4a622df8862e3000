# The running service that tools/demo and tools/desktop work against, sourced by both from the repository's root.
#
# The real service is started by its helper from the install folder on a private data folder and socket folder
# (no root needed), as an installed suite runs: every product of the install tree listed as installed (the build's
# InstalledProducts.json), so every protection page can be used. The definitions come through the definitions
# updater: a throwaway signer publishes, as signed sets in a served folder, a signature database that detects the
# EICAR test file (with a version file), the anti-spam engine's rules (which e-mail protection needs to start), a
# phishing list naming one host of the reserved domain "test" (anti-phishing starts only with a list) and empty
# sets for the behavioural engine; the loopback definitions server
# serves them, and the service starts with that server and that signer's anchor. "CorvaneCommandLine --updatedefs"
# starts the update; the demo client waits until the scanner exists.
#
# Before the service starts, real-time protection's watching and the firewall's filtering are switched off in their
# settings, as a user switches them off on their pages, so nothing the demo does changes the machine it runs on
# (its files watched, its packet filter); a user turns them on again on the Real-time protection and Network
# protection pages. The proxies leave the packet filter alone (CORVANE_NETFILTER=off). The sample folder holds clean files and the EICAR test
# file, plain and zipped, all written at run time (the test file is put together from two halves, so the
# repository holds no sample).
#
# Everything it writes stays in the run folder build/<name> and in the install tree's definitions folders (another
# build folder can be named in CORVANE_BUILD_FOLDER, absolute or relative to the repository).
#
#   demo_service_setup <name> [<program>...]
#       Checks that the service's programs, the demo client, the definitions server and the given programs of the
#       install folder are built, and makes the run folder anew. Sets build, install, client, demo (the run
#       folder, links resolved) and samples; exports CORVANE_COMMON_APPDATA and CORVANE_RPC_DIR.
#   demo_service_start
#       Writes the sample folder, publishes the definitions, starts the definitions server and the service (the
#       EXIT trap stop_service stops both, also after a start that failed half-way) and waits until the scanner
#       has its definitions. Exits the script with a message when something does not come up.

demo_service_setup() {
    demo_name="$1"
    shift
    build="${CORVANE_BUILD_FOLDER:-build}"
    case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
    install="$build/install/Corvane/11"
    client="$build/tools/CorvaneDemoClient"
    definitions_server="$build/tools/CorvaneDefinitionsServer"
    local program
    for program in "$install/CorvaneServiceHelper" "$install/CorvaneCommandLine" "$client" "$definitions_server" \
        "${@/#/$install/}"; do
        [ -x "$program" ] || { echo "$demo_name: $program is missing: build first (tools/build)" >&2; exit 1; }
    done
    demo="$build/$demo_name"
    rm -rf "$demo"
    mkdir -p "$demo/appdata"
    # The service reports the folders above a scanned path as they really are (links resolved), so the sample
    # folder is named that way from the start and its verdicts can be matched with the report.
    demo="$(cd "$demo" && pwd -P)"
    samples="$demo/samples"
    # A socket's path holds at most 107 bytes, the socket's own name 39 of them; a deeply placed build folder gets a
    # short socket folder of its own, removed when the service is stopped.
    rpc="$demo/rpc"
    own_rpc=""
    if [ "$(printf '%s' "$rpc" | wc -c)" -gt 68 ]; then
        rpc="$(mktemp -d "${TMPDIR:-/tmp}/corvane-$demo_name-XXXXXX")"
        own_rpc="$rpc"
    fi
    export CORVANE_COMMON_APPDATA="$demo/appdata" CORVANE_RPC_DIR="$rpc"
}

sockets() { find "$CORVANE_RPC_DIR" -maxdepth 1 -type s 2>/dev/null | wc -l; }

stop_service() {
    echo "Stopping the service"
    "$install/CorvaneServiceHelper" --service-stop || true
    for _ in $(seq 1 300); do [ "$(sockets)" -eq 0 ] && break; sleep 0.1; done
    if [ -n "$own_rpc" ]; then rm -rf "$own_rpc"; fi
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
}

demo_service_start() {
    echo "Sample folder $samples: clean files and the EICAR test file, plain and zipped"
    "$client" samples "$samples"
    local served="$demo/served/av64bit"
    echo "Definitions: the demo signature database published as a signed set in $served"
    "$definitions_server" --make-signer "$demo/signer"
    "$client" definitions "$served"
    mkdir -p "$served/Plugins"
    printf 'Version: 1.0.0\n' > "$served/Plugins/update.txt"
    local set
    echo "Definitions of the other engines: the anti-spam rules, a phishing list of one host of the reserved domain" \
        "\"test\", empty sets for the behavioural engine"
    "$client" antispam-definitions "$demo/served/as-thin-sdk-win-x86_64"
    for set in ot-sdk-win-x86_64 antiphishing_sig avc3_sig avc3_exc; do mkdir -p "$demo/served/$set"; done
    printf 'host phishing.demo.test\n' > "$demo/served/antiphishing_sig/phishing.list"
    for set in av64bit as-thin-sdk-win-x86_64 ot-sdk-win-x86_64 antiphishing_sig avc3_sig avc3_exc; do
        "$definitions_server" --publish "$demo/served/$set" --key "$demo/signer/signer-key.pem" \
            --certificate "$demo/signer/signer-certificate.pem" --version 1.0.0 --sequence 1
    done
    echo "Real-time protection's watching and the firewall's filtering switched off in their settings"
    "$client" protection-off

    server_pid=""
    # Set before the starts, so a start that fails half-way leaves no service or server behind either.
    trap stop_service EXIT
    "$definitions_server" --serve "$demo/served" --port 0 > "$demo/definitions-server.out" &
    server_pid=$!
    local port=""
    for _ in $(seq 1 100); do
        port="$(sed -n 's/^port //p' "$demo/definitions-server.out")"
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "$demo_name: the definitions server did not start" >&2; exit 1; }
    echo "Definitions server on http://127.0.0.1:$port"
    export CORVANE_DEFINITIONS_SERVER="http://127.0.0.1:$port" \
        CORVANE_DEFINITIONS_TRUST_ANCHOR="$demo/signer/anchor.pem" \
        CORVANE_INSTALLED_PRODUCTS="$install/InstalledProducts.json"
    # The proxies of web and e-mail protection leave the machine's packet filter alone.
    export CORVANE_NETFILTER=off

    echo "Starting the service from $install (data folder $CORVANE_COMMON_APPDATA)"
    "$install/CorvaneServiceHelper" --service-start
    echo "\$ CorvaneCommandLine --updatedefs"
    # The service answers once its servers are up; until then the command line says it is not available (exit 1).
    local delivered=""
    for _ in $(seq 1 120); do
        if "$install/CorvaneCommandLine" --updatedefs > "$demo/updatedefs.out"; then delivered=1; break; fi
        sleep 0.5
    done
    cat "$demo/updatedefs.out"
    [ -n "$delivered" ] || { echo "$demo_name: the definitions update could not be started" >&2; exit 1; }
    echo "The command line started the definitions update; waiting until the scanner has its definitions"
    "$client" wait-scanner 60
}
