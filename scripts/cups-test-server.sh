#!/bin/sh
# Starts a private cupsd for tests: its own configuration folder, a Unix socket and two queues
# ("LumoPdfA", the default, and "LumoPdfB") whose file: devices write PDF files into DIR/out.
# Usage: cups-test-server.sh DIR   -> prints "CUPS_SERVER=... CUPS_SERVERROOT=... PID=..."
set -e
dir=${1:?folder}
mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/log" "$dir/run" "$dir/out"
chmod 755 "$dir"
chmod 1777 "$dir/out"
sock="$dir/run/cups.sock"
cat > "$dir/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
WebInterface No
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
/usr/sbin/cupsd -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" -f &
pid=$!
i=0
while [ ! -S "$sock" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done
[ -S "$sock" ] || { kill $pid 2>/dev/null; echo "cupsd did not start" >&2; exit 1; }
export CUPS_SERVER="$sock" CUPS_SERVERROOT="$dir/etc"
lpadmin -p LumoPdfA -E -v "file://$dir/out/a.pdf" -m raw >/dev/null 2>&1
lpadmin -p LumoPdfB -E -v "file://$dir/out/b.pdf" -m raw >/dev/null 2>&1
lpadmin -d LumoPdfA >/dev/null 2>&1
echo "CUPS_SERVER=$sock CUPS_SERVERROOT=$dir/etc PID=$pid"
