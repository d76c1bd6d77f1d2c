#!/usr/bin/python3
"""Measures how documents written by other programs fare in Velmora.

allerretour: LibreOffice's PDF of each document against LibreOffice's PDF of the copy that
             Velmora's engine reads and writes again (docx-roundtrip): the same pages, page
             sizes, text, fonts, pictures, comments and page images, and python-docx opens
             the copy. Verdict "pareil" or "différent".
apparence:   Velmora's own PDF (pdf-export) against LibreOffice's PDF of the document: page
             count within 10 % or one page, the same sizes on the first pages, the text in
             the same order, the same font families. Verdict "proche" or "éloigné".
tout:        both, LibreOffice's PDF of each document made once.

See tools/README.md for the criteria and their thresholds."""

import argparse
import concurrent.futures
import difflib
import json
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import images  # noqa: E402
import pdf  # noqa: E402

ICI = os.path.dirname(os.path.abspath(__file__))
RACINE = os.path.dirname(os.path.dirname(ICI))

# A page image "differs" when more than this share of its pixels differ (images.py: by more
# than ECART_PIXEL, with nothing close within one pixel in the other page). Measured on the
# corpus: a page that looks the same, glyphs moved a fraction of a point by kerning within
# words, reaches 0.17 %; the smallest visible change that no other criterion sees, a table
# moved 5.4 pt to the right, is 0.35 %; a lost shape in a header 0.9 %; a header line of
# other words 0.24 %. A few glyphs changed (a date) stay under 0.1 % and are the text's to
# catch.
SEUIL_RENDU = 0.002

# Two page sizes are the same within this many points (rounding of twips and millimetres).
TOLERANCE_FORMAT = 2.0

# How many first pages must have the same size in "apparence".
PREMIERES_PAGES = 3

# "apparence": the words of the two PDFs, in order, must match at least this well
# (difflib's ratio, 2 × matched words / all words). Measured on the corpus: two layouts of
# the same text differ by a page number read before or after a line (0.998); the faults
# that lose or add words measure 0.67 to 0.978 (hidden text shown, notes lost, a text box's
# text lost, letter-spaced words, rebroken tab leaders). A wrong number or a field left
# empty in a footer changes a word or two and stays above (0.993, 0.998): the page images
# show those.
SEUIL_TEXTE = 0.98

# Metric-compatible stand-ins: a document's family and the face that takes its place on a
# machine without it are the same family here.
EQUIVALENTS = {
    "calibri": "carlito", "cambria": "caladea",
    "timesnewroman": "liberationserif", "times": "liberationserif",
    "arial": "liberationsans", "helvetica": "liberationsans",
    "couriernew": "liberationmono", "courier": "liberationmono",
}

# Fonts that only supply symbols (bullets, arrows) a text face lacks: each program picks its
# own, they say nothing about the document's families.
SYMBOLES = {"opensymbol", "symbola", "symbol", "wingdings", "standardsymbolsps", "dejavusans"}


# Exit code when LibreOffice, poppler's tools or python-docx are missing (ctest reads it as
# "skipped").
SANS_OUTILS = 77


class Echec(Exception):
    """A step that could not be done for a document (the message says which and why)."""


# ---------------------------------------------------------------- running programs

class Delai:
    def __init__(self, secondes):
        self.fin = time.monotonic() + secondes

    def reste(self):
        r = self.fin - time.monotonic()
        if r <= 0:
            raise Echec("délai dépassé")
        return r


def executer(args, delai, env=None):
    """Runs a program in its own process group, killing the whole group when it overruns
    (LibreOffice's launcher starts soffice.bin as a child)."""
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, start_new_session=True)
    try:
        sortie, erreurs = proc.communicate(timeout=delai.reste())
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        raise Echec(f"délai dépassé ({os.path.basename(args[0])})")
    return proc.returncode, sortie.decode("utf-8", "replace"), erreurs.decode("utf-8", "replace")


# Comments are exported as PDF annotations, so that a comment lost or added shows.
FILTRE_PDF = 'pdf:writer_pdf_Export:{"ExportNotes":{"type":"boolean","value":"true"}}'


class LibreOffice:
    """LibreOffice headless with a private profile, one per worker."""

    def __init__(self, dossier):
        self.profil = os.path.join(dossier, "profil")
        self.programme = shutil.which("soffice") or shutil.which("libreoffice")

    def pdf(self, docx, dossier, delai):
        """LibreOffice's PDF of `docx`, written into `dossier`. A run that ends without a PDF
        and with a failure code (LibreOffice crashed, or stopped to set up its profile) is
        tried once more."""
        sortie = os.path.join(dossier, os.path.splitext(os.path.basename(docx))[0] + ".pdf")
        args = [self.programme, "-env:UserInstallation=" + urllib.parse.urljoin("file:", urllib.parse.quote(self.profil)),
                "--headless", "--norestore", "--convert-to", FILTRE_PDF, "--outdir", dossier, docx]
        for essai in (1, 2):
            code, texte, erreurs = executer(args, delai)
            if os.path.exists(sortie) and os.path.getsize(sortie) > 0:
                return sortie
            if code == 0 or essai == 2:
                raise Echec(f"LibreOffice n’a pas fait de PDF (code {code}) : {(erreurs or texte).strip()[:160]}")
        raise AssertionError("unreachable")


class Velmora:
    def __init__(self, dossier_bin):
        self.bin = dossier_bin
        for outil in ("docx-roundtrip", "pdf-export"):
            if not os.access(os.path.join(dossier_bin, outil), os.X_OK):
                raise SystemExit(f"fidelite: {outil} manque dans {dossier_bin} (construire d’abord : bash scripts/build)")

    def _outil(self, nom, entree, sortie, delai):
        code, _, erreurs = executer([os.path.join(self.bin, nom), entree, sortie], delai)
        if code != 0:
            raise Echec(f"{nom} : code {code}, {erreurs.strip()[:160]}")
        return sortie

    def allerretour(self, entree, sortie, delai):
        return self._outil("docx-roundtrip", entree, sortie, delai)

    def pdf(self, entree, sortie, delai):
        return self._outil("pdf-export", entree, sortie, delai)


# ---------------------------------------------------------------- what a PDF shows

class Vue:
    """Everything compared of one PDF."""

    def __init__(self, chemin, dossier_images, prefixe, delai):
        self.chemin = chemin
        self.pages = pdf.pages(chemin, delai.reste())
        self.texte = pdf.texte(chemin, delai.reste())
        self.texte_place = pdf.texte(chemin, delai.reste(), disposition=True)
        self.polices = pdf.polices(chemin, delai.reste())
        self.images = pdf.images(chemin, delai.reste())
        self.commentaires = pdf.commentaires(chemin)
        self.rendus = pdf.rendre(chemin, dossier_images, prefixe, delai.reste())

    def mots(self):
        return self.texte.split()


def _extrait(mots, n=8):
    t = " ".join(mots[:n]) + (" …" if len(mots) > n else "")
    return f"« {t} »"


def difference_mots(a, b):
    """The first few places where word list b departs from a, in words."""
    sm = difflib.SequenceMatcher(None, a, b, autojunk=False)
    ecarts = [op for op in sm.get_opcodes() if op[0] != "equal"]
    parties = []
    for tag, i1, i2, j1, j2 in ecarts[:2]:
        if tag == "delete":
            parties.append(f"{_extrait(a[i1:i2])} en moins")
        elif tag == "insert":
            parties.append(f"{_extrait(b[j1:j2])} en plus")
        else:
            parties.append(f"{_extrait(a[i1:i2])} devenu {_extrait(b[j1:j2])}")
    if len(ecarts) > 2:
        parties.append(f"et {len(ecarts) - 2} autre(s) écart(s)")
    return "; ".join(parties)


def famille(nom):
    """A font's family, lower case without spaces or style, stand-ins mapped together."""
    n = re.sub(r"^[A-Z]{6}\+", "", nom)
    n = re.split(r"[-,]", n)[0].replace(" ", "").lower()
    n = re.sub(r"(psmt|mt|ps)$", "", n)
    n = re.sub(r"(bold|italic|oblique|regular)+$", "", n)
    return EQUIVALENTS.get(n, n)


def _formats(pages):
    return ", ".join(f"{w:.0f}×{h:.0f}" + (f" r{r}" if r else "") for w, h, r in pages[:4]) + (" …" if len(pages) > 4 else "")


def _meme_format(p, q):
    return abs(p[0] - q[0]) <= TOLERANCE_FORMAT and abs(p[1] - q[1]) <= TOLERANCE_FORMAT and p[2] == q[2]


def _rendus(a, b):
    """Per page share of differing pixels over the pages both PDFs have."""
    return [images.difference(images.lire_ppm(x), images.lire_ppm(y)) for x, y in zip(a.rendus, b.rendus)]


def comparer_allerretour(orig, copie, ouvre, liens=None):
    """Criteria of a copy read and written by Velmora, both seen through LibreOffice (and the
    links and bookmarks of both packages, when given)."""
    c = {}
    c["pages"] = (len(orig.pages) == len(copie.pages), f"{len(orig.pages)} → {len(copie.pages)}")
    c["formats"] = (len(orig.pages) == len(copie.pages) and all(_meme_format(p, q) for p, q in zip(orig.pages, copie.pages)),
                    f"{_formats(orig.pages)} → {_formats(copie.pages)}")
    a, b = orig.mots(), copie.mots()
    c["texte"] = (a == b, "" if a == b else difference_mots(a, b))
    pa, pb = sorted(set(orig.polices)), sorted(set(copie.polices))
    c["polices"] = (pa == pb, "" if pa == pb else
                    "; ".join(x for x in (f"en moins : {', '.join(sorted(set(pa) - set(pb)))}" if set(pa) - set(pb) else "",
                                          f"en plus : {', '.join(sorted(set(pb) - set(pa)))}" if set(pb) - set(pa) else "") if x))
    ia, ib = sorted(orig.images), sorted(copie.images)
    c["images"] = (ia == ib, "" if ia == ib else f"{len(ia)} image(s) → {len(ib)} : "
                   + ", ".join(f"p{i[0]} {i[2]}×{i[3]} {i[4]}" for i in sorted(set(ia) ^ set(ib))[:4]))
    ca, cb = sorted(orig.commentaires), sorted(copie.commentaires)
    c["commentaires"] = (ca == cb, "" if ca == cb else f"{len(ca)} → {len(cb)}"
                         + (f" ; {difference_mots(ca, cb)}" if ca and cb else ""))
    ecarts = _rendus(orig, copie)
    pire = max(range(len(ecarts)), key=lambda i: ecarts[i]) if ecarts else None
    c["rendu"] = (len(orig.rendus) == len(copie.rendus) and all(e <= SEUIL_RENDU for e in ecarts),
                  "" if pire is None else f"pire page {pire + 1} : {100 * ecarts[pire]:.2f} %")
    c["python-docx"] = ouvre
    if liens is not None:
        c["liens"] = liens
    return c, ecarts


def comparer_apparence(lo, vel):
    """Criteria of Velmora's own pages against LibreOffice's."""
    c = {}
    n, m = len(lo.pages), len(vel.pages)
    c["pages"] = (abs(n - m) <= max(1, 0.1 * n), f"{n} → {m}")
    k = min(PREMIERES_PAGES, n, m)
    c["formats"] = (k > 0 and all(_meme_format(lo.pages[i], vel.pages[i]) for i in range(k)),
                    f"{_formats(lo.pages[:k])} → {_formats(vel.pages[:k])}")
    a = re.findall(r"\w+", lo.texte_place.lower())
    b = re.findall(r"\w+", vel.texte_place.lower())
    ratio = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio() if (a or b) else 1.0
    c["texte"] = (ratio >= SEUIL_TEXTE, f"{ratio:.3f}" + ("" if a == b else " ; " + difference_mots(a, b)))
    fa = {famille(p) for p in lo.polices} - SYMBOLES
    fb = {famille(p) for p in vel.polices} - SYMBOLES
    c["polices"] = (fa == fb, ", ".join(sorted(fa)) + ("" if fa == fb else " → " + ", ".join(sorted(fb))))
    ecarts = _rendus(lo, vel)
    return c, ecarts


# ---------------------------------------------------------------- one document

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


def liens_et_signets(chemin):
    """The places the links of a package's body go to, in order ("#" and a bookmark's name for a
    place in the document, else the address), whether written as hyperlinks or as HYPERLINK
    fields, and the names of its bookmarks."""
    import docx
    d = docx.Document(chemin)
    cibles = {r.rId: r.target_ref for r in d.part.rels.values() if r.is_external}
    liens, signets = [], []
    for e in d.element.body.iter():
        if e.tag == W + "hyperlink":
            ancre, rid = e.get(W + "anchor"), e.get(R + "id")
            if rid in cibles:
                liens.append(cibles[rid] + ("#" + ancre if ancre else ""))
            elif ancre:
                liens.append("#" + ancre)
        elif e.tag == W + "instrText" and (e.text or "").strip().upper().startswith("HYPERLINK"):
            mots = re.findall(r'"([^"]*)"|(\\\S+)', e.text)
            ancre = adresse = None
            for i, (cite, switch) in enumerate(mots):
                if switch.lower() == "\\l" and i + 1 < len(mots):
                    ancre = mots[i + 1][0]
                elif cite and adresse is None and (i == 0 or mots[i - 1][1].lower() not in ("\\l", "\\o", "\\t")):
                    adresse = cite
            if adresse or ancre:
                liens.append((adresse or "") + ("#" + ancre if ancre else ""))
        elif e.tag == W + "bookmarkStart" and e.get(W + "colFirst") is None:
            signets.append(e.get(W + "name"))
    return liens, sorted(signets)


def comparer_liens(original, copie):
    """The "liens" criterion: the same links, to the same places, and the same bookmarks."""
    try:
        (la, sa), (lb, sb) = liens_et_signets(original), liens_et_signets(copie)
    except Exception as e:  # what python-docx cannot read is the python-docx criterion's
        return True, f"illisible : {type(e).__name__}"
    if la == lb and sa == sb:
        return True, f"{len(la)} lien(s), {len(sa)} signet(s)"
    details = []
    if la != lb:
        details.append(f"liens {len(la)} → {len(lb)} : " + difference_mots(la, lb))
    if sa != sb:
        details.append(f"signets {len(sa)} → {len(sb)} : " + ", ".join(sorted(set(sa) ^ set(sb))[:6]))
    return False, " ; ".join(details)


def python_docx_ouvre(chemin):
    try:
        import docx
        d = docx.Document(chemin)
        sum(len(p.text) for p in d.paragraphs)
        for t in d.tables:
            for ligne in t.rows:
                for cellule in ligne.cells:
                    cellule.text
        for s in d.sections:
            s.page_width, s.header.paragraphs
        return True, ""
    except Exception as e:  # whatever python-docx raises is the finding
        return False, f"{type(e).__name__} : {str(e)[:120]}"


def examiner(document, modes, lo, velmora, delai_s, garder, dossier_images):
    nom = os.path.splitext(os.path.basename(document))[0]
    resultat = {"document": nom}
    delai = Delai(delai_s)
    with tempfile.TemporaryDirectory(prefix="fidelite-") as tmp:
        dossiers = {d: os.path.join(tmp, d) for d in ("original", "copie", "velmora", "rendus")}
        for d in dossiers.values():
            os.mkdir(d)
        # The copy keeps the original's file name, so that a file-name field shows the same.
        original = os.path.join(dossiers["original"], nom + ".docx")
        shutil.copyfile(document, original)
        try:
            vue_lo = Vue(lo.pdf(original, dossiers["original"], delai), dossiers["rendus"], "lo", delai)
        except (Echec, RuntimeError, subprocess.TimeoutExpired) as e:
            for mode in modes:
                resultat[mode] = {"verdict": "erreur", "erreur": f"PDF de l’original : {e}"}
            return resultat
        for mode in modes:
            try:
                if mode == "allerretour":
                    copie = velmora.allerretour(original, os.path.join(dossiers["copie"], nom + ".docx"), delai)
                    ouvre = python_docx_ouvre(copie)
                    autre = Vue(lo.pdf(copie, dossiers["copie"], delai), dossiers["rendus"], "copie", delai)
                    criteres, ecarts = comparer_allerretour(vue_lo, autre, ouvre, comparer_liens(original, copie))
                    bon = "pareil"
                else:
                    autre = Vue(velmora.pdf(original, os.path.join(dossiers["velmora"], nom + ".pdf"), delai),
                                dossiers["rendus"], "velmora", delai)
                    criteres, ecarts = comparer_apparence(vue_lo, autre)
                    bon = "proche"
            except (Echec, RuntimeError, subprocess.TimeoutExpired) as e:
                resultat[mode] = {"verdict": "erreur", "erreur": str(e)}
                continue
            en_defaut = [k for k, (ok, _) in criteres.items() if not ok]
            resultat[mode] = {
                "verdict": bon if not en_defaut else ("différent" if mode == "allerretour" else "éloigné"),
                "en_defaut": en_defaut,
                "criteres": {k: {"ok": ok, "detail": d} for k, (ok, d) in criteres.items()},
                "rendu_par_page": [round(e, 5) for e in ecarts],
            }
            if dossier_images:
                for i in range(max(len(vue_lo.rendus), len(autre.rendus))):
                    pages = [images.lire_ppm(v.rendus[i]) if i < len(v.rendus) else None for v in (vue_lo, autre)]
                    images.cote_a_cote(pages, os.path.join(dossier_images, f"{nom}-{mode}-p{i + 1}.png"))
        if garder:
            cible = os.path.join(garder, nom)
            shutil.rmtree(cible, ignore_errors=True)
            shutil.copytree(tmp, cible, ignore=shutil.ignore_patterns("*.ppm", "profil"))
    return resultat


# ---------------------------------------------------------------- the run

def documents(args):
    if args.documents:
        res = []
        for d in args.documents:
            chemin = d if os.path.exists(d) else os.path.join(args.corpus, d if d.endswith(".docx") else d + ".docx")
            if not os.path.isfile(chemin):
                raise ValueError(f"document introuvable : {d}")
            res.append(os.path.abspath(chemin))
        return res
    return sorted(os.path.join(args.corpus, f) for f in os.listdir(args.corpus) if f.endswith(".docx"))


def tableau(resultats, modes):
    lignes = []
    for mode in modes:
        lignes.append(f"== {mode}")
        largeur = max([len(r["document"]) for r in resultats] + [8])
        for r in resultats:
            m = r[mode]
            if m["verdict"] == "erreur":
                pourquoi = m["erreur"]
            else:
                pourquoi = " | ".join(f"{k} : {m['criteres'][k]['detail']}" if m["criteres"][k]["detail"] else k
                                      for k in m["en_defaut"])
            lignes.append(f"{r['document']:<{largeur}}  {m['verdict']:<9}  {pourquoi}")
        lignes.append(totaux_texte(resultats, mode))
    return "\n".join(lignes)


def totaux(resultats, mode):
    verdicts = [r[mode]["verdict"] for r in resultats]
    criteres = {}
    for r in resultats:
        for k in r[mode].get("en_defaut", []):
            criteres[k] = criteres.get(k, 0) + 1
    bon = "pareil" if mode == "allerretour" else "proche"
    return {"documents": len(resultats), bon: verdicts.count(bon), "erreurs": verdicts.count("erreur"),
            "criteres_en_defaut": criteres}


def totaux_texte(resultats, mode):
    t = totaux(resultats, mode)
    bon = "pareil" if mode == "allerretour" else "proche"
    crit = ", ".join(f"{k} {n}" for k, n in sorted(t["criteres_en_defaut"].items(), key=lambda x: -x[1]))
    return (f"-- {mode} : {t[bon]} {bon}(s) sur {t['documents']}, {t['erreurs']} erreur(s)"
            + (f" ; critères en défaut : {crit}" if crit else ""))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("mode", choices=("allerretour", "apparence", "tout"))
    ap.add_argument("documents", nargs="*", help="names in the corpus (without .docx) or paths; all by default")
    ap.add_argument("--corpus", default=os.path.join(ICI, "corpus"))
    ap.add_argument("--build", default=os.environ.get("VELMORA_BUILD_DIR") or os.path.join(RACINE, "build"))
    ap.add_argument("-j", type=int, default=4, help="documents examined at once (default 4)")
    ap.add_argument("--delai", type=float, default=300, help="seconds allowed per document (default 300)")
    ap.add_argument("--json", help="also write the results as JSON into this file ('-' for stdout)")
    ap.add_argument("--images", help="write each page side by side (reference, other, differences) as PNG here")
    ap.add_argument("--garder", help="keep each document's PDFs and saved copy in a folder here")
    ap.add_argument("--exiger", action="store_true",
                    help="exit 1 unless every document is 'pareil' / 'proche'")
    args = ap.parse_intermixed_args(argv)
    modes = ["allerretour", "apparence"] if args.mode == "tout" else [args.mode]

    manque = [p for p in ("pdfinfo", "pdftotext", "pdffonts", "pdfimages", "pdftoppm") if not shutil.which(p)]
    if not (shutil.which("soffice") or shutil.which("libreoffice")):
        manque.append("soffice")
    try:
        import docx  # noqa: F401
    except ImportError:
        manque.append("python-docx (python3-docx, pour /usr/bin/python3)")
    if manque:
        print(f"fidelite: introuvable : {', '.join(manque)}", file=sys.stderr)
        return SANS_OUTILS
    try:
        docs = documents(args)
    except ValueError as e:
        ap.error(str(e))
    velmora = Velmora(os.path.join(os.path.abspath(args.build), "bin"))
    for d in (args.images, args.garder):
        if d:
            os.makedirs(d, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="fidelite-profils-") as racine:
        profils = queue.Queue()
        for i in range(max(1, args.j)):
            os.mkdir(os.path.join(racine, str(i)))
            profils.put(LibreOffice(os.path.join(racine, str(i))))

        def tache(doc):
            lo = profils.get()
            try:
                return examiner(doc, modes, lo, velmora, args.delai, args.garder, args.images)
            except Exception as e:  # one document's unforeseen failure is its result, not the run's end
                nom = os.path.splitext(os.path.basename(doc))[0]
                return {"document": nom, **{m: {"verdict": "erreur", "erreur": f"{type(e).__name__} : {e}"} for m in modes}}
            finally:
                profils.put(lo)

        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
            resultats = list(pool.map(tache, docs))

    # With the JSON on stdout, the table goes to stderr.
    print(tableau(resultats, modes), file=sys.stderr if args.json == "-" else sys.stdout)
    if args.json:
        donnees = {"modes": modes, "documents": resultats, "totaux": {m: totaux(resultats, m) for m in modes},
                   "seuils": {"rendu": SEUIL_RENDU, "ecart_pixel": images.ECART_PIXEL, "texte": SEUIL_TEXTE,
                              "resolution": pdf.RESOLUTION, "format_pt": TOLERANCE_FORMAT}}
        texte = json.dumps(donnees, ensure_ascii=False, indent=1)
        if args.json == "-":
            print(texte)
        else:
            with open(args.json, "w", encoding="utf-8") as f:
                f.write(texte + "\n")
    if args.exiger:
        bons = {"allerretour": "pareil", "apparence": "proche"}
        return 0 if all(r[m]["verdict"] == bons[m] for r in resultats for m in modes) else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
