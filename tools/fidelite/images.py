"""Page images as pdftoppm writes them (binary PPM), compared pixel by pixel and put side
by side into PNG files, with nothing but the standard library."""

import struct
import zlib

# A pixel differs when one of its channels differs by more than this (of 255): the
# anti-aliased edge of a glyph drawn at the same place never moves that much, a glyph,
# a rule or a shading that is not there always does.
ECART_PIXEL = 48


class Image:
    def __init__(self, largeur, hauteur, octets):
        self.largeur, self.hauteur, self.octets = largeur, hauteur, octets

    def ligne(self, y):
        n = self.largeur * 3
        return self.octets[y * n:(y + 1) * n]


def lire_ppm(chemin):
    with open(chemin, "rb") as f:
        donnees = f.read()
    champs, pos = [], 0
    while len(champs) < 4:
        while donnees[pos:pos + 1].isspace():
            pos += 1
        if donnees[pos:pos + 1] == b"#":
            pos = donnees.index(b"\n", pos)
            continue
        debut = pos
        while not donnees[pos:pos + 1].isspace():
            pos += 1
        champs.append(donnees[debut:pos])
    if champs[0] != b"P6" or int(champs[3]) != 255:
        raise ValueError(f"{chemin}: pas une image PPM 8 bits")
    largeur, hauteur = int(champs[1]), int(champs[2])
    return Image(largeur, hauteur, donnees[pos + 1:pos + 1 + largeur * hauteur * 3])


def _pixels_differents(a, b):
    """Count of differing pixels between two rows of equal length (RGB bytes)."""
    n = 0
    for i in range(0, len(a), 3):
        if (abs(a[i] - b[i]) > ECART_PIXEL or abs(a[i + 1] - b[i + 1]) > ECART_PIXEL
                or abs(a[i + 2] - b[i + 2]) > ECART_PIXEL):
            n += 1
    return n


def difference(a, b):
    """Share (0..1) of the pixels of the larger page that differ. Where the two pages are
    not the same size, what lies outside the smaller one counts as different."""
    largeur, hauteur = min(a.largeur, b.largeur), min(a.hauteur, b.hauteur)
    total = max(a.largeur * a.hauteur, b.largeur * b.hauteur)
    if total == 0:
        return 0.0
    differents = total - largeur * hauteur
    for y in range(hauteur):
        la, lb = a.ligne(y)[:largeur * 3], b.ligne(y)[:largeur * 3]
        if la != lb:
            differents += _pixels_differents(la, lb)
    return differents / total


def _carte(a, b):
    """The pixels that differ, in red over a pale copy of the first page."""
    largeur, hauteur = max(a.largeur, b.largeur), max(a.hauteur, b.hauteur)
    sortie = bytearray(b"\xff" * (largeur * hauteur * 3))
    for y in range(hauteur):
        for x in range(largeur):
            pa = a.octets[(y * a.largeur + x) * 3:(y * a.largeur + x) * 3 + 3] if x < a.largeur and y < a.hauteur else b""
            pb = b.octets[(y * b.largeur + x) * 3:(y * b.largeur + x) * 3 + 3] if x < b.largeur and y < b.hauteur else b""
            o = (y * largeur + x) * 3
            if len(pa) == 3 and len(pb) == 3 and max(abs(pa[i] - pb[i]) for i in range(3)) <= ECART_PIXEL:
                sortie[o:o + 3] = bytes(255 - (255 - c) // 4 for c in pa)
            else:
                sortie[o:o + 3] = b"\xd0\x10\x10"
    return Image(largeur, hauteur, bytes(sortie))


def cote_a_cote(images, chemin, avec_carte=True):
    """Writes the pages side by side (and, for two, the map of their differences) as PNG,
    separated by a grey band. An absent page (None) is left blank."""
    presentes = [i for i in images if i is not None]
    if avec_carte and len(images) == 2 and len(presentes) == 2:
        images = list(images) + [_carte(images[0], images[1])]
    hauteur = max(i.hauteur for i in presentes)
    largeur_page = max(i.largeur for i in presentes)
    bande = 6
    largeur = len(images) * largeur_page + (len(images) - 1) * bande
    brut = bytearray()
    for y in range(hauteur):
        brut.append(0)
        for k, im in enumerate(images):
            if k:
                brut += b"\x80" * (bande * 3)
            if im is not None and y < im.hauteur:
                brut += im.ligne(y) + b"\xff" * ((largeur_page - im.largeur) * 3)
            else:
                brut += b"\xff" * (largeur_page * 3)

    def morceau(type_, donnees):
        corps = type_ + donnees
        return struct.pack(">I", len(donnees)) + corps + struct.pack(">I", zlib.crc32(corps) & 0xFFFFFFFF)

    with open(chemin, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + morceau(b"IHDR", struct.pack(">IIBBBBB", largeur, hauteur, 8, 2, 0, 0, 0))
                + morceau(b"IDAT", zlib.compress(bytes(brut), 6)) + morceau(b"IEND", b""))
