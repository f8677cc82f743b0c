#!/usr/bin/env python3
"""Signs a release manifest: writes release.json.sig, the base64 of the detached Ed25519
signature over the manifest's exact bytes.

  sign_release.py --key KEY.pem release.json          signs (KEY.pem: a PKCS#8 Ed25519 key)
  sign_release.py --new-key KEY.pem                   makes a key pair, prints the public key
  sign_release.py --public KEY.pem                    prints the public key of KEY.pem

The public key (base64 of 32 bytes) is the VELKORA_RELEASE_PUBLIC_KEY build setting. Release
keys are kept outside the repository; only the test pair of tests/release_keys is committed.
"""
import argparse
import base64
import os
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey


def load(path):
    with open(path, "rb") as f:
        key = serialization.load_pem_private_key(f.read(), password=None)
    if not isinstance(key, Ed25519PrivateKey):
        sys.exit("sign_release: the key is not an Ed25519 key")
    return key


def public_b64(key):
    raw = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    return base64.b64encode(raw).decode()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--key")
    p.add_argument("--new-key")
    p.add_argument("--public")
    p.add_argument("--out", help="signature file (default: MANIFEST.sig)")
    p.add_argument("manifest", nargs="?")
    a = p.parse_args()
    if a.new_key:
        key = Ed25519PrivateKey.generate()
        pem = key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                serialization.NoEncryption())
        fd = os.open(a.new_key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(pem)
        print(public_b64(key))
        return
    if a.public:
        print(public_b64(load(a.public)))
        return
    if not a.key or not a.manifest:
        p.error("--key and a manifest are needed")
    key = load(a.key)
    with open(a.manifest, "rb") as f:
        body = f.read()
    sig = base64.b64encode(key.sign(body)).decode()
    with open(a.out or a.manifest + ".sig", "w", encoding="ascii") as f:
        f.write(sig + "\n")


if __name__ == "__main__":
    main()
