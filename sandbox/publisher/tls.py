"""The same publisher over TLS, with a certificate that is made on the spot and that nobody trusts yet."""

import ssl
import subprocess
from dataclasses import dataclass

from .control import command
from .server import Listener


@dataclass(frozen=True)
class TlsEndpoint:
    url: str
    certificate: bytes  # self-signed, in DER


class TlsListeners(list):
    def close(self) -> None:
        for listener in self:
            listener.close()


@command
def start_tls(publisher) -> TlsEndpoint:
    """Opens a port with a new certificate for "localhost", until the next reset."""
    folder = publisher.new_folder()
    key, certificate = folder / "key.pem", folder / "certificate.pem"
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", key, "-out", certificate]
        + ["-subj", f"/O={folder.name}/CN=localhost", "-addext", "subjectAltName=DNS:localhost"],
        check=True,
        capture_output=True,
    )
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)

    listener = Listener(publisher, tls=context)
    publisher.state(TlsListeners).append(listener)
    return TlsEndpoint(f"https://localhost:{listener.server_port}", ssl.PEM_cert_to_DER_cert(certificate.read_text()))
