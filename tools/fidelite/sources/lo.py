"""Documents written by LibreOffice: each one is a flat ODF text (.fodt) built here and
converted to .docx by LibreOffice itself (generer.py runs the conversion)."""

import base64

from .commun import paragraphe, png

ESPACES = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:xlink="http://www.w3.org/1999/xlink" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" '
    'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
    'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
    'xmlns:ooow="http://openoffice.org/2004/writer" '
    'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0" '
    'xmlns:officeooo="http://openoffice.org/2009/office"'
)

POLICES = """
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'" style:font-family-generic="roman" style:font-pitch="variable"/>
  <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'" style:font-family-generic="swiss" style:font-pitch="variable"/>
  <style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'" style:font-family-generic="modern" style:font-pitch="fixed"/>
  <style:font-face style:name="Carlito" svg:font-family="Carlito" style:font-family-generic="swiss" style:font-pitch="variable"/>
  <style:font-face style:name="OpenSymbol" svg:font-family="OpenSymbol" style:font-charset="x-symbol"/>
"""

STYLES = """
  <style:default-style style:family="paragraph">
   <style:paragraph-properties style:tab-stop-distance="1.25cm"/>
   <style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt" fo:language="fr" fo:country="FR"/>
  </style:default-style>
  <style:style style:name="Standard" style:family="paragraph" style:class="text"/>
  <style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard" style:class="text">
   <style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.25cm" fo:line-height="115%"/>
  </style:style>
  <style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Text_20_body" style:class="text">
   <style:paragraph-properties fo:margin-top="0.42cm" fo:margin-bottom="0.21cm" fo:keep-with-next="always"/>
   <style:text-properties style:font-name="Liberation Sans" fo:font-size="14pt"/>
  </style:style>
  <style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" style:next-style-name="Text_20_body" style:default-outline-level="1" style:class="text">
   <style:text-properties fo:font-size="18pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:parent-style-name="Heading" style:next-style-name="Text_20_body" style:default-outline-level="2" style:class="text">
   <style:text-properties fo:font-size="15pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:paragraph-properties>
    <style:tab-stops><style:tab-stop style:position="8.5cm" style:type="center"/><style:tab-stop style:position="17cm" style:type="right"/></style:tab-stops>
   </style:paragraph-properties>
  </style:style>
  <style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:paragraph-properties fo:text-align="center"/>
  </style:style>
  <style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:paragraph-properties fo:margin-left="0.6cm" fo:text-indent="-0.6cm"/>
   <style:text-properties fo:font-size="10pt"/>
  </style:style>
  <style:style style:name="Endnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">
   <style:paragraph-properties fo:margin-left="0.6cm" fo:text-indent="-0.6cm"/>
   <style:text-properties fo:font-size="10pt"/>
  </style:style>
  <style:style style:name="Footnote_20_Symbol" style:display-name="Footnote Symbol" style:family="text"/>
  <style:style style:name="Footnote_20_anchor" style:display-name="Footnote anchor" style:family="text">
   <style:text-properties style:text-position="super 58%"/>
  </style:style>
  <style:style style:name="Endnote_20_Symbol" style:display-name="Endnote Symbol" style:family="text"/>
  <style:style style:name="Endnote_20_anchor" style:display-name="Endnote anchor" style:family="text">
   <style:text-properties style:text-position="super 58%"/>
  </style:style>
  <style:style style:name="Table_20_Contents" style:display-name="Table Contents" style:family="paragraph" style:parent-style-name="Standard" style:class="extra"/>
  <style:style style:name="Table_20_Heading" style:display-name="Table Heading" style:family="paragraph" style:parent-style-name="Table_20_Contents" style:class="extra">
   <style:paragraph-properties fo:text-align="center"/>
   <style:text-properties fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="Graphics" style:family="graphic">
   <style:graphic-properties text:anchor-type="paragraph" svg:x="0cm" svg:y="0cm" style:wrap="none" style:vertical-pos="top" style:vertical-rel="paragraph" style:horizontal-pos="center" style:horizontal-rel="paragraph"/>
  </style:style>
  <text:notes-configuration text:note-class="footnote" text:citation-style-name="Footnote_20_Symbol" text:citation-body-style-name="Footnote_20_anchor" style:num-format="1" text:start-value="0" text:footnotes-position="page" text:start-numbering-at="document"/>
  <text:notes-configuration text:note-class="endnote" text:citation-style-name="Endnote_20_Symbol" text:citation-body-style-name="Endnote_20_anchor" style:num-format="i" text:start-value="0"/>
"""

A4 = 'fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait"'
A4_PAYSAGE = 'fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape"'
A5 = 'fo:page-width="14.8cm" fo:page-height="21cm" style:print-orientation="portrait"'


def mise_en_page(nom, taille=A4, marge="2cm", entete=False, pied=False):
    """An automatic page layout: paper size and margins, room for a header or footer."""
    def zone(balise):
        return (f'<style:{balise}><style:header-footer-properties fo:min-height="0.6cm" '
                f'fo:margin-{"bottom" if balise == "header-style" else "top"}="0.3cm"/></style:{balise}>')
    return (f'<style:page-layout style:name="{nom}"><style:page-layout-properties {taille} '
            f'fo:margin-top="{marge}" fo:margin-bottom="{marge}" fo:margin-left="{marge}" fo:margin-right="{marge}"/>'
            + (zone("header-style") if entete else "") + (zone("footer-style") if pied else "")
            + "</style:page-layout>")


def fodt(corps, auto="", styles="", maitres=None, mises_en_page=None, polices="", decls="",
         meta="<dc:title>Document d’essai</dc:title>"):
    """A flat ODF text document around the body `corps` (office:text content)."""
    if mises_en_page is None:
        mises_en_page = mise_en_page("pm1")
    if maitres is None:
        maitres = '<style:master-page style:name="Standard" style:page-layout-name="pm1"/>'
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document {ESPACES} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta>{meta}</office:meta>
 <office:font-face-decls>{POLICES}{polices}</office:font-face-decls>
 <office:styles>{STYLES}{styles}</office:styles>
 <office:automatic-styles>{mises_en_page}{auto}</office:automatic-styles>
 <office:master-styles>{maitres}</office:master-styles>
 <office:body><office:text>{decls}
{corps}
 </office:text></office:body>
</office:document>
"""


def p(texte, style="Text_20_body"):
    return f'<text:p text:style-name="{style}">{texte}</text:p>'


def h(texte, niveau=1):
    return f'<text:h text:style-name="Heading_20_{niveau}" text:outline-level="{niveau}">{texte}</text:h>'


def prose(n, debut=0, style="Text_20_body"):
    return "\n".join(p(paragraphe(3, debut + 3 * i), style) for i in range(n))


def image(nom, largeur="4cm", hauteur="2.5cm", style="Graphics", ancre="as-char", extra=""):
    donnees = base64.b64encode(png()).decode()
    return (f'<draw:frame draw:style-name="{style}" draw:name="{nom}" text:anchor-type="{ancre}" '
            f'svg:width="{largeur}" svg:height="{hauteur}" {extra}><draw:image>'
            f'<office:binary-data>{donnees}</office:binary-data></draw:image></draw:frame>')


def note(n, texte, classe="footnote"):
    return (f'<text:note text:id="{classe}{n}" text:note-class="{classe}"><text:note-citation>{n}</text:note-citation>'
            f'<text:note-body><text:p text:style-name="{"Footnote" if classe == "footnote" else "Endnote"}">{texte}</text:p>'
            f'</text:note-body></text:note>')


def commentaire(auteur, texte, nom=None, date="2024-03-04T10:15:00"):
    attribut = f' office:name="{nom}"' if nom else ""
    return (f'<office:annotation{attribut}><dc:creator>{auteur}</dc:creator><dc:date>{date}</dc:date>'
            f'<text:p>{texte}</text:p></office:annotation>')


def liste(elements, style="L1"):
    return (f'<text:list text:style-name="{style}">'
            + "".join(f'<text:list-item><text:p text:style-name="P_liste">{e}</text:p></text:list-item>' for e in elements)
            + "</text:list>")


AUTO_LISTES = """
  <style:style style:name="P_liste" style:family="paragraph" style:parent-style-name="Standard" style:list-style-name="L1"/>
  <text:list-style style:name="L1">
   <text:list-level-style-bullet text:level="1" text:bullet-char="•">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
     <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
    </style:list-level-properties>
    <style:text-properties style:font-name="OpenSymbol"/>
   </text:list-level-style-bullet>
  </text:list-style>
  <text:list-style style:name="L2">
   <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
     <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
    </style:list-level-properties>
   </text:list-level-style-number>
   <text:list-level-style-number text:level="2" style:num-suffix=")" style:num-format="a">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
     <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.905cm" fo:text-indent="-0.635cm" fo:margin-left="1.905cm"/>
    </style:list-level-properties>
   </text:list-level-style-number>
  </text:list-style>
"""


def tableau(lignes, nom="Tableau1", colonnes=3, entete=1, largeur="17cm", repete=False, style_cellule="Tc"):
    """A table whose first `entete` rows are headings (repeated on each page when `repete`)."""
    def ligne(cellules, titre):
        st = "Table_20_Heading" if titre else "Table_20_Contents"
        return ("<table:table-row>" + "".join(
            f'<table:table-cell table:style-name="{style_cellule}" office:value-type="string"><text:p text:style-name="{st}">{c}</text:p></table:table-cell>'
            for c in cellules) + "</table:table-row>")
    tetes = "".join(ligne(l, True) for l in lignes[:entete])
    if repete:
        tetes = f"<table:table-header-rows>{tetes}</table:table-header-rows>"
    return (f'<table:table table:name="{nom}" table:style-name="{nom}"><table:table-column table:number-columns-repeated="{colonnes}"/>'
            + tetes + "".join(ligne(l, False) for l in lignes[entete:]) + "</table:table>")


def auto_tableau(nom="Tableau1", largeur="17cm", fond_entete=None):
    return (f'<style:style style:name="{nom}" style:family="table"><style:table-properties style:width="{largeur}" table:align="margins"/></style:style>'
            '<style:style style:name="Tc" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/></style:style>')


def phrases_stylees(cas, gabarit, proprietes_communes=""):
    """One paragraph per (style name, text properties, text) of `cas`, the text set in a span
    of that automatic text style inside `gabarit` ({} stands for the span); returns the body
    and the automatic styles."""
    corps = "\n".join(p(gabarit.format(f'<text:span text:style-name="{n}">{t}</text:span>')) for n, _, t in cas)
    auto = "".join(f'<style:style style:name="{n}" style:family="text"><style:text-properties {a} {proprietes_communes}/></style:style>'
                   for n, a, _ in cas)
    return corps, auto


# A two-level table of contents as LibreOffice holds one: its source (title, entry templates,
# links to the headings, right tab with a dotted leader, page numbers) and the start of its body
# up to its title; the entries and '</text:index-body></text:table-of-content>' follow.
TOC_DEBUT = ('<text:table-of-content text:style-name="Sect1" text:protected="true" text:name="Table des matières">'
             '<text:table-of-content-source text:outline-level="2"><text:index-title-template text:style-name="Contents_20_Heading">Table des matières</text:index-title-template>'
             + "".join(f'<text:table-of-content-entry-template text:outline-level="{n}" text:style-name="Contents_20_{n}">'
                       '<text:index-entry-link-start text:style-name="Index_20_Link"/><text:index-entry-chapter/><text:index-entry-text/>'
                       '<text:index-entry-tab-stop style:type="right" style:leader-char="."/><text:index-entry-page-number/>'
                       '<text:index-entry-link-end/></text:table-of-content-entry-template>' for n in (1, 2))
             + '</text:table-of-content-source><text:index-body>'
             '<text:index-title text:style-name="Sect1" text:name="Table des matières_Head"><text:p text:style-name="Contents_20_Heading">Table des matières</text:p></text:index-title>')
TOC_STYLES = ('<style:style style:name="Contents_20_Heading" style:display-name="Contents Heading" style:family="paragraph" style:parent-style-name="Heading" style:class="index"><style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>'
              + "".join(f'<style:style style:name="Contents_20_{n}" style:display-name="Contents {n}" style:family="paragraph" style:parent-style-name="Standard" style:class="index">'
                        f'<style:paragraph-properties fo:margin-left="{(n - 1) * 0.5}cm"><style:tab-stops><style:tab-stop style:position="{17 - (n - 1) * 0.5}cm" style:type="right" style:leader-style="dotted" style:leader-text="."/></style:tab-stops></style:paragraph-properties></style:style>'
                        for n in (1, 2)))
TOC_AUTO = '<style:style style:name="Sect1" style:family="section"><style:section-properties style:editable="false"/></style:style>'


def documents():
    """(name, what it holds, .fodt text) for every document LibreOffice writes from ODF."""
    docs = []

    def ajoute(nom, quoi, texte):
        docs.append((nom, quoi, texte))

    # ----- ordinary documents -----
    ajoute("lo-lettre", "une lettre : adresse, date, objet, formule de politesse, signature",
           fodt("\n".join([
               p("Association des Amis du Parc", "Standard"), p("12 rue des Tilleuls", "Standard"),
               p("69003 Lyon", "Standard"), p("", "Standard"),
               p("Madame Claire Dubois", "P_droite"), p("4 place Bellecour", "P_droite"), p("69002 Lyon", "P_droite"),
               p("", "Standard"), p("Lyon, le 4 mars 2024", "P_droite"), p("", "Standard"),
               p("<text:span text:style-name=\"T_gras\">Objet : assemblée générale annuelle</text:span>", "Standard"),
               p("", "Standard"), p("Madame,"), prose(3),
               p("Veuillez agréer, Madame, l’expression de nos salutations distinguées."),
               p("", "Standard"), p("Le président,", "P_droite"), p("Jean Martin", "P_droite")]),
               auto='<style:style style:name="P_droite" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="end"/></style:style>'
                    '<style:style style:name="T_gras" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>'))

    ajoute("lo-rapport", "un rapport de trois pages : titres de deux niveaux, paragraphes justifiés, pied de page numéroté",
           fodt("\n".join([h("Introduction"), prose(4), h("Contexte", 2), prose(5, 2), h("Analyse"),
                           prose(3, 1), h("Dépenses", 2), prose(6, 3), h("Recettes", 2), prose(5, 4),
                           h("Conclusion"), prose(3, 5)]),
                mises_en_page=mise_en_page("pm1", pied=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:footer>'
                        '<text:p text:style-name="Footer"><text:page-number text:select-page="current">1</text:page-number></text:p>'
                        '</style:footer></style:master-page>'))

    ajoute("lo-listes", "listes à puces et numérotées sur deux niveaux",
           fodt("\n".join([
               p("Les points abordés :"),
               liste(["le budget de l’année", "les travaux du préau", "la fête de juin"]),
               p("Les décisions prises :"),
               '<text:list text:style-name="L2">'
               '<text:list-item><text:p text:style-name="P_num">Adopter les comptes</text:p></text:list-item>'
               '<text:list-item><text:p text:style-name="P_num">Engager les travaux</text:p>'
               '<text:list text:style-name="L2"><text:list-item><text:p text:style-name="P_num">demander trois devis</text:p></text:list-item>'
               '<text:list-item><text:p text:style-name="P_num">choisir avant mai</text:p></text:list-item></text:list></text:list-item>'
               '<text:list-item><text:p text:style-name="P_num">Fixer la date de la fête</text:p></text:list-item></text:list>',
               prose(1)]),
               auto=AUTO_LISTES + '<style:style style:name="P_num" style:family="paragraph" style:parent-style-name="Standard" style:list-style-name="L2"/>'))

    ajoute("lo-tableau", "un tableau de quatre colonnes à bordures avec une ligne de titres",
           fodt(p("Budget prévisionnel :") + tableau(
               [["Poste", "2023", "2024", "Écart"], ["Loyer", "12 000 €", "12 400 €", "+3 %"],
                ["Énergie", "3 100 €", "3 900 €", "+26 %"], ["Assurance", "1 450 €", "1 450 €", "0 %"],
                ["Total", "16 550 €", "17 750 €", "+7 %"]], colonnes=4) + prose(1),
                auto=auto_tableau()))

    ajoute("lo-image", "une image dans le texte et une image ancrée au paragraphe, centrée",
           fodt(p("Voici le plan : " + image("Image1", "3cm", "1.9cm") + " ci-contre.") +
                p(image("Image2", "8cm", "5cm", ancre="paragraph") + "Le schéma ci-dessous montre l’organisation.") + prose(2)))

    ajoute("lo-notes", "trois notes de bas de page",
           fodt(p("Le rapport" + note(1, "Publié en janvier.") + " cite deux sources" + note(2, "Voir l’annexe B.") +
                  " et une enquête" + note(3, "Menée auprès de 300 adhérents.") + ".") + prose(2)))

    ajoute("lo-revisions", "des modifications suivies : une insertion et une suppression de deux auteurs",
           fodt('<text:tracked-changes text:track-changes="true">'
                '<text:changed-region xml:id="ct1" text:id="ct1"><text:insertion><office:change-info><dc:creator>Anne Leroy</dc:creator><dc:date>2024-02-01T09:00:00</dc:date></office:change-info></text:insertion></text:changed-region>'
                '<text:changed-region xml:id="ct2" text:id="ct2"><text:deletion><office:change-info><dc:creator>Paul Simon</dc:creator><dc:date>2024-02-02T11:30:00</dc:date></office:change-info>'
                '<text:p>les travaux de peinture</text:p></text:deletion></text:changed-region></text:tracked-changes>'
                + p('Le bureau propose <text:change-start text:change-id="ct1"/>d’urgence <text:change-end text:change-id="ct1"/>de reporter '
                    '<text:change text:change-id="ct2"/>à l’automne.') + prose(1)))

    ajoute("lo-commentaires", "deux commentaires de deux auteurs sur des passages différents",
           fodt(p("Le budget " + commentaire("Anne Leroy", "Chiffres à vérifier.", "c1") + "de l’année"
                  + '<office:annotation-end office:name="c1"/> est en hausse. Les travaux '
                  + commentaire("Paul Simon", "D’accord.", "c2") + "commenceront"
                  + '<office:annotation-end office:name="c2"/> en mai.') + prose(1)))

    # ----- received-document items -----
    ajoute("lo-titres-numerotes", "titres numérotés par la numérotation des chapitres : 1, 1.1, 2, 2.1 à 2.4, 3, 3.1 à 3.3",
           fodt("\n".join(sum(([h(f"Chapitre {c}"), p(paragraphe(1, c))] +
                               sum(([h(f"Partie {c}.{s}", 2), p(paragraphe(1, s))] for s in range(1, n + 1)), [])
                               for c, n in ((1, 1), (2, 4), (3, 3))), [])),
                styles='<text:outline-style style:name="Outline">'
                       '<text:outline-level-style text:level="1" style:num-format="1" style:num-suffix=" "><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="space"/></style:list-level-properties></text:outline-level-style>'
                       '<text:outline-level-style text:level="2" style:num-format="1" text:display-levels="2" style:num-suffix=" "><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="space"/></style:list-level-properties></text:outline-level-style>'
                       '</text:outline-style>'))

    pied_champs = ('<style:footer><text:p text:style-name="Footer">Page <text:page-number text:select-page="current">1</text:page-number>'
                   ' sur <text:page-count>1</text:page-count></text:p></style:footer>')
    ajoute("lo-champs-page", "pied de page « Page N sur M » fait de champs, sur trois pages",
           fodt("\n".join([h("Rapport"), prose(14)]), mises_en_page=mise_en_page("pm1", pied=True),
                maitres=f'<style:master-page style:name="Standard" style:page-layout-name="pm1">{pied_champs}</style:master-page>'))

    ajoute("lo-champs-date", "un champ date (non figé) dont le résultat enregistré est ancien, et une date figée",
           fodt(p('Imprimé le <text:date style:data-style-name="N_date" text:date-value="2020-01-15T00:00:00">15/01/2020</text:date>.') +
                p('Signé le <text:date style:data-style-name="N_date" text:date-value="2019-06-30T00:00:00" text:fixed="true">30/06/2019</text:date>.') + prose(1),
                auto='<number:date-style style:name="N_date"><number:day number:style="long"/><number:text>/</number:text>'
                     '<number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>'))

    ajoute("lo-champs-divers", "champs nom de fichier, texte conditionnel, variable utilisateur et renvoi à un signet",
           fodt(p('Fichier : <text:file-name text:display="name-and-extension">ancien.odt</text:file-name>.') +
                p('Condition : <text:conditional-text text:condition="ooow:1 == 1" text:string-value-if-true="vrai" text:string-value-if-false="faux" text:current-value="true">vrai</text:conditional-text>.') +
                p('Client : <text:user-field-get text:name="Client">Société Durand</text:user-field-get>.') +
                p('<text:bookmark-start text:name="montant"/>1 250 €<text:bookmark-end text:name="montant"/> à régler.') +
                p('Rappel du montant : <text:bookmark-ref text:reference-format="text" text:ref-name="montant">1 250 €</text:bookmark-ref>.') + prose(1),
                decls='<text:user-field-decls><text:user-field-decl office:value-type="string" office:string-value="Société Durand" text:name="Client"/></text:user-field-decls>'))

    ajoute("lo-texte-masque", "du texte masqué (attribut caché) au milieu d’un paragraphe et un paragraphe entier masqué",
           fodt(p('Ce texte est visible<text:span text:style-name="T_cache"> MAIS CECI EST MASQUÉ</text:span> et la suite aussi.') +
                p('<text:span text:style-name="T_cache">Paragraphe entièrement masqué qui ne doit pas paraître.</text:span>') +
                prose(2),
                auto='<style:style style:name="T_cache" style:family="text"><style:text-properties text:display="none"/></style:style>'))

    ajoute("lo-notes-fin", "deux notes de fin et leurs appels",
           fodt(p("Le projet" + note(1, "Lancé en 2021 par le conseil.", "endnote") + " a été financé" +
                  note(2, "Subvention régionale de 20 000 €.", "endnote") + " par la région.") + prose(3)))

    ajoute("lo-tableau-entete-repete", "un tableau long de 60 lignes dont la ligne de titres se répète sur chaque page",
           fodt(p("Inventaire :") + tableau([["Réf.", "Article", "Quantité"]] +
                                              [[f"A-{i:03}", f"Article numéro {i}", str(i * 3)] for i in range(1, 61)],
                                              repete=True) + p("Fin de l’inventaire."),
                auto=auto_tableau()))

    ajoute("lo-tableau-cellules", "un tableau à cellules étroites dont les nombres tiennent juste sur une ligne",
           fodt(p("Relevé :") + tableau([["Mois", "Entrées", "Sorties", "Solde", "Cumul", "Écart"]] +
                                        [[m, "12 345,67", "11 987,65", "358,02", "4 321,09", "−12,50"]
                                         for m in ("Janvier", "Février", "Mars", "Avril")], colonnes=6),
                auto=auto_tableau()))

    def sections(nom_doc, quoi, seconde, nom_mp):
        ajoute(nom_doc, quoi, fodt(
            "\n".join([h("Première partie, en portrait"), prose(2),
                       p("Cette page change de format.", "P_section2"), prose(3, 2),
                       p("Retour au format de départ.", "P_section3"), prose(1, 4)]),
            auto='<style:style style:name="P_section2" style:family="paragraph" style:parent-style-name="Text_20_body" '
                 f'style:master-page-name="{nom_mp}"/>'
                 '<style:style style:name="P_section3" style:family="paragraph" style:parent-style-name="Text_20_body" '
                 'style:master-page-name="Standard"/>',
            mises_en_page=mise_en_page("pm1") + mise_en_page("pm2", seconde, "1.5cm"),
            maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"/>'
                    f'<style:master-page style:name="{nom_mp}" style:page-layout-name="pm2"/>'))

    sections("lo-sections-paysage", "une section en paysage entre deux sections en portrait", A4_PAYSAGE, "Paysage")
    sections("lo-sections-a5", "une section en A5 entre deux sections en A4", A5, "A5")

    ajoute("lo-entetes-pairs", "en-têtes différents sur les pages paires et impaires, sur quatre pages",
           fodt("\n".join([h("Manuel"), prose(36)]), mises_en_page=mise_en_page("pm1", entete=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1">'
                        '<style:header><text:p text:style-name="Header">En-tête impair<text:tab/><text:tab/><text:page-number text:select-page="current">1</text:page-number></text:p></style:header>'
                        '<style:header-left><text:p text:style-name="Header"><text:page-number text:select-page="current">2</text:page-number><text:tab/><text:tab/>En-tête pair</text:p></style:header-left>'
                        '</style:master-page>'))

    ajoute("lo-entetes-premiere-section2", "deux sections ; la seconde a un en-tête de première page différent du suivant",
           fodt("\n".join([h("Partie A"), prose(2), p("Partie B, première page.", "P_section2"), prose(12, 2)]),
                auto='<style:style style:name="P_section2" style:family="paragraph" style:parent-style-name="Text_20_body" style:master-page-name="B"/>',
                mises_en_page=mise_en_page("pm1", entete=True) + mise_en_page("pm2", entete=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="Header">En-tête de la partie A</text:p></style:header></style:master-page>'
                        '<style:master-page style:name="B" style:page-layout-name="pm2">'
                        '<style:header><text:p text:style-name="Header">En-tête courant de la partie B</text:p></style:header>'
                        '<style:header-first><text:p text:style-name="Header">En-tête de la première page de B</text:p></style:header-first>'
                        '</style:master-page>'))

    ajoute("lo-numeros-redemarrage", "numéros de page qui repartent à 1 dans la seconde section",
           fodt("\n".join([h("Préface"), prose(8), p("Chapitre premier.", "P_section2"), prose(8, 3)]),
                auto='<style:style style:name="P_section2" style:family="paragraph" style:parent-style-name="Text_20_body" style:master-page-name="Corps">'
                     '<style:paragraph-properties style:page-number="1"/></style:style>',
                mises_en_page=mise_en_page("pm1", pied=True) + mise_en_page("pm2", pied=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:footer><text:p text:style-name="Footer">Préface, page <text:page-number text:select-page="current">1</text:page-number></text:p></style:footer></style:master-page>'
                        '<style:master-page style:name="Corps" style:page-layout-name="pm2"><style:footer><text:p text:style-name="Footer">Page <text:page-number text:select-page="current">1</text:page-number></text:p></style:footer></style:master-page>'))

    car = [("T_pc", 'fo:font-variant="small-caps"', "petites capitales"),
           ("T_db", 'style:text-line-through-style="solid" style:text-line-through-type="double"', "barré double"),
           ("T_haut", 'style:text-position="30% 100%"', "texte élevé"),
           ("T_bas", 'style:text-position="-30% 100%"', "texte abaissé"),
           ("T_esp", 'fo:letter-spacing="0.12cm"', "espacé"),
           ("T_serre", 'fo:letter-spacing="-0.03cm"', "condensé"),
           ("T_accent", 'style:text-emphasize="dot above"', "points d’accentuation"),
           ("T_contour", 'style:text-outline="true"', "contour"),
           ("T_ombre", 'fo:text-shadow="1pt 1pt"', "ombré"),
           ("T_relief", 'style:font-relief="embossed"', "en relief")]
    corps, auto = phrases_stylees(car, "Ceci est du {} dans une phrase.")
    ajoute("lo-caracteres", "petites capitales, barré double, texte élevé et abaissé, espacement des lettres, points d’accentuation, contour, ombre, relief",
           fodt(corps + prose(1), auto=auto))

    soul = [("U_double", 'style:text-underline-style="solid" style:text-underline-type="double"', "souligné double"),
            ("U_points", 'style:text-underline-style="dotted"', "souligné pointillé"),
            ("U_tirets", 'style:text-underline-style="dash"', "souligné tirets"),
            ("U_vague", 'style:text-underline-style="wave"', "souligné ondulé"),
            ("U_epais", 'style:text-underline-style="solid" style:text-underline-width="bold"', "souligné épais"),
            ("U_mots", 'style:text-underline-style="solid" style:text-underline-mode="skip-white-space"', "souligné mot à mot")]
    corps, auto = phrases_stylees(soul, "Voici du {} au milieu.", 'style:text-underline-color="font-color"')
    ajoute("lo-soulignements", "soulignements double, pointillé, tirets, ondulé, épais et mot à mot", fodt(corps, auto=auto))

    surl = [(n, f'fo:background-color="{c}"', f"surligné en {t}")
            for n, c, t in (("H_jaune", "#ffff00", "jaune"), ("H_vert", "#00ff00", "vert vif"),
                            ("H_cyan", "#00ffff", "turquoise"), ("H_rose", "#ff00ff", "rose"))]
    corps, auto = phrases_stylees(surl, "Un passage {} ici.")
    ajoute("lo-surlignage", "surlignage jaune, vert, turquoise et rose", fodt(corps, auto=auto))

    ajoute("lo-forme-entete", "un rectangle coloré dessiné dans l’en-tête",
           fodt("\n".join([h("Circulaire"), prose(3)]), mises_en_page=mise_en_page("pm1", entete=True),
                auto='<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#2a6099" svg:stroke-color="#1c4066" style:wrap="run-through" style:run-through="background" style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>',
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="Header">'
                        '<draw:rect draw:style-name="gr1" text:anchor-type="paragraph" svg:x="12cm" svg:y="0cm" svg:width="5cm" svg:height="1cm"/>'
                        'Association des Amis du Parc</text:p></style:header></style:master-page>'))

    ajoute("lo-image-rotation", "une image tournée de 30 degrés",
           fodt(p("Photo :") + p(image("Tournee", "6cm", "3.75cm", ancre="as-char",
                                       extra='draw:transform="rotate (0.5235987755983) translate (0cm 3cm)"'), "Standard") + prose(1)))

    ajoute("lo-objets-ancres", "deux images ancrées au même paragraphe à des décalages verticaux différents, avec habillage",
           fodt(p(image("Haut", "4cm", "2.5cm", "gr_a", "paragraph", 'svg:x="0cm" svg:y="0cm"') +
                  image("Bas", "4cm", "2.5cm", "gr_a", "paragraph", 'svg:x="0cm" svg:y="4cm"') + paragraphe(6)) + prose(3, 2),
                auto='<style:style style:name="gr_a" style:family="graphic" style:parent-style-name="Graphics"><style:graphic-properties style:wrap="right" '
                     'style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>'))

    ajoute("lo-habillage-haut-bas", "une image ancrée au paragraphe avec l’habillage haut et bas",
           fodt(p(image("Centre", "6cm", "3.75cm", "gr_hb", "paragraph", 'svg:x="5cm" svg:y="1cm"') + paragraphe(5)) + prose(2, 1),
                auto='<style:style style:name="gr_hb" style:family="graphic" style:parent-style-name="Graphics"><style:graphic-properties style:wrap="none" '
                     'style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>'))

    toc_entrees = [("1", "Introduction", "1"), ("2", "Contexte", "1"), ("1", "Analyse", "2"),
                   ("2", "Dépenses", "2"), ("2", "Recettes", "3"), ("1", "Conclusion", "3")]
    ajoute("lo-table-matieres", "une table des matières à points de conduite et numéros de page alignés à droite, puis les titres",
           fodt(TOC_DEBUT
                + "".join(f'<text:p text:style-name="Contents_20_{n}">{t}<text:tab/>{pg}</text:p>' for n, t, pg in toc_entrees)
                + '</text:index-body></text:table-of-content>'
                + "\n".join((h(t, int(n)) + prose(4 if n == "2" else 1, i)) for i, (n, t, _) in enumerate(toc_entrees)),
                styles=TOC_STYLES, auto=TOC_AUTO))

    # Entries that are links to the headings (LibreOffice marks where each heading starts with
    # an empty bookmark and links the entry to it), a link to a heading's bookmark, one to a
    # marked passage, and an empty bookmark.
    liens_entrees = [("1", "Introduction", "1"), ("2", "Contexte", "1"), ("1", "Annexes", "2")]
    ajoute("lo-liens-internes", "une table des matières dont les entrées sont des liens vers les titres, des liens « voir le chapitre » vers des signets sur un titre et sur un passage, un signet vide",
           fodt(TOC_DEBUT
                + "".join(f'<text:p text:style-name="Contents_20_{n}"><text:a xlink:type="simple" xlink:href="#__RefHeading___Toc{i}_1" text:style-name="Index_20_Link">{t}<text:tab/>{pg}</text:a></text:p>'
                          for i, (n, t, pg) in enumerate(liens_entrees))
                + '</text:index-body></text:table-of-content>'
                + h('<text:bookmark-start text:name="__RefHeading___Toc0_1"/><text:bookmark-start text:name="chapitre1"/>Introduction<text:bookmark-end text:name="chapitre1"/><text:bookmark-end text:name="__RefHeading___Toc0_1"/>')
                + p('Voir aussi <text:a xlink:type="simple" xlink:href="#annexes">les annexes</text:a> et <text:bookmark-start text:name="passage"/>ce passage marqué<text:bookmark-end text:name="passage"/>.<text:bookmark text:name="point"/>')
                + prose(2)
                + h('<text:bookmark-start text:name="__RefHeading___Toc1_1"/>Contexte<text:bookmark-end text:name="__RefHeading___Toc1_1"/>', 2)
                + p('Voir le <text:a xlink:type="simple" xlink:href="#chapitre1">chapitre 1</text:a> et <text:a xlink:type="simple" xlink:href="#passage">le passage marqué</text:a>.')
                + prose(12, 2)
                + h('<text:bookmark-start text:name="__RefHeading___Toc2_1"/><text:bookmark-start text:name="annexes"/>Annexes<text:bookmark-end text:name="annexes"/><text:bookmark-end text:name="__RefHeading___Toc2_1"/>')
                + prose(1, 5),
                styles=TOC_STYLES, auto=TOC_AUTO))

    ajoute("lo-tabulations-points", "tabulations à droite avec points, tirets et soulignement de conduite, dont une à la marge droite",
           fodt("\n".join(p(f"{t}<text:tab/>{v}", s) for s, t, v in [
               ("P_points", "Entrée", "12,50 €"), ("P_points", "Plat du jour", "18,00 €"),
               ("P_tirets", "Dessert", "7,50 €"), ("P_soul", "Signature", "")]),
                auto="".join(f'<style:style style:name="{s}" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties>'
                             f'<style:tab-stops><style:tab-stop style:position="17cm" style:type="right" style:leader-style="{ls}" style:leader-text="{lt}"/></style:tab-stops>'
                             '</style:paragraph-properties></style:style>'
                             for s, ls, lt in (("P_points", "dotted", "."), ("P_tirets", "dash", "-"), ("P_soul", "solid", "_")))))

    ajoute("lo-saut-avant", "des titres « saut de page avant » déjà en haut de page : en tête du document, et juste après un changement de section",
           fodt("\n".join([h("Premier chapitre"), prose(9),
                           '<text:h text:style-name="H_section2" text:outline-level="1">Deuxième chapitre</text:h>', prose(6, 3),
                           h("Troisième chapitre"), prose(2)]),
                styles='<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:parent-style-name="Heading" '
                       'style:next-style-name="Text_20_body" style:default-outline-level="1" style:class="text"><style:paragraph-properties fo:break-before="page"/>'
                       '<style:text-properties fo:font-size="18pt" fo:font-weight="bold"/></style:style>',
                auto='<style:style style:name="H_section2" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="Suite"/>',
                mises_en_page=mise_en_page("pm1") + mise_en_page("pm2", marge="2.5cm"),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"/>'
                        '<style:master-page style:name="Suite" style:page-layout-name="pm2"/>'))

    ajoute("lo-polices-absentes", "un document en Garamond (serif) avec du code en Consolas (chasse fixe), polices absentes de la machine",
           fodt(h("Guide de l’utilisateur") + prose(3, style="P_gar") + p("sudo apt-get install paquet", "P_code") +
                p("for i in range(10): print(i)", "P_code") + prose(1, 3, "P_gar"),
                polices='<style:font-face style:name="Garamond" svg:font-family="Garamond" style:font-family-generic="roman" style:font-pitch="variable"/>'
                        '<style:font-face style:name="Consolas" svg:font-family="Consolas" style:font-family-generic="modern" style:font-pitch="fixed"/>',
                auto='<style:style style:name="P_gar" style:family="paragraph" style:parent-style-name="Text_20_body"><style:text-properties style:font-name="Garamond" fo:font-size="12pt"/></style:style>'
                     '<style:style style:name="P_code" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties style:font-name="Consolas" fo:font-size="10pt"/></style:style>'))

    ajoute("lo-puces-symbol", "une liste à puces dont la puce vient de la police Symbol, une autre de Wingdings",
           fodt(p("Matériel :") + liste(["une lampe", "une corde", "des gants"], "LS") + p("Documents :") +
                liste(["la carte", "le permis"], "LW") + prose(1),
                polices='<style:font-face style:name="Symbol" svg:font-family="Symbol" style:font-charset="x-symbol"/>'
                        '<style:font-face style:name="Wingdings" svg:font-family="Wingdings" style:font-charset="x-symbol"/>',
                auto="".join(f'<style:style style:name="P_{n}" style:family="paragraph" style:parent-style-name="Standard" style:list-style-name="{n}"/>'
                             f'<text:list-style style:name="{n}"><text:list-level-style-bullet text:level="1" text:bullet-char="{c}">'
                             '<style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/></style:list-level-properties>'
                             f'<style:text-properties style:font-name="{f}"/></text:list-level-style-bullet></text:list-style>'
                             for n, c, f in (("LS", "\uf0b7", "Symbol"), ("LW", "\uf0a7", "Wingdings")))
                + AUTO_LISTES).replace('text:style-name="P_liste">une', 'text:style-name="P_LS">une')
           .replace('text:style-name="P_liste">des', 'text:style-name="P_LS">des')
           .replace('text:style-name="P_liste">la', 'text:style-name="P_LW">la')
           .replace('text:style-name="P_liste">le', 'text:style-name="P_LW">le'))

    ajoute("lo-exposants", "exposants, indices et appels de note dans un document de LibreOffice",
           fodt(p('Le 1<text:span text:style-name="T_sup">er</text:span> janvier, H<text:span text:style-name="T_sub">2</text:span>O et '
                  'E = mc<text:span text:style-name="T_sup">2</text:span>' + note(1, "Formule célèbre.") + ".") + prose(1),
                auto='<style:style style:name="T_sup" style:family="text"><style:text-properties style:text-position="super 58%"/></style:style>'
                     '<style:style style:name="T_sub" style:family="text"><style:text-properties style:text-position="sub 58%"/></style:style>'))

    ajoute("lo-styles-notes", "notes de bas de page et en-tête dans les styles du document (Liberation Sans 9 pt pour les notes)",
           fodt(p("Texte" + note(1, "Une note dans le style du document.") + " et suite" + note(2, "Une autre note.") + ".") + prose(2),
                styles='<style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard" style:class="extra">'
                       '<style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt" fo:color="#1c4066"/></style:style>',
                mises_en_page=mise_en_page("pm1", entete=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="Header">En-tête du document</text:p></style:header></style:master-page>'))

    # ----- charts, equations, placed frames, a picture shown three times -----
    ajoute("lo-graphique", "un graphique en barres dans le texte (c:chart et sa partie word/charts)",
           fodt(p("Les ventes des trois dernières années :") + p(graphique_barres(), "Standard") + prose(1),
                auto=AUTO_OBJETS))

    ajoute("lo-equations", "une formule dans une phrase et une formule seule sur sa ligne (m:oMath)",
           fodt(p("La formule " + formule("Formule1", "E = m c^2", "<mi>E</mi><mo>=</mo><mi>m</mi><msup><mi>c</mi><mn>2</mn></msup>", "2.2cm")
                  + " est connue.") +
                p(formule("Formule2", "x = {-b +- sqrt{b^2 - 4ac}} over {2a}",
                          "<mi>x</mi><mo>=</mo><mfrac><mrow><mo>−</mo><mi>b</mi><mo>±</mo><msqrt><mrow><msup><mi>b</mi><mn>2</mn></msup><mo>−</mo><mn>4</mn><mi>a</mi><mi>c</mi></mrow></msqrt></mrow><mrow><mn>2</mn><mi>a</mi></mrow></mfrac>",
                          "4.5cm", "1.4cm"), "Standard") + prose(2),
                auto=AUTO_OBJETS))

    ajoute("lo-cadres-ancres", "un encadré décalé de 2 cm sous son paragraphe, une illustration légendée alignée en haut à droite de son paragraphe et une note alignée en bas du sien",
           fodt(h("Objets placés") +
                p("Un encadré suit, décalé de 2 cm sous ce paragraphe." +
                  cadre_texte("Encadre", "G_decale", "9cm", "2cm", "7cm", "3cm",
                              p("Encadré : les horaires d’ouverture sont affichés à l’entrée.", "Standard"))) + prose(2) +
                p("Une illustration légendée, ancrée ici, alignée en haut à droite." +
                  cadre_texte("Legende", "G_haut", "0cm", "0cm", "4.4cm", "3.6cm",
                              p(image("Photo", "4cm", "2.5cm", "G_car") + "<text:line-break/>Illustration 1 : le préau", "Standard")))
                + prose(3, 1) +
                p("Une note alignée en bas de son paragraphe." +
                  cadre_texte("Bas", "G_bas", "0cm", "0cm", "5cm", "1cm", p("Aligné en bas", "Standard")) + paragraphe(4))
                + prose(2, 2),
                auto=AUTO_OBJETS))

    ajoute("lo-image-repetee", "la même image montrée trois fois (une seule partie dans le paquet)",
           fodt(p("Logo " + image("Logo1", "2cm", "1.25cm", "G_car") + " et encore " + image("Logo2", "2cm", "1.25cm", "G_car"))
                + prose(1) + p("Et une troisième fois : " + image("Logo3", "2cm", "1.25cm", "G_car")),
                auto=AUTO_OBJETS))

    # A list numbered again from 10 and continued after an interruption by another list (written
    # as a w:num with a start override, then items of another w:num of the same definition), and
    # a plan of two levels (A., A.1).
    def item(t, style="P_num", debut=None):
        d = f' text:start-value="{debut}"' if debut else ""
        return f'<text:list-item{d}><text:p text:style-name="{style}">{t}</text:p></text:list-item>'

    def partie(t, points):
        return (f'<text:list-item><text:p text:style-name="P_plan">{t}</text:p><text:list>'
                + "".join(item(x, "P_plan") for x in points) + "</text:list></text:list-item>")

    ajoute("lo-listes-reprises", "une liste numérotée reprise à 10 puis continuée après une interruption par une autre liste de même définition, et un plan à deux niveaux (A., A.1)",
           fodt("\n".join([
               p("Points repris de la séance précédente :"),
               '<text:list xml:id="liste10" text:style-name="L2">' + item("le budget de l’année", debut=10) + item("les travaux du préau") + "</text:list>",
               p("Après une interruption de séance :"),
               '<text:list text:continue-list="liste10" text:style-name="L2">' + item("la fête de juin") + item("les questions diverses") + "</text:list>",
               p("Plan du rapport :"),
               '<text:list text:style-name="L3">' + partie("Les comptes", ["les dépenses", "les recettes"])
               + partie("Les projets", ["le préau"]) + "</text:list>",
               prose(1)]),
               auto=AUTO_LISTES + AUTO_PLAN + '<style:style style:name="P_num" style:family="paragraph" style:parent-style-name="Standard" style:list-style-name="L2"/>'))

    # Objects as a letter holds them: an address in a frame that grows with its text and has no
    # inner margins, the subject line underlined by a drawn line, a rule drawn in the header; and
    # three shapes anchored to a paragraph at the foot of the page.
    adresse = "".join(p(l, "Standard") for l in ("Monsieur Paul Girard", "Direction des achats", "15 rue Nationale", "37000 Tours"))
    ajoute("lo-lettre-objets", "une lettre : l’adresse dans un cadre sans marges intérieures qui s’agrandit avec son texte, la ligne d’objet soulignée par un trait dessiné, un filet dessiné dans l’en-tête",
           fodt("\n".join([
               p("Cabinet Morel", "Standard"), p("8 avenue Foch", "Standard"),
               p('<draw:frame draw:style-name="G_adresse" draw:name="Adresse" text:anchor-type="paragraph" svg:x="9cm" svg:y="1.5cm" svg:width="7cm" fo:min-height="1cm">'
                 '<draw:text-box fo:min-height="1cm">' + adresse + "</draw:text-box></draw:frame>75016 Paris", "Standard")]
               + [p("", "Standard")] * 6 + [
               p("<text:span text:style-name=\"T_gras\">Objet : votre commande n° 2024-118</text:span>"
                 '<draw:line draw:style-name="G_trait" text:anchor-type="paragraph" svg:x1="0cm" svg:y1="0.55cm" svg:x2="8cm" svg:y2="0.55cm"/>', "Standard"),
               p("Monsieur,"), prose(2),
               p("Veuillez agréer, Monsieur, nos salutations distinguées.")]),
               auto=AUTO_TRAITS + '<style:style style:name="T_gras" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>',
               mises_en_page=mise_en_page("pm1", entete=True),
               maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="Header">'
                       '<draw:line draw:style-name="G_trait" text:anchor-type="paragraph" svg:x1="0cm" svg:y1="0.6cm" svg:x2="17cm" svg:y2="0.6cm"/>'
                       "Cabinet Morel — Service des achats</text:p></style:header></style:master-page>"))

    fleche = ('<draw:custom-shape draw:style-name="G_forme" text:anchor-type="paragraph" svg:x="9cm" svg:y="0.5cm" svg:width="3.5cm" svg:height="2cm">'
              '<draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="right-arrow" draw:modifiers="16200 5400" '
              'draw:enhanced-path="M 0 ?f1 L ?f0 ?f1 ?f0 0 21600 10800 ?f0 21600 ?f0 ?f2 0 ?f2 Z N">'
              '<draw:equation draw:name="f0" draw:formula="$0 "/><draw:equation draw:name="f1" draw:formula="$1 "/>'
              '<draw:equation draw:name="f2" draw:formula="21600-$1 "/></draw:enhanced-geometry></draw:custom-shape>')
    ajoute("lo-formes-pied", "trois formes (rectangle, ellipse, flèche) ancrées à un paragraphe au pied de la première page",
           fodt(prose(12) + p('<draw:rect draw:style-name="G_forme" text:anchor-type="paragraph" svg:x="0cm" svg:y="0.5cm" svg:width="3.5cm" svg:height="2cm"/>'
                              '<draw:ellipse draw:style-name="G_forme" text:anchor-type="paragraph" svg:x="4.5cm" svg:y="0.5cm" svg:width="3.5cm" svg:height="2cm"/>'
                              + fleche + "Trois formes sous ce paragraphe.") + prose(3, 2),
                auto=AUTO_TRAITS))

    ajoute("lo-images-ligne", "une ligne de trois images dans le texte au pied de la première page",
           fodt(prose(11) + p(image("I1", "5cm", "3.1cm") + " " + image("I2", "5cm", "3.1cm") + " " + image("I3", "5cm", "3.1cm"), "Standard")
                + prose(2)))

    # ----- what a received document holds that the pages do not show -----
    ajoute("lo-proprietes", "propriétés du document (titre, sujet, auteur, mots-clés, dates, une propriété personnalisée), le titre et le sujet dans des champs du texte et de l’en-tête",
           fodt(h("Rapport") + p("Titre : <text:title>Rapport annuel du comité</text:title> ; sujet : "
                                 "<text:subject>Bilan de l’exercice</text:subject>.") + prose(2),
                mises_en_page=mise_en_page("pm1", entete=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="Header">'
                        'Document : <text:title>Rapport annuel du comité</text:title></text:p></style:header></style:master-page>',
                meta="<dc:title>Rapport annuel du comité</dc:title><dc:subject>Bilan de l’exercice</dc:subject>"
                     "<dc:description>Version envoyée au conseil</dc:description><meta:keyword>bilan</meta:keyword><meta:keyword>comptes</meta:keyword>"
                     "<meta:initial-creator>Anne Martin</meta:initial-creator><dc:creator>Paul Durand</dc:creator>"
                     "<meta:creation-date>2019-04-02T08:15:00</meta:creation-date><dc:date>2024-01-10T17:00:00</dc:date>"
                     '<dc:language>fr-FR</dc:language><meta:user-defined meta:name="Client" meta:value-type="string">Dupont SA</meta:user-defined>'))

    ajoute("lo-note-marque", "une note appelée par son propre signe (*) entre deux notes numérotées",
           fodt(p("Le rapport" + note(1, "Publié en janvier.") + " cite une source"
                  + '<text:note text:id="ftnm" text:note-class="footnote"><text:note-citation text:label="*">*</text:note-citation>'
                    '<text:note-body><text:p text:style-name="Footnote">Une note à son propre signe.</text:p></text:note-body></text:note>'
                  + " et une enquête" + note(2, "Menée auprès de 300 adhérents.") + ".") + prose(2)))

    ajoute("lo-non-lus", "paragraphes ombrés, un paragraphe de droite à gauche, un texte vertical de case, une modification de mise en forme suivie",
           fodt('<text:tracked-changes text:track-changes="true">'
                '<text:changed-region xml:id="ct1" text:id="ct1"><text:format-change><office:change-info><dc:creator>Anne Leroy</dc:creator>'
                '<dc:date>2024-02-01T09:00:00</dc:date></office:change-info></text:format-change></text:changed-region></text:tracked-changes>'
                + p("for i in range(3):", "P_fond") + p("    print(i)", "P_fond")
                + p("مرحبا بكم في الاجتماع", "P_rtl")
                + p('<text:change-start text:change-id="ct1"/><text:span text:style-name="T_gras">Ce passage est passé en gras</text:span>'
                    '<text:change-end text:change-id="ct1"/> ; le reste non.')
                + '<table:table table:name="TV" table:style-name="TV"><table:table-column table:style-name="TVa"/><table:table-column table:style-name="TVb"/>'
                  '<table:table-row table:style-name="TVl"><table:table-cell table:style-name="TVv" office:value-type="string"><text:p>Vertical</text:p></table:table-cell>'
                  f'<table:table-cell table:style-name="Tc" office:value-type="string"><text:p>{paragraphe(2)}</text:p></table:table-cell></table:table-row></table:table>'
                + prose(1),
                auto='<style:style style:name="P_fond" style:family="paragraph" style:parent-style-name="Standard">'
                     '<style:paragraph-properties fo:background-color="#e7e6e6"/><style:text-properties style:font-name="Liberation Mono"/></style:style>'
                     '<style:style style:name="P_rtl" style:family="paragraph" style:parent-style-name="Standard">'
                     '<style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="end"/></style:style>'
                     '<style:style style:name="T_gras" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>'
                     '<style:style style:name="TV" style:family="table"><style:table-properties style:width="17cm" table:align="margins"/></style:style>'
                     '<style:style style:name="TVa" style:family="table-column"><style:table-column-properties style:column-width="3cm"/></style:style>'
                     '<style:style style:name="TVb" style:family="table-column"><style:table-column-properties style:column-width="14cm"/></style:style>'
                     '<style:style style:name="TVl" style:family="table-row"><style:table-row-properties style:min-row-height="3cm"/></style:style>'
                     '<style:style style:name="TVv" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" '
                     'fo:border="0.5pt solid #000000" style:writing-mode="tb-rl"/></style:style>'
                     '<style:style style:name="Tc" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/></style:style>'))

    ajoute("lo-controles", "contrôles de contenu : une liste déroulante et un texte à remplir dans un paragraphe",
           fodt(p('Couleur choisie : <loext:content-control loext:dropdown="true">'
                  '<loext:list-item loext:display-text="Rouge" loext:value="Rouge"/><loext:list-item loext:display-text="Vert" loext:value="Vert"/>'
                  'Vert</loext:content-control>. Nom du client : <loext:content-control loext:showing-place-holder="true">'
                  'Cliquez ici pour entrer du texte.</loext:content-control>') + prose(1)))

    ajoute("lo-section-vide", "un titre vide qui ne porte que la fin d’une section, avant une section en deux colonnes",
           fodt(prose(2) + h("") + '<text:section text:style-name="Sect2" text:name="Deux">' + prose(4, 3) + "</text:section>" + prose(1),
                auto='<style:style style:name="Sect2" style:family="section"><style:section-properties text:dont-balance-text-columns="false">'
                     '<style:columns fo:column-count="2" fo:column-gap="0.5cm"/></style:section-properties></style:style>'))

    def tableau_deux_colonnes(nom, style, lignes=3):
        cellule = '<table:table-cell office:value-type="string"><text:p text:style-name="Table_20_Contents">{}</text:p></table:table-cell>'
        return (f'<table:table table:name="{nom}" table:style-name="{style}"><table:table-column table:number-columns-repeated="2"/>'
                + "".join(f'<table:table-row>{cellule.format(f"Ligne {i + 1}")}{cellule.format(f"Valeur {10 * (i + 1)}")}</table:table-row>'
                          for i in range(lignes))
                + "</table:table>")

    def entete(texte):
        return f'<text:p text:style-name="Header">{texte}</text:p>'

    ajoute("lo-sections-sommaire-tableaux",
           "quatre sections, chacune avec son en-tête : la page de titre (en-tête de première page à part) finit avec sa table des matières, "
           "dont le dernier paragraphe porte la fin de section ; la deuxième finit par un paragraphe vide juste avant un tableau, "
           "la troisième par un paragraphe vide juste après un tableau",
           fodt("\n".join([h("Manuel d’utilisation"), p("Édition de mars 2024"),
                           TOC_DEBUT + '<text:p text:style-name="Contents_20_1">Premier chapitre<text:tab/>2</text:p>'
                           '<text:p text:style-name="Contents_20_1">Tableaux<text:tab/>3</text:p>'
                           '<text:p text:style-name="Contents_20_1">Annexe<text:tab/>4</text:p></text:index-body></text:table-of-content>',
                           '<text:h text:style-name="H_corps" text:outline-level="1">Premier chapitre</text:h>', prose(3), p(""),
                           tableau_deux_colonnes("T1", "Tab1"), tableau_deux_colonnes("T2", "Tab2"),
                           '<text:h text:style-name="H_annexe" text:outline-level="1">Annexe</text:h>', prose(2, 1)]),
                styles=TOC_STYLES,
                auto=TOC_AUTO
                + '<style:style style:name="Tab1" style:family="table" style:master-page-name="Tableaux"><style:table-properties style:width="17cm" table:align="margins"/></style:style>'
                '<style:style style:name="Tab2" style:family="table"><style:table-properties style:width="17cm" table:align="margins"/></style:style>'
                '<style:style style:name="H_corps" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="Corps"/>'
                '<style:style style:name="H_annexe" style:family="paragraph" style:parent-style-name="Heading_20_1" style:master-page-name="Annexe"/>',
                mises_en_page=mise_en_page("pm1", entete=True),
                maitres='<style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header>' + entete("Manuel — sommaire")
                        + '</style:header><style:header-first>' + entete("Manuel d’utilisation") + '</style:header-first></style:master-page>'
                        '<style:master-page style:name="Corps" style:page-layout-name="pm1"><style:header>' + entete("Premier chapitre")
                        + '</style:header></style:master-page>'
                        '<style:master-page style:name="Tableaux" style:page-layout-name="pm1"><style:header>' + entete("Tableaux")
                        + '</style:header></style:master-page>'
                        '<style:master-page style:name="Annexe" style:page-layout-name="pm1"><style:header>' + entete("Annexe")
                        + '</style:header></style:master-page>'))

    def case(texte, portee=1):
        etendue = f' table:number-columns-spanned="{portee}"' if portee > 1 else ""
        return (f'<table:table-cell table:style-name="TE.c" office:value-type="string"{etendue}><text:p text:style-name="Table_20_Contents">{texte}</text:p>'
                "</table:table-cell>" + "<table:covered-table-cell/>" * (portee - 1))

    ajoute("lo-tableau-colonne-etroite",
           "un tableau dont les bords de cases ne tombent pas l’un sous l’autre d’une ligne à l’autre : sa grille a une colonne de 22 twips",
           fodt("\n".join([p("Nomenclature :"),
                           '<table:table table:name="TE" table:style-name="TE">'
                           + "".join(f'<table:table-column table:style-name="TE.{c}"/>' for c in "ABCD")
                           + "<table:table-row>" + case("N°", 2) + case("Article") + case("Description") + "</table:table-row>"
                           + "<table:table-row>" + case("") + case("1") + case("Vis") + case("Vis à bois, tête fraisée") + "</table:table-row>"
                           + "<table:table-row>" + case("2", 2) + case("Écrou") + case("Écrou hexagonal M6") + "</table:table-row></table:table>",
                           prose(1)]),
                auto='<style:style style:name="TE" style:family="table"><style:table-properties style:width="17cm" table:align="margins"/></style:style>'
                + "".join(f'<style:style style:name="TE.{c}" style:family="table-column"><style:table-column-properties style:column-width="{w}"/></style:style>'
                          for c, w in zip("ABCD", ("0.002cm", "1.748cm", "4.5cm", "10.75cm")))
                + '<style:style style:name="TE.c" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/></style:style>'))

    return docs


AUTO_PLAN = """
  <style:style style:name="P_plan" style:family="paragraph" style:parent-style-name="Standard" style:list-style-name="L3"/>
  <text:list-style style:name="L3">
   <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="A">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
     <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
    </style:list-level-properties>
   </text:list-level-style-number>
   <text:list-level-style-number text:level="2" style:num-format="1" text:display-levels="2">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
     <style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="2.54cm" fo:text-indent="-1.016cm" fo:margin-left="2.54cm"/>
    </style:list-level-properties>
   </text:list-level-style-number>
  </text:list-style>
"""

AUTO_TRAITS = (
    '<style:style style:name="G_forme" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#729fcf" svg:stroke-color="#3465a4" '
    'style:wrap="run-through" style:run-through="foreground" style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>'
    '<style:style style:name="G_trait" style:family="graphic"><style:graphic-properties draw:stroke="solid" svg:stroke-color="#1f3864" svg:stroke-width="0.05cm" '
    'style:wrap="run-through" style:run-through="foreground" style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>'
    '<style:style style:name="G_adresse" style:family="graphic"><style:graphic-properties fo:border="none" fo:padding="0cm" draw:fill="none" style:wrap="none" '
    'style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>')

AUTO_OBJETS = (
    '<style:style style:name="G_car" style:family="graphic"><style:graphic-properties style:vertical-pos="top" style:vertical-rel="baseline"/></style:style>'
    '<style:style style:name="G_decale" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:vertical-pos="from-top" style:vertical-rel="paragraph" '
    'style:horizontal-pos="from-left" style:horizontal-rel="paragraph" fo:border="0.5pt solid #000000" fo:padding="0.1cm" fo:background-color="#ffffff"/></style:style>'
    '<style:style style:name="G_haut" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:vertical-pos="top" style:vertical-rel="paragraph" '
    'style:horizontal-pos="right" style:horizontal-rel="paragraph" fo:border="0.5pt solid #000000" fo:padding="0.1cm" fo:background-color="#ffffff"/></style:style>'
    '<style:style style:name="G_bas" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:vertical-pos="bottom" style:vertical-rel="paragraph" '
    'style:horizontal-pos="center" style:horizontal-rel="paragraph" fo:border="0.5pt solid #000000" fo:background-color="#ffffff"/></style:style>')


def cadre_texte(nom, style, x, y, largeur, hauteur, contenu):
    """A text frame anchored to its paragraph (LibreOffice writes it as a text box)."""
    return (f'<draw:frame draw:style-name="{style}" draw:name="{nom}" text:anchor-type="paragraph" svg:x="{x}" svg:y="{y}" '
            f'svg:width="{largeur}" svg:height="{hauteur}"><draw:text-box>{contenu}</draw:text-box></draw:frame>')


def formule(nom, starmath, mathml, largeur, hauteur="0.6cm"):
    """A formula object in the line (LibreOffice writes it as m:oMath)."""
    return (f'<draw:frame draw:style-name="G_car" draw:name="{nom}" text:anchor-type="as-char" svg:width="{largeur}" svg:height="{hauteur}">'
            f'<draw:object><math xmlns="http://www.w3.org/1998/Math/MathML" display="block"><semantics><mrow>{mathml}</mrow>'
            f'<annotation encoding="StarMath 5.0">{starmath}</annotation></semantics></math></draw:object></draw:frame>')


def graphique_barres():
    """A bar chart object of three values in the line (LibreOffice writes it as c:chart)."""
    espaces = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
               'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
               'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
               'xmlns:xlink="http://www.w3.org/1999/xlink"')
    lignes = "".join(f'<table:table-row><table:table-cell office:value-type="string"><text:p>{a}</text:p></table:table-cell>'
                     f'<table:table-cell office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell></table:table-row>'
                     for a, v in (("2022", 12), ("2023", 18), ("2024", 15)))
    return ('<draw:frame draw:style-name="G_car" draw:name="Graphique1" text:anchor-type="as-char" svg:width="12cm" svg:height="7cm"><draw:object>'
            f'<office:document office:mimetype="application/vnd.oasis.opendocument.chart" office:version="1.3" {espaces}>'
            '<office:body><office:chart><chart:chart svg:width="12cm" svg:height="7cm" chart:class="chart:bar">'
            '<chart:plot-area table:cell-range-address="local-table.$A$1:.$B$4" chart:data-source-has-labels="both">'
            '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="local-table.$A$2:.$A$4"/></chart:axis>'
            '<chart:axis chart:dimension="y" chart:name="primary-y"/>'
            '<chart:series chart:values-cell-range-address="local-table.$B$2:.$B$4" chart:label-cell-address="local-table.$B$1" chart:class="chart:bar">'
            '<chart:data-point chart:repeated="3"/></chart:series></chart:plot-area>'
            '<table:table table:name="local-table"><table:table-header-columns><table:table-column/></table:table-header-columns>'
            '<table:table-columns><table:table-column/></table:table-columns>'
            '<table:table-header-rows><table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>Ventes</text:p></table:table-cell></table:table-row></table:table-header-rows>'
            f'<table:table-rows>{lignes}</table:table-rows></table:table></chart:chart></office:chart></office:body></office:document>'
            '</draw:object></draw:frame>')
