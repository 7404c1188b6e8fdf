"""Authenticode signatures, from a certificate that is made on the spot and that nobody trusts yet."""

import subprocess
from dataclasses import dataclass

from .control import command
from .tls import make_certificate


@dataclass(frozen=True)
class SignedModule:
    content: bytes
    certificate: bytes  # self-signed, in DER


@command
def sign(publisher, content: bytes) -> SignedModule:
    """Signs a program or a library."""
    folder = publisher.new_folder()
    certificate = make_certificate(folder, "extendedKeyUsage=codeSigning")
    plain, signed = folder / "plain.dll", folder / "signed.dll"
    plain.write_bytes(content)
    subprocess.run(
        ["osslsigncode", "sign", "-certs", certificate.file, "-key", certificate.key, "-in", plain, "-out", signed],
        check=True,
        capture_output=True,
    )
    return SignedModule(signed.read_bytes(), certificate.der())
