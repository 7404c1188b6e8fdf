"""The same publisher over TLS, with a certificate that is made on the spot and that nobody trusts yet."""

import ssl
import subprocess
from dataclasses import dataclass
from pathlib import Path

from .control import command
from .server import Listener


@dataclass(frozen=True)
class Certificate:
    file: Path
    key: Path

    def der(self) -> bytes:
        return ssl.PEM_cert_to_DER_cert(self.file.read_text())


@dataclass(frozen=True)
class TlsEndpoint:
    url: str
    certificate: bytes  # self-signed, in DER


class TlsListeners(list):
    def close(self) -> None:
        for listener in self:
            listener.close()


def make_certificate(folder: Path, extension: str) -> Certificate:
    """A self-signed certificate for "localhost", named after its folder so that no two are confused."""
    made = Certificate(folder / "certificate.pem", folder / "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", made.key]
        + ["-out", made.file, "-subj", f"/O={folder.name}/CN=localhost", "-addext", extension],
        check=True,
        capture_output=True,
    )
    return made


@command
def start_tls(publisher) -> TlsEndpoint:
    """Opens a port with a new certificate, until the next reset."""
    certificate = make_certificate(publisher.new_folder(), "subjectAltName=DNS:localhost")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate.file, certificate.key)

    listener = Listener(publisher, tls=context)
    publisher.state(TlsListeners).append(listener)
    return TlsEndpoint(f"https://localhost:{listener.server_port}", certificate.der())
