"""A client of grovet-server for the tests and the benchmark: a server on a
free loopback port started and stopped by the caller, its requests, and
multipart bodies. Every wait is bounded."""
import http.client
import json
import os
import signal
import socket
import subprocess
import time
import uuid


class Checks:
    """check(condition, what): a failure is printed and kept in .failures."""

    def __init__(self):
        self.failures = []

    def __call__(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("FAIL", what, flush=True)
        return condition


def read(path):
    with open(path, "rb") as f:
        return f.read()


def without_dates(text):
    """The text less the lines that carry the time of the run or the timing
    the search was estimated to take, which the machine's load changes (the
    page's in a comment)."""
    return b"\n".join(l for l in text.split(b"\n") if b"# date:" not in l and b"# estimated search:" not in l)


def address_space_limit_works(program):
    """Whether `program` starts under an address-space limit of 4 GB; a
    build with AddressSanitizer does not (its shadow memory needs terabytes
    of address space), and its tests give the server --memory-limit 0."""
    r = subprocess.run(["bash", "-c", 'ulimit -v 4194304 && exec "$0" --version', program],
                       capture_output=True, timeout=60)
    return r.returncode == 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """One grovet-server on a free loopback port, stopped by the test."""

    def __init__(self, executable, data, *options):
        self.port = free_port()
        self.log = open(os.path.join(os.path.dirname(data), "server-%d.log" % self.port), "w")
        self.process = subprocess.Popen(
            [executable, "--data", data, "--port", str(self.port)] + list(options),
            stdout=self.log, stderr=subprocess.STDOUT)
        for _ in range(300):
            if self.process.poll() is not None:
                raise RuntimeError("grovet-server ended with status %d" % self.process.returncode)
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("grovet-server did not listen within 30 s")

    def request(self, method, path, body=None, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        c.request(method, path, body=body, headers=headers or {})
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, dict(r.getheaders()), data

    def submit(self, fields, files, api=True):
        body, ctype = multipart(fields, files)
        return self.request("POST", "/api/jobs" if api else "/jobs", body, {"Content-Type": ctype})

    def status(self, job):
        code, _, data = self.request("GET", "/api/jobs/" + job)
        return json.loads(data) if code == 200 else None

    def wait(self, job, states=("done", "failed", "cancelled"), seconds=300):
        for _ in range(int(seconds * 5)):
            s = self.status(job)
            if s and s["state"] in states:
                return s
            time.sleep(0.2)
        return self.status(job)

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def multipart(fields, files):
    boundary = uuid.uuid4().hex
    parts = []
    for name, value in fields.items():
        parts.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n"
                      % (boundary, name, value)).encode())
    for name, (filename, content) in files.items():
        parts.append(("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
                      "Content-Type: application/octet-stream\r\n\r\n" % (boundary, name, filename)).encode()
                     + content + b"\r\n")
    parts.append(("--%s--\r\n" % boundary).encode())
    return b"".join(parts), "multipart/form-data; boundary=" + boundary
