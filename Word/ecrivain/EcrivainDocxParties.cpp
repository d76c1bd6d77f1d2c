// Header, footer, footnotes, comments (with their resolved state) and settings
// parts of the .docx writer.
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/UnitesDocx.h"
#include "Word/modele/AttributsVL.h"

#include <algorithm>

namespace EcrivainDocx {

namespace {

// The two separator notes that open a notes part (genre "footnote" or "endnote").
QString separateursNotes(const QString &genre)
{
    // Ids -1 and 0 belong to the separators, which is why idNote must give real notes ids from 1
    // up. notesReglagesXML names the same two ids in the settings, so the three places change
    // together.
    QString x;
    for (const auto &[type, id] : {std::pair{"separator", "-1"}, std::pair{"continuationSeparator", "0"}})
        x += QLatin1String("<w:") + genre + QLatin1String(" w:type=\"") + QLatin1String(type) + QLatin1String("\" w:id=\"")
            + QLatin1String(id)
            + QLatin1String("\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:")
            + QLatin1String(type) + QLatin1String("/></w:r></w:p></w:") + genre + QLatin1Char('>');
    return x;
}

} // namespace

// Absent or empty text writes no part, leaves `references` as it was and returns an empty id.
// Otherwise ecrireMarge writes the part first, because the reference needs its relation id: genre
// "header", type "default" and id "rId5" add <w:headerReference w:type="default" r:id="rId5"/>. A
// genre other than "header" is written as a footer part.
QString Redaction::ecrireEnTeteOuPied(const std::optional<AttributedString> &texte, const QString &genre,
                                      const QString &typeReference, int numero, double largeur, QString &references,
                                      Partie &partieDocument)
{
    if (!texte || texte->length() == 0)
        return QString();
    const QString id = ecrireMarge(*texte, genre == QLatin1String("header"), numero, largeur, partieDocument);
    references += QLatin1String("<w:") + genre + QLatin1String("Reference w:type=\"") + typeReference
        + QLatin1String("\" r:id=\"") + id + QLatin1String("\"/>");
    return id;
}

// The file name is made of the genre and `numero` alone, so two headers of one document need
// different numbers: entete with 2 gives word/header2.xml with the root w:hdr. The id returned
// belongs to the document's relations, not to those of the new part.
QString Redaction::ecrireMarge(const AttributedString &texte, bool entete, int numero, double largeur,
                               Partie &partieDocument)
{
    const QString genre = entete ? QStringLiteral("header") : QStringLiteral("footer");
    const QString fichier = genre + QString::number(numero) + QLatin1String(".xml");
    const QString racine = entete ? QStringLiteral("hdr") : QStringLiteral("ftr");
    // Links and pictures of this text are recorded in a Partie of its own, since a relation id is
    // looked up in the .rels file beside the part that uses it.
    Partie partie;
    Contexte contexte;
    contexte.styleParDefaut = styleEcrit(entete ? QStringLiteral("Header") : QStringLiteral("Footer"));
    contexte.largeur = largeur;
    // Outside the body, segments carry no comment and no comment range is written.
    contexte.corps = false;
    const std::vector<Paragraphe> paragraphes = decouperParagraphes(texte);
    QString contenu = ecrireBlocs(texte, paragraphes, 0, int(paragraphes.size()), 0, partie, contexte);
    // A header or footer must hold at least one block, so empty content becomes an empty
    // paragraph.
    if (contenu.isEmpty())
        contenu = QStringLiteral("<w:p/>");
    QString x = xmlEntete();
    x += QLatin1String("<w:") + racine + QLatin1Char(' ') + espacesDeNoms() + QLatin1Char('>') + contenu
        + QLatin1String("</w:") + racine + QLatin1Char('>');
    parties.push_back({QLatin1String("word/") + fichier, x, genre});
    // Tested after ecrireBlocs, which fills `partie` as it writes; a part without relations gets
    // no .rels file.
    if (!partie.estVide())
        parties.push_back({QLatin1String("word/_rels/") + fichier + QLatin1String(".rels"), partie.xml(), QString()});
    return partieDocument.ajouter(genre, fichier);
}

// Prepares what the calls and the notes are written from: marks, order and ids. It has to run
// before the body and before ecrireNotes, since contenuSegment reads marquesNotes and idNote, and
// ecrireNotes goes through notesDansLOrdre.
void Redaction::numeroterNotes()
{
    idsNotes.clear();
    marquesNotes.clear();
    doc.corps.enumerateAttribute(AttributsVL::appelNote(), doc.corps.fullRange(), 0,
                                 [&](const AttributeValue &v, Range r, bool &) {
                                     // A negative key is a note with its own mark, and the
                                     // characters of its first call are that mark. contenuSegment
                                     // compares them with the start of the note's text to
                                     // recognise the mark there.
                                     if (v.isInt() && v.toInt() < 0 && !marquesNotes.contains(int(v.toInt())))
                                         marquesNotes.insert(int(v.toInt()), doc.corps.string().mid(r.location, r.length));
                                 });
    notesDansLOrdre = ordreNotes();
    // Keys are sorted, so a first key above 0 means that all of them can serve as ids; idsNotes
    // then stays empty and idNote returns the key itself.
    if (doc.notes.isEmpty() || doc.notes.firstKey() > 0)
        return;
    // With a key of 0 or less, all notes are renumbered from 1 in writing order, as such a key
    // would fall on a separator's id or below. The order 1, -1, 2 gives key 1 the id 1, key -1 the
    // id 2 and key 2 the id 3.
    for (qsizetype i = 0; i < notesDansLOrdre.size(); ++i)
        idsNotes.insert(notesDansLOrdre[i], int(i) + 1);
}

// Once idsNotes is filled, the key must be one of doc.notes: an absent one would give 0, the id of
// a separator.
int Redaction::idNote(int cle) const
{
    return idsNotes.isEmpty() ? cle : idsNotes.value(cle);
}

// Numbered notes keep their ascending keys, and each note with its own mark is put before the
// first note called after it. With 1 called at 10, -1 at 20, 2 at 30 and -2 at 40, the list starts
// as 1, 2; -1 goes before 2, and -2 finds no later call and goes last: 1, -1, 2, -2.
QList<int> Redaction::ordreNotes() const
{
    QList<int> ordre;
    QList<int> propres; // with a mark of their own: 0, -1, -2…
    for (auto it = doc.notes.keyBegin(); it != doc.notes.keyEnd(); ++it)
        (*it > 0 ? ordre : propres).push_back(*it);
    if (propres.isEmpty())
        return ordre;
    // The keys came in ascending order (-2, -1, 0); reversed, they are placed as 0, -1, -2, which
    // is also the order in which uncalled ones end up.
    std::reverse(propres.begin(), propres.end());
    // Where each note is first called in the body.
    QHash<int, qsizetype> premierAppel;
    doc.corps.enumerateAttribute(AttributsVL::appelNote(), doc.corps.fullRange(), 0,
                                 [&](const AttributeValue &v, Range r, bool &) {
                                     // The first call alone decides the place; later calls of the
                                     // same note do not move it.
                                     if (v.isInt() && !premierAppel.contains(int(v.toInt())))
                                         premierAppel.insert(int(v.toInt()), r.location);
                                 });
    for (int cle : std::as_const(propres)) {
        // The end of the list is the default, for a note that is not called in the body or that
        // has no later note after it.
        qsizetype i = ordre.size();
        if (premierAppel.contains(cle)) {
            const qsizetype appel = premierAppel.value(cle);
            // Notes already in the list without a call in the body have no position to compare and
            // are passed over. Own-mark notes inserted earlier take part in the comparison, so
            // they are ordered among themselves too.
            for (qsizetype j = 0; j < ordre.size(); ++j)
                if (premierAppel.contains(ordre[j]) && premierAppel.value(ordre[j]) > appel) {
                    i = j;
                    break;
                }
        }
        ordre.insert(i, cle);
    }
    return ordre;
}

// Writes footnotes.xml from notesDansLOrdre, so numeroterNotes must have run. One Partie gathers
// the relations of all the notes, because they share one file.
void Redaction::ecrireNotes(double largeur, Partie &partieDocument)
{
    Partie partie;
    QString x = xmlEntete();
    x += QLatin1String("<w:footnotes ") + espacesDeNoms() + QLatin1Char('>');
    x += separateursNotes(QStringLiteral("footnote"));
    for (int cle : std::as_const(notesDansLOrdre)) {
        // Used without a test for the end: the keys were taken from doc.notes, which must not
        // change between numbering and writing.
        const auto it = doc.notes.constFind(cle);
        Contexte contexte;
        contexte.styleParDefaut = styleEcrit(QStringLiteral("FootnoteText"));
        // This is the key, not the written id: contenuSegment compares it with the digits that
        // open the note's text and writes w:footnoteRef in their place.
        contexte.note = it.key();
        contexte.largeur = largeur;
        contexte.corps = false;
        const std::vector<Paragraphe> paragraphes = decouperParagraphes(it.value());
        QString contenu = ecrireBlocs(it.value(), paragraphes, 0, int(paragraphes.size()), 0, partie, contexte);
        // The content of a note has to end with a paragraph; an empty one is added when it does
        // not.
        if (!finitParUnParagraphe(contenu))
            contenu += QLatin1String("<w:p/>");
        x += QLatin1String("<w:footnote w:id=\"") + QString::number(idNote(it.key())) + QLatin1String("\">") + contenu
            + QLatin1String("</w:footnote>");
    }
    x += QLatin1String("</w:footnotes>");
    parties.push_back({QStringLiteral("word/footnotes.xml"), x, QStringLiteral("footnotes")});
    if (!partie.estVide())
        parties.push_back({QStringLiteral("word/_rels/footnotes.xml.rels"), partie.xml(), QString()});
    partieDocument.ajouter(QStringLiteral("footnotes"), QStringLiteral("footnotes.xml"));
}

void Redaction::ecrireNotesFin(double largeur, Partie &partieDocument)
{
    Partie partie;
    // The endnotes called in the text, and those their texts call.
    QMap<int, QString> ecrites;
    // Writing a note can add further ids, so passes go on until one finds nothing new. If the text
    // calls 2 and 5 and note 5 calls 3, the first pass writes 2 and 5, the second writes 3 and the
    // third stops. Notes calling one another end too, as a written id is not taken again.
    for (;;) {
        // The ids are copied out first because ecrireBlocs may insert into notesFinAppelees, which
        // must not happen while it is being iterated.
        QList<int> aEcrire;
        for (int id : std::as_const(notesFinAppelees))
            if (!ecrites.contains(id))
                aEcrire.append(id);
        if (aEcrire.isEmpty())
            break;
        // The set has no dependable order; sorting makes the drawing, revision and relation
        // numbers taken during writing come out alike for the same document.
        std::sort(aEcrire.begin(), aEcrire.end());
        for (int id : aEcrire) {
            const AttributedString texte = doc.conserve->notesFin.value(id);
            Contexte contexte;
            // Inside its own text, a call of this same id is the note's mark, written as
            // w:endnoteRef instead of a reference.
            contexte.noteFin = id;
            contexte.largeur = largeur;
            contexte.corps = false;
            const std::vector<Paragraphe> paragraphes = decouperParagraphes(texte);
            QString contenu = ecrireBlocs(texte, paragraphes, 0, int(paragraphes.size()), 0, partie, contexte);
            if (!finitParUnParagraphe(contenu))
                contenu += QLatin1String("<w:p/>");
            ecrites.insert(id, QLatin1String("<w:endnote w:id=\"") + QString::number(id) + QLatin1String("\">") + contenu
                                   + QLatin1String("</w:endnote>"));
        }
    }
    QString x = xmlEntete();
    x += QLatin1String("<w:endnotes ") + espacesDeNoms() + QLatin1Char('>');
    x += separateursNotes(QStringLiteral("endnote"));
    // The map yields the notes by increasing id, whatever pass wrote them: 2, 3, 5 in the example
    // above.
    for (const QString &note : std::as_const(ecrites))
        x += note;
    x += QLatin1String("</w:endnotes>");
    parties.push_back({QStringLiteral("word/endnotes.xml"), x, QStringLiteral("endnotes")});
    if (!partie.estVide())
        parties.push_back({QStringLiteral("word/_rels/endnotes.xml.rels"), partie.xml(), QString()});
    partieDocument.ajouter(QStringLiteral("endnotes"), QStringLiteral("endnotes.xml"));
}

// Comment 5 gives "10000005" and comment 26 gives "1000001A": eight hexadecimal digits, not zero
// even for id 0. commentairesXML and commentairesEtendusXML must both take it from here, as this
// value is what ties a comment to its extended entry.
static QString paraIdCommentaire(int id)
{
    return QString::asprintf("%08X", unsigned(quint32(id) + 268435456u));
}

QString Redaction::commentairesXML() const
{
    QString x = xmlEntete();
    x += QLatin1String("<w:comments ") + espacesDeNoms() + QLatin1Char('>');
    // Lists the comments recorded in commentairesEcrits by now, so the body has to be written
    // before. An id without a comment in the document is skipped, and commentairesEtendusXML skips
    // it likewise.
    for (int id : commentairesEcrits) {
        const auto it = doc.commentaires.constFind(id);
        if (it == doc.commentaires.constEnd())
            continue;
        const Commentaire &c = it.value();
        x += QLatin1String("<w:comment w:id=\"") + QString::number(id) + QLatin1String("\" w:author=\"")
            + echapperXML(c.auteur, true) + QLatin1Char('"');
        // An invalid date, or one not later than Revision::passeLointain(), leaves the attribute
        // out.
        if (!datePasseLointain(c.date))
            x += QLatin1String(" w:date=\"") + dateISO(c.date) + QLatin1Char('"');
        if (!c.initiales.isEmpty())
            x += QLatin1String(" w:initials=\"") + echapperXML(c.initiales, true) + QLatin1Char('"');
        x += QLatin1Char('>');
        // One paragraph per line. An empty text still splits into one empty line, so the comment
        // gets a paragraph that is both first and last and carries the annotation mark as well as
        // the paraId.
        const QStringList lignes = c.texte.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            x += QLatin1String("<w:p");
            // The extended part refers to a comment by the paraId of its last paragraph, so the
            // earlier paragraphs have none.
            if (i == lignes.size() - 1)
                x += QLatin1String(" w14:paraId=\"") + paraIdCommentaire(id) + QLatin1String("\" w14:textId=\"77777777\"");
            x += QLatin1Char('>');
            if (i == 0)
                x += QLatin1String("<w:r><w:annotationRef/></w:r>");
            x += QLatin1String("<w:r>") + texteDeSegment(lignes[i], false, false) + QLatin1String("</w:r></w:p>");
        }
        x += QLatin1String("</w:comment>");
    }
    x += QLatin1String("</w:comments>");
    return x;
}

QString Redaction::commentairesEtendusXML() const
{
    QString x = xmlEntete();
    x += QLatin1String("<w15:commentsEx ") + espacesDeNoms() + QLatin1Char('>');
    for (int id : commentairesEcrits) {
        const auto it = doc.commentaires.constFind(id);
        if (it == doc.commentaires.constEnd())
            continue;
        // The attribute's closing quote is left to the next piece, which opens with it, whether
        // that is the parent's attribute or w15:done.
        x += QLatin1String("<w15:commentEx w15:paraId=\"") + paraIdCommentaire(id);
        // A parent that was not written has no paraId to point to; its reply is then written
        // without a parent.
        if (it->reponse && it->parent
            && std::find(commentairesEcrits.begin(), commentairesEcrits.end(), *it->parent) != commentairesEcrits.end())
            x += QLatin1String("\" w15:paraIdParent=\"") + paraIdCommentaire(*it->parent);
        x += QLatin1String("\" w15:done=\"") + (it->resolu ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1String("\"/>");
    }
    x += QLatin1String("</w15:commentsEx>");
    return x;
}

namespace {

// The order of w:settings' children in the format's schema (those a received package may hold).
constexpr const char *OrdreReglages[] = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime",
    "doNotDisplayPageBoundaries", "displayBackgroundShape", "printPostScriptOverText",
    "printFractionalCharacterWidth", "printFormsData", "embedTrueTypeFonts", "embedSystemFonts",
    "saveSubsetFonts", "saveFormsData", "mirrorMargins", "alignBordersAndEdges",
    "bordersDoNotSurroundHeader", "bordersDoNotSurroundFooter", "gutterAtTop", "hideSpellingErrors",
    "hideGrammaticalErrors", "activeWritingStyle", "proofState", "formsDesign", "attachedTemplate",
    "linkStyles", "stylePaneFormatFilter", "stylePaneSortMethod", "documentType", "mailMerge",
    "revisionView", "trackRevisions", "doNotTrackMoves", "doNotTrackFormatting", "documentProtection",
    "autoFormatOverride", "styleLockTheme", "styleLockQFSet", "defaultTabStop", "autoHyphenation",
    "consecutiveHyphenLimit", "hyphenationZone", "doNotHyphenateCaps", "showEnvelope", "summaryLength",
    "clickAndTypeStyle", "defaultTableStyle", "evenAndOddHeaders", "bookFoldRevPrinting",
    "bookFoldPrinting", "bookFoldPrintingSheets", "drawingGridHorizontalSpacing",
    "drawingGridVerticalSpacing", "displayHorizontalDrawingGridEvery", "displayVerticalDrawingGridEvery",
    "doNotUseMarginsForDrawingGridOrigin", "drawingGridHorizontalOrigin", "drawingGridVerticalOrigin",
    "doNotShadeFormData", "noPunctuationKerning", "characterSpacingControl", "printTwoOnOne",
    "strictFirstAndLastChars", "noLineBreaksAfter", "noLineBreaksBefore", "savePreviewPicture",
    "doNotValidateAgainstSchema", "saveInvalidXml", "ignoreMixedContent", "alwaysShowPlaceholderText",
    "doNotDemarcateInvalidXml", "saveXmlDataOnly", "useXSLTWhenSaving", "saveThroughXslt", "showXMLTags",
    "alwaysMergeEmptyNamespace", "updateFields", "hdrShapeDefaults", "footnotePr", "endnotePr", "compat",
    "docVars", "rsids", "mathPr", "attachedSchema", "themeFontLang", "clrSchemeMapping",
    "doNotIncludeSubdocsInStats", "doNotAutoCompressPictures", "forceUpgrade", "captions",
    "readModeInkLockDown", "smartTagType", "schemaLibrary", "shapeDefaults", "doNotEmbedSmartTags",
    "decimalSymbol", "listSeparator"};

// The rank is the index in OrdreReglages: "view" gives 1 and "zoom" gives 2. A name the table does
// not hold, such as one from another namespace, gives -1.
int rangReglage(const QString &nom)
{
    for (int i = 0; i < int(std::size(OrdreReglages)); ++i)
        if (nom == QLatin1String(OrdreReglages[i]))
            return i;
    return -1;
}

} // namespace

// Empty when there are neither footnotes nor called endnotes. The endnote half depends on
// notesFinAppelees, so the settings are written after the texts that call endnotes.
QString Redaction::notesReglagesXML()
{
    QString x;
    if (!doc.notes.isEmpty())
        x += QLatin1String("<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>");
    if (!notesFinAppelees.isEmpty()) {
        x += QLatin1String("<w:endnotePr>");
        // The schema wants the number format before the separator references.
        if (!doc.conserve->formatNotesFin.isEmpty())
            x += QLatin1String("<w:numFmt w:val=\"") + echapperXML(doc.conserve->formatNotesFin, true) + QLatin1String("\"/>");
        x += QLatin1String("<w:endnote w:id=\"-1\"/><w:endnote w:id=\"0\"/></w:endnotePr>");
    }
    return x;
}

// Two ways to the same part: the kept settings merged with the model's own by rank, or, when none
// were kept, a short fixed list.
QString Redaction::reglagesXML()
{
    QString x = xmlEntete();
    x += QLatin1String("<w:settings ") + espacesDeNoms() + QLatin1Char('>');
    if (doc.conserve && !doc.conserve->reglages.empty()) {
        // A received package's settings as they came, with what the model gives among them in
        // the schema's order (a setting of another namespace stays after the one before it).
        struct Reglage {
            // Index in OrdreReglages used for sorting, inherited from the setting before when the
            // name is unknown, or -1 when no known one came first.
            int rang;
            QString xml;
        };
        std::vector<Reglage> reglages;
        int rang = -1;
        Partie sansRelations;
        for (const auto &[nom, xml] : doc.conserve->reglages) {
            // An unknown setting leaves `rang` alone and so takes the rank of its predecessor:
            // after "zoom" (2) it is stored with 2 too, and stays behind it.
            if (const int r = rangReglage(nom); r >= 0)
                rang = r;
            reglages.push_back({rang, xmlConserve(*xml, sansRelations)});
        }
        // Added at the end of the list; its rank brings it to its place in the sort.
        if (doc.conserve->pagesPairesEtImpaires)
            reglages.push_back({rangReglage(QStringLiteral("evenAndOddHeaders")), QStringLiteral("<w:evenAndOddHeaders/>")});
        // Added even when empty, since an empty string writes nothing.
        reglages.push_back({rangReglage(QStringLiteral("footnotePr")), notesReglagesXML()});
        if (doc.conserve->variables)
            reglages.push_back({rangReglage(QStringLiteral("docVars")), xmlConserve(*doc.conserve->variables, sansRelations)});
        // The sort must be stable: settings of equal rank, an unknown one and the one it follows,
        // or a setting that occurs several times, keep the order they came in.
        std::stable_sort(reglages.begin(), reglages.end(), [](const Reglage &a, const Reglage &b) { return a.rang < b.rang; });
        for (const Reglage &r : reglages)
            x += r.xml;
        x += QLatin1String("</w:settings>");
        return x;
    }
    // Nothing sorts this branch: its lines stand in the order of OrdreReglages by hand, and an
    // added setting must be put at its place there.
    x += QLatin1String("<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"")
        + QString::number(UnitesDocx::IntervalleTabsTwips)
        + QLatin1String("\"/>");
    // doc.conserve may exist here with no settings, so what it holds besides them is still looked
    // at.
    if (doc.conserve && doc.conserve->pagesPairesEtImpaires)
        x += QLatin1String("<w:evenAndOddHeaders/>");
    x += QLatin1String("<w:characterSpacingControl w:val=\"doNotCompress\"/>");
    x += notesReglagesXML();
    x += QLatin1String("<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                       "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"14\"/></w:compat>");
    // Document variables come between w:compat and w:decimalSymbol in the schema.
    if (doc.conserve && doc.conserve->variables) {
        Partie sansRelations;
        x += xmlConserve(*doc.conserve->variables, sansRelations);
    }
    x += QLatin1String("<w:decimalSymbol w:val=\",\"/><w:listSeparator w:val=\";\"/>");
    x += QLatin1String("</w:settings>");
    return x;
}

} // namespace EcrivainDocx
