"""What the three producers' documents share: texts, a generated picture."""

import struct
import zlib

# A few sentences of ordinary French prose, enough to fill lines and pages.
PHRASES = [
    "Le comité s’est réuni le mardi matin pour examiner les comptes de l’exercice.",
    "Chaque service a présenté ses dépenses, ses recettes et les écarts constatés.",
    "La discussion a porté surtout sur les frais de déplacement et sur l’entretien des locaux.",
    "Il a été décidé de reporter l’achat du nouveau matériel à l’automne prochain.",
    "Les membres remercient l’équipe administrative pour la qualité de son travail.",
    "Une synthèse sera adressée à tous les adhérents avant la fin du mois.",
    "Les propositions d’amélioration peuvent être envoyées au secrétariat.",
    "La prochaine réunion aura lieu dans la grande salle du premier étage.",
]


def paragraphe(n, debut=0):
    """n sentences of prose, starting at sentence `debut` (cycled)."""
    return " ".join(PHRASES[(debut + i) % len(PHRASES)] for i in range(n))


def png(largeur=160, hauteur=100):
    """A small RGB PNG: a blue-to-orange gradient with a dark diagonal band, so that
    a picture lost, moved, cropped or rotated shows in a page image."""
    lignes = bytearray()
    for y in range(hauteur):
        lignes.append(0)  # filter: none
        for x in range(largeur):
            if abs(x * hauteur - y * largeur) < largeur * 6:
                lignes += bytes((30, 30, 40))
            else:
                t = x / max(1, largeur - 1)
                lignes += bytes((int(40 + 200 * t), int(90 + 60 * t), int(220 - 190 * t)))

    def morceau(type_, donnees):
        corps = type_ + donnees
        return struct.pack(">I", len(donnees)) + corps + struct.pack(">I", zlib.crc32(corps) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + morceau(b"IHDR", struct.pack(">IIBBBBB", largeur, hauteur, 8, 2, 0, 0, 0))
            + morceau(b"IDAT", zlib.compress(bytes(lignes), 9))
            + morceau(b"IEND", b""))


def svg():
    """A small vector picture in the spirit of png(): a blue-to-orange gradient, a dark
    diagonal band and a disc, 160 × 100 points."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="160pt" height="100pt" viewBox="0 0 160 100">'
            '<defs><linearGradient id="fond"><stop offset="0" stop-color="#285ADC"/><stop offset="1" stop-color="#F0961E"/></linearGradient></defs>'
            '<rect width="160" height="100" fill="url(#fond)"/><path d="M0 0 L160 100" stroke="#1E1E28" stroke-width="10"/>'
            '<circle cx="120" cy="30" r="18" fill="#F0B020"/></svg>').encode()
