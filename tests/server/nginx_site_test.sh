#!/usr/bin/env bash
# The example nginx site that the package ships (server/examples/) in front
# of a grovet-server, on free loopback ports with a certificate made for
# the test: nginx accepts the site, plain HTTP is sent to HTTPS, a job goes
# through the proxy from the form's address to its archive, and a burst of
# submissions meets the rate limit. Skipped without nginx, openssl or a
# working bubblewrap.
#   nginx_site_test.sh SERVER SOURCE_DIR
set -u
server_program=$1
source_dir=$2
for tool in nginx openssl; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
        { echo "SKIP: no $tool (scripts/test.sh installs nginx)"; exit 77; }
done
bwrap --ro-bind / / --unshare-all -- /bin/true 2>/dev/null || { echo "SKIP: bubblewrap cannot make a sandbox here"; exit 77; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
here=$(mktemp -d "${TMPDIR:-/tmp}/server_nginx_test.XXXXXX")
server_pid= nginx_started=
# nginx's master, by the pid it wrote, then its workers with it (bounded).
cleanup() {
    local master=
    [ -n "$nginx_started" ] && [ -s "$here/nginx.pid" ] && master=$(cat "$here/nginx.pid")
    [ -n "$master" ] && kill -QUIT "$master" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    for _ in $(seq 100); do
        [ -n "$master" ] && kill -0 "$master" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$master" ] && pgrep -P "$master" >/dev/null 2>&1 && kill -KILL "$master" 2>/dev/null
    rm -rf "$here"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
http_port=$(free_port) https_port=$(free_port) server_port=$(free_port)

openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 \
    -keyout "$here/key.pem" -out "$here/cert.pem" 2>/dev/null || { echo "FAIL: no test certificate"; exit 1; }
sed -e "s|listen 80;|listen 127.0.0.1:$http_port;|" -e '/listen \[::\]/d' \
    -e "s|listen 443 ssl http2;|listen 127.0.0.1:$https_port ssl http2;|" \
    -e "s|/etc/ssl/certs/grovet.example.org.pem|$here/cert.pem|" \
    -e "s|/etc/ssl/private/grovet.example.org.key|$here/key.pem|" \
    -e "s|http://127.0.0.1:8080|http://127.0.0.1:$server_port|" -e "s|include proxy_params;|include /etc/nginx/proxy_params;|" \
    "$source_dir/server/examples/nginx-grovet-server.conf" > "$here/site.conf"
mkdir -p "$here/temp"
cat > "$here/nginx.conf" <<CONF
pid $here/nginx.pid;
error_log $here/error.log;
events {}
http {
    include /etc/nginx/mime.types;
    access_log $here/access.log;
    client_body_temp_path $here/temp/body;
    proxy_temp_path $here/temp/proxy;
    fastcgi_temp_path $here/temp/fastcgi;
    uwsgi_temp_path $here/temp/uwsgi;
    scgi_temp_path $here/temp/scgi;
    include $here/site.conf;
}
CONF
"$nginx" -t -q -c "$here/nginx.conf" -p "$here" || { echo "FAIL: nginx refuses the example site"; exit 1; }

# A build with AddressSanitizer cannot start under an address-space limit.
limit=()
bash -c 'ulimit -v 4194304 && exec "$0" --version' "$server_program" >/dev/null 2>&1 || limit=(--memory-limit 0)
"$server_program" --data "$here/data" --port "$server_port" --workers 2 "${limit[@]}" > "$here/server.log" 2>&1 &
server_pid=$!
"$nginx" -c "$here/nginx.conf" -p "$here" || { echo "FAIL: nginx did not start"; cat "$here/error.log"; exit 1; }
nginx_started=1

python3 - "$http_port" "$https_port" "$source_dir/examples/subfamilies.fasta" "$source_dir/tests/server" <<'PY'
import http.client, json, ssl, sys, time
sys.path.insert(0, sys.argv[4])
from service_client import Checks, multipart, read

http_port, https_port, example = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
check = Checks()
context = ssl._create_unverified_context()


def request(method, path, body=None, headers=None, tls=True):
    if tls:
        c = http.client.HTTPSConnection("127.0.0.1", https_port, timeout=60, context=context)
    else:
        c = http.client.HTTPConnection("127.0.0.1", http_port, timeout=60)
    c.request(method, path, body=body, headers=headers or {})
    r = c.getresponse()
    data = r.read()
    c.close()
    return r.status, dict(r.getheaders()), data


for _ in range(300):
    try:
        if request("GET", "/")[0] == 200:
            break
    except OSError:
        pass
    time.sleep(0.1)
code, headers, _ = request("GET", "/jobs/x", tls=False)
check(code == 301 and headers.get("Location", "").startswith("https://"), "plain HTTP is sent to HTTPS (%d)" % code)
code, headers, page = request("GET", "/")
check(code == 200 and b"<form" in page and "max-age" in headers.get("Strict-Transport-Security", ""),
      "the form comes through TLS with HSTS")
body, ctype = multipart({"seed": "1"}, {"family": ("subfamilies.fasta", read(example))})
code, _, answer = request("POST", "/api/jobs", body, {"Content-Type": ctype})
check(code == 201, "a job is submitted through the proxy (%d %s)" % (code, answer[:200]))
job = json.loads(answer)["id"] if code == 201 else ""
state = ""
for _ in range(600):
    state = json.loads(request("GET", "/api/jobs/" + job)[2]).get("state", "") if job else ""
    if state not in ("queued", "running"):
        break
    time.sleep(0.2)
check(state == "done", "the job is done (%s)" % state)
code, headers, archive = request("GET", "/jobs/%s/archive" % job)
check(code == 200 and archive[:2] == b"\x1f\x8b", "its archive downloads through the proxy (%d)" % code)
codes = [request("POST", "/api/jobs", b"", {"Content-Type": "multipart/form-data; boundary=x"})[0] for _ in range(12)]
check(codes.count(429) >= 5, "a burst of submissions meets the rate limit: %s" % codes)
print("%d failure(s)" % len(check.failures))
sys.exit(1 if check.failures else 0)
PY
