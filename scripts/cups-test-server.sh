#!/bin/sh
# Starts a private cupsd for tests: its own configuration, spool and log folders and a Unix
# socket, all under DIR, and two queues ("LumoPdfA", the default, and "LumoPdfB") that write
# every PDF they receive, unchanged, to DIR/out/a.pdf and DIR/out/b.pdf; A's paper is A4,
# B's Letter. The machine's own CUPS configuration is neither read nor changed.
#
# Why not a raw queue: cupsd runs no program at all for a raw queue on a file: device (the
# file: "backend" is cupsd opening the file as the output of the last filter, and a raw queue
# has none), so the job completes at once and nothing is written. Each queue therefore has a
# small PPD whose only filter is CUPS's own pass-through, gziptoany, which copies the PDF to
# its output; cupsd sends that to the file.
#
# Usage: cups-test-server.sh DIR   -> prints "CUPS_SERVER=... CUPS_SERVERROOT=... PID=..."
# Stop the server with: kill PID (the log is DIR/log/error_log).
set -e
dir=${1:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/log" "$dir/run" "$dir/out"
# Filters run as the unprivileged user lp and read the spooled document by its path.
chmod 755 "$dir"
chmod 1777 "$dir/out"
p=$dir
while [ "$p" != / ]; do
    case $(stat -c %A "$p") in
        ?????????[xt]) ;;
        *) echo "the spooled files cannot be reached by user lp: $p is closed to others" >&2; exit 1 ;;
    esac
    p=$(dirname "$p")
done
sock="$dir/run/cups.sock"

# write_ppd FILE PAPER: a PPD with A4 and Letter paper, PAPER the default.
write_ppd() {
cat > "$1" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LUMOPDF.PPD"
*Manufacturer: "LUMO"
*Product: "(LUMO PDF File)"
*ModelName: "LUMO PDF File"
*ShortNickName: "LUMO PDF File"
*NickName: "LUMO PDF File"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: $2
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: $2
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: $2
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: $2
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
PPD
}
# The two queues differ in their paper, so a test can tell which printer a job was laid out for.
write_ppd "$dir/etc/lumo-pdf-a.ppd" A4
write_ppd "$dir/etc/lumo-pdf-b.ppd" Letter

cat > "$dir/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel ${LUMO_CUPS_LOGLEVEL:-info}
WebInterface No
Browsing No
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$dir/etc/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
CONF

/usr/sbin/cupsd -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" -f </dev/null >/dev/null 2>&1 &
pid=$!
i=0
while [ ! -S "$sock" ] && [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done
if [ ! -S "$sock" ]; then
    kill $pid 2>/dev/null || true
    echo "cupsd did not start; see $dir/log/error_log" >&2
    exit 1
fi
export CUPS_SERVER="$sock" CUPS_SERVERROOT="$dir/etc"
fail() { kill $pid 2>/dev/null || true; echo "$1" >&2; exit 1; }
lpadmin -p LumoPdfA -E -v "file://$dir/out/a.pdf" -P "$dir/etc/lumo-pdf-a.ppd" 2>>"$dir/log/setup_log" || fail "cannot add the queue LumoPdfA"
lpadmin -p LumoPdfB -E -v "file://$dir/out/b.pdf" -P "$dir/etc/lumo-pdf-b.ppd" 2>>"$dir/log/setup_log" || fail "cannot add the queue LumoPdfB"
lpadmin -d LumoPdfA || fail "cannot make LumoPdfA the default"
echo "CUPS_SERVER=$sock CUPS_SERVERROOT=$dir/etc PID=$pid"
