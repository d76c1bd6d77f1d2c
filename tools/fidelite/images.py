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


def _pres(x, y, pixel, image, largeur, hauteur):
    """Whether `image` has a pixel close to `pixel` at (x, y) or one pixel away."""
    for yy in (y - 1, y, y + 1):
        if 0 <= yy < hauteur:
            ligne = yy * image.largeur
            for xx in (x - 1, x, x + 1):
                if 0 <= xx < largeur:
                    o = (ligne + xx) * 3
                    q = image.octets[o:o + 3]
                    if (abs(pixel[0] - q[0]) <= ECART_PIXEL and abs(pixel[1] - q[1]) <= ECART_PIXEL
                            and abs(pixel[2] - q[2]) <= ECART_PIXEL):
                        return True
    return False


def _differe(a, b, x, y, largeur, hauteur):
    """A pixel differs when one of the two pages has, at its place and one pixel around, no
    pixel close to the other page's: what moved by less than a pixel (a glyph placed a
    fraction of a point aside) does not count, what is missing, added or recoloured does."""
    oa, ob = (y * a.largeur + x) * 3, (y * b.largeur + x) * 3
    pa, pb = a.octets[oa:oa + 3], b.octets[ob:ob + 3]
    if max(abs(pa[0] - pb[0]), abs(pa[1] - pb[1]), abs(pa[2] - pb[2])) <= ECART_PIXEL:
        return False
    return not _pres(x, y, pa, b, largeur, hauteur) or not _pres(x, y, pb, a, largeur, hauteur)


def difference(a, b):
    """Share (0..1) of the pixels of the larger page that differ (see _differe). Where the
    two pages are not the same size, what lies outside the smaller one counts as different."""
    largeur, hauteur = min(a.largeur, b.largeur), min(a.hauteur, b.hauteur)
    total = max(a.largeur * a.hauteur, b.largeur * b.hauteur)
    if total == 0:
        return 0.0
    differents = total - largeur * hauteur
    for y in range(hauteur):
        if a.ligne(y)[:largeur * 3] != b.ligne(y)[:largeur * 3]:
            differents += sum(1 for x in range(largeur) if _differe(a, b, x, y, largeur, hauteur))
    return differents / total


def _carte(a, b):
    """The pixels that differ, in red over a pale copy of the first page."""
    largeur, hauteur = max(a.largeur, b.largeur), max(a.hauteur, b.hauteur)
    sortie = bytearray(b"\xff" * (largeur * hauteur * 3))
    communs = min(a.largeur, b.largeur), min(a.hauteur, b.hauteur)
    for y in range(hauteur):
        for x in range(largeur):
            o = (y * largeur + x) * 3
            if x < communs[0] and y < communs[1] and not _differe(a, b, x, y, *communs):
                pa = a.octets[(y * a.largeur + x) * 3:(y * a.largeur + x) * 3 + 3]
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
