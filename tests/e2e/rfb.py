"""A minimal RFB (VNC) client: just enough to move the pointer and press
its buttons through wayvnc's virtual pointer. It asks for no screen
updates, so the server sends nothing after the handshake."""

import socket
import struct

# RFB's button mask bits, by X button number (1 left, 2 middle, 3 right).
BUTTON_MASKS = {1: 1, 2: 2, 3: 4}


class RfbPointer:
    def __init__(self, path):
        """Connects to a server on a Unix socket and completes the handshake
        with no security; the framebuffer size is then known."""
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        version = self._read(12)
        if not version.startswith(b'RFB 003.'):
            raise RuntimeError(f'not an RFB server: {version!r}')
        self.sock.sendall(b'RFB 003.008\n')
        count = self._read(1)[0]
        if count == 0:
            length = struct.unpack('>I', self._read(4))[0]
            raise RuntimeError(f'RFB server refused: {self._read(length)!r}')
        types = self._read(count)
        if 1 not in types:
            raise RuntimeError(f'RFB server wants authentication: types {list(types)}')
        self.sock.sendall(b'\x01')
        if struct.unpack('>I', self._read(4))[0] != 0:
            raise RuntimeError('RFB security handshake failed')
        self.sock.sendall(b'\x01')  # ClientInit: share the desktop
        self.width, self.height = struct.unpack('>HH', self._read(4))
        self._read(16)  # pixel format
        name_length = struct.unpack('>I', self._read(4))[0]
        self.name = self._read(name_length)

    def _read(self, n):
        data = b''
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError('RFB server closed the connection')
            data += chunk
        return data

    def pointer(self, x, y, mask=0):
        """PointerEvent: the pointer at (x, y) in framebuffer pixels with
        the buttons in mask held."""
        self.sock.sendall(struct.pack('>BBHH', 5, mask, x, y))

    def close(self):
        self.sock.close()
