"""Documents written by python-docx (Debian's python3-docx). Where the library has no call
for a feature, the WordprocessingML is built with its oxml layer, as its users do."""

import copy
import io
import struct
import zipfile

import docx
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.enum.table import WD_TABLE_ALIGNMENT
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK, WD_COLOR_INDEX, WD_TAB_ALIGNMENT, WD_TAB_LEADER, WD_UNDERLINE
from docx.opc.constants import CONTENT_TYPE as CT, RELATIONSHIP_TYPE as RT
from docx.opc.packuri import PackURI
from docx.opc.part import Part
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls, qn
from docx.shared import Cm, Pt, Twips

from .commun import paragraphe, png

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
WPS = 'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"'
MC = 'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
LARGEUR_TEXTE = 8640  # twips: Letter, 1.25 in margins (python-docx's default template)


def gif_lzw(n):
    """The LZW data blocks of a GIF of n pixels of colour 0 (code size 2: a clear code before
    every code, so the table never grows)."""
    bits, nbits, octets = 0, 0, bytearray()
    for code in [4] + [c for _ in range(n) for c in (0, 4)][:-1] + [5]:
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            octets.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        octets.append(bits & 0xFF)
    blocs = bytearray()
    for i in range(0, len(octets), 255):
        morceau = octets[i:i + 255]
        blocs += bytes((len(morceau),)) + morceau
    return bytes(blocs)


def nouveau():
    return docx.Document()


def prose(d, n, debut=0, style=None):
    for i in range(n):
        d.add_paragraph(paragraphe(3, debut + 3 * i), style)


def image(run, largeur=Cm(4)):
    return run.add_picture(io.BytesIO(png()), width=largeur)


def champ(paragraphe_, code, resultat=None):
    """A complex field; with `resultat` None it has no separator and no stored result."""
    def r(xml):
        paragraphe_._p.append(parse_xml(f'<w:r {W}>{xml}</w:r>'))
    r('<w:fldChar w:fldCharType="begin"/>')
    r(f'<w:instrText xml:space="preserve"> {code} </w:instrText>')
    if resultat is not None:
        r('<w:fldChar w:fldCharType="separate"/>')
        r(f'<w:t xml:space="preserve">{resultat}</w:t>')
    r('<w:fldChar w:fldCharType="end"/>')


def ajouter_partie(d, nom, type_contenu, relation, xml):
    partie = Part(PackURI(nom), type_contenu, xml.encode("utf-8"), d.part.package)
    rid = d.part.relate_to(partie, relation)
    return partie, rid


def modifier_partie(d, nom, fonction):
    for partie in d.part.package.iter_parts():
        if partie.partname == nom:
            partie._blob = fonction(partie.blob.decode("utf-8")).encode("utf-8")
            return
    raise KeyError(nom)


def ajouter_style(d, xml):
    d.styles.element.append(parse_xml(xml))


def notes(d, genre, textes, style="FootnoteText"):
    """A footnotes or endnotes part with its separators and the given notes (ids 1, 2, …)."""
    racine = "footnotes" if genre == "footnote" else "endnotes"
    corps = (f'<w:{genre} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{genre}>'
             f'<w:{genre} w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:{genre}>')
    for i, t in enumerate(textes, 1):
        corps += (f'<w:{genre} w:id="{i}"><w:p><w:pPr><w:pStyle w:val="{style}"/></w:pPr>'
                  f'<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:{genre}Ref/></w:r>'
                  f'<w:r><w:t xml:space="preserve"> {t}</w:t></w:r></w:p></w:{genre}>')
    xml = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:{racine} {W}>{corps}</w:{racine}>'
    if genre == "footnote":
        ajouter_partie(d, "/word/footnotes.xml", CT.WML_FOOTNOTES, RT.FOOTNOTES, xml)
    else:
        ajouter_partie(d, "/word/endnotes.xml", CT.WML_ENDNOTES, RT.ENDNOTES, xml)


def avec_appels(d, genre, morceaux):
    """A paragraph of the texts `morceaux` with a note call after each but the last."""
    p = d.add_paragraph(morceaux[0])
    for n, texte in enumerate(morceaux[1:], 1):
        appel(p, genre, n)
        p.add_run(texte)
    return p


def appel(paragraphe_, genre, n):
    paragraphe_._p.append(parse_xml(
        f'<w:r {W}><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:{genre}Reference w:id="{n}"/></w:r>'))


def styles_notes(d, police="Cambria", taille=18):
    ajouter_style(d, f'<w:style {W} w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/>'
                     f'<w:basedOn w:val="Normal"/><w:rPr><w:rFonts w:ascii="{police}" w:hAnsi="{police}"/><w:sz w:val="{taille}"/></w:rPr></w:style>')


def rpr(run, xml):
    """Adds run properties the library has no call for."""
    run._r.get_or_add_rPr().append(parse_xml(f'<w:rPr {W}>{xml}</w:rPr>')[0])


def sectpr_inserer(section, xml, avant=("w:cols", "w:docGrid")):
    el = parse_xml(f'<w:x {W}>{xml}</w:x>')[0]
    s = section._sectPr
    for nom in avant:
        cible = s.find(qn(nom))
        if cible is not None:
            cible.addprevious(el)
            return
    s.append(el)


def ancrer(inline, x, y, habillage='<wp:wrapSquare wrapText="bothSides"/>', rel_v="paragraph", rel_h="column", ident=1):
    """Turns an inline picture into one anchored at (x, y) EMU from its paragraph."""
    ext = inline.find(qn("wp:extent"))
    graphique = inline.find(qn("a:graphic"))
    ancre = parse_xml(
        f'<wp:anchor {nsdecls("wp", "a", "pic", "r")} distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
        f'relativeHeight="{251658240 + ident}" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
        '<wp:simplePos x="0" y="0"/>'
        f'<wp:positionH relativeFrom="{rel_h}"><wp:posOffset>{x}</wp:posOffset></wp:positionH>'
        f'<wp:positionV relativeFrom="{rel_v}"><wp:posOffset>{y}</wp:posOffset></wp:positionV>'
        f'<wp:extent cx="{ext.get("cx")}" cy="{ext.get("cy")}"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
        f'{habillage}<wp:docPr id="{100 + ident}" name="Image ancrée {ident}"/><wp:cNvGraphicFramePr/></wp:anchor>')
    ancre.append(copy.deepcopy(graphique))
    inline.getparent().replace(inline, ancre)
    return ancre


def documents():
    """(name, what it holds, builder) for every python-docx document; the builder returns
    a docx.Document."""
    docs = []

    def doc(nom, quoi):
        def enregistre(f):
            docs.append((nom, quoi, f))
            return f
        return enregistre

    # ----- ordinary documents -----
    @doc("pydocx-lettre", "une lettre : adresse, date, objet, formule de politesse, signature")
    def _():
        d = nouveau()
        for l in ("Cabinet Morel & Fils", "8 avenue Foch", "75016 Paris"):
            d.add_paragraph(l).paragraph_format.space_after = Pt(0)
        for l in ("Monsieur Paul Girard", "15 rue Nationale", "37000 Tours"):
            p = d.add_paragraph(l)
            p.alignment = WD_ALIGN_PARAGRAPH.RIGHT
            p.paragraph_format.space_after = Pt(0)
        d.add_paragraph("Paris, le 12 février 2024").alignment = WD_ALIGN_PARAGRAPH.RIGHT
        d.add_paragraph().add_run("Objet : votre dossier n° 2024-118").bold = True
        d.add_paragraph("Monsieur,")
        prose(d, 3)
        d.add_paragraph("Nous vous prions d’agréer, Monsieur, nos salutations distinguées.")
        d.add_paragraph("Claire Morel").alignment = WD_ALIGN_PARAGRAPH.RIGHT
        return d

    @doc("pydocx-rapport", "un rapport de trois pages : titre, titres de deux niveaux, paragraphes")
    def _():
        d = nouveau()
        d.add_heading("Rapport d’activité 2023", 0)
        for i, (t, n) in enumerate([("Introduction", 1), ("Contexte", 2), ("Analyse", 1), ("Dépenses", 2),
                                    ("Recettes", 2), ("Conclusion", 1)]):
            d.add_heading(t, n)
            prose(d, 4 if n == 2 else 2, i)
        return d

    @doc("pydocx-listes", "listes à puces et numérotées (styles de liste du modèle)")
    def _():
        d = nouveau()
        d.add_paragraph("Ordre du jour :")
        for t in ("accueil des participants", "rapport moral", "questions diverses"):
            d.add_paragraph(t, "List Bullet")
        d.add_paragraph("Étapes :")
        for t in ("ouvrir le dossier", "vérifier les pièces", "signer le formulaire"):
            d.add_paragraph(t, "List Number")
        d.add_paragraph("sous-étape à puce", "List Bullet 2")
        prose(d, 1)
        return d

    @doc("pydocx-tableau", "un tableau quadrillé (style Table Grid) de quatre colonnes")
    def _():
        d = nouveau()
        d.add_paragraph("Résultats du trimestre :")
        t = d.add_table(rows=5, cols=4, style="Table Grid")
        for i, ligne in enumerate([["Région", "Janvier", "Février", "Mars"], ["Nord", "120", "135", "150"],
                                   ["Sud", "98", "102", "110"], ["Est", "76", "80", "95"], ["Ouest", "88", "91", "99"]]):
            for j, v in enumerate(ligne):
                t.cell(i, j).text = v
        prose(d, 1)
        return d

    @doc("pydocx-image", "une image dans le texte, centrée, avec légende")
    def _():
        d = nouveau()
        prose(d, 1)
        p = d.add_paragraph()
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        image(p.add_run(), Cm(8))
        d.add_paragraph("Figure 1 : le schéma d’organisation", "Caption")
        prose(d, 1, 2)
        return d

    @doc("pydocx-image-svg", "une image donnée en PNG et en SVG (a:extLst, asvg:svgBlip) dans le texte et dans l’en-tête, et une image GIF")
    def _():
        d = nouveau()
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="160" height="100" viewBox="0 0 160 100">'
               '<rect width="160" height="100" fill="#2858d0"/><circle cx="80" cy="50" r="35" fill="#f0b020"/></svg>').encode()

        def avec_svg(partie, run):
            """The run's picture given also as SVG, in a part of its own named by `partie`."""
            svg_part = Part(PackURI(f"/word/media/vecteur{len(list(partie.package.iter_parts()))}.svg"),
                            "image/svg+xml", svg, partie.package)
            rid = partie.relate_to(svg_part, RT.IMAGE)
            blip = run._r.xpath(".//a:blip")[0]
            blip.append(parse_xml(
                '<a:extLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
                '<a:ext uri="{96DAC541-7B7A-43D3-8B79-37D633B846F1}">'
                '<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" '
                f'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:embed="{rid}"/>'
                '</a:ext></a:extLst>'))

        entete = d.sections[0].header.paragraphs[0]
        entete.add_run("Association des Amis du Parc ")
        r = entete.add_run()
        image(r, Cm(1.5))
        avec_svg(d.sections[0].header.part, r)
        prose(d, 1)
        p = d.add_paragraph()
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        r = p.add_run()
        image(r, Cm(6))
        avec_svg(d.part, r)
        d.add_paragraph("Figure 1 : le logo, en PNG et en SVG", "Caption")
        # A GIF of one colour, 40 × 20 pixels, written by hand (python-docx takes it as it is).
        gif = (b"GIF89a" + struct.pack("<HH", 40, 20) + b"\x80\x00\x00" + bytes((200, 60, 40)) + bytes(3)
               + b"\x2c" + struct.pack("<HHHH", 0, 0, 40, 20) + b"\x00\x02" + gif_lzw(40 * 20) + b"\x00\x3b")
        d.add_paragraph().add_run().add_picture(io.BytesIO(gif), width=Cm(4))
        prose(d, 1, 2)
        return d

    @doc("pydocx-notes", "trois notes de bas de page")
    def _():
        d = nouveau()
        avec_appels(d, "footnote", ["Le rapport", " cite deux sources", " et une enquête", "."])
        prose(d, 2)
        styles_notes(d, "Calibri", 20)
        notes(d, "footnote", ["Publié en janvier.", "Voir l’annexe B.", "Menée auprès de 300 adhérents."])
        return d

    @doc("pydocx-revisions", "des modifications suivies : insertion, suppression, de deux auteurs")
    def _():
        d = nouveau()
        p = d.add_paragraph("Le bureau propose ")
        p._p.append(parse_xml(f'<w:ins {W} w:id="1" w:author="Anne Leroy" w:date="2024-02-01T09:00:00Z"><w:r><w:t xml:space="preserve">d’urgence </w:t></w:r></w:ins>'))
        p.add_run("de reporter ")
        p._p.append(parse_xml(f'<w:del {W} w:id="2" w:author="Paul Simon" w:date="2024-02-02T11:30:00Z"><w:r><w:delText xml:space="preserve">les travaux de peinture </w:delText></w:r></w:del>'))
        p.add_run("à l’automne.")
        prose(d, 1)
        return d

    def commentaires(d, liste, etendus=None):
        """liste: (id, author, text); etendus: {id: parent id} written as a thread."""
        corps = ""
        for i, auteur, texte in liste:
            corps += (f'<w:comment w:id="{i}" w:author="{auteur}" w:date="2024-03-04T10:{15 + i:02}:00Z" w:initials="{auteur[0]}">'
                      f'<w:p w14:paraId="0000A{i:03}" w14:textId="77777777"><w:r><w:t>{texte}</w:t></w:r></w:p></w:comment>')
        w14 = 'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"'
        ajouter_partie(d, "/word/comments.xml", CT.WML_COMMENTS, RT.COMMENTS,
                       f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:comments {W} {w14}>{corps}</w:comments>')
        if etendus is not None:
            w15 = 'xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml"'
            ex = "".join(f'<w15:commentEx w15:paraId="0000A{i:03}"'
                         + (f' w15:paraIdParent="0000A{etendus[i]:03}"' if i in etendus else "") + ' w15:done="0"/>'
                         for i, _, _ in liste)
            ajouter_partie(d, "/word/commentsExtended.xml",
                           "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml",
                           "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                           f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w15:commentsEx {w15} {W}>{ex}</w15:commentsEx>')

    def marque(p, xml):
        p._p.append(parse_xml(f'<w:x {W}>{xml}</w:x>')[0])

    def reference_commentaire(p, i):
        marque(p, f'<w:commentRangeEnd w:id="{i}"/>')
        marque(p, f'<w:r><w:rPr><w:rStyle w:val="CommentReference"/></w:rPr><w:commentReference w:id="{i}"/></w:r>')

    @doc("pydocx-commentaires-reponse", "un commentaire, sa réponse ancrée sur le même passage, et un troisième ailleurs")
    def _():
        d = nouveau()
        p = d.add_paragraph("Le budget ")
        marque(p, '<w:commentRangeStart w:id="0"/>')
        marque(p, '<w:commentRangeStart w:id="1"/>')
        p.add_run("de l’année")
        reference_commentaire(p, 0)
        reference_commentaire(p, 1)
        p.add_run(" est en hausse. Les travaux ")
        marque(p, '<w:commentRangeStart w:id="2"/>')
        p.add_run("commenceront")
        reference_commentaire(p, 2)
        p.add_run(" en mai.")
        prose(d, 1)
        commentaires(d, [(0, "Anne Leroy", "Chiffres à vérifier."), (1, "Paul Simon", "Vérifiés, ils sont justes."),
                         (2, "Anne Leroy", "Quelle date précise ?")], {1: 0})
        return d

    # ----- received-document items -----
    @doc("pydocx-titres-numerotes", "titres numérotés par une liste à plusieurs niveaux liée aux styles Heading 1 et 2 : 1, 1.1, 2, 2.1 à 2.4, 3, 3.1 à 3.3")
    def _():
        d = nouveau()
        numerotation = d.part.numbering_part.element
        numerotation.insert(0, parse_xml(
            f'<w:abstractNum {W} w:abstractNumId="90"><w:multiLevelType w:val="multilevel"/>'
            '<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:pStyle w:val="Heading1"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="432" w:hanging="432"/></w:pPr></w:lvl>'
            '<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:pStyle w:val="Heading2"/><w:lvlText w:val="%1.%2"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="576" w:hanging="576"/></w:pPr></w:lvl>'
            '</w:abstractNum>'))
        numerotation.append(parse_xml(f'<w:num {W} w:numId="90"><w:abstractNumId w:val="90"/></w:num>'))
        for nom, niveau in (("Heading 1", 0), ("Heading 2", 1)):
            ppr = d.styles[nom].element.get_or_add_pPr()
            ppr.insert(0, parse_xml(f'<w:numPr {W}><w:ilvl w:val="{niveau}"/><w:numId w:val="90"/></w:numPr>'))
        for c, n in ((1, 1), (2, 4), (3, 3)):
            d.add_heading(f"Chapitre {c}", 1)
            d.add_paragraph(paragraphe(1, c))
            for s in range(1, n + 1):
                d.add_heading(f"Partie {c}.{s}", 2)
                d.add_paragraph(paragraphe(1, s))
        return d

    def pied_page_champs(section, resultats):
        p = section.footer.paragraphs[0]
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        p.add_run("Page ")
        champ(p, "PAGE", "1" if resultats else None)
        p.add_run(" sur ")
        champ(p, "NUMPAGES", "3" if resultats else None)

    @doc("pydocx-champs-page", "pied de page « Page N sur M » fait de champs PAGE et NUMPAGES sans résultat enregistré, sur trois pages")
    def _():
        d = nouveau()
        pied_page_champs(d.sections[0], False)
        d.add_heading("Rapport", 1)
        prose(d, 12)
        return d

    @doc("pydocx-champs-date", "champs DATE dont le résultat enregistré est ancien (non figés)")
    def _():
        d = nouveau()
        p = d.add_paragraph("Imprimé le ")
        champ(p, 'DATE \\@ "dd/MM/yyyy"', "15/01/2020")
        p.add_run(".")
        p = d.add_paragraph("Mis à jour le ")
        champ(p, 'DATE \\@ "d MMMM yyyy" \\* MERGEFORMAT', "3 mars 2019")
        p.add_run(".")
        prose(d, 1)
        return d

    @doc("pydocx-champs-divers", "champs FILENAME, IF, DOCVARIABLE et REF (renvoi à un signet) avec leurs résultats")
    def _():
        d = nouveau()
        p = d.add_paragraph("Fichier : ")
        champ(p, "FILENAME", "ancien-nom.docx")
        p = d.add_paragraph("Condition : ")
        champ(p, 'IF 1 = 1 "vrai" "faux"', "vrai")
        p = d.add_paragraph("Client : ")
        champ(p, "DOCVARIABLE Client", "Société Durand")
        p = d.add_paragraph()
        marque(p, '<w:bookmarkStart w:id="5" w:name="montant"/>')
        p.add_run("1 250 €")
        marque(p, '<w:bookmarkEnd w:id="5"/>')
        p.add_run(" à régler.")
        p = d.add_paragraph("Rappel du montant : ")
        champ(p, "REF montant \\h", "1 250 €")
        d.settings.element.append(parse_xml(f'<w:docVars {W}><w:docVar w:name="Client" w:val="Société Durand"/></w:docVars>'))
        prose(d, 1)
        return d

    @doc("pydocx-texte-masque", "du texte masqué (w:vanish) au milieu d’un paragraphe et un paragraphe entier masqué")
    def _():
        d = nouveau()
        p = d.add_paragraph("Ce texte est visible")
        p.add_run(" MAIS CECI EST MASQUÉ").font.hidden = True
        p.add_run(" et la suite aussi.")
        d.add_paragraph().add_run("Paragraphe entièrement masqué qui ne doit pas paraître.").font.hidden = True
        prose(d, 2)
        return d

    @doc("pydocx-notes-fin", "deux notes de fin et leurs appels")
    def _():
        d = nouveau()
        avec_appels(d, "endnote", ["Le projet", " a été financé", " par la région."])
        prose(d, 3)
        ajouter_style(d, f'<w:style {W} w:type="paragraph" w:styleId="EndnoteText"><w:name w:val="endnote text"/><w:basedOn w:val="Normal"/><w:rPr><w:sz w:val="20"/></w:rPr></w:style>')
        notes(d, "endnote", ["Lancé en 2021 par le conseil.", "Subvention régionale de 20 000 €."], "EndnoteText")
        return d

    def regarder(table, premiere_ligne=1, premiere_colonne=1, bandes=True):
        tblpr = table._tbl.tblPr
        tblpr.append(parse_xml(f'<w:tblLook {W} w:val="04A0" w:firstRow="{premiere_ligne}" w:lastRow="0" '
                               f'w:firstColumn="{premiere_colonne}" w:lastColumn="0" w:noHBand="{0 if bandes else 1}" w:noVBand="1"/>'))

    def remplir(t, lignes):
        for i, ligne in enumerate(lignes):
            for j, v in enumerate(ligne):
                t.cell(i, j).text = v

    @doc("pydocx-tableau-style", "deux tableaux mis en forme par des styles de tableau du modèle (ligne d’en-tête, première colonne, bandes)")
    def _():
        d = nouveau()
        donnees = [["Produit", "T1", "T2", "T3"], ["Pommes", "120", "135", "150"], ["Poires", "98", "102", "110"],
                   ["Prunes", "76", "80", "95"], ["Cerises", "88", "91", "99"]]
        for style in ("Light Grid Accent 1", "Medium Shading 1 Accent 1"):
            d.add_paragraph(f"Style {style} :")
            t = d.add_table(rows=5, cols=4, style=style)
            regarder(t)
            remplir(t, donnees)
        prose(d, 1)
        return d

    @doc("pydocx-tableau-entete-repete", "un tableau de 70 lignes dont la ligne de titres est marquée à répéter sur chaque page")
    def _():
        d = nouveau()
        d.add_paragraph("Inventaire :")
        t = d.add_table(rows=71, cols=3, style="Table Grid")
        remplir(t, [["Réf.", "Article", "Quantité"]] + [[f"A-{i:03}", f"Article numéro {i}", str(i * 3)] for i in range(1, 71)])
        t.rows[0]._tr.get_or_add_trPr().append(parse_xml(f'<w:tblHeader {W}/>'))
        for c in t.rows[0].cells:
            c.paragraphs[0].runs[0].bold = True
        d.add_paragraph("Fin de l’inventaire.")
        return d

    @doc("pydocx-tableau-cellules", "un tableau à largeurs fixes dont les nombres tiennent juste dans les cellules (marges de 5,4 pt)")
    def _():
        d = nouveau()
        d.add_paragraph("Relevé :")
        t = d.add_table(rows=5, cols=6, style="Table Grid")
        t._tbl.tblPr.append(parse_xml(f'<w:tblLayout {W} w:type="fixed"/>'))
        remplir(t, [["Mois", "Entrées", "Sorties", "Solde", "Cumul", "Écart"]] +
                [[m, "12 345,67", "11 987,65", "358,02", "4 321,09", "−12,50"] for m in ("Janv.", "Févr.", "Mars", "Avril")])
        for col in t.columns:
            for c in col.cells:
                c.width = Twips(1140)
        prose(d, 1)
        return d

    def section_suivante(d, largeur, hauteur, paysage=False):
        s = d.add_section(WD_SECTION.NEW_PAGE)
        s.orientation = WD_ORIENT.LANDSCAPE if paysage else WD_ORIENT.PORTRAIT
        s.page_width, s.page_height = largeur, hauteur
        return s

    def sections(nom, quoi, largeur, hauteur, paysage):
        @doc(nom, quoi)
        def _():
            d = nouveau()
            d.add_heading("Première partie, en portrait", 1)
            prose(d, 2)
            s = section_suivante(d, largeur, hauteur, paysage)
            s.left_margin = s.right_margin = Cm(1.5)
            d.add_paragraph("Cette section change de format.")
            prose(d, 3, 2)
            premiere = d.sections[0]
            s = section_suivante(d, premiere.page_width, premiere.page_height)
            s.left_margin, s.right_margin = premiere.left_margin, premiere.right_margin
            d.add_paragraph("Retour au format de départ.")
            prose(d, 1, 4)
            return d

    sections("pydocx-sections-paysage", "une section en paysage entre deux sections en portrait", Cm(27.94), Cm(21.59), True)
    sections("pydocx-sections-a5", "une section en A5 entre deux sections au format Letter", Cm(14.8), Cm(21), False)

    @doc("pydocx-entetes-pairs", "en-têtes différents sur les pages paires et impaires, sur quatre pages")
    def _():
        d = nouveau()
        d.settings.odd_and_even_pages_header_footer = True
        s = d.sections[0]
        s.header.paragraphs[0].text = "En-tête des pages impaires"
        s.header.paragraphs[0].alignment = WD_ALIGN_PARAGRAPH.RIGHT
        s.even_page_header.paragraphs[0].text = "En-tête des pages paires"
        d.add_heading("Manuel", 1)
        prose(d, 36)
        return d

    @doc("pydocx-entetes-premiere-section2", "deux sections ; la seconde a un en-tête de première page différent du suivant")
    def _():
        d = nouveau()
        d.sections[0].header.paragraphs[0].text = "En-tête de la partie A"
        d.add_heading("Partie A", 1)
        prose(d, 2)
        s = d.add_section(WD_SECTION.NEW_PAGE)
        s.header.is_linked_to_previous = False
        s.header.paragraphs[0].text = "En-tête courant de la partie B"
        s.different_first_page_header_footer = True
        s.first_page_header.paragraphs[0].text = "En-tête de la première page de B"
        d.add_heading("Partie B", 1)
        prose(d, 12, 2)
        return d

    @doc("pydocx-numeros-redemarrage", "numéros de page (champ PAGE) qui repartent à 1 dans la seconde section")
    def _():
        d = nouveau()
        p = d.sections[0].footer.paragraphs[0]
        p.add_run("Préface, page ")
        champ(p, "PAGE", "1")
        d.add_heading("Préface", 1)
        prose(d, 8)
        s = d.add_section(WD_SECTION.NEW_PAGE)
        s.footer.is_linked_to_previous = False
        p = s.footer.paragraphs[0]
        p.add_run("Page ")
        champ(p, "PAGE", "1")
        sectpr_inserer(s, '<w:pgNumType w:start="1"/>')
        d.add_heading("Chapitre premier", 1)
        prose(d, 8, 3)
        return d

    @doc("pydocx-caracteres", "petites capitales, barré double, texte élevé et abaissé (w:position), espacement des lettres, points d’accentuation, contour, ombre, relief, gravé")
    def _():
        d = nouveau()
        cas = [("petites capitales", lambda r: setattr(r.font, "small_caps", True)),
               ("barré double", lambda r: setattr(r.font, "double_strike", True)),
               ("texte élevé", lambda r: rpr(r, '<w:position w:val="8"/>')),
               ("texte abaissé", lambda r: rpr(r, '<w:position w:val="-8"/>')),
               ("espacé", lambda r: rpr(r, '<w:spacing w:val="60"/>')),
               ("condensé", lambda r: rpr(r, '<w:spacing w:val="-15"/>')),
               ("points d’accentuation", lambda r: rpr(r, '<w:em w:val="dot"/>')),
               ("contour", lambda r: setattr(r.font, "outline", True)),
               ("ombré", lambda r: setattr(r.font, "shadow", True)),
               ("en relief", lambda r: setattr(r.font, "emboss", True)),
               ("gravé", lambda r: setattr(r.font, "imprint", True))]
        for texte, regle in cas:
            p = d.add_paragraph("Ceci est du ")
            regle(p.add_run(texte))
            p.add_run(" dans une phrase.")
        prose(d, 1)
        return d

    @doc("pydocx-styles-caracteres", "des mots dans les styles de caractère du modèle : Strong, Emphasis, Intense Emphasis, "
         "Subtle Reference, Book Title, l’un mis en gras en plus de son style")
    def _():
        d = nouveau()
        for texte, style in (("fort", "Strong"), ("accentué", "Emphasis"), ("très accentué", "Intense Emphasis"),
                             ("référence discrète", "Subtle Reference"), ("Titre d’ouvrage", "Book Title")):
            p = d.add_paragraph("Un mot ")
            p.add_run(texte, style)
            p.add_run(" dans une phrase.")
        p = d.add_paragraph("Et un mot ")
        p.add_run("accentué et gras", "Emphasis").bold = True
        p.add_run(" à la fois.")
        prose(d, 1)
        return d

    @doc("pydocx-listes-retraits", "un plan (A., A.1.) dont les numéros sont suivis d’une espace, chaque niveau avec une "
         "tabulation de numéro à 0 et son retrait (second niveau : texte à 907 twips, numéro 454 avant)")
    def _():
        d = nouveau()
        numerotation = d.part.numbering_part.element

        def niveau(i, format_, texte, gauche):
            return (f'<w:lvl w:ilvl="{i}"><w:start w:val="1"/><w:numFmt w:val="{format_}"/><w:suff w:val="space"/>'
                    f'<w:lvlText w:val="{texte}"/><w:lvlJc w:val="left"/><w:pPr><w:tabs><w:tab w:val="num" w:pos="0"/></w:tabs>'
                    f'<w:ind w:left="{gauche}" w:hanging="454"/></w:pPr></w:lvl>')
        numerotation.insert(0, parse_xml(f'<w:abstractNum {W} w:abstractNumId="95"><w:multiLevelType w:val="multilevel"/>'
                                         + niveau(0, "upperLetter", "%1.", 454) + niveau(1, "decimal", "%1.%2.", 907)
                                         + '</w:abstractNum>'))
        numerotation.append(parse_xml(f'<w:num {W} w:numId="95"><w:abstractNumId w:val="95"/></w:num>'))

        def element(texte, ilvl=0):
            p = d.add_paragraph(texte)
            p._p.get_or_add_pPr().insert(0, parse_xml(f'<w:numPr {W}><w:ilvl w:val="{ilvl}"/><w:numId w:val="95"/></w:numPr>'))
        d.add_paragraph("Plan du rapport :")
        for texte, ilvl in (("Les comptes de l’année", 0), ("les dépenses de fonctionnement", 1), ("les recettes", 1),
                            ("Les projets", 0), ("le préau de l’école", 1), ("la fête de juin", 1)):
            element(texte, ilvl)
        prose(d, 1)
        return d

    @doc("pydocx-soulignements", "soulignements double, pointillé, tirets, ondulé, épais et mot à mot")
    def _():
        d = nouveau()
        for texte, u in (("souligné double", WD_UNDERLINE.DOUBLE), ("souligné pointillé", WD_UNDERLINE.DOTTED),
                         ("souligné tirets", WD_UNDERLINE.DASH), ("souligné ondulé", WD_UNDERLINE.WAVY),
                         ("souligné épais", WD_UNDERLINE.THICK), ("souligné mot à mot", WD_UNDERLINE.WORDS)):
            p = d.add_paragraph("Voici du ")
            p.add_run(texte).font.underline = u
            p.add_run(" au milieu.")
        return d

    @doc("pydocx-surlignage", "surlignage par couleurs nommées : jaune, vert vif, turquoise, rose, gris")
    def _():
        d = nouveau()
        for texte, c in (("jaune", WD_COLOR_INDEX.YELLOW), ("vert vif", WD_COLOR_INDEX.BRIGHT_GREEN),
                         ("turquoise", WD_COLOR_INDEX.TURQUOISE), ("rose", WD_COLOR_INDEX.PINK),
                         ("gris", WD_COLOR_INDEX.GRAY_25)):
            p = d.add_paragraph("Un passage ")
            p.add_run(f"surligné en {texte}").font.highlight_color = c
            p.add_run(" ici.")
        return d

    def forme_ancree(x, y, l, h, couleur, ident):
        return parse_xml(
            f'<w:r {nsdecls("w", "wp", "a")} {WPS}><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" '
            f'relativeHeight="{251658240 + ident}" behindDoc="1" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
            f'<wp:positionH relativeFrom="column"><wp:posOffset>{x}</wp:posOffset></wp:positionH>'
            f'<wp:positionV relativeFrom="paragraph"><wp:posOffset>{y}</wp:posOffset></wp:positionV>'
            f'<wp:extent cx="{l}" cy="{h}"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>'
            f'<wp:docPr id="{200 + ident}" name="Rectangle {ident}"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
            f'<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{l}" cy="{h}"/></a:xfrm>'
            f'<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="{couleur}"/></a:solidFill>'
            '<a:ln w="12700"><a:solidFill><a:srgbClr val="1C4066"/></a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>')

    @doc("pydocx-forme-entete", "un rectangle coloré (forme DrawingML) dans l’en-tête")
    def _():
        d = nouveau()
        p = d.sections[0].header.paragraphs[0]
        p.text = "Association des Amis du Parc"
        p._p.append(forme_ancree(3600000, 0, 1800000, 360000, "2A6099", 1))
        d.add_heading("Circulaire", 1)
        prose(d, 3)
        return d

    @doc("pydocx-vml", "des dessins VML : un rectangle coloré avec texte et un ovale")
    def _():
        d = nouveau()
        prose(d, 1)
        v = 'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"'
        p = d.add_paragraph()
        p._p.append(parse_xml(
            f'<w:r {W} {v}><w:pict><v:rect id="Rect1" style="width:180pt;height:54pt" fillcolor="#2a6099" strokecolor="#1c4066">'
            '<v:textbox><w:txbxContent><w:p><w:r><w:rPr><w:color w:val="FFFFFF"/></w:rPr><w:t>Encadré dessiné en VML</w:t></w:r></w:p></w:txbxContent></v:textbox>'
            '</v:rect></w:pict></w:r>'))
        p = d.add_paragraph()
        p._p.append(parse_xml(
            f'<w:r {W} {v}><w:pict><v:oval id="Ovale1" style="width:90pt;height:45pt" fillcolor="#e8a33d" strokecolor="#7a4f0d"/></w:pict></w:r>'))
        prose(d, 1, 2)
        return d

    @doc("pydocx-image-rotation", "une image tournée de 30 degrés (a:xfrm rot)")
    def _():
        d = nouveau()
        d.add_paragraph("Photo :")
        p = d.add_paragraph()
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        forme = image(p.add_run(), Cm(6))
        forme._inline.find(".//" + qn("pic:spPr")).find(qn("a:xfrm")).set("rot", str(30 * 60000))
        prose(d, 1)
        return d

    @doc("pydocx-objets-ancres", "deux images ancrées au même paragraphe à des décalages différents, habillage carré")
    def _():
        d = nouveau()
        p = d.add_paragraph()
        for ident, (x, y) in enumerate(((0, 0), (0, 1440000)), 1):
            ancrer(image(p.add_run(), Cm(4))._inline, x, y, ident=ident)
        p.add_run(paragraphe(6))
        prose(d, 3, 2)
        return d

    @doc("pydocx-habillage-haut-bas", "une image ancrée au paragraphe avec l’habillage haut et bas")
    def _():
        d = nouveau()
        p = d.add_paragraph()
        ancrer(image(p.add_run(), Cm(6))._inline, 1800000, 360000, '<wp:wrapTopAndBottom/>')
        p.add_run(paragraphe(5))
        prose(d, 2, 1)
        return d

    def debut_toc(p):
        """Begins a two-level table-of-contents field (its result follows) in the paragraph."""
        marque(p, '<w:r><w:fldChar w:fldCharType="begin"/></w:r>')
        marque(p, '<w:r><w:instrText xml:space="preserve"> TOC \\o "1-2" \\h \\z \\u </w:instrText></w:r>')
        marque(p, '<w:r><w:fldChar w:fldCharType="separate"/></w:r>')

    def styles_toc(d, largeur=LARGEUR_TEXTE):
        for n in (1, 2):
            ajouter_style(d, f'<w:style {W} w:type="paragraph" w:styleId="TOC{n}"><w:name w:val="toc {n}"/><w:basedOn w:val="Normal"/>'
                             f'<w:next w:val="Normal"/><w:pPr><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="{largeur}"/></w:tabs>'
                             f'<w:spacing w:after="100"/><w:ind w:left="{(n - 1) * 220}"/></w:pPr></w:style>')

    @doc("pydocx-table-matieres", "une table des matières (champ TOC et son résultat), taquet droit à la marge droite avec points, puis les titres")
    def _():
        d = nouveau()
        styles_toc(d)
        d.add_paragraph("Table des matières", "TOC Heading")
        entrees = [(1, "Introduction", "1"), (2, "Contexte", "1"), (1, "Analyse", "2"), (2, "Dépenses", "2"),
                   (2, "Recettes", "3"), (1, "Conclusion", "3")]
        for i, (n, t, pg) in enumerate(entrees):
            p = d.add_paragraph(style=f"toc {n}")
            if i == 0:
                debut_toc(p)
            p.add_run(t)
            p.add_run("\t" + pg)
            if i == len(entrees) - 1:
                marque(p, '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
        for i, (n, t, _) in enumerate(entrees):
            d.add_heading(t, n)
            prose(d, 4 if n == 2 else 1, i)
        return d

    @doc("pydocx-liens-internes", "une table des matières (champ TOC) dont les entrées sont des liens vers des signets _Toc sur les titres avec des renvois de page (PAGEREF), et un lien « voir le chapitre » vers l’un d’eux")
    def _():
        d = nouveau()
        styles_toc(d)
        d.add_paragraph("Table des matières", "TOC Heading")
        entrees = [(1, "Introduction", "1"), (2, "Contexte", "1"), (1, "Conclusion", "2")]
        for i, (n, t, pg) in enumerate(entrees):
            p = d.add_paragraph(style=f"toc {n}")
            if i == 0:
                debut_toc(p)
            marque(p, f'<w:hyperlink w:anchor="_Toc{1000 + i}" w:history="1">'
                      f'<w:r><w:t>{t}</w:t></w:r><w:r><w:tab/></w:r>'
                      '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                      f'<w:r><w:instrText xml:space="preserve"> PAGEREF _Toc{1000 + i} \\h </w:instrText></w:r>'
                      '<w:r><w:fldChar w:fldCharType="separate"/></w:r>'
                      f'<w:r><w:t>{pg}</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:hyperlink>')
        marque(d.add_paragraph(), '<w:r><w:fldChar w:fldCharType="end"/></w:r>')
        for i, (n, t, _) in enumerate(entrees):
            p = d.add_heading(level=n)
            marque(p, f'<w:bookmarkStart w:id="{i}" w:name="_Toc{1000 + i}"/>')
            p.add_run(t)
            marque(p, f'<w:bookmarkEnd w:id="{i}"/>')
            if i == 1:
                p = d.add_paragraph("Comme le dit le ")
                marque(p, '<w:hyperlink w:anchor="_Toc1000" w:history="1"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr><w:t>chapitre 1</w:t></w:r></w:hyperlink>')
                p.add_run(", tout est dit.")
            prose(d, 14 if i == 1 else 2, i)
        return d

    @doc("pydocx-tabulations-points", "taquets droits à la marge droite avec points, tirets, trait et points médians de conduite")
    def _():
        d = nouveau()
        for t, v, conduite in (("Entrée", "12,50 €", WD_TAB_LEADER.DOTS), ("Plat du jour", "18,00 €", WD_TAB_LEADER.DOTS),
                               ("Dessert", "7,50 €", WD_TAB_LEADER.DASHES), ("Signature", "", WD_TAB_LEADER.LINES),
                               ("Café", "2,50 €", WD_TAB_LEADER.MIDDLE_DOT)):
            p = d.add_paragraph(f"{t}\t{v}")
            p.paragraph_format.tab_stops.add_tab_stop(Twips(LARGEUR_TEXTE), WD_TAB_ALIGNMENT.RIGHT, conduite)
        return d

    @doc("pydocx-saut-avant", "des titres « saut de page avant » déjà en haut de page : en tête du document, après un saut de section, après un saut de page")
    def _():
        d = nouveau()
        d.styles["Heading 1"].paragraph_format.page_break_before = True
        d.add_heading("Premier chapitre", 1)
        prose(d, 6)
        d.add_section(WD_SECTION.NEW_PAGE)
        d.add_heading("Deuxième chapitre", 1)
        prose(d, 4, 2)
        d.paragraphs[-1].add_run().add_break(WD_BREAK.PAGE)
        d.add_heading("Troisième chapitre", 1)
        prose(d, 3, 4)
        d.add_heading("Quatrième chapitre", 1)
        prose(d, 2, 5)
        return d

    @doc("pydocx-polices-absentes", "un texte en Garamond (serif) et du code en Consolas, absentes de la machine, décrites par la table des polices (famille, panose)")
    def _():
        d = nouveau()
        d.styles["Normal"].font.name = "Garamond"
        d.styles["Normal"].font.size = Pt(12)
        modifier_partie(d, "/word/fontTable.xml", lambda x: x.replace("</w:fonts>",
            '<w:font w:name="Garamond"><w:panose1 w:val="02020404030301010803"/><w:charset w:val="00"/><w:family w:val="roman"/><w:pitch w:val="variable"/></w:font>'
            '<w:font w:name="Consolas"><w:panose1 w:val="020B0609020204030204"/><w:charset w:val="00"/><w:family w:val="modern"/><w:pitch w:val="fixed"/></w:font>'
            "</w:fonts>"))
        d.add_heading("Guide de l’utilisateur", 1)
        prose(d, 3)
        for ligne in ("sudo apt-get install paquet", "for i in range(10): print(i)"):
            r = d.add_paragraph().add_run(ligne)
            r.font.name = "Consolas"
            r.font.size = Pt(10)
        prose(d, 1, 3)
        return d

    @doc("pydocx-puces-symbol", "des puces tirées des polices Symbol (U+F0B7) et Wingdings (U+F0A7)")
    def _():
        d = nouveau()
        numerotation = d.part.numbering_part.element
        for ident, (car, police) in enumerate((("\uf0b7", "Symbol"), ("\uf0a7", "Wingdings")), 91):
            numerotation.insert(0, parse_xml(
                f'<w:abstractNum {W} w:abstractNumId="{ident}"><w:multiLevelType w:val="hybridMultilevel"/>'
                f'<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="{car}"/><w:lvlJc w:val="left"/>'
                f'<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="{police}" w:hAnsi="{police}" w:hint="default"/></w:rPr></w:lvl>'
                '</w:abstractNum>'))
            numerotation.append(parse_xml(f'<w:num {W} w:numId="{ident}"><w:abstractNumId w:val="{ident}"/></w:num>'))
        d.add_paragraph("Matériel :")
        for t, n in (("une lampe", 91), ("une corde", 91), ("des gants", 91), ("la carte", 92), ("le permis", 92)):
            p = d.add_paragraph(t, "List Paragraph")
            p._p.get_or_add_pPr().insert(1, parse_xml(f'<w:numPr {W}><w:ilvl w:val="0"/><w:numId w:val="{n}"/></w:numPr>'))
        prose(d, 1)
        return d

    @doc("pydocx-exposants", "exposants, indices et appels de note par un style de caractère (FootnoteReference en exposant)")
    def _():
        d = nouveau()
        ajouter_style(d, f'<w:style {W} w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>')
        p = d.add_paragraph("Le 1")
        p.add_run("er").font.superscript = True
        p.add_run(" janvier, H")
        p.add_run("2").font.subscript = True
        p.add_run("O et E = mc")
        p.add_run("2").font.superscript = True
        p._p.append(parse_xml(f'<w:r {W}><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>'))
        p.add_run(".")
        prose(d, 1)
        styles_notes(d, "Calibri", 20)
        notes(d, "footnote", ["Formule célèbre."])
        return d

    @doc("pydocx-styles-notes", "notes et en-tête dans les styles du document : Footnote Text en Cambria 9 pt, Header à droite")
    def _():
        d = nouveau()
        styles_notes(d, "Cambria", 18)
        d.styles["Header"].paragraph_format.alignment = WD_ALIGN_PARAGRAPH.RIGHT
        d.styles["Header"].font.name = "Cambria"
        d.sections[0].header.paragraphs[0].text = "En-tête du document"
        avec_appels(d, "footnote", ["Texte", " et suite", "."])
        prose(d, 2)
        notes(d, "footnote", ["Une note dans le style du document.", "Une autre note."])
        return d

    @doc("pydocx-sans-format", "une section qui ne nomme pas de format de page (pas de w:pgSz)")
    def _():
        d = nouveau()
        s = d.sections[0]._sectPr
        s.remove(s.find(qn("w:pgSz")))
        d.add_heading("Sans format", 1)
        prose(d, 4)
        return d

    # ----- charts, equations, linked pictures, a letterhead, placed boxes -----
    @doc("pydocx-graphique", "un graphique en barres (c:chart) avec son classeur incorporé (word/embeddings), comme les traitements de texte l’enregistrent")
    def _():
        d = nouveau()
        d.add_paragraph("Les ventes des trois dernières années :")
        graphique = Part(PackURI("/word/charts/chart1.xml"), "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
                         graphique_xml().encode("utf-8"), d.part.package)
        classeur = Part(PackURI("/word/embeddings/Microsoft_Excel_Worksheet.xlsx"), CT.SML_SHEET, classeur_xlsx(), d.part.package)
        graphique.relate_to(classeur, RT.PACKAGE)
        rid = d.part.relate_to(graphique, RT.CHART)
        p = d.add_paragraph()
        p._p.append(parse_xml(
            f'<w:r {nsdecls("w", "wp", "a", "r")}><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">'
            '<wp:extent cx="4320000" cy="2520000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="1" name="Graphique 1"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
            f'<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="{rid}"/>'
            '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'))
        prose(d, 2)
        return d

    @doc("pydocx-equations", "des équations (m:oMath) : une formule dans une phrase et une fraction seule sur sa ligne (m:oMathPara)")
    def _():
        d = nouveau()
        m = 'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math"'

        def mr(t):
            return f'<m:r><w:rPr><w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/></w:rPr><m:t>{t}</m:t></m:r>'
        p = d.add_paragraph("La formule ")
        p._p.append(parse_xml(f'<m:oMath {m} {W}>{mr("E=m")}<m:sSup><m:e>{mr("c")}</m:e><m:sup>{mr("2")}</m:sup></m:sSup></m:oMath>'))
        p.add_run(" est connue de tous.")
        p = d.add_paragraph()
        p._p.append(parse_xml(
            f'<m:oMathPara {m} {W}><m:oMath>{mr("x=")}<m:f><m:num>{mr("−b±")}<m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/>'
            f'<m:e>{mr("b")}<m:sSup><m:e/><m:sup>{mr("2")}</m:sup></m:sSup>{mr("−4ac")}</m:e></m:rad></m:num>'
            f'<m:den>{mr("2a")}</m:den></m:f></m:oMath></m:oMathPara>'))
        prose(d, 2)
        return d

    @doc("pydocx-image-liee", "une image liée à un fichier extérieur (a:blip r:link, relation TargetMode=External), dans le texte et ancrée")
    def _():
        d = nouveau()
        rid = d.part.relate_to("file:///srv/partage/images/logo-absent.png", RT.IMAGE, is_external=True)

        def dessin(debut, fin):
            return (f'<w:r {nsdecls("w", "wp", "a", "pic", "r")}><w:drawing>{debut}<wp:extent cx="1440000" cy="900000"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
                    f'{fin}<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>'
                    '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
                    '<pic:nvPicPr><pic:cNvPr id="0" name="logo-absent.png"/><pic:cNvPicPr/></pic:nvPicPr>'
                    f'<pic:blipFill><a:blip r:link="{rid}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
                    '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1440000" cy="900000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
                    '</pic:pic></a:graphicData></a:graphic>' + ("</wp:inline>" if "inline" in debut else "</wp:anchor>") + '</w:drawing></w:r>')
        p = d.add_paragraph("Le logo lié : ")
        p._p.append(parse_xml(dessin('<wp:inline distT="0" distB="0" distL="0" distR="0">', '<wp:docPr id="1" name="Logo lié"/>')))
        p.add_run(" (fichier du serveur).")
        p = d.add_paragraph("Le même, ancré à ce paragraphe, à droite. " + paragraphe(2))
        p._p.append(parse_xml(dessin(
            '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="251659264" behindDoc="0" locked="0" '
            'layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>4000000</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>',
            '<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="2" name="Logo lié ancré"/>')))
        prose(d, 2)
        return d

    @doc("pydocx-entete-logo", "un en-tête de lettre : zone de texte contenant le logo (image) et le nom, et un filet (trait) dessous")
    def _():
        d = nouveau()
        s = d.sections[0]
        s.header_distance = Cm(1)
        s.top_margin = Cm(4)
        entete = s.header
        rid, _ = entete.part.get_or_add_image(io.BytesIO(png()))
        p = entete.paragraphs[0]
        p._p.append(parse_xml(
            f'<w:r {nsdecls("w", "wp", "a", "pic", "r")} {WPS} {MC}><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
            '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="251659264" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:posOffset>0</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="page"><wp:posOffset>540000</wp:posOffset></wp:positionV>'
            '<wp:extent cx="3240000" cy="720000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr id="1" name="Zone de texte 1"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>'
            '<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="3240000" cy="720000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>'
            '<wps:txbx><w:txbxContent><w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="900000" cy="562500"/>'
            '<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="2" name="Logo"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="logo.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="{rid}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="900000" cy="562500"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r><w:r><w:rPr><w:b/><w:color w:val="2A6099"/><w:sz w:val="28"/></w:rPr><w:t xml:space="preserve"> Cabinet Morel</w:t></w:r></w:p></w:txbxContent></wps:txbx>'
            '<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="0" tIns="0" rIns="0" bIns="0" anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice></mc:AlternateContent></w:r>'))
        p._p.append(parse_xml(
            f'<w:r {nsdecls("w", "wp", "a")} {WPS} {MC}><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
            '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="251660288" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:posOffset>0</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="page"><wp:posOffset>1332000</wp:posOffset></wp:positionV>'
            '<wp:extent cx="5486400" cy="0"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr id="3" name="Connecteur droit 3"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvCnPr/>'
            '<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5486400" cy="0"/></a:xfrm><a:prstGeom prst="line"><a:avLst/></a:prstGeom>'
            '<a:ln w="19050"><a:solidFill><a:srgbClr val="2A6099"/></a:solidFill></a:ln></wps:spPr><wps:bodyPr/></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice></mc:AlternateContent></w:r>'))
        d.add_paragraph("Paris, le 12 février 2024").alignment = WD_ALIGN_PARAGRAPH.RIGHT
        d.add_paragraph("Madame, Monsieur,")
        prose(d, 3)
        return d

    @doc("pydocx-cadres-ancres", "une zone de texte placée sous son paragraphe (posOffset depuis le paragraphe et la marge), une illustration légendée (zone de texte tenant l’image et sa légende) à droite de son paragraphe et une image placée depuis les marges")
    def _():
        d = nouveau()
        d.add_heading("Objets placés", 1)
        p = d.add_paragraph("La zone de texte suit ce paragraphe, 1,5 cm plus bas. " + paragraphe(3))
        p._p.append(parse_xml(
            f'<w:r {nsdecls("w", "wp", "a")} {WPS} {MC}><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
            '<wp:anchor distT="45720" distB="45720" distL="114300" distR="114300" simplePos="0" relativeHeight="251659264" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:posOffset>3060000</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="paragraph"><wp:posOffset>540000</wp:posOffset></wp:positionV>'
            '<wp:extent cx="2340000" cy="900000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="1" name="Zone de texte 1"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>'
            '<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2340000" cy="900000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
            '<a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln w="9525"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></wps:spPr>'
            '<wps:txbx><w:txbxContent><w:p><w:r><w:t>Encadré : les horaires d’ouverture sont affichés à l’entrée.</w:t></w:r></w:p></w:txbxContent></wps:txbx>'
            '<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice></mc:AlternateContent></w:r>'))
        prose(d, 1)
        # A captioned picture: a text box holding the picture and its caption, to the right.
        p = d.add_paragraph("L’illustration légendée se place à droite de ce paragraphe. " + paragraphe(3, 1))
        rid, _ = d.part.get_or_add_image(io.BytesIO(png()))
        p._p.append(parse_xml(
            f'<w:r {nsdecls("w", "wp", "a", "pic", "r")} {WPS} {MC}><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
            '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="251660288" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>3780000</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="paragraph"><wp:posOffset>36000</wp:posOffset></wp:positionV>'
            '<wp:extent cx="1620000" cy="1260000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="3" name="Zone de texte 3"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>'
            '<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1620000" cy="1260000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>'
            '<wps:txbx><w:txbxContent><w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="1440000" cy="900000"/>'
            '<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="4" name="Photo"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="photo.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="{rid}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1440000" cy="900000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r></w:p><w:p><w:pPr><w:pStyle w:val="Caption"/></w:pPr><w:r><w:t>Illustration 1 : le préau</w:t></w:r></w:p></w:txbxContent></wps:txbx>'
            '<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="0" tIns="0" rIns="0" bIns="0" anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice></mc:AlternateContent></w:r>'))
        prose(d, 1, 3)
        p = d.add_paragraph("L’image est placée depuis la marge, en haut de la page. " + paragraphe(2, 2))
        ancrer(image(p.add_run(), Cm(4))._inline, 0, 0, rel_v="topMargin", rel_h="rightMargin", ident=2)
        prose(d, 3, 1)

    @doc("pydocx-listes-reprises", "des w:num d’une même liste : l’un la reprend à 10 (startOverride), un autre la continue ; un sous-niveau repris à 4 par un autre w:num ; un plan à deux niveaux (A., A.1)")
    def _():
        d = nouveau()
        numerotation = d.part.numbering_part.element

        def niveau(i, format_, texte, retrait):
            return (f'<w:lvl w:ilvl="{i}"><w:start w:val="1"/><w:numFmt w:val="{format_}"/><w:lvlText w:val="{texte}"/><w:lvlJc w:val="left"/>'
                    f'<w:pPr><w:ind w:left="{retrait}" w:hanging="360"/></w:pPr></w:lvl>')
        numerotation.insert(0, parse_xml(f'<w:abstractNum {W} w:abstractNumId="90"><w:multiLevelType w:val="hybridMultilevel"/>'
                                         + niveau(0, "decimal", "%1.", 720) + niveau(1, "lowerLetter", "%2)", 1440) + '</w:abstractNum>'))
        numerotation.insert(1, parse_xml(f'<w:abstractNum {W} w:abstractNumId="91"><w:multiLevelType w:val="multilevel"/>'
                                         + niveau(0, "upperLetter", "%1.", 720) + niveau(1, "decimal", "%1.%2", 1440) + '</w:abstractNum>'))
        for num, abstrait, reprise in ((90, 90, ""), (91, 90, '<w:lvlOverride w:ilvl="0"><w:startOverride w:val="10"/></w:lvlOverride>'),
                                       (92, 90, ""), (93, 90, '<w:lvlOverride w:ilvl="1"><w:startOverride w:val="4"/></w:lvlOverride>'),
                                       (94, 91, "")):
            numerotation.append(parse_xml(f'<w:num {W} w:numId="{num}"><w:abstractNumId w:val="{abstrait}"/>{reprise}</w:num>'))

        def element(texte, num, ilvl=0):
            p = d.add_paragraph(texte)
            p._p.get_or_add_pPr().insert(0, parse_xml(f'<w:numPr {W}><w:ilvl w:val="{ilvl}"/><w:numId w:val="{num}"/></w:numPr>'))
        d.add_paragraph("Points repris de la séance précédente :")
        element("le budget de l’année", 91)
        element("les travaux du préau", 92)
        d.add_paragraph("Après une interruption de séance :")
        element("la fête de juin", 92)
        element("les questions diverses", 92)
        d.add_paragraph("Décisions :")
        element("adopter les comptes", 90)
        element("trois devis", 90, 1)
        element("un choix avant mai", 90, 1)
        element("la suite reprise au point d", 93, 1)
        element("puis e", 90, 1)
        element("engager les travaux", 90)
        d.add_paragraph("Plan du rapport :")
        for texte, ilvl in (("Les comptes", 0), ("les dépenses", 1), ("les recettes", 1), ("Les projets", 0), ("le préau", 1)):
            element(texte, 94, ilvl)
        prose(d, 1)
        return d

    def ancre_word(ident, positions, taille, habillage, graphique, recouvrement=1, dedans=1, repli=""):
        """An anchored drawing as the word processors that write most received documents write
        it: in a markup-compatibility block when it is a shape, with its VML form when given."""
        cx, cy = taille
        dessin = (f'<w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="{251659264 + 1024 * ident}" '
                  f'behindDoc="0" locked="0" layoutInCell="{dedans}" allowOverlap="{recouvrement}" wp14:anchorId="1A2B3C{ident:02X}" wp14:editId="5E6F7A{ident:02X}">'
                  f'<wp:simplePos x="0" y="0"/>{positions}<wp:extent cx="{cx}" cy="{cy}"/><wp:effectExtent l="0" t="0" r="0" b="0"/>{habillage}'
                  f'<wp:docPr id="{ident}" name="Forme {ident}"/><wp:cNvGraphicFramePr/>'
                  f'<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">{graphique}</a:graphicData></a:graphic>'
                  '<wp14:sizeRelH relativeFrom="margin"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>'
                  '<wp14:sizeRelV relativeFrom="margin"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV></wp:anchor></w:drawing>')
        vml = 'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w10="urn:schemas-microsoft-com:office:word"'
        wp14 = 'xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"'
        return parse_xml(f'<w:r {nsdecls("w", "wp", "a")} {WPS} {MC} {vml} {wp14}><w:rPr><w:noProof/></w:rPr><mc:AlternateContent>'
                         f'<mc:Choice Requires="wps">{dessin}</mc:Choice>'
                         + (f'<mc:Fallback>{repli}</mc:Fallback>' if repli else "") + '</mc:AlternateContent></w:r>')

    def position(h_de, h, v_de, v):
        return (f'<wp:positionH relativeFrom="{h_de}"><wp:posOffset>{h}</wp:posOffset></wp:positionH>'
                f'<wp:positionV relativeFrom="{v_de}"><wp:posOffset>{v}</wp:posOffset></wp:positionV>')

    STYLE_FORME = ('<wps:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>'
                   '<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></wps:style>')

    def forme_word(prst, cx, cy, remplissage="4472C4", trait="2F528F", geometrie=None):
        geometrie = geometrie or f'<a:prstGeom prst="{prst}"><a:avLst/></a:prstGeom>'
        return (f'<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>{geometrie}'
                f'<a:solidFill><a:srgbClr val="{remplissage}"/></a:solidFill><a:ln w="12700"><a:solidFill><a:srgbClr val="{trait}"/></a:solidFill></a:ln></wps:spPr>'
                + STYLE_FORME + '<wps:bodyPr rot="0" spcFirstLastPara="0" vertOverflow="overflow" horzOverflow="overflow" vert="horz" wrap="square" '
                'lIns="91440" tIns="45720" rIns="91440" bIns="45720" numCol="1" spcCol="0" rtlCol="0" fromWordArt="0" anchor="ctr" anchorCtr="0" forceAA="0" compatLnSpc="1">'
                '<a:prstTxWarp prst="textNoShape"><a:avLst/></a:prstTxWarp><a:noAutofit/></wps:bodyPr></wps:wsp>')

    def trait_word(cx, cy=0, couleur="1F3864", largeur=12700, bout=""):
        return (f'<wps:wsp><wps:cNvCnPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
                f'<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:ln w="{largeur}"><a:solidFill><a:srgbClr val="{couleur}"/></a:solidFill>{bout}</a:ln></wps:spPr>'
                '<wps:style><a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="0"><a:schemeClr val="accent1"/></a:fillRef>'
                '<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="tx1"/></a:fontRef></wps:style><wps:bodyPr/></wps:wsp>')

    @doc("pydocx-lettre-objets", "une lettre aux objets dessinés : un filet (trait) dans l’en-tête, l’adresse dans une zone de texte sans marges intérieures ajustée à son texte (et sa forme VML), la ligne d’objet soulignée par un trait, une référence placée par w:framePr et une zone de texte qui ne doit pas la recouvrir")
    def _():
        d = nouveau()
        entete = d.sections[0].header.paragraphs[0]
        entete.text = "Cabinet Morel — Service des achats"
        entete._p.insert(1, ancre_word(1, position("margin", 0, "paragraph", 228600), (5486400, 0), "<wp:wrapNone/>", trait_word(5486400)))
        for l in ("Cabinet Morel", "8 avenue Foch", "75016 Paris"):
            d.add_paragraph(l).paragraph_format.space_after = Pt(0)
        lignes = ("Monsieur Paul Girard", "Direction des achats", "15 rue Nationale", "37000 Tours")
        contenu = "".join(f'<w:p><w:pPr><w:spacing w:after="0"/></w:pPr><w:r><w:t>{l}</w:t></w:r></w:p>' for l in lignes)
        boite = ('<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2520000" cy="640000"/></a:xfrm>'
                 '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln w="6350"><a:noFill/></a:ln></wps:spPr>'
                 f'<wps:txbx><w:txbxContent>{contenu}</w:txbxContent></wps:txbx>'
                 '<wps:bodyPr rot="0" spcFirstLastPara="0" vertOverflow="overflow" horzOverflow="overflow" vert="horz" wrap="square" lIns="0" tIns="0" rIns="0" bIns="0" '
                 'numCol="1" spcCol="0" rtlCol="0" fromWordArt="0" anchor="t" anchorCtr="0" forceAA="0" compatLnSpc="1"><a:prstTxWarp prst="textNoShape"><a:avLst/></a:prstTxWarp>'
                 '<a:spAutoFit/></wps:bodyPr></wps:wsp>')
        repli = ('<w:pict><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/>'
                 '<v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype><v:shape id="Adresse" o:spid="_x0000_s1026" type="#_x0000_t202" '
                 'style="position:absolute;margin-left:255.1pt;margin-top:9pt;width:198.45pt;height:50.4pt;z-index:251660288;mso-wrap-style:square;'
                 'mso-position-horizontal:absolute;mso-position-horizontal-relative:margin;mso-position-vertical:absolute;mso-position-vertical-relative:text;v-text-anchor:top" '
                 'filled="f" stroked="f" strokeweight=".5pt"><v:textbox style="mso-fit-shape-to-text:t" inset="0,0,0,0">'
                 f'<w:txbxContent>{contenu}</w:txbxContent></v:textbox><w10:wrap type="none"/></v:shape></w:pict>')
        p = d.paragraphs[-1]
        p._p.insert(1, ancre_word(2, position("margin", 3240000, "paragraph", 114300), (2520000, 640000), "<wp:wrapNone/>", boite, repli=repli))
        for _ in range(5):
            d.add_paragraph()
        p = d.add_paragraph()
        p.add_run("Objet : votre commande n° 2024-118").bold = True
        p._p.insert(1, ancre_word(3, position("column", 0, "paragraph", 190500), (2880000, 0), "<wp:wrapNone/>", trait_word(2880000, largeur=9525, couleur="000000")))
        # A reference placed by its frame properties at the right, and a text box anchored below
        # it that is not to cover it.
        p = d.add_paragraph("Référence : AB-2024-118. Dossier suivi par Claire Morel, poste 412.")
        p._p.get_or_add_pPr().append(parse_xml(
            f'<w:framePr {W} w:w="3600" w:hSpace="180" w:wrap="around" w:vAnchor="text" w:hAnchor="page" w:x="7400" w:y="1"/>'))
        p._p.get_or_add_pPr().append(parse_xml(
            f'<w:pBdr {W}><w:top w:val="single" w:sz="4" w:space="1" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="4" w:color="auto"/>'
            '<w:bottom w:val="single" w:sz="4" w:space="1" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="4" w:color="auto"/></w:pBdr>'))
        zone = ('<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2520000" cy="540000"/></a:xfrm>'
                '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill><a:ln w="6350"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></wps:spPr>'
                '<wps:txbx><w:txbxContent><w:p><w:r><w:t>Pièces jointes : devis et bon de commande.</w:t></w:r></w:p></w:txbxContent></wps:txbx>'
                '<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp>')
        zone_vml = ('<w:pict><v:shape id="Pieces" o:spid="_x0000_s1027" type="#_x0000_t202" style="position:absolute;margin-left:0;margin-top:3pt;width:198.45pt;height:42.5pt;'
                    'z-index:251662336;mso-position-horizontal-relative:margin;mso-position-vertical-relative:text" o:allowoverlap="f" strokeweight=".5pt">'
                    '<v:textbox><w:txbxContent><w:p><w:r><w:t>Pièces jointes : devis et bon de commande.</w:t></w:r></w:p></w:txbxContent></v:textbox><w10:wrap type="square"/></v:shape></w:pict>')
        p = d.add_paragraph("Monsieur, " + paragraphe(2))
        p._p.insert(1, ancre_word(4, position("margin", 0, "paragraph", 38100), (2520000, 540000), '<wp:wrapSquare wrapText="bothSides"/>', zone,
                                  recouvrement=0, repli=zone_vml))
        prose(d, 2, 2)
        d.add_paragraph("Veuillez agréer, Monsieur, nos salutations distinguées.")
        return d

    @doc("pydocx-formes-pied", "trois formes DrawingML (rectangle, ellipse, flèche, couleurs et style du thème) ancrées au pied de la première page, et un groupe de deux formes")
    def _():
        d = nouveau()
        prose(d, 10)
        p = d.add_paragraph("Trois formes sous ce paragraphe.")
        for i, (prst, x) in enumerate((("rect", 0), ("ellipse", 1600200), ("rightArrow", 3200400)), 1):
            p._p.insert(1 + i, ancre_word(i, position("column", x, "paragraph", 228600), (1371600, 685800), "<wp:wrapNone/>", forme_word(prst, 1371600, 685800)))
        groupe = ('<wpg:wgp xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"><wpg:cNvGrpSpPr/><wpg:grpSpPr>'
                  '<a:xfrm><a:off x="0" y="0"/><a:ext cx="2743200" cy="685800"/><a:chOff x="0" y="0"/><a:chExt cx="2743200" cy="685800"/></a:xfrm></wpg:grpSpPr>'
                  + forme_word("rect", 1371600, 685800, "70AD47", "507E32").replace("<wps:wsp>", "<wps:wsp>", 1)
                  + forme_word("ellipse", 1371600, 685800, "ED7D31", "AE5A21").replace('<a:off x="0" y="0"/>', '<a:off x="1371600" y="0"/>', 1)
                  + '</wpg:wgp>')
        p = d.add_paragraph("Un groupe de deux formes sous ce paragraphe. " + paragraphe(2))
        r = ancre_word(5, position("column", 0, "paragraph", 457200), (2743200, 685800), '<wp:wrapTopAndBottom/>', groupe)
        r.find(".//{http://schemas.openxmlformats.org/markup-compatibility/2006}Choice").set("Requires", "wpg")
        r.find(".//" + qn("a:graphicData")).set("uri", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup")
        p._p.insert(1, r)
        prose(d, 3, 2)
        return d

    # ----- what a received document holds that the pages do not show -----
    @doc("pydocx-proprietes", "propriétés du document (titre, sujet, auteur, mots-clés, dates) et propriétés personnalisées, le titre dans un champ TITLE de l’en-tête")
    def _():
        d = nouveau()
        c = d.core_properties
        c.title = "Rapport annuel du comité"
        c.subject = "Bilan de l’exercice"
        c.author = "Anne Martin"
        c.keywords = "bilan, comptes, comité"
        c.comments = "Version envoyée au conseil"
        c.category = "Finances"
        c.language = "fr-FR"
        c.last_modified_by = "Paul Durand"
        c.revision = 7
        import datetime
        c.created = datetime.datetime(2019, 4, 2, 8, 15)
        c.modified = datetime.datetime(2024, 1, 10, 17, 0)
        perso = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
                 'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
                 '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>Dupont SA</vt:lpwstr></property>'
                 '</Properties>')
        partie = Part(PackURI("/docProps/custom.xml"), "application/vnd.openxmlformats-officedocument.custom-properties+xml",
                      perso.encode("utf-8"), d.part.package)
        d.part.package.relate_to(partie, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties")
        p = d.sections[0].header.paragraphs[0]
        p.add_run("Document : ")
        champ(p, "TITLE", "Rapport annuel du comité")
        d.add_heading("Rapport", 1)
        p = d.add_paragraph("Titre : ")
        champ(p, "TITLE \\* MERGEFORMAT", "Rapport annuel du comité")
        p.add_run(" ; sujet : ")
        champ(p, "SUBJECT", "Bilan de l’exercice")
        p.add_run(".")
        prose(d, 2)
        return d

    @doc("pydocx-controles", "contrôles de contenu : le cadre d’une table des matières, une liste déroulante, un texte à remplir, une case de tableau")
    def _():
        d = nouveau()
        corps = d.element.body
        sect = corps[-1]
        sect.addprevious(parse_xml(
            f'<w:sdt {W}><w:sdtPr><w:id w:val="-1"/><w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique/></w:docPartObj></w:sdtPr>'
            '<w:sdtEndPr><w:rPr><w:b/><w:bCs/></w:rPr></w:sdtEndPr><w:sdtContent>'
            '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Sommaire</w:t></w:r></w:p>'
            '<w:p><w:r><w:t>Introduction</w:t></w:r><w:r><w:tab/><w:t>1</w:t></w:r></w:p>'
            '<w:p><w:r><w:t>Conclusion</w:t></w:r><w:r><w:tab/><w:t>2</w:t></w:r></w:p>'
            '</w:sdtContent></w:sdt>'))
        p = d.add_paragraph("Couleur choisie : ")
        p._p.append(parse_xml(
            f'<w:sdt {W}><w:sdtPr><w:alias w:val="Couleur"/><w:tag w:val="couleur"/><w:id w:val="1234"/>'
            '<w:dropDownList><w:listItem w:displayText="Rouge" w:value="Rouge"/><w:listItem w:displayText="Vert" w:value="Vert"/>'
            '<w:listItem w:displayText="Bleu" w:value="Bleu"/></w:dropDownList></w:sdtPr>'
            '<w:sdtContent><w:r><w:t>Vert</w:t></w:r></w:sdtContent></w:sdt>'))
        p.add_run(". Nom du client : ")
        p._p.append(parse_xml(
            f'<w:sdt {W}><w:sdtPr><w:id w:val="99"/><w:placeholder><w:docPart w:val="DefaultPlaceholder_1"/></w:placeholder><w:showingPlcHdr/></w:sdtPr>'
            '<w:sdtContent><w:r><w:rPr><w:color w:val="808080"/></w:rPr><w:t>Cliquez ici pour entrer du texte.</w:t></w:r></w:sdtContent></w:sdt>'))
        t = d.add_table(rows=2, cols=2, style="Table Grid")
        for i, ligne in enumerate([["Nom", "Valeur"], ["Durée", "3 mois"]]):
            for j, v in enumerate(ligne):
                t.cell(i, j).text = v
        tc = t.rows[1].cells[1]._tc
        sdt = parse_xml(f'<w:sdt {W}><w:sdtPr><w:tag w:val="duree"/></w:sdtPr><w:sdtContent/></w:sdt>')
        tc.addprevious(sdt)
        sdt[1].append(tc)
        prose(d, 1)
        return d

    @doc("pydocx-note-marque", "une note appelée par son propre signe (*) entre deux notes numérotées")
    def _():
        d = nouveau()
        p = d.add_paragraph("Le rapport")
        appel(p, "footnote", 1)
        p.add_run(" cite une source")
        p._p.append(parse_xml(f'<w:r {W}><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
                              '<w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>*</w:t></w:r>'))
        p.add_run(" et une enquête")
        p._p.append(parse_xml(f'<w:r {W}><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="3"/></w:r>'))
        p.add_run(".")
        prose(d, 2)
        styles_notes(d, "Calibri", 20)
        notes(d, "footnote", ["Publié en janvier.", "MARQUE", "Menée auprès de 300 adhérents."])
        modifier_partie(d, "/word/footnotes.xml", lambda x: x.replace(
            '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> MARQUE</w:t></w:r>',
            '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:t>*</w:t></w:r><w:r><w:t xml:space="preserve"> Une note à son propre signe.</w:t></w:r>'))
        return d

    @doc("pydocx-non-lus", "paragraphes ombrés, un paragraphe de droite à gauche, une modification de mise en forme suivie, un déplacement suivi, un texte vertical de case")
    def _():
        d = nouveau()
        changement = 'w:author="Anne Leroy" w:date="2024-02-01T09:00:00Z"'
        for t in ("for i in range(3):", "    print(i)"):
            p = d.add_paragraph(t)
            p._p.get_or_add_pPr().append(parse_xml(f'<w:shd {W} w:val="clear" w:color="auto" w:fill="E7E6E6"/>'))
        p = d.add_paragraph()
        p._p.get_or_add_pPr().append(parse_xml(f'<w:bidi {W}/>'))
        r = p.add_run("مرحبا بكم في الاجتماع")
        rpr(r, "<w:rtl/>")
        p = d.add_paragraph()
        r = p.add_run("Ce passage est passé en gras")
        r.bold = True
        r._r.get_or_add_rPr().append(parse_xml(f'<w:rPrChange {W} w:id="5" {changement}><w:rPr/></w:rPrChange>'))
        p.add_run(" et ce paragraphe a été centré.")
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        p._p.get_or_add_pPr().append(parse_xml(f'<w:pPrChange {W} w:id="6" {changement}><w:pPr/></w:pPrChange>'))
        p = d.add_paragraph()
        p._p.append(parse_xml(f'<w:moveFromRangeStart {W} w:id="7" {changement} w:name="move1"/>'))
        p._p.append(parse_xml(f'<w:moveFrom {W} w:id="8" {changement}><w:r><w:t xml:space="preserve">Phrase déplacée. </w:t></w:r></w:moveFrom>'))
        p._p.append(parse_xml(f'<w:moveFromRangeEnd {W} w:id="7"/>'))
        p.add_run(paragraphe(1))
        p = d.add_paragraph(paragraphe(1, 2) + " ")
        p._p.append(parse_xml(f'<w:moveToRangeStart {W} w:id="9" {changement} w:name="move1"/>'))
        p._p.append(parse_xml(f'<w:moveTo {W} w:id="10" {changement}><w:r><w:t xml:space="preserve">Phrase déplacée. </w:t></w:r></w:moveTo>'))
        p._p.append(parse_xml(f'<w:moveToRangeEnd {W} w:id="9"/>'))
        t = d.add_table(rows=1, cols=2, style="Table Grid")
        t.cell(0, 0).text = "Vertical"
        t.cell(0, 1).text = paragraphe(2)
        t.cell(0, 0)._tc.get_or_add_tcPr().append(parse_xml(f'<w:textDirection {W} w:val="btLr"/>'))
        t.rows[0].height = Cm(3)
        prose(d, 1)
        return d

    @doc("pydocx-mesures-unites", "une page A4 dont les mesures sont données avec leur unité (595.3pt, 2cm…), comme le format strict les écrit")
    def _():
        d = nouveau()
        s = d.sections[0]._sectPr
        s.remove(s.find(qn("w:pgSz")))
        s.remove(s.find(qn("w:pgMar")))
        s.insert(0, parse_xml(f'<w:pgMar {W} w:top="2cm" w:right="25mm" w:bottom="2cm" w:left="1in" w:header="36pt" w:footer="3pc" w:gutter="0pt"/>'))
        s.insert(0, parse_xml(f'<w:pgSz {W} w:w="595.3pt" w:h="841.9pt"/>'))
        d.add_heading("Mesures en unités", 1)
        p = d.add_paragraph(paragraphe(3))
        p._p.get_or_add_pPr().append(parse_xml(f'<w:ind {W} w:left="1cm" w:firstLine="5mm"/>'))
        prose(d, 3, 2)
        return d

    @doc("pydocx-section-vide", "un titre vide qui ne porte que la fin d’une section, avant une section en deux colonnes")
    def _():
        d = nouveau()
        prose(d, 2)
        p = d.add_paragraph("", "Heading 1")
        derniere = d.element.body[-1]
        p._p.get_or_add_pPr().append(copy.deepcopy(derniere))
        derniere.insert(0, parse_xml(f'<w:type {W} w:val="continuous"/>'))
        derniere.find(qn("w:cols")).set(qn("w:num"), "2")
        prose(d, 4, 3)
        return d

    return docs


def graphique_xml():
    """A bar chart part as word processors write it: its values cached, its data in the
    embedded workbook (c:externalData)."""
    c = 'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    categories = "".join(f'<c:pt idx="{i}"><c:v>{a}</c:v></c:pt>' for i, a in enumerate(("2022", "2023", "2024")))
    valeurs = "".join(f'<c:pt idx="{i}"><c:v>{v}</c:v></c:pt>' for i, v in enumerate((12, 18, 15)))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<c:chartSpace {c}><c:roundedCorners val="0"/><c:chart><c:autoTitleDeleted val="1"/><c:plotArea><c:layout/>'
            '<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>'
            '<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:strRef><c:f>Feuil1!$B$1</c:f><c:strCache><c:ptCount val="1"/><c:pt idx="0"><c:v>Ventes</c:v></c:pt></c:strCache></c:strRef></c:tx>'
            '<c:spPr><a:solidFill><a:srgbClr val="2A6099"/></a:solidFill></c:spPr><c:invertIfNegative val="0"/>'
            f'<c:cat><c:strRef><c:f>Feuil1!$A$2:$A$4</c:f><c:strCache><c:ptCount val="3"/>{categories}</c:strCache></c:strRef></c:cat>'
            f'<c:val><c:numRef><c:f>Feuil1!$B$2:$B$4</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val="3"/>{valeurs}</c:numCache></c:numRef></c:val>'
            '</c:ser><c:gapWidth val="150"/><c:axId val="1001"/><c:axId val="1002"/></c:barChart>'
            '<c:catAx><c:axId val="1001"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="b"/><c:numFmt formatCode="General" sourceLinked="1"/>'
            '<c:tickLblPos val="nextTo"/><c:crossAx val="1002"/><c:crosses val="autoZero"/><c:auto val="1"/><c:lblAlgn val="ctr"/><c:lblOffset val="100"/></c:catAx>'
            '<c:valAx><c:axId val="1002"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="l"/><c:majorGridlines/>'
            '<c:numFmt formatCode="General" sourceLinked="1"/><c:tickLblPos val="nextTo"/><c:crossAx val="1001"/><c:crosses val="autoZero"/><c:crossBetween val="between"/></c:valAx>'
            '</c:plotArea><c:plotVisOnly val="1"/><c:dispBlanksAs val="gap"/></c:chart>'
            '<c:externalData r:id="rId1"><c:autoUpdate val="0"/></c:externalData></c:chartSpace>')


def classeur_xlsx():
    """The smallest workbook holding the chart's data (a year and a value per row)."""
    entrees = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Feuil1" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
        '<row r="1"><c r="B1" t="inlineStr"><is><t>Ventes</t></is></c></row>'
        + "".join(f'<row r="{i}"><c r="A{i}" t="inlineStr"><is><t>{a}</t></is></c><c r="B{i}"><v>{v}</v></c></row>'
                  for i, (a, v) in enumerate((("2022", 12), ("2023", 18), ("2024", 15)), 2))
        + '</sheetData></worksheet>',
    }
    tampon = io.BytesIO()
    with zipfile.ZipFile(tampon, "w", zipfile.ZIP_DEFLATED) as z:
        for nom, texte in entrees.items():
            z.writestr(zipfile.ZipInfo(nom, (2024, 3, 4, 10, 0, 0)), texte.encode("utf-8"))
    return tampon.getvalue()
