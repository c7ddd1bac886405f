"""What the screen-pop test runs around the programs: a web server that keeps each request's raw target, a
pass-through between the device library and the box, the box's command line, a reader of the page Chromium
built, and the bookkeeping of started processes."""
import html.parser
import http.server
import os
import queue
import re
import signal
import socket
import subprocess
import threading
import time

WAIT_SECONDS = 120  # Chromium's first start in a fresh profile can take a while on a busy machine


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise TimeoutError(f"timed out waiting for {what}")


class PageServer(http.server.ThreadingHTTPServer):
    """Serves the example page and keeps each request's raw target, exactly as it arrived."""

    def __init__(self, port, folder):
        self.requests = queue.Queue()

        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                server.requests.put(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", port), Handler)


class LinkProxy:
    """Sits between Ringbook's device library and the box, passing every line through unchanged. It can also
    hand the library a caller's number with blanks, which the box's one-word commands cannot carry."""

    def __init__(self, port, box_port):
        self.box_port = box_port
        self.listener = socket.create_server(("127.0.0.1", port))
        self.hello = threading.Event()
        self.greeted = threading.Event()  # the box's answer to the greeting has reached the library
        self.lock = threading.Lock()
        self.to_library = None
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                library, _ = self.listener.accept()
            except OSError:
                return
            box = socket.create_connection(("127.0.0.1", self.box_port))
            with self.lock:
                self.to_library = library
            threading.Thread(target=self._pass, args=(library, box, True), daemon=True).start()
            threading.Thread(target=self._pass, args=(box, library, False), daemon=True).start()

    def _pass(self, source, sink, from_library):
        pending = b""
        while True:
            try:
                chunk = source.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                for s in (source, sink):
                    try:
                        s.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                return
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                if from_library and line.startswith(b"HELLO "):
                    self.hello.set()
                if from_library:
                    sink.sendall(line + b"\n")
                else:
                    with self.lock:  # whole lines only, so an injected line never splits one of the box's
                        sink.sendall(line + b"\n")
                    if line.startswith(b"OK hello "):
                        self.greeted.set()

    def send_caller_id(self, line, number):
        with self.lock:
            self.to_library.sendall(b"SET %d callerid %s\nEVENT %d 9 0\n" % (line - 1, number, line - 1))

    def close(self):
        self.listener.close()


def box_answer(port, command):
    """The lines the box answers to one command (raw bytes) over its protocol, its final OK or ERR line included."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(b"COMMAND " + command + b"\n")
        answer = b""
        while not re.search(rb"(^|\n)(OK|ERR)[^\n]*\n", answer):
            chunk = s.recv(4096)
            if not chunk:
                break
            answer += chunk
    return answer.decode(errors="replace").splitlines()


def box_command(port, command):
    """One command to the box; raises unless the box accepts it."""
    lines = box_answer(port, command)
    if not any(line.startswith("OK") for line in lines):
        raise RuntimeError(f"the box refused {command!r}: {lines!r}")


class DomFields(html.parser.HTMLParser):
    """The text of every element with an id, as a reader of the page sees it."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.fields, self._open = {}, []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        self._open.append(dict(attrs).get("id"))

    def handle_endtag(self, tag):
        if self._open:
            self._open.pop()

    def handle_data(self, data):
        if self._open and self._open[-1]:
            self.fields[self._open[-1]] = self.fields.get(self._open[-1], "") + data


class Processes:
    """Everything this test starts, each in a session of its own so that it can be stopped with all its children."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, start_new_session=True, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **kwargs)
        self.started.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.started):
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()


def box_is_up(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False
