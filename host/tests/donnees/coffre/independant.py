#!/usr/bin/python3
"""A second, independent implementation of the vault file, used only by the tests.

Argon2id and HChaCha20 are written here from their definitions (RFC 9106 and the XChaCha draft),
over Python's BLAKE2b and the ChaCha20-Poly1305 of Debian's python3-cryptography; nothing is shared
with the host's libraries.

  independant.py verifier            checks itself against RFC 9106's Argon2id test vector
  independant.py ecrire FICHIER      writes a vault file; JSON on stdin: motDePasse, codeSecours
                                     (normalised), entrees, memoire_kio, iterations, parallelisme
  independant.py lire FICHIER        JSON on stdin: secret, acces ("mot_de_passe" or "secours");
                                     prints the entry map
"""
import base64
import hashlib
import json
import os
import struct
import sys

from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305

ETIQUETTES = {
    "mot_de_passe": b"orvel-coffre/v1/acces/mot-de-passe",
    "secours": b"orvel-coffre/v1/acces/secours",
    "contenu": b"orvel-coffre/v1/contenu",
}
M64 = (1 << 64) - 1


# --- Argon2id (RFC 9106, version 0x13) ---

def le32(n):
    return struct.pack("<I", n)


def h_prime(x, longueur):
    if longueur <= 64:
        return hashlib.blake2b(le32(longueur) + x, digest_size=longueur).digest()
    r = (longueur + 31) // 32 - 2
    v = hashlib.blake2b(le32(longueur) + x, digest_size=64).digest()
    sortie = v[:32]
    for _ in range(r - 1):
        v = hashlib.blake2b(v, digest_size=64).digest()
        sortie += v[:32]
    return sortie + hashlib.blake2b(v, digest_size=longueur - 32 * r).digest()


def gb(v, a, b, c, d):
    def rotr(x, n):
        return ((x >> n) | (x << (64 - n))) & M64

    def fbla(x, y):
        return (x + y + 2 * (x & 0xFFFFFFFF) * (y & 0xFFFFFFFF)) & M64

    v[a] = fbla(v[a], v[b]); v[d] = rotr(v[d] ^ v[a], 32)
    v[c] = fbla(v[c], v[d]); v[b] = rotr(v[b] ^ v[c], 24)
    v[a] = fbla(v[a], v[b]); v[d] = rotr(v[d] ^ v[a], 16)
    v[c] = fbla(v[c], v[d]); v[b] = rotr(v[b] ^ v[c], 63)


def permutation(v, idx):
    w = [v[i] for i in idx]
    for a, b, c, d in ((0, 4, 8, 12), (1, 5, 9, 13), (2, 6, 10, 14), (3, 7, 11, 15),
                       (0, 5, 10, 15), (1, 6, 11, 12), (2, 7, 8, 13), (3, 4, 9, 14)):
        gb(w, a, b, c, d)
    for i, j in enumerate(idx):
        v[j] = w[i]


LIGNES = [list(range(16 * i, 16 * i + 16)) for i in range(8)]
COLONNES = [[16 * k + 2 * i + e for k in range(8) for e in (0, 1)] for i in range(8)]


def compression(x, y):
    r = [a ^ b for a, b in zip(x, y)]
    z = list(r)
    for idx in LIGNES:
        permutation(z, idx)
    for idx in COLONNES:
        permutation(z, idx)
    return [a ^ b for a, b in zip(z, r)]


def bloc(octets):
    return list(struct.unpack("<128Q", octets))


def argon2id(mot, sel, memoire, passes, voies, longueur=32, secret=b"", donnees=b""):
    h0 = hashlib.blake2b(
        le32(voies) + le32(longueur) + le32(memoire) + le32(passes) + le32(0x13) + le32(2)
        + le32(len(mot)) + mot + le32(len(sel)) + sel + le32(len(secret)) + secret
        + le32(len(donnees)) + donnees, digest_size=64).digest()
    colonnes = (memoire // (4 * voies)) * 4
    segment = colonnes // 4
    total = colonnes * voies
    b = [[None] * colonnes for _ in range(voies)]
    for l in range(voies):
        b[l][0] = bloc(h_prime(h0 + le32(0) + le32(l), 1024))
        b[l][1] = bloc(h_prime(h0 + le32(1) + le32(l), 1024))
    zero = [0] * 128
    for passe in range(passes):
        for tranche in range(4):
            for l in range(voies):
                independant = passe == 0 and tranche < 2
                adresses, numero = None, -1
                for i in range(2 if passe == 0 and tranche == 0 else 0, segment):
                    j = tranche * segment + i
                    prec = b[l][j - 1] if j > 0 else b[l][colonnes - 1]
                    if independant:
                        if i // 128 != numero:
                            numero = i // 128
                            entree = [passe, l, tranche, total, passes, 2, numero + 1] + [0] * 121
                            adresses = compression(zero, compression(zero, entree))
                        pseudo = adresses[i % 128]
                    else:
                        pseudo = prec[0]
                    j1, j2 = pseudo & 0xFFFFFFFF, pseudo >> 32
                    voie = l if passe == 0 and tranche == 0 else j2 % voies
                    meme = voie == l
                    if passe == 0:
                        if tranche == 0:
                            aire = i - 1
                        else:
                            aire = tranche * segment + (i - 1 if meme else (-1 if i == 0 else 0))
                        debut = 0
                    else:
                        aire = colonnes - segment + (i - 1 if meme else (-1 if i == 0 else 0))
                        debut = 0 if tranche == 3 else (tranche + 1) * segment
                    x = (j1 * j1) >> 32
                    relatif = aire - 1 - ((aire * x) >> 32)
                    ref = b[voie][(debut + relatif) % colonnes]
                    nouveau = compression(prec, ref)
                    if passe > 0:
                        nouveau = [a ^ c for a, c in zip(nouveau, b[l][j])]
                    b[l][j] = nouveau
    final = b[0][colonnes - 1]
    for l in range(1, voies):
        final = [a ^ c for a, c in zip(final, b[l][colonnes - 1])]
    return h_prime(struct.pack("<128Q", *final), longueur)


# --- XChaCha20-Poly1305 ---

def hchacha20(cle, nonce16):
    def rotl(x, n):
        return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF

    def qr(s, a, b, c, d):
        s[a] = (s[a] + s[b]) & 0xFFFFFFFF; s[d] = rotl(s[d] ^ s[a], 16)
        s[c] = (s[c] + s[d]) & 0xFFFFFFFF; s[b] = rotl(s[b] ^ s[c], 12)
        s[a] = (s[a] + s[b]) & 0xFFFFFFFF; s[d] = rotl(s[d] ^ s[a], 8)
        s[c] = (s[c] + s[d]) & 0xFFFFFFFF; s[b] = rotl(s[b] ^ s[c], 7)

    s = list(struct.unpack("<4I", b"expand 32-byte k")) + list(struct.unpack("<8I", cle)) \
        + list(struct.unpack("<4I", nonce16))
    for _ in range(10):
        qr(s, 0, 4, 8, 12); qr(s, 1, 5, 9, 13); qr(s, 2, 6, 10, 14); qr(s, 3, 7, 11, 15)
        qr(s, 0, 5, 10, 15); qr(s, 1, 6, 11, 12); qr(s, 2, 7, 8, 13); qr(s, 3, 4, 9, 14)
    return struct.pack("<8I", *(s[0:4] + s[12:16]))


def xchacha_chiffrer(cle, nonce, clair, etiquette):
    return ChaCha20Poly1305(hchacha20(cle, nonce[:16])).encrypt(b"\0" * 4 + nonce[16:], clair, etiquette)


def xchacha_dechiffrer(cle, nonce, chiffre, etiquette):
    return ChaCha20Poly1305(hchacha20(cle, nonce[:16])).decrypt(b"\0" * 4 + nonce[16:], chiffre, etiquette)


# --- The file ---

def b64(octets):
    return base64.b64encode(octets).decode("ascii")


def sceller_cle(cle, secret, etiquette, parametres):
    sel, nonce = os.urandom(16), os.urandom(24)
    kek = argon2id(secret, sel, *parametres)
    return {"sel": b64(sel), "nonce": b64(nonce), "cle": b64(xchacha_chiffrer(kek, nonce, cle, etiquette))}


def ecrire(chemin, demande):
    parametres = (demande["memoire_kio"], demande["iterations"], demande["parallelisme"])
    cle = os.urandom(32)
    clair = json.dumps(demande["entrees"], separators=(",", ":"), ensure_ascii=False, sort_keys=True)
    nonce = os.urandom(24)
    fichier = {
        "format": "orvel-coffre",
        "version": 1,
        "derivation": {"memoire_kio": parametres[0], "iterations": parametres[1], "parallelisme": parametres[2]},
        "acces": {
            "mot_de_passe": sceller_cle(cle, demande["motDePasse"].encode(), ETIQUETTES["mot_de_passe"], parametres),
            "secours": sceller_cle(cle, demande["codeSecours"].encode(), ETIQUETTES["secours"], parametres),
        },
        "contenu": {"nonce": b64(nonce),
                    "donnees": b64(xchacha_chiffrer(cle, nonce, clair.encode(), ETIQUETTES["contenu"]))},
    }
    with open(chemin, "wb") as f:
        f.write(json.dumps(fichier, separators=(",", ":"), ensure_ascii=False).encode())


def lire(chemin, demande):
    with open(chemin, "rb") as f:
        fichier = json.loads(f.read().decode())
    d = fichier["derivation"]
    parametres = (d["memoire_kio"], d["iterations"], d["parallelisme"])
    acces = fichier["acces"][demande["acces"]]
    kek = argon2id(demande["secret"].encode(), base64.b64decode(acces["sel"], validate=True), *parametres)
    cle = xchacha_dechiffrer(kek, base64.b64decode(acces["nonce"]), base64.b64decode(acces["cle"]),
                             ETIQUETTES[demande["acces"]])
    contenu = fichier["contenu"]
    clair = xchacha_dechiffrer(cle, base64.b64decode(contenu["nonce"]), base64.b64decode(contenu["donnees"]),
                               ETIQUETTES["contenu"])
    sys.stdout.write(json.dumps(json.loads(clair.decode()), ensure_ascii=False, sort_keys=True))


def verifier():
    attendu = bytes.fromhex("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659")
    obtenu = argon2id(b"\x01" * 32, b"\x02" * 16, 32, 3, 4, 32, b"\x03" * 8, b"\x04" * 12)
    if obtenu != attendu:
        sys.exit("Argon2id: RFC 9106 test vector not reproduced: " + obtenu.hex())


if __name__ == "__main__":
    verifier()
    if sys.argv[1] == "ecrire":
        ecrire(sys.argv[2], json.load(sys.stdin))
    elif sys.argv[1] == "lire":
        lire(sys.argv[2], json.load(sys.stdin))
