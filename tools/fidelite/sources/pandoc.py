"""Documents written by pandoc from Markdown, with pandoc's own reference document or with
one changed here (styles, page size, footer). Raw WordprocessingML (```{=openxml}```) stands
in where Markdown has no syntax, as pandoc's users write it."""

import io
import re
import subprocess
import zipfile

from .commun import paragraphe

W_NS = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def prose(n, debut=0):
    return "\n\n".join(paragraphe(3, debut + 3 * i) for i in range(n))


def brut(xml):
    return f"\n```{{=openxml}}\n{xml}\n```\n"


def brut_en_ligne(xml):
    return f"`{xml}`{{=openxml}}"


def reference_par_defaut():
    return subprocess.run(["pandoc", "--print-default-data-file", "reference.docx"],
                          check=True, stdout=subprocess.PIPE).stdout


def reference(styles=None, section=None, pied=None, polices=None):
    """pandoc's reference document with its parts changed: `styles` and `polices` are
    functions over styles.xml and fontTable.xml, `section` the body's sectPr content,
    `pied` the paragraphs of a default footer."""
    source = zipfile.ZipFile(io.BytesIO(reference_par_defaut()))
    sortie = io.BytesIO()
    with zipfile.ZipFile(sortie, "w", zipfile.ZIP_DEFLATED) as z:
        for info in source.infolist():
            donnees = source.read(info.filename).decode("utf-8") if info.filename.endswith((".xml", ".rels")) else source.read(info.filename)
            if info.filename == "word/styles.xml" and styles:
                donnees = styles(donnees)
            elif info.filename == "word/fontTable.xml" and polices:
                donnees = polices(donnees)
            elif info.filename == "word/document.xml" and (section or pied):
                contenu = (f'<w:footerReference w:type="default" r:id="rIdPied"/>' if pied else "") + (section or "")
                donnees = re.sub(r"<w:sectPr\s*/>|<w:sectPr>.*?</w:sectPr>", f"<w:sectPr>{contenu}</w:sectPr>", donnees, flags=re.S)
            elif info.filename == "word/_rels/document.xml.rels" and pied:
                donnees = donnees.replace("</Relationships>",
                                          '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" '
                                          'Id="rIdPied" Target="footer1.xml"/></Relationships>')
            elif info.filename == "[Content_Types].xml" and pied:
                donnees = donnees.replace("</Types>",
                                          '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/></Types>')
            z.writestr(info, donnees)
        if pied:
            z.writestr("word/footer1.xml", f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:ftr {W_NS} '
                                           f'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">{pied}</w:ftr>')
    return sortie.getvalue()


A4 = '<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="567" w:footer="567" w:gutter="0"/>'
A4_PAYSAGE = '<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="567" w:footer="567" w:gutter="0"/>'


def style(styles_xml, ident, nouveau):
    """Replaces the style `ident` of styles.xml by `nouveau` (or adds it)."""
    motif = re.compile(r'<w:style [^>]*w:styleId="' + ident + r'".*?</w:style>', re.S)
    if motif.search(styles_xml):
        return motif.sub(lambda _: nouveau, styles_xml, count=1)
    return styles_xml.replace("</w:styles>", nouveau + "</w:styles>")


def champ_sans_resultat(code):
    return (f'<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> {code} </w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def documents():
    """(name, what it holds, markdown, pandoc options, reference document bytes or None)."""
    docs = []

    def ajoute(nom, quoi, md, options=(), ref=None):
        docs.append((nom, quoi, md, list(options), ref))

    # The documents that hold one item carry a page size (A4, from a reference document), so
    # that what is measured is the item, not the missing size that pandoc's own reference
    # leaves out (pandoc-sans-format and the ordinary documents keep that).
    A4_SEUL = reference(section=A4)

    # ----- ordinary documents -----
    ajoute("pandoc-lettre", "une lettre : adresses en blocs de lignes, objet en gras, formule de politesse",
           "| Atelier Lambert\n| 3 quai Saint-Pierre\n| 44000 Nantes\n\n"
           "| Madame Sophie Renaud\n| 27 boulevard Carnot\n| 13100 Aix-en-Provence\n\n"
           "Nantes, le 18 avril 2024\n\n**Objet : devis de restauration**\n\nMadame,\n\n" + prose(3) +
           "\n\nVeuillez recevoir, Madame, nos salutations respectueuses.\n\nÉric Lambert\n")

    ajoute("pandoc-rapport", "un rapport : titres de trois niveaux, paragraphes, citation, code",
           "# Rapport d’activité\n\n" + prose(2) + "\n\n## Contexte\n\n" + prose(3, 1) +
           "\n\n### Détail\n\n" + prose(2, 2) + "\n\n> " + paragraphe(2, 3) +
           "\n\n## Analyse\n\n" + prose(3, 4) + "\n\n    total = sum(depenses)\n\n# Conclusion\n\n" + prose(2, 5) + "\n")

    ajoute("pandoc-listes", "listes à puces, numérotées et imbriquées",
           "Ordre du jour :\n\n- accueil des participants\n- rapport moral\n    - bilan financier\n    - bilan des activités\n"
           "- questions diverses\n\nÉtapes :\n\n1. ouvrir le dossier\n2. vérifier les pièces\n3. signer le formulaire\n\n" + prose(1) + "\n")

    ajoute("pandoc-tableau", "un tableau simple avec ligne d’en-tête et alignements",
           "Résultats du trimestre :\n\n| Région | Janvier | Février | Mars |\n|:-------|--------:|--------:|-----:|\n"
           "| Nord | 120 | 135 | 150 |\n| Sud | 98 | 102 | 110 |\n| Est | 76 | 80 | 95 |\n| Ouest | 88 | 91 | 99 |\n\n" + prose(1) + "\n")

    ajoute("pandoc-image", "une figure avec légende",
           prose(1) + "\n\n![Le schéma d’organisation](image.png){width=8cm}\n\n" + prose(1, 2) + "\n")

    # (generer.py runs pandoc where it finds no SVG converter: the picture stays SVG only.)
    ajoute("pandoc-image-svg", "une figure donnée seulement en SVG, sans copie en PNG (a:blip sans r:embed, asvg:svgBlip)",
           prose(1) + "\n\n![Le schéma vectoriel](image.svg){width=8cm}\n\n" + prose(1, 2) + "\n", ref=A4_SEUL)

    ajoute("pandoc-notes", "trois notes de bas de page (style Footnote Text du document)",
           "Le rapport[^1] cite deux sources[^2] et une enquête[^3].\n\n" + prose(2) +
           "\n\n[^1]: Publié en janvier.\n[^2]: Voir l’annexe B.\n[^3]: Menée auprès de 300 adhérents.\n")

    ajoute("pandoc-revisions", "des modifications suivies : insertion et suppression de deux auteurs",
           'Le bureau propose [d’urgence ]{.insertion author="Anne Leroy" date="2024-02-01T09:00:00Z"}de reporter '
           '[les travaux de peinture ]{.deletion author="Paul Simon" date="2024-02-02T11:30:00Z"}à l’automne.\n\n' + prose(1) + "\n")

    ajoute("pandoc-commentaires-reponse", "deux commentaires sur le même passage (le second répond au premier) et un troisième ailleurs",
           'Le budget [Chiffres à vérifier.]{.comment-start id="0" author="Anne Leroy" date="2024-03-04T10:15:00Z"}'
           '[Vérifiés, ils sont justes.]{.comment-start id="1" author="Paul Simon" date="2024-03-04T11:00:00Z"}'
           'de l’année[]{.comment-end id="0"}[]{.comment-end id="1"}'
           + ' est en hausse. Les travaux [Quelle date précise ?]{.comment-start id="2" author="Anne Leroy" date="2024-03-04T12:00:00Z"}'
             'commenceront[]{.comment-end id="2"} en mai.\n\n' + prose(1) + "\n", ref=A4_SEUL)

    ajoute("pandoc-table-matieres", "une table des matières (option --toc) suivie de titres de deux niveaux",
           "\n\n".join(f"{'#' * n} {t}\n\n{prose(3 if n == 2 else 1, i)}" for i, (n, t) in enumerate(
               [(1, "Introduction"), (2, "Contexte"), (1, "Analyse"), (2, "Dépenses"), (2, "Recettes"), (1, "Conclusion")])) + "\n",
           ["--toc", "--toc-depth=2", "-M", "toc-title=Table des matières"])

    # ----- received-document items -----
    ajoute("pandoc-sans-format", "le modèle de pandoc, dont la section ne nomme pas de format de page",
           "# Sans format\n\n" + prose(4) + "\n")

    pied = ('<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t xml:space="preserve">Page </w:t></w:r>'
            + champ_sans_resultat("PAGE") + '<w:r><w:t xml:space="preserve"> sur </w:t></w:r>'
            + champ_sans_resultat("NUMPAGES") + '</w:p>')
    ajoute("pandoc-champs-page", "pied de page du document de référence : « Page N sur M » en champs sans résultat enregistré, A4, trois pages",
           "# Rapport\n\n" + prose(14) + "\n", ref=reference(section=A4, pied=pied))

    ajoute("pandoc-champs-date", "un champ DATE (w:fldSimple) dont le résultat enregistré est ancien",
           "Imprimé le " + brut_en_ligne('<w:fldSimple w:instr=" DATE \\@ &quot;dd/MM/yyyy&quot; "><w:r><w:t>15/01/2020</w:t></w:r></w:fldSimple>')
           + ".\n\n" + prose(1) + "\n", ref=A4_SEUL)

    ajoute("pandoc-texte-masque", "du texte masqué (w:vanish en XML brut) dans un paragraphe",
           "Ce texte est visible" + brut_en_ligne('<w:r><w:rPr><w:vanish/></w:rPr><w:t xml:space="preserve"> MAIS CECI EST MASQUÉ</w:t></w:r>')
           + " et la suite aussi.\n\n" + prose(2) + "\n", ref=A4_SEUL)

    ajoute("pandoc-caracteres", "petites capitales (syntaxe de pandoc), barré double, texte élevé, espacement des lettres (XML brut)",
           "Ceci est du [petites capitales]{.smallcaps} dans une phrase.\n\n" +
           "\n\n".join(f"Ceci est du {brut_en_ligne(f'<w:r><w:rPr>{r}</w:rPr><w:t>{t}</w:t></w:r>')} dans une phrase."
                       for r, t in (('<w:dstrike/>', "barré double"), ('<w:position w:val="8"/>', "texte élevé"),
                                    ('<w:spacing w:val="60"/>', "espacé"), ('<w:em w:val="dot"/>', "points d’accentuation")))
           + "\n\n" + prose(1) + "\n", ref=A4_SEUL)

    ajoute("pandoc-surlignage", "surlignage par couleurs nommées (XML brut) : jaune, vert vif, turquoise",
           "\n\n".join(f"Un passage {brut_en_ligne(f'<w:r><w:rPr><w:highlight w:val={chr(34)}{c}{chr(34)}/></w:rPr><w:t>surligné en {t}</w:t></w:r>')} ici."
                       for c, t in (("yellow", "jaune"), ("green", "vert vif"), ("cyan", "turquoise"))) + "\n", ref=A4_SEUL)

    ajoute("pandoc-soulignements", "souligné simple (syntaxe de pandoc), double, ondulé, pointillé (XML brut)",
           "Voici du [souligné simple]{.underline} au milieu.\n\n" +
           "\n\n".join(f"Voici du {brut_en_ligne(f'<w:r><w:rPr><w:u w:val={chr(34)}{u}{chr(34)}/></w:rPr><w:t>{t}</w:t></w:r>')} au milieu."
                       for u, t in (("double", "souligné double"), ("wave", "souligné ondulé"), ("dotted", "souligné pointillé"))) + "\n", ref=A4_SEUL)

    ajoute("pandoc-exposants", "exposants, indices et appels de note de pandoc",
           "Le 1^er^ janvier, H~2~O et E = mc^2^[^1].\n\n" + prose(1) + "\n\n[^1]: Formule célèbre.\n", ref=A4_SEUL)

    def style_tableau(s):
        return style(s, "Table",
                     '<w:style w:type="table" w:default="1" w:styleId="Table"><w:name w:val="Table"/><w:basedOn w:val="TableNormal"/>'
                     '<w:tblPr><w:tblBorders><w:top w:val="single" w:sz="8" w:color="2A6099"/><w:bottom w:val="single" w:sz="8" w:color="2A6099"/>'
                     '<w:insideH w:val="single" w:sz="4" w:color="9DB7D5"/></w:tblBorders><w:tblCellMar><w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr>'
                     '<w:tblStylePr w:type="firstRow"><w:rPr><w:b/><w:color w:val="FFFFFF"/></w:rPr><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="2A6099"/></w:tcPr></w:tblStylePr>'
                     '<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="DCE6F2"/></w:tcPr></w:tblStylePr>'
                     '<w:tblStylePr w:type="firstCol"><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>')
    ajoute("pandoc-tableau-style", "un tableau mis en forme par le style de tableau du document de référence (en-tête bleu, bandes)",
           "Résultats :\n\n| Produit | T1 | T2 | T3 |\n|---|---|---|---|\n| Pommes | 120 | 135 | 150 |\n"
           "| Poires | 98 | 102 | 110 |\n| Prunes | 76 | 80 | 95 |\n| Cerises | 88 | 91 | 99 |\n\n" + prose(1) + "\n",
           ref=reference(styles=style_tableau, section=A4))

    def polices_georgia(s):
        s = re.sub(r'(<w:style w:type="paragraph" w:default="1" w:styleId="Normal">.*?)(</w:style>)',
                   r'\1<w:rPr><w:rFonts w:ascii="Georgia" w:hAnsi="Georgia"/><w:sz w:val="22"/></w:rPr>\2', s, count=1, flags=re.S)
        return s
    ajoute("pandoc-polices-absentes", "un texte en Georgia (serif) et du code en Consolas, absentes de la machine, décrites par la table des polices",
           "# Guide de l’utilisateur\n\n" + prose(3) + "\n\n```\nsudo apt-get install paquet\nfor i in range(10): print(i)\n```\n\n"
           "Tapez `make` puis `make install`.\n\n" + prose(1, 3) + "\n",
           ref=reference(styles=polices_georgia, section=A4, polices=lambda f: f.replace("</w:fonts>",
               '<w:font w:name="Georgia"><w:panose1 w:val="02040502050405020303"/><w:charset w:val="00"/><w:family w:val="roman"/><w:pitch w:val="variable"/></w:font>'
               '<w:font w:name="Consolas"><w:panose1 w:val="020B0609020204030204"/><w:charset w:val="00"/><w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font></w:fonts>')))

    def saut_avant(s):
        return re.sub(r'(<w:style w:type="paragraph" w:styleId="Heading1">.*?<w:pPr>)', r'\1<w:pageBreakBefore/>', s, count=1, flags=re.S)
    ajoute("pandoc-saut-avant", "titres « saut de page avant » (style du document de référence), l’un en tête du document, l’autre après un saut de page",
           "# Premier chapitre\n\n" + prose(5) + brut('<w:p><w:r><w:br w:type="page"/></w:r></w:p>') +
           "\n# Deuxième chapitre\n\n" + prose(3, 2) + "\n\n# Troisième chapitre\n\n" + prose(2, 4) + "\n",
           ref=reference(styles=saut_avant, section=A4))

    ajoute("pandoc-sections-paysage", "une section en paysage (sectPr en XML brut) entre deux sections A4 en portrait",
           "# Première partie, en portrait\n\n" + prose(2) + brut(f'<w:p><w:pPr><w:sectPr>{A4}</w:sectPr></w:pPr></w:p>') +
           "\nCette section est en paysage.\n\n" + prose(3, 2) + brut(f'<w:p><w:pPr><w:sectPr>{A4_PAYSAGE}</w:sectPr></w:pPr></w:p>') +
           "\nRetour au format de départ.\n\n" + prose(1, 4) + "\n",
           ref=reference(section=A4))

    ajoute("pandoc-vml", "un rectangle VML avec texte (XML brut)",
           prose(1) + brut('<w:p><w:r><w:pict xmlns:v="urn:schemas-microsoft-com:vml"><v:rect style="width:180pt;height:54pt" fillcolor="#2a6099" strokecolor="#1c4066">'
                           '<v:textbox><w:txbxContent><w:p><w:r><w:rPr><w:color w:val="FFFFFF"/></w:rPr><w:t>Encadré dessiné en VML</w:t></w:r></w:p></w:txbxContent></v:textbox>'
                           '</v:rect></w:pict></w:r></w:p>') + "\n" + prose(1, 2) + "\n", ref=A4_SEUL)

    def styles_notes(s):
        s = style(s, "FootnoteText", '<w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="Footnote Text"/><w:basedOn w:val="Normal"/>'
                                     '<w:rPr><w:rFonts w:ascii="Liberation Sans" w:hAnsi="Liberation Sans"/><w:color w:val="1C4066"/><w:sz w:val="18"/></w:rPr></w:style>')
        return s
    ajoute("pandoc-styles-notes", "notes dans le style Footnote Text du document de référence (Liberation Sans 9 pt, bleu)",
           "Texte[^1] et suite[^2].\n\n" + prose(2) + "\n\n[^1]: Une note dans le style du document.\n[^2]: Une autre note.\n",
           ref=reference(styles=styles_notes, section=A4))

    ajoute("pandoc-styles-caracteres", "du code en ligne (style Verbatim Char), deux liens (style Hyperlink du document de "
           "référence : couleur d’accent, sans soulignement) et deux appels de note (style Footnote Reference)",
           "La fonction `calculer()` suit le [guide en ligne](https://example.org/guide) et la "
           "[page du projet](https://example.org/projet)[^1].\n\n" + prose(2) +
           "\n\nVoir aussi `total = sum(depenses)` et la seconde note[^2].\n\n"
           "[^1]: Consultés en mars.\n[^2]: Voir l’annexe.\n", ref=A4_SEUL)

    return docs
