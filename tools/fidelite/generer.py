#!/usr/bin/python3
"""Generates the corpus of .docx documents written by other programs: LibreOffice (from flat
ODF made here), pandoc (from Markdown) and python-docx. Each document holds one thing that
received documents hold (see corpus/corpus.json), or is an ordinary one.

    tools/fidelite/generer.py [--sortie DOSSIER] [NOM_OU_PREFIXE ...]

Needs soffice, pandoc and Debian's python3-docx (run with /usr/bin/python3). The generated
files are committed, so that the comparison tool and the tests need none of these."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from sources import commun, lo, pandoc, pydocx  # noqa: E402

ICI = os.path.dirname(os.path.abspath(__file__))

# LibreOffice writes a character background as a named highlight when it has one, as the
# word processors that write most received documents do.
REGLAGES_LO = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Filter/Microsoft/Export"><prop oor:name="CharBackgroundToHighlighting" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
"""

# Documents LibreOffice writes by opening another producer's document and saving it again:
# name → (source document, what it holds).
RESAUVES = {
    "lo-commentaires-reponse": ("pydocx-commentaires-reponse",
                                "trois commentaires dont deux sur le même passage (un commentaire et sa réponse, que LibreOffice enregistre sans le lien de réponse)"),
}


def libreoffice(tmp, fichiers, filtre="docx"):
    profil = os.path.join(tmp, "profil")
    if not os.path.exists(profil):
        os.makedirs(os.path.join(profil, "user"))
        with open(os.path.join(profil, "user", "registrymodifications.xcu"), "w", encoding="utf-8") as f:
            f.write(REGLAGES_LO)
    sortie = os.path.join(tmp, "lo-sortie")
    os.makedirs(sortie, exist_ok=True)
    args = [shutil.which("soffice") or "libreoffice",
            "-env:UserInstallation=" + urllib.parse.urljoin("file:", urllib.parse.quote(profil)),
            "--headless", "--norestore", "--convert-to", filtre, "--outdir", sortie] + fichiers
    for _ in range(2):  # the first start on a new profile may stop before converting
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        manquants = [f for f in fichiers if not os.path.exists(
            os.path.join(sortie, os.path.splitext(os.path.basename(f))[0] + "." + filtre))]
        if not manquants:
            return sortie
        args = args[:-len(fichiers)] + manquants
        fichiers = manquants
    raise SystemExit(f"generer: LibreOffice n’a pas converti {', '.join(manquants)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--sortie", default=os.path.join(ICI, "corpus"))
    ap.add_argument("noms", nargs="*", help="only the documents whose name starts with one of these")
    args = ap.parse_args()

    def voulu(nom):
        return not args.noms or any(nom.startswith(n) for n in args.noms)

    os.makedirs(args.sortie, exist_ok=True)
    manifeste_chemin = os.path.join(args.sortie, "corpus.json")
    manifeste = {}
    if os.path.exists(manifeste_chemin):
        with open(manifeste_chemin, encoding="utf-8") as f:
            manifeste = {d["nom"]: d for d in json.load(f)["documents"]}

    def range_(nom, producteur, quoi, chemin):
        shutil.copyfile(chemin, os.path.join(args.sortie, nom + ".docx"))
        manifeste[nom] = {"nom": nom, "producteur": producteur, "contenu": quoi}
        print(f"{nom}.docx")

    # Stable package dates where the producer takes them from the environment.
    os.environ["SOURCE_DATE_EPOCH"] = "1709546400"
    with tempfile.TemporaryDirectory(prefix="fidelite-generer-") as tmp:
        for nom, quoi, construire in pydocx.documents():
            if voulu(nom):
                chemin = os.path.join(tmp, nom + ".docx")
                construire().save(chemin)
                range_(nom, "python-docx", quoi, chemin)

        with open(os.path.join(tmp, "image.png"), "wb") as f:
            f.write(commun.png())
        with open(os.path.join(tmp, "image.svg"), "wb") as f:
            f.write(commun.svg())
        # pandoc alone on the path: with an SVG converter at hand it would add a PNG copy of an
        # SVG picture, and the documents would depend on the machine.
        seul = os.path.join(tmp, "pandoc-seul")
        os.makedirs(seul)
        os.symlink(shutil.which("pandoc"), os.path.join(seul, "pandoc"))
        environnement = dict(os.environ, PATH=seul)
        for nom, quoi, md, options, ref in pandoc.documents():
            if not voulu(nom):
                continue
            cmd = ["pandoc", "-f", "markdown", "-t", "docx", "-o", nom + ".docx"] + options
            if ref:
                with open(os.path.join(tmp, nom + "-reference.docx"), "wb") as f:
                    f.write(ref)
                cmd += ["--reference-doc", nom + "-reference.docx"]
            subprocess.run(cmd, input=md.encode("utf-8"), cwd=tmp, check=True, env=environnement)
            range_(nom, "pandoc" + (" (document de référence modifié)" if ref else ""), quoi, os.path.join(tmp, nom + ".docx"))

        sources_lo, quoi_lo = [], {}
        for nom, quoi, texte in lo.documents():
            if voulu(nom):
                chemin = os.path.join(tmp, nom + ".fodt")
                with open(chemin, "w", encoding="utf-8") as f:
                    f.write(texte)
                sources_lo.append(chemin)
                quoi_lo[nom] = quoi
        for nom, (source, quoi) in RESAUVES.items():
            if voulu(nom):
                chemin = os.path.join(tmp, nom + ".docx")
                shutil.copyfile(os.path.join(args.sortie, source + ".docx"), chemin)
                sources_lo.append(chemin)
                quoi_lo[nom] = quoi
        if sources_lo:
            # LibreOffice cannot write a file onto its own input: the re-saved ones go
            # through a folder of their own.
            sortie = libreoffice(tmp, sources_lo)
            for nom, quoi in sorted(quoi_lo.items()):
                range_(nom, "LibreOffice" + (" (réenregistré)" if nom in RESAUVES else ""), quoi,
                       os.path.join(sortie, nom + ".docx"))

    with open(manifeste_chemin, "w", encoding="utf-8") as f:
        json.dump({"note": "Fichiers générés par tools/fidelite/generer.py : ne pas les modifier à la main.",
                   "documents": [manifeste[n] for n in sorted(manifeste)]}, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
