"""A minimal Wayland client on the wire protocol: just enough to bind a
global and send it requests with plain arguments (int, uint, fixed,
string), and to wait for the compositor to have handled them
(wl_display.sync). It passes no file descriptors and handles no events
but the registry's, a callback's done and errors."""

import os
import socket
import struct

_DISPLAY = 1
# wl_display requests and events, wl_registry's, wl_callback's.
_SYNC, _GET_REGISTRY = 0, 1
_ERROR, _DELETE_ID = 0, 1
_GLOBAL, _BIND = 0, 0
_DONE = 0
_FORMATS = {'i': '=i', 'u': '=I'}


def _string(text):
    data = text.encode() + b'\0'
    return struct.pack('=I', len(data)) + data + b'\0' * (-len(data) % 4)


def fixed(value):
    """wl_fixed_t: a signed 24.8 number."""
    return ('i', round(value * 256))


class Connection:
    def __init__(self):
        path = os.path.join(os.environ['XDG_RUNTIME_DIR'], os.environ['WAYLAND_DISPLAY'])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b''
        self.globals = {}  # interface -> (name, version)
        self.done = set()  # callbacks that came
        self.registry = self._new_id()
        self.request(_DISPLAY, _GET_REGISTRY, ('u', self.registry))
        self.roundtrip()

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def request(self, obj, opcode, *args):
        """args: ('i', n), ('u', n) or ('s', text); fixed() gives a fixed."""
        body = b''.join(_string(v) if kind == 's' else struct.pack(_FORMATS[kind], v)
                        for kind, v in args)
        self.sock.sendall(struct.pack('=II', obj, (8 + len(body)) << 16 | opcode) + body)

    def bind(self, interface, version):
        """Binds the global `interface` at `version` at most; returns its id."""
        if interface not in self.globals:
            raise RuntimeError(f'the compositor has no {interface}')
        name, offered = self.globals[interface]
        new = self._new_id()
        self.request(self.registry, _BIND, ('u', name), ('s', interface),
                     ('u', min(version, offered)), ('u', new))
        return new

    def roundtrip(self):
        """Returns once the compositor has handled every request sent before."""
        callback = self._new_id()
        self.request(_DISPLAY, _SYNC, ('u', callback))
        while callback not in self.done:
            self._read()
        self.done.discard(callback)

    def _read(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise RuntimeError('the compositor closed the connection')
        self.buffer += chunk
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from('=II', self.buffer)
            size, opcode = word >> 16, word & 0xffff
            if len(self.buffer) < size:
                break
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            self._event(obj, opcode, body)

    def _event(self, obj, opcode, body):
        if obj == _DISPLAY and opcode == _ERROR:
            failed, code, length = struct.unpack_from('=III', body)
            message = body[12:12 + length - 1].decode(errors='replace')
            raise RuntimeError(f'Wayland error {code} on object {failed}: {message}')
        if obj == self.registry and opcode == _GLOBAL:
            name, length = struct.unpack_from('=II', body)
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack_from('=I', body, 8 + length + (-length % 4))[0]
            self.globals.setdefault(interface, (name, version))
        elif obj not in (_DISPLAY, self.registry) and opcode == _DONE:
            self.done.add(obj)

    def close(self):
        self.sock.close()
