"""What poppler's tools tell of a PDF: pages and their sizes, text, fonts, pictures,
comment annotations and page images."""

import glob
import os
import re
import subprocess

# Page images are made at this resolution: a 10 pt line of text is 5 pixels high, enough to
# see a line, a picture, a rule or a shading move or vanish, and an A4 page is 155 000
# pixels, small enough to compare in pure Python.
RESOLUTION = 36


def _sortie(args, delai):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=delai)
    if r.returncode != 0:
        raise RuntimeError(f"{os.path.basename(args[0])} a échoué ({r.returncode}) : "
                           f"{r.stderr.decode('utf-8', 'replace').strip()[:200]}")
    return r.stdout.decode("utf-8", "replace")


def pages(chemin, delai=60):
    """[(width, height, rotation)] in points, one per page."""
    info = _sortie(["pdfinfo", chemin], delai)
    n = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    if n == 0:
        return []
    detail = _sortie(["pdfinfo", "-f", "1", "-l", str(n), chemin], delai)
    tailles = {int(m.group(1)): (float(m.group(2)), float(m.group(3)))
               for m in re.finditer(r"^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+)", detail, re.M)}
    rotations = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"^Page\s+(\d+) rot:\s+(\d+)", detail, re.M)}
    return [(*tailles.get(i, (0.0, 0.0)), rotations.get(i, 0)) for i in range(1, n + 1)]


def texte(chemin, delai=60, disposition=False):
    """The text in pdftotext's reading order, or with `disposition` line by line as placed
    on the page (a table row is one line whatever the order its cells were drawn in)."""
    return _sortie(["pdftotext", "-enc", "UTF-8"] + (["-layout"] if disposition else []) + [chemin, "-"], delai)


def polices(chemin, delai=60):
    """Names of the fonts used, without the subset prefix (ABCDEF+)."""
    lignes = _sortie(["pdffonts", chemin], delai).splitlines()
    if len(lignes) < 2:
        return []
    largeur = len(lignes[1].split(" ")[0])  # the first column's width, from its dashes
    noms = []
    for ligne in lignes[2:]:
        nom = ligne[:largeur].strip()
        noms.append(re.sub(r"^[A-Z]{6}\+", "", nom))
    return noms


def images(chemin, delai=60):
    """[(page, type, width, height, colour, components, bits)] of the pictures drawn."""
    lignes = _sortie(["pdfimages", "-list", chemin], delai).splitlines()
    res = []
    for ligne in lignes[2:]:
        c = ligne.split()
        if len(c) >= 8:
            res.append((int(c[0]), c[2], int(c[3]), int(c[4]), c[5], int(c[6]), int(c[7])))
    return res


def _chaine_pdf(jeton):
    """A PDF string token, hex <...> or literal (...), as text."""
    if jeton.startswith(b"<"):
        octets = bytes.fromhex(re.sub(rb"\s", b"", jeton[1:-1]).decode() + ("0" if len(re.sub(rb"\s", b"", jeton[1:-1])) % 2 else ""))
    else:
        corps, octets, i = jeton[1:-1], bytearray(), 0
        echappes = {ord("n"): 10, ord("r"): 13, ord("t"): 9, ord("b"): 8, ord("f"): 12}
        while i < len(corps):
            c = corps[i]
            if c == 0x5C and i + 1 < len(corps):
                s = corps[i + 1]
                if s in echappes:
                    octets.append(echappes[s]); i += 2
                elif 0x30 <= s <= 0x37:
                    m = re.match(rb"[0-7]{1,3}", corps[i + 1:])
                    octets.append(int(m.group(0), 8) & 0xFF); i += 1 + len(m.group(0))
                elif s in (0x0A, 0x0D):
                    i += 2
                else:
                    octets.append(s); i += 2
            else:
                octets.append(c); i += 1
        octets = bytes(octets)
    if octets.startswith(b"\xfe\xff"):
        return octets[2:].decode("utf-16-be", "replace")
    return octets.decode("latin-1")


def commentaires(chemin):
    """Texts of the comment (Text) annotations, in the order of the file."""
    with open(chemin, "rb") as f:
        donnees = f.read()
    res = []
    for obj in re.finditer(rb"\d+\s+\d+\s+obj(.*?)endobj", donnees, re.S):
        corps = obj.group(1)
        if not re.search(rb"/Subtype\s*/Text\b", corps):
            continue
        m = re.search(rb"/Contents\s*(<[0-9A-Fa-f\s]*>|\((?:\\.|[^\\)])*\))", corps, re.S)
        res.append(_chaine_pdf(m.group(1)) if m else "")
    return res


def rendre(chemin, dossier, prefixe, delai=120, resolution=RESOLUTION):
    """Renders every page as PPM into `dossier`; returns the files in page order."""
    _sortie(["pdftoppm", "-r", str(resolution), chemin, os.path.join(dossier, prefixe)], delai)
    fichiers = glob.glob(os.path.join(dossier, glob.escape(prefixe) + "-*.ppm"))
    return sorted(fichiers, key=lambda f: int(re.search(r"-(\d+)\.ppm$", f).group(1)))
