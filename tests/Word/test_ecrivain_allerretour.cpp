// The writer against the reader and other programs: documents made by python-docx
// and LibreOffice (headless, private profile) come back unchanged through
// read(write(read(x))) for lists, tables, pictures, text boxes and shapes; writing
// is stable (the same document twice gives the same entries; a second round trip
// gives the same package); and what the writer makes opens in LibreOffice and in
// python-docx.
#include "EcrivainConstructionTest.h"
#include "EcrivainTestSupport.h"

#include "Word/lecteur/LecteurDocx.h"

// The canonical JSON of a document (shared objects numbered by first appearance),
// the one the docx-dump tool prints.
#include "tools/docx-dump/JsonDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace ecrivaintest;
using namespace construction;

namespace {

using O = ObjetFlottant;

// The JSON of a document without what a read does not keep from one file to the
// next: the objects' identities (new at every read) and the import remarks. Some
// values are written alike and so read back as one of them:
// - paragraph alignment natural and left are both written as "left", and only
//   where the paragraph's style differs, so left reads back as natural;
// - a line-height multiple of 0 and of 1 are both single spacing (240 "auto");
// - the identity of text lists: consecutive single-level bullet paragraphs with
//   the same label join one list group even when their lists are distinct
//   objects, and numbered ones join a group whose numbers they continue; the
//   labels, which the reader computes from the numbering, still show any change
//   of numbering;
// - a style without parent is read with the document defaults, which the writer
//   always sets to no space after and single spacing: absent space after and
//   line height of such a style count as 0 and 1.
// - the ids of text blocks and tables are numbered again (the tool's numbering
//   is shared with the lists, whose ids are left out).
struct Renumerotation {
    // Old id to new id. One map serves a whole document, so a block or table that turns up again,
    // in another paragraph or another part, keeps the number it was first given.
    QHash<QString, QString> ids;
    // Gives the new id for an old one, making it up at the first meeting. The numbers depend on
    // the order of the calls alone: ids x7, x3, x7 come out as x1, x2, x1. Two documents with the
    // same structure therefore get the same ids, provided both are walked in the same order.
    QString operator()(const QString &id)
    {
        // An id met before must get its earlier answer; a new number here would make one shared
        // table look like several.
        auto it = ids.constFind(id);
        if (it != ids.constEnd())
            return *it;
        // The prefix is what stands before the first digit. Without a digit indexOf gives -1, and
        // left(-1) returns the whole string, so such an id becomes its own prefix and gets a
        // number added.
        const QString prefixe = id.left(id.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
        int n = 1;
        // Counts the new ids already given out that start with this prefix; the comparison adds 0
        // or 1. With two of them in the map, n ends at 3. The count has to be taken before the
        // insertion below, or the new id would count itself.
        for (const QString &v : std::as_const(ids))
            n += v.startsWith(prefixe);
        return *ids.insert(id, prefixe + QString::number(n));
    }
};

// Rewrites one paragraph style in place, so that values the writer stores alike compare equal. The
// changed arrays are built anew and put back, because a QJsonArray or QJsonObject taken out with
// toArray or toObject is a copy. Must be called on the runs in document order, since ids hands out
// numbers as they come.
void normaliserStyleParagraphe(QJsonObject &ps, Renumerotation &ids)
{
    QJsonArray blocs;
    // The blocks keep their order, which carries the nesting: the outer cell stands before the
    // cell of a table inside it.
    for (const auto &b : ps.value(QStringLiteral("textBlocks")).toArray()) {
        QJsonObject x = b.toObject();
        x.insert(QStringLiteral("id"), ids(x.value(QStringLiteral("id")).toString()));
        // The table a cell belongs to has an id of its own. It goes through the same map, so cells
        // of one table still name one and the same table after the renumbering, and a cell that
        // moved to another table would show.
        if (x.contains(QStringLiteral("tableau"))) {
            QJsonObject t = x.value(QStringLiteral("tableau")).toObject();
            t.insert(QStringLiteral("id"), ids(t.value(QStringLiteral("id")).toString()));
            x.insert(QStringLiteral("tableau"), t);
        }
        blocs.append(x);
    }
    ps.insert(QStringLiteral("textBlocks"), blocs);
    // Natural is chosen as the common value because it is what a written left is read back as.
    // Other alignments stay as they are and must survive the round trip.
    if (ps.value(QStringLiteral("alignment")).toString() == u"left")
        ps.insert(QStringLiteral("alignment"), QStringLiteral("natural"));
    if (ps.value(QStringLiteral("lineHeightMultiple")).toDouble() == 0)
        ps.insert(QStringLiteral("lineHeightMultiple"), 1);
    QJsonArray listes;
    // The lists lose their ids but keep their number, their order and their other values, so a
    // lost level or a changed marker is still found.
    for (const auto &l : ps.value(QStringLiteral("textLists")).toArray()) {
        QJsonObject x = l.toObject();
        x.remove(QStringLiteral("id"));
        listes.append(x);
    }
    ps.insert(QStringLiteral("textLists"), listes);
}

// Works on its own copy of a text's JSON and returns it with normalised paragraph styles and
// joined runs. Used for the body, headers, footers, notes and text boxes alike, all with the same
// ids.
QJsonObject normaliserTexte(QJsonObject texte, Renumerotation &ids)
{
    // Runs are merged again after the paragraph styles changed.
    QJsonArray runs;
    // Two neighbouring runs can differ by nothing but a value that the normalisation evens out. A
    // run of 5 characters aligned left followed by one of 7 aligned natural becomes one run of 12,
    // as it would be after a read. Without the joining, the comparison would report a different
    // number of runs.
    for (const auto &v : texte.value(QStringLiteral("runs")).toArray()) {
        QJsonObject run = v.toObject();
        QJsonObject a = run.value(QStringLiteral("attributs")).toObject();
        if (a.contains(QStringLiteral("paragraphStyle"))) {
            QJsonObject ps = a.value(QStringLiteral("paragraphStyle")).toObject();
            normaliserStyleParagraphe(ps, ids);
            a.insert(QStringLiteral("paragraphStyle"), ps);
        }
        // The normalised attributes must be in the run before it is compared with the one before
        // it, which has already been through the same treatment.
        run.insert(QStringLiteral("attributs"), a);
        if (!runs.isEmpty()) {
            QJsonObject dernier = runs.last().toObject();
            if (dernier.value(QStringLiteral("attributs")) == run.value(QStringLiteral("attributs"))) {
                // Only the length grows; the attributes are equal at this point, so those of the
                // earlier run stand for both.
                dernier.insert(QStringLiteral("longueur"), dernier.value(QStringLiteral("longueur")).toInt()
                                                               + run.value(QStringLiteral("longueur")).toInt());
                // last() gave a copy, so the longer run has to be put back in place of the old
                // one. The current run is then skipped, as its characters are already counted.
                runs.replace(runs.size() - 1, dernier);
                continue;
            }
        }
        runs.append(run);
    }
    texte.insert(QStringLiteral("runs"), runs);
    return texte;
}

// Gives the JSON on which two reads of the same content agree. Both sides of a comparison must go
// through it: it drops identities and remarks, renumbers blocks and tables, and evens out values
// that the file format cannot tell apart.
QJsonObject canonique(const DocumentTexte &d)
{
    QJsonObject o = documentEnJson(d);
    // One numbering for the whole document, handed on from part to part in the fixed order below:
    // body, headers and footers, notes, then the text of floating objects. Changing that order for
    // one document and not for the other would give different ids to equal content.
    Renumerotation ids;
    o.insert(QStringLiteral("corps"), normaliserTexte(o.value(QStringLiteral("corps")).toObject(), ids));
    // A part the document does not have is not an object in the JSON and is left untouched, so a
    // header that appears or disappears in the round trip still shows as a difference.
    for (const char *cle : {"entete", "pied", "entetePremiere", "piedPremiere"})
        if (o.value(QLatin1String(cle)).isObject())
            o.insert(QLatin1String(cle), normaliserTexte(o.value(QLatin1String(cle)).toObject(), ids));
    QJsonObject notes;
    const QJsonObject n = o.value(QStringLiteral("notes")).toObject();
    // QJsonObject goes through its keys in sorted order, so the numbering does not depend on the
    // order in which the notes were stored. The keys themselves are kept and compared.
    for (auto it = n.begin(); it != n.end(); ++it)
        notes.insert(it.key(), normaliserTexte(it.value().toObject(), ids));
    o.insert(QStringLiteral("notes"), notes);
    QJsonArray objets;
    // The objects are compared by their place in the list once their ids are gone, so a change of
    // their order counts as a difference.
    for (const auto &v : o.value(QStringLiteral("objets")).toArray()) {
        QJsonObject x = v.toObject();
        x.remove(QStringLiteral("id"));
        // A text box holds a full text with paragraph styles of its own, which needs the same
        // treatment as the body. Pictures and shapes pass through unchanged.
        QJsonObject contenu = x.value(QStringLiteral("contenu")).toObject();
        if (contenu.value(QStringLiteral("texte")).isObject())
            contenu.insert(QStringLiteral("texte"), normaliserTexte(contenu.value(QStringLiteral("texte")).toObject(), ids));
        x.insert(QStringLiteral("contenu"), contenu);
        objets.append(x);
    }
    o.insert(QStringLiteral("objets"), objets);
    QJsonArray styles;
    // Absent space after and line height are filled in for styles without parent only. A style
    // with a parent takes such a value from it, so there an absent value must stay absent. isNull
    // matches a JSON null and not a missing key.
    for (const auto &v : o.value(QStringLiteral("styles")).toArray()) {
        QJsonObject s = v.toObject();
        if (s.value(QStringLiteral("parent")).isNull()) {
            if (s.value(QStringLiteral("apres")).isNull())
                s.insert(QStringLiteral("apres"), 0);
            if (s.value(QStringLiteral("interligne")).isNull())
                s.insert(QStringLiteral("interligne"), 1);
        }
        styles.append(s);
    }
    o.insert(QStringLiteral("styles"), styles);
    // The remarks are left out of the comparison; verifierAllerRetour checks separately that
    // reading back the written file gives none.
    o.remove(QStringLiteral("remarques"));
    return o;
}

// The path of the first difference between two JSON values, or empty.
QString difference(const QJsonValue &a, const QJsonValue &b, const QString &chemin = QString())
{
    // Covers a key present on one side only too: value() then gives an undefined value, whose type
    // differs from that of any real one. The path is enough to find the place, so the values are
    // not printed.
    if (a.type() != b.type())
        return chemin + QStringLiteral(" (type)");
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // The union of the keys of both objects. Going through the keys of the first alone would
        // miss what the second has in addition.
        QStringList cles = x.keys();
        for (const QString &k : y.keys())
            if (!cles.contains(k))
                cles << k;
        // Goes down depth first and stops at the first difference, so the result is one path such
        // as ".corps.runs[3].longueur" and not a print of two whole documents.
        for (const QString &k : cles) {
            const QString d = difference(x.value(k), y.value(k), chemin + QLatin1Char('.') + k);
            if (!d.isEmpty())
                return d;
        }
        return QString();
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        // The common elements are compared before the sizes. If an element was lost in the middle,
        // the path then points at the place where the arrays part; the size is reported only when
        // one array is the beginning of the other.
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
            const QString d = difference(x.at(i), y.at(i), chemin + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return x.size() == y.size() ? QString() : chemin + QStringLiteral(" (taille)");
    }
    // QJsonDocument takes an array or an object at the top, so a plain value is wrapped in an
    // array to be printed. A length of 5 against 7 reads ": [5] / [7]".
    return a == b ? QString() : chemin + QStringLiteral(": ") + QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact))
            + QStringLiteral(" / ") + QString::fromUtf8(QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact));
}

// Image bytes of a document, in order: floating pictures then inline attachments of the body.
QList<QByteArray> images(const DocumentTexte &d)
{
    // The order of this list matters to the callers: floating pictures come first whatever their
    // place on the page. Pictures in headers, notes and text boxes are not collected.
    QList<QByteArray> r;
    for (const O &o : d.objets)
        if (const auto *i = std::get_if<O::ContenuImage>(&o.contenu))
            r << i->donnees;
    const AttributedString &c = d.corps;
    // Called for stretches of the body; those without a picture give a null attachment and are
    // passed over.
    c.enumerateAttribute(Attr::Attachment, c.fullRange(), 0, [&](const AttributeValue &v, Range, bool &) {
        if (const auto a = v.attachment())
            r << a->contents;
    });
    return r;
}

// Entries and contents of a package, core properties aside (and the other
// entries named).
QMap<QString, QByteArray> entrees(const QByteArray &octets, bool sansProprietes = true, const QStringList &sans = {})
{
    // Opens a package and gives its contents by entry name. The map sorts the names, so the order
    // of the entries in the file plays no part in a comparison. The core properties are left out
    // by default because they change with the moment of writing.
    const Zip z = Zip::depuisOctets(octets);
    QMap<QString, QByteArray> r;
    // An entry that cannot be read is kept with empty contents, so its name still takes part in
    // the comparison.
    for (const QString &n : z.noms())
        if ((!sansProprietes || n != u"docProps/core.xml") && !sans.contains(n))
            r.insert(n, z.lire(n).value_or(QByteArray()));
    return r;
}

// The first entry whose contents differ, with a few characters around the first difference.
std::string premiereDifference(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    // The names are compared first, so that below each entry of one package is known to exist in
    // the other. Without this an entry missing from b would be compared with empty bytes.
    if (a.keys() != b.keys())
        return "entries: " + a.keys().join(QLatin1Char(' ')).toStdString() + " / " + b.keys().join(QLatin1Char(' ')).toStdString();
    for (auto it = a.begin(); it != a.end(); ++it) {
        // value() returns by value; binding the result to a const reference keeps it alive until
        // the end of the loop body.
        const QByteArray &x = it.value(), &y = b.value(it.key());
        if (x == y)
            continue;
        // Length of the common beginning. When one entry is the beginning of the other, i stops at
        // the shorter one's size.
        qsizetype i = 0;
        while (i < x.size() && i < y.size() && x[i] == y[i])
            ++i;
        // Prints 200 bytes of each side from 80 before the difference: for i = 100 bytes 20 to
        // 219, for i = 10 from the start of the entry, since the maximum keeps the position from
        // going below 0.
        return it.key().toStdString() + " at " + std::to_string(i) + ": …" + x.mid(std::max<qsizetype>(0, i - 80), 200).toStdString()
            + "… / …" + y.mid(std::max<qsizetype>(0, i - 80), 200).toStdString() + "…";
    }
    return std::string();
}

// Checks the round trips of one document read from a file; returns the bytes of
// write(read(x)).
QByteArray verifierAllerRetour(const DocumentTexte &lu, const char *nom)
{
    // Names the document in the message of any check that fails below, as the same checks run for
    // many documents.
    SCOPED_TRACE(nom);
    // The moment is passed in rather than taken from the clock, which keeps the packages
    // comparable from one run to the next.
    const QByteArray premier = collecte::ecrire(lu, momentFixe());
    const DocumentTexte relu = LecteurDocx::lireOctets(premier);
    // The built-in styles are always written: a document without them gets them.
    QJsonObject avant = canonique(lu), apres = canonique(relu);
    // The style ids the source document had. They decide which built-in styles are to be expected
    // after the round trip.
    QSet<QString> ids;
    for (const StyleDocument &st : lu.styles)
        ids.insert(st.id);
    QJsonArray styles;
    // Drops from the second document the built-in styles the first one did not have. A built-in
    // style that the first one had stays and is compared, and so does a style that is neither in
    // the first nor built in: that one would be an error and must show.
    for (const auto &v : apres.value(QStringLiteral("styles")).toArray()) {
        const QString id = v.toObject().value(QStringLiteral("id")).toString();
        if (ids.contains(id) || !EcrivainDocx::stylesParDefautParId().contains(id))
            styles.append(v);
    }
    apres.insert(QStringLiteral("styles"), styles);
    EXPECT_EQ(difference(avant, apres).toStdString(), "");
    // The picture bytes are compared on their own, in order, so a picture encoded again would be
    // found even where it looks the same.
    EXPECT_EQ(images(lu), images(relu));
    // What the writer makes must be fully understood by the reader. The remarks of the first
    // document are another matter: they speak of the foreign file.
    EXPECT_TRUE(relu.remarques.isEmpty()) << relu.remarques.join(QLatin1Char('|')).toStdString();

    // write(read(write(read(x)))) has the same entries and contents as
    // write(read(x)), apart from word/styles.xml: a style without parent comes
    // back with the document defaults as its own values, which the styles part
    // then writes out; one more round trip changes nothing.
    const QByteArray second = collecte::ecrire(relu, momentFixe().addSecs(3600));
    // The moment for the second package is an hour later, which touches docProps/core.xml alone;
    // entrees leaves that one out by default. The styles part is named here as the other
    // exception.
    const QStringList sansStyles{QStringLiteral("word/styles.xml")};
    EXPECT_EQ(premiereDifference(entrees(premier, true, sansStyles), entrees(second, true, sansStyles)), "");
    // The comparison above passes over the styles part, so its presence is checked here.
    EXPECT_TRUE(entrees(second).contains(QStringLiteral("word/styles.xml")));
    // From the second package on, the style values no longer move: the third one must match it in
    // the styles part as well. This is what shows that the round trips settle instead of drifting
    // a little each time.
    const QByteArray troisieme = collecte::ecrire(LecteurDocx::lireOctets(second), momentFixe());
    EXPECT_EQ(premiereDifference(entrees(second), entrees(troisieme)), "");
    return premier;
}

// A one-colour PNG of the given size in pixels, width first.
QByteArray png(int l, int h, QColor c) { return image(l, h, "PNG", c); }

// ---- Documents built in memory ---------------------------------------------------------

DocumentTexte documentListes()
{
    // A bullet list, then a numbered list with a lettered list inside it. The label is typed into
    // the text with each paragraph, beside the TextList that describes it, so both have to agree.
    MutableAttributedString t;
    // Paragraphs belong to one list when they share the same TextList object. Making a new one for
    // each paragraph would start a new list each time.
    const auto puces = std::make_shared<TextList>(TextList::MarkerDisc);
    const auto numeros = std::make_shared<TextList>(TextList::MarkerDecimal + QStringLiteral("."));
    const auto lettres = std::make_shared<TextList>(TextList::MarkerLowercaseAlpha + QStringLiteral(")"));
    ajouterParagraphe(t, QStringLiteral("Courses"));
    ajouterListe(t, styleListe({puces}), QStringLiteral("•"), QStringLiteral("Pain"));
    ajouterListe(t, styleListe({puces}), QStringLiteral("•"), QStringLiteral("Lait"));
    ajouterParagraphe(t, QStringLiteral("Étapes"));
    ajouterListe(t, styleListe({numeros}), QStringLiteral("1."), QStringLiteral("Préchauffer"));
    // The outer list comes first and the inner one after it, which makes this a second-level
    // paragraph of the numbered list and not a list beside it.
    ajouterListe(t, styleListe({numeros, lettres}, 72, 54), QStringLiteral("a)"), QStringLiteral("Four à 180"));
    // Goes on with the numbered list after the inner one, so its label is 2. and not 1. again: the
    // interruption must not restart the numbering.
    ajouterListe(t, styleListe({numeros}), QStringLiteral("2."), QStringLiteral("Cuire"));
    return documentAvec(t);
}

DocumentTexte documentTableaux()
{
    // A table of three rows and three columns with a title cell across the first row, a tall cell
    // in the first column, and a second table inside the last cell.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(3);
    // Makes the block of one cell at a row and column, counted from 0, with how many rows and
    // columns it covers. The paragraphs of a cell share this block, so it is made once and kept in
    // a variable.
    auto bloc = [&](int l, int c, int ls = 1, int cs = 1) {
        auto b = cellule(table, l, c, ls, cs);
        b->setContentWidth(90);
        b->setWidth(5.4, TextBlock::Absolute, TextBlock::Padding);
        b->setWidth(0.5, TextBlock::Absolute, TextBlock::Border);
        b->setBorderColor(QColor(0, 0, 0));
        return b;
    };
    auto titre = bloc(0, 0, 1, 3);
    titre->setBackgroundColor(QColor(0xDD, 0xEE, 0xFF));
    // Covers rows 1 and 2 of the first column. That is why row 2 has no block for column 0 below:
    // its cells begin at column 1.
    auto haute = bloc(1, 0, 2, 1);
    auto b1 = bloc(1, 1);
    auto c1 = bloc(1, 2);
    auto b2 = bloc(2, 1);
    auto c2 = bloc(2, 2);
    // The inner table is an object of its own; its cells are made without the padding and borders
    // that the lambda gives the outer ones.
    auto interieur = std::make_shared<TextTable>();
    interieur->setNumberOfColumns(2);
    MutableAttributedString t;
    ajouterParagraphe(t, QStringLiteral("Tableau"));
    // The paragraphs go in row by row and from left to right, the order in which the cells stand
    // in a file.
    ajouterDansCellules(t, {titre}, QStringLiteral("Titre fusionné"));
    ajouterDansCellules(t, {haute}, QStringLiteral("Haute"));
    ajouterDansCellules(t, {b1}, QStringLiteral("B2"));
    ajouterDansCellules(t, {c1}, QStringLiteral("C2"));
    ajouterDansCellules(t, {b2}, QStringLiteral("B3"));
    ajouterDansCellules(t, {c2}, QStringLiteral("Avant"));
    // The outer cell first, then the inner one: this order in the list of blocks is what says that
    // the second table lies inside c2. Both paragraphs repeat the c2 object used for "Avant", so
    // they stay in the same outer cell.
    ajouterDansCellules(t, {c2, cellule(interieur, 0, 0)}, QStringLiteral("Imbriqué 1"));
    ajouterDansCellules(t, {c2, cellule(interieur, 0, 1)}, QStringLiteral("Imbriqué 2"));
    ajouterParagraphe(t, QStringLiteral("Fin"));
    return documentAvec(t);
}

// One inline picture in the body and four floating objects: a picture, a text box, an ellipse and
// a line.
DocumentTexte documentObjets()
{
    MutableAttributedString t;
    ajouterParagraphe(t, QStringLiteral("Objets"));
    Attributes a = police();
    // The picture has 6 by 4 pixels but is shown at 60 by 40, so the display size has to be stored
    // apart from the pixels to survive.
    a.insert(Attr::Attachment, TextAttachment::create(png(6, 4, Qt::blue), QString(), QSizeF(60, 40)));
    t.append(QStringLiteral("Image en ligne "), police());
    // An inline picture is the character U+FFFC with the picture as its attribute. The text around
    // it uses the plain font attributes, so the attachment covers this one character.
    t.append(QString(QChar(0xFFFC)), a);
    t.append(QStringLiteral(" fin\n"), police());
    ajouterParagraphe(t, QStringLiteral("Dernier"));
    MutableAttributedString zone;
    ajouterParagraphe(zone, QStringLiteral("Dans la zone"));
    DocumentTexte d = documentAvec(t);
    // DocumentsConstruitsRelus checks the objects by their place in this list, so a new one
    // belongs at the end. The line has a height of 0 and no fill, which an outline drawn from its
    // rectangle must cope with.
    d.objets = {O(QUuid::createUuid(), 0, QRectF(72, 300, 120, 80), O::Habillage::autour,
                  O::ContenuImage{png(12, 8, Qt::red), EdgeInsets(0, 0.1, 0, 0)}),
                O(QUuid::createUuid(), 8, QRectF(250, 300, 150, 60), O::Habillage::devant,
                  O::ContenuTexte{zone, QColor(0xFF, 0xFF, 0x99), QColor(0x33, 0x33, 0x33)}),
                O(QUuid::createUuid(), 8, QRectF(300, 420, 100, 50), O::Habillage::derriere,
                  O::ContenuForme{O::Forme::ellipse, QColor(0x33, 0x66, 0xCC), QColor(Qt::black), 1.5}, 12.0, 30.0),
                O(QUuid::createUuid(), 8, QRectF(100, 500, 200, 0), O::Habillage::devant,
                  O::ContenuForme{O::Forme::ligne, std::nullopt, QColor(Qt::red), 2})};
    return d;
}

// Edge cases together: many list levels, escaped level texts, a row without
// cells, per-cell borders, an empty text box, a line, a crop, and a GIF that
// cannot be decoded (kept as it is).
DocumentTexte documentDivers()
{
    MutableAttributedString t;
    // Ten different lists on one paragraph, one more than the nine levels that a Word numbering
    // definition has.
    QList<TextListPtr> listes;
    for (int i = 0; i < 10; ++i)
        listes << std::make_shared<TextList>(TextList::MarkerDisc);
    ajouterListe(t, styleListe(listes, 300, 280), QStringLiteral("•"), QStringLiteral("Profond"));
    // The marker text holds a quote, angle brackets and an ampersand, which have a meaning in XML,
    // around the {decimal} place that becomes the number: for 1 the label reads "<1>& with the
    // quote in front.
    ajouterListe(t, styleListe({std::make_shared<TextList>(QStringLiteral("\"<{decimal}>&"))}), QStringLiteral("\"<1>&"),
                 QStringLiteral("Échappé"));
    // Row 0 has a cell in the middle column only, row 1 has none at all, and row 2 is one cell
    // across all three columns. The writer has to fill the gaps for the rows and columns to stay
    // in place.
    auto table = std::make_shared<TextTable>();
    table->setNumberOfColumns(3);
    auto rouge = cellule(table, 0, 1);
    // The two cells differ in border width and colour, so one border setting for the whole table
    // would lose one of them.
    rouge->setWidth(1, TextBlock::Absolute, TextBlock::Border);
    rouge->setBorderColor(QColor(Qt::red));
    auto bleue = cellule(table, 2, 0, 1, 3);
    bleue->setWidth(2, TextBlock::Absolute, TextBlock::Border);
    bleue->setBorderColor(QColor(Qt::blue));
    bleue->setBackgroundColor(QColor(0xEE, 0xEE, 0xEE));
    ajouterDansCellules(t, {rouge}, QStringLiteral("Rouge"));
    ajouterDansCellules(t, {bleue}, QStringLiteral("Bleue large"));
    ajouterParagraphe(t, QStringLiteral("Après le tableau"));
    Attributes a = police();
    // A GIF signature followed by bytes that make no image. No display size is given, and none can
    // be taken from the picture either.
    a.insert(Attr::Attachment, TextAttachment::create(QByteArrayLiteral("GIF89a") + QByteArray(12, '\x02')));
    t.append(QString(QChar(0xFFFC)), a);
    t.append(QStringLiteral(" GIF abîmé\n"), police());
    DocumentTexte d = documentAvec(t);
    // The text box has an empty text and neither fill nor outline. The line has a fill colour,
    // which a line cannot show, and a width of 0.1. The picture has four different crop values, so
    // a mix-up of two sides would be found.
    d.objets = {O(QUuid::createUuid(), 0, QRectF(80, 500, 100, 40), O::Habillage::autour,
                  O::ContenuTexte{AttributedString(), std::nullopt, std::nullopt}),
                O(QUuid::createUuid(), 0, QRectF(80, 600, 300, 0), O::Habillage::devant,
                  O::ContenuForme{O::Forme::ligne, QColor(Qt::red), QColor(Qt::green), 0.1}),
                O(QUuid::createUuid(), 0, QRectF(300, 500, 60, 60), O::Habillage::derriere,
                  O::ContenuImage{png(20, 20, Qt::darkCyan), EdgeInsets(0.1, 0.2, 0.3, 0.05)})};
    return d;
}

} // namespace

TEST(EcrivainAllerRetour, EcritureStable)
{
    // Writes the same document object twice, 40 days apart. Equal entries mean that nothing from
    // the clock, from random ids or from the order of a hash reaches the parts other than the core
    // properties.
    for (const DocumentTexte &d : {documentListes(), documentTableaux(), documentObjets(), documentDivers()}) {
        const QByteArray a = collecte::ecrire(d, momentFixe());
        const QByteArray b = collecte::ecrire(d, momentFixe().addDays(40));
        EXPECT_EQ(premiereDifference(entrees(a), entrees(b)), "");
        // The counterpart of the check above: the core properties must differ, which shows that
        // the given moment does reach the package.
        EXPECT_NE(entrees(a, false).value(QStringLiteral("docProps/core.xml")),
                  entrees(b, false).value(QStringLiteral("docProps/core.xml")));
    }
}

TEST(EcrivainAllerRetour, DocumentsConstruitsRelus)
{
    // Documents built here, written, read and written again.
    {
        // The document is written and read once before the check starts, because
        // verifierAllerRetour compares what two reads give. Built in memory, a document may hold
        // things that a read expresses in another way.
        const DocumentTexte lu = LecteurDocx::lireOctets(collecte::ecrire(documentListes(), momentFixe()));
        verifierAllerRetour(lu, "listes");
        // The labels are part of the text after a read, separated from it by a tab. Here the
        // reader has worked them out from the numbering, so these lines check the numbering
        // itself.
        const QString texte = lu.corps.string();
        EXPECT_TRUE(texte.contains(QStringLiteral("1.\tPréchauffer"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("a)\tFour"))) << texte.toStdString();
        EXPECT_TRUE(texte.contains(QStringLiteral("2.\tCuire"))) << texte.toStdString();
    }
    {
        const DocumentTexte lu = LecteurDocx::lireOctets(collecte::ecrire(documentTableaux(), momentFixe()));
        verifierAllerRetour(lu, "tableaux");
        // indexOf gives -1 when the text is missing; the check stops the test before that is used
        // as a position.
        const int i = int(lu.corps.string().indexOf(QStringLiteral("Imbriqué 2")));
        ASSERT_GE(i, 0);
        // The nested table is read back as a table inside the outer cell.
        const ParagraphStyle ps = lu.corps.attribute(Attr::ParagraphStyle, i).paragraphStyle();
        ASSERT_EQ(ps.textBlocks.size(), 2);
        // The blocks are compared as pointers: the paragraph before the inner table and the outer
        // cell of the nested paragraph must share one block object. Two equal but separate blocks
        // would mean that the outer cell was split in two.
        const int avant = int(lu.corps.string().indexOf(QStringLiteral("Avant")));
        EXPECT_EQ(lu.corps.attribute(Attr::ParagraphStyle, avant).paragraphStyle().lastTableBlock(), ps.textBlocks.first());
        const auto haute = lu.corps.attribute(Attr::ParagraphStyle, int(lu.corps.string().indexOf(QStringLiteral("Haute"))))
                               .paragraphStyle()
                               .lastTableBlock();
        ASSERT_TRUE(haute);
        // The cell that covers two rows must come back as one block with a span of 2, and not as
        // two cells one above the other.
        EXPECT_EQ(haute->rowSpan(), 2);
    }
    {
        const DocumentTexte lu = LecteurDocx::lireOctets(collecte::ecrire(documentObjets(), momentFixe()));
        verifierAllerRetour(lu, "objets");
        // Stops here if an object was lost, since the lines below reach into the list by index.
        ASSERT_EQ(lu.objets.size(), 4);
        EXPECT_TRUE(std::holds_alternative<O::ContenuImage>(lu.objets[0].contenu));
        EXPECT_TRUE(std::holds_alternative<O::ContenuTexte>(lu.objets[1].contenu));
        EXPECT_TRUE(std::holds_alternative<O::ContenuForme>(lu.objets[2].contenu));
        EXPECT_EQ(lu.objets[3].habillage, O::Habillage::devant);
    }
    {
        const QByteArray ecrit = collecte::ecrire(documentDivers(), momentFixe());
        // The undecodable GIF is stored with its own bytes (the reader, which
        // cannot decode it either, leaves it out).
        EXPECT_EQ(entrees(ecrit).value(QStringLiteral("word/media/image2.gif")),
                  QByteArrayLiteral("GIF89a") + QByteArray(12, '\x02'));
        // The GIF is already gone from this first read, so the round trip proper starts without
        // it.
        verifierAllerRetour(LecteurDocx::lireOctets(ecrit), "divers");
    }
}

TEST(EcrivainAllerRetour, SousListesQuiRedemarrent)
{
    // 1. a) b) 2. a) b): the second sub-list starts again at a). Read back, each
    // level is one list shared by both sub-lists; written and read again, the
    // labels stay a) and b) under 2. (not c) and d)).
    const auto numeros = std::make_shared<TextList>(TextList::MarkerDecimal + QStringLiteral("."));
    // One TextList object serves both sub-lists, as a read would give it. The restart is thus
    // visible in the labels only, and the writer has to find it there.
    const auto lettres = std::make_shared<TextList>(TextList::MarkerLowercaseAlpha + QStringLiteral(")"));
    // Two styles shared by all the paragraphs of a level: p0 for the numbers, p1 for the letters
    // inside the same numbered list.
    const ParagraphStyle p0 = styleListe({numeros}, 36, 18);
    const ParagraphStyle p1 = styleListe({numeros, lettres}, 72, 54);
    MutableAttributedString t;
    ajouterListe(t, p0, QStringLiteral("1."), QStringLiteral("Un"));
    ajouterListe(t, p1, QStringLiteral("a)"), QStringLiteral("Un a"));
    ajouterListe(t, p1, QStringLiteral("b)"), QStringLiteral("Un b"));
    ajouterListe(t, p0, QStringLiteral("2."), QStringLiteral("Deux"));
    ajouterListe(t, p1, QStringLiteral("a)"), QStringLiteral("Deux a"));
    ajouterListe(t, p1, QStringLiteral("b)"), QStringLiteral("Deux b"));
    ajouterParagraphe(t, QStringLiteral("Fin"));
    const DocumentTexte lu = LecteurDocx::lireOctets(collecte::ecrire(documentAvec(t), momentFixe()));
    const QString texte = lu.corps.string();
    // Both labels must be there: a) alone would not show that the count goes on properly after the
    // restart.
    EXPECT_TRUE(texte.contains(QStringLiteral("a)\tDeux a")) && texte.contains(QStringLiteral("b)\tDeux b")))
        << texte.toStdString();
    // The rewritten bytes are kept for LibreOffice below. The checks so far need no other program,
    // so without LibreOffice the test ends as passed and not as skipped.
    const QByteArray reecrit = verifierAllerRetour(lu, "sous-listes");

    // LibreOffice, which numbers the paragraphs itself from numbering.xml, shows
    // the same labels in the rewritten file.
    if (soffice().isEmpty())
        return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString f = dir.filePath(QStringLiteral("souslistes.docx"));
    ASSERT_TRUE(testsupport::writeFile(f, reecrit));
    // The texts come back by file name without its extension.
    const QString vu = texteSelonLibreOffice({f}).value(QStringLiteral("souslistes"));
    const QStringList attendues{QStringLiteral("a)\tUn a"), QStringLiteral("b)\tUn b"), QStringLiteral("2.\tDeux"),
                                QStringLiteral("a)\tDeux a"), QStringLiteral("b)\tDeux b")};
    // The label may be followed by a tab or by a space in the text that LibreOffice exports; both
    // are accepted, since it is the label that counts.
    for (const QString &a : attendues)
        EXPECT_TRUE(vu.contains(a) || vu.contains(QString(a).replace(QLatin1Char('\t'), QLatin1Char(' '))))
            << a.toStdString() << " in " << vu.toStdString();
}

TEST(EcrivainAllerRetour, ImagesGifEtBmpGardentLeursOctets)
{
    // Pictures in the other formats a package holds (GIF, BMP) come back as they were,
    // byte for byte; a format it does not hold (PPM) comes back as a PNG of the same
    // pixels; after that, nothing changes any more.
    QImage i(5, 3, QImage::Format_RGB32);
    i.fill(QColor(10, 200, 30));
    i.setPixelColor(2, 1, QColor(250, 0, 0));
    MutableAttributedString t;
    Attributes a = police();
    // insert replaces the attachment already in the attributes, so the same variable serves for
    // both pictures. 5 by 3 pixels are shown at 50 by 30.
    a.insert(Attr::Attachment, TextAttachment::create(image(5, 3, "BMP", QColor(10, 200, 30)), QString(), QSizeF(50, 30)));
    t.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), a);
    // The same picture in a format that has to be converted, so a PNG is expected in its place
    // after the round trip.
    a.insert(Attr::Attachment, TextAttachment::create(image(5, 3, "PPM", QColor(10, 200, 30)), QString(), QSizeF(50, 30)));
    t.append(QString(QChar(0xFFFC)) + QStringLiteral("\n"), a);
    DocumentTexte d = documentAvec(t);
    d.objets = {O(QUuid::createUuid(), 0, QRectF(0, 0, 10, 10), O::Habillage::autour, O::ContenuImage{gif(), {}})};
    const DocumentTexte lu = LecteurDocx::lireOctets(collecte::ecrire(d, momentFixe()));
    // The first list comes straight from the document in memory, with the bytes as they were
    // given, not from a file already written. The order is the one of images: the floating GIF
    // first, then the BMP and the PPM from the body.
    const QList<QByteArray> avant = images(d), apres = images(lu);
    ASSERT_EQ(apres.size(), 3);
    EXPECT_EQ(apres[0], avant[0]); // the GIF
    EXPECT_EQ(apres[1], avant[1]); // the BMP
    // The PNG signature starts with the byte 0x89 and the letters PNG.
    EXPECT_TRUE(apres[2].startsWith("\x89PNG"));
    // Decoding the two formats may give different pixel layouts, so both are brought to RGB32
    // before the images are compared.
    EXPECT_EQ(QImage::fromData(apres[2]).convertToFormat(QImage::Format_RGB32),
              QImage::fromData(avant[2]).convertToFormat(QImage::Format_RGB32));
    // By now the PPM is a PNG, so from here on all three pictures must keep their bytes.
    verifierAllerRetour(lu, "gif et bmp");
}

TEST(EcrivainAllerRetour, DocumentPythonDocx)
{
    const QString python = pythonAvecDocx();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the docx module is not available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This local variable hides the helper function of the same name down to the end of the test;
    // png, which calls that function from outside, can still be used.
    const QString image = dir.filePath(QStringLiteral("image.png"));
    ASSERT_TRUE(testsupport::writeFile(image, png(30, 20, QColor(20, 160, 60))));
    const QString chemin = dir.filePath(QStringLiteral("python.docx"));
    // Run with -c, so argv[1] is the file to save and argv[2] the picture. It makes lists through
    // styles, a table merged across and down with another table in its last cell, an inline
    // picture, and a floating shape put in as raw XML. The shape's measures are in EMU, 12700 to
    // the point: an offset of 914400 is 72 points, the size 1270000 by 635000 is 100 by 50, and
    // the outline of 19050 is 1.5.
    const QString script = QStringLiteral(R"py(
import sys, docx
from docx.shared import Pt, Inches
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls
d = docx.Document()
d.add_paragraph('Listes')
d.add_paragraph('Pomme', style='List Bullet')
d.add_paragraph('Poire', style='List Bullet')
d.add_paragraph('Pépin', style='List Bullet 2')
d.add_paragraph('Premier', style='List Number')
d.add_paragraph('Deuxième', style='List Number')
d.add_paragraph('Tableau')
t = d.add_table(rows=3, cols=3)
t.style = 'Table Grid'
for i, ligne in enumerate(t.rows):
    for j, c in enumerate(ligne.cells):
        c.text = 'L%dC%d' % (i + 1, j + 1)
t.cell(0, 0).merge(t.cell(0, 1))
t.cell(1, 0).merge(t.cell(2, 0))
t.cell(1, 2)._tc.get_or_add_tcPr().append(parse_xml('<w:shd %s w:val="clear" w:color="auto" w:fill="FFCC00"/>' % nsdecls('w')))
n = t.cell(2, 2).add_table(rows=1, cols=2)
n.cell(0, 0).text = 'N1'
n.cell(0, 1).text = 'N2'
d.add_paragraph('Image')
d.add_picture(sys.argv[2], width=Inches(1))
p = d.add_paragraph('Forme ancrée')
r = p.add_run()
r._r.append(parse_xml('''<w:drawing %s xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">
<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="2" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">
<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionH>
<wp:positionV relativeFrom="page"><wp:posOffset>5486400</wp:posOffset></wp:positionV><wp:extent cx="1270000" cy="635000"/>
<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="7" name="Rectangle"/><wp:cNvGraphicFramePr/>
<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr/><wps:spPr>
<a:xfrm><a:off x="0" y="0"/><a:ext cx="1270000" cy="635000"/></a:xfrm><a:prstGeom prst="roundRect"><a:avLst/></a:prstGeom>
<a:solidFill><a:srgbClr val="3366CC"/></a:solidFill><a:ln w="19050"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></wps:spPr>
<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>''' % nsdecls('w', 'wp', 'a')))
d.add_paragraph('Fin')
d.save(sys.argv[1])
)py");
    const auto r = testsupport::run(python, {QStringLiteral("-c"), script, chemin, image}, 60000);
    // The script's error output goes into the message, as a Python traceback says more than the
    // exit code.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    const DocumentTexte lu = collecte::lireFichier(chemin);
    // What the reader takes over from this file.
    const QString texte = lu.corps.string();
    EXPECT_TRUE(texte.contains(QStringLiteral("Pomme"))) << texte.toStdString();
    const int pomme = int(texte.indexOf(QStringLiteral("Pomme")));
    // The paragraph is given the style List Bullet and no numbering of its own, so the list seen
    // here was found through the style.
    EXPECT_FALSE(lu.corps.attribute(Attr::ParagraphStyle, pomme).paragraphStyle().textLists.isEmpty());
    const int n2 = int(texte.indexOf(QStringLiteral("N2")));
    ASSERT_GE(n2, 0);
    EXPECT_EQ(lu.corps.attribute(Attr::ParagraphStyle, n2).paragraphStyle().textBlocks.size(), 2); // a table in the cell
    // The inline picture is the one image, and the anchored rectangle the one floating object:
    // neither may be taken for the other.
    EXPECT_EQ(images(lu).size(), 1);
    ASSERT_EQ(lu.objets.size(), 1);
    EXPECT_TRUE(std::holds_alternative<O::ContenuForme>(lu.objets[0].contenu));

    const QByteArray ecrit = verifierAllerRetour(lu, "python-docx");
    const QString sortie = dir.filePath(QStringLiteral("python-reecrit.docx"));
    ASSERT_TRUE(testsupport::writeFile(sortie, ecrit));
    // python-docx opens the rewritten file, which shows that a strict reader other than our own
    // accepts the package. The summary is found by file name without extension.
    const auto resume = resumeSelonPythonDocx(python, {sortie});
    ASSERT_TRUE(resume.contains(QStringLiteral("python-reecrit")));
    const QString ligne = resume.value(QStringLiteral("python-reecrit"));
    // N2 stands in the inner table, so the summary reaches into nested tables as well.
    EXPECT_TRUE(ligne.contains(QStringLiteral("L1C1")) && ligne.contains(QStringLiteral("N2"))) << ligne.toStdString();
}

TEST(EcrivainAllerRetour, DocumentLibreOffice)
{
    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two pictures go into the source as text, base64 being how a flat OpenDocument file holds
    // binary data. They take the places %1 and %2.
    const QString b64a = QString::fromLatin1(png(16, 8, QColor(200, 30, 30)).toBase64());
    const QString b64b = QString::fromLatin1(png(10, 10, QColor(30, 30, 200)).toBase64());
    const QString source = dir.filePath(QStringLiteral("libre.fodt"));
    // A flat OpenDocument text: a bullet list and a numbered list with two levels each, a table
    // merged across and down, an inline picture, and one paragraph with an anchored picture, a
    // text box and an ellipse. The lettered sub-list occurs under both numbers, so its restart is
    // part of the test. The checks below count these objects and look for these words, so both
    // must be changed together.
    const QString fodt = QStringLiteral(R"fodt(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <text:list-style style:name="L1">
   <text:list-level-style-bullet text:level="1" text:bullet-char="•"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/></style:list-level-properties></text:list-level-style-bullet>
   <text:list-level-style-bullet text:level="2" text:bullet-char="◦"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.905cm" fo:text-indent="-0.635cm" fo:margin-left="1.905cm"/></style:list-level-properties></text:list-level-style-bullet>
  </text:list-style>
  <text:list-style style:name="L2">
   <text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/></style:list-level-properties></text:list-level-style-number>
   <text:list-level-style-number text:level="2" style:num-format="a" style:num-suffix=")"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="1.905cm" fo:text-indent="-0.635cm" fo:margin-left="1.905cm"/></style:list-level-properties></text:list-level-style-number>
  </text:list-style>
  <style:style style:name="T1" style:family="table"><style:table-properties style:width="12cm" table:align="left"/></style:style>
  <style:style style:name="C1" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000"/></style:style>
  <style:style style:name="C2" style:family="table-cell"><style:table-cell-properties fo:padding="0.1cm" fo:border="0.5pt solid #000000" fo:background-color="#ffcc00"/></style:style>
  <style:style style:name="fr1" style:family="graphic"><style:graphic-properties style:wrap="parallel" style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>
  <style:style style:name="fr2" style:family="graphic"><style:graphic-properties style:wrap="none" style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph" fo:background-color="#ffff99" fo:border="0.5pt solid #333333" fo:padding="0.1cm"/></style:style>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366cc" draw:stroke="solid" svg:stroke-color="#000000" svg:stroke-width="0.05cm" style:wrap="run-through" style:run-through="foreground" style:vertical-pos="from-top" style:vertical-rel="paragraph" style:horizontal-pos="from-left" style:horizontal-rel="paragraph"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p>Listes</text:p>
  <text:list text:style-name="L1">
   <text:list-item><text:p>Pomme</text:p>
    <text:list><text:list-item><text:p>Pépin</text:p></text:list-item></text:list>
   </text:list-item>
   <text:list-item><text:p>Poire</text:p></text:list-item>
  </text:list>
  <text:list text:style-name="L2">
   <text:list-item><text:p>Un</text:p>
    <text:list><text:list-item><text:p>Un a</text:p></text:list-item><text:list-item><text:p>Un b</text:p></text:list-item></text:list>
   </text:list-item>
   <text:list-item><text:p>Deux</text:p>
    <text:list><text:list-item><text:p>Deux a</text:p></text:list-item></text:list>
   </text:list-item>
  </text:list>
  <text:p>Tableau</text:p>
  <table:table table:name="Tableau1" table:style-name="T1">
   <table:table-column table:number-columns-repeated="3"/>
   <table:table-row>
    <table:table-cell table:style-name="C1" table:number-columns-spanned="2" office:value-type="string"><text:p>A1 fusionnée</text:p></table:table-cell>
    <table:covered-table-cell/>
    <table:table-cell table:style-name="C2" office:value-type="string"><text:p>C1 colorée</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:style-name="C1" table:number-rows-spanned="2" office:value-type="string"><text:p>A2 haute</text:p></table:table-cell>
    <table:table-cell table:style-name="C1" office:value-type="string"><text:p>B2</text:p></table:table-cell>
    <table:table-cell table:style-name="C1" office:value-type="string"><text:p>C2</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:covered-table-cell/>
    <table:table-cell table:style-name="C1" office:value-type="string"><text:p>B3</text:p></table:table-cell>
    <table:table-cell table:style-name="C1" office:value-type="string"><text:p>C3</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <text:p>Image en ligne <draw:frame draw:name="img1" text:anchor-type="as-char" svg:width="1.6cm" svg:height="0.8cm"><draw:image><office:binary-data>%1</office:binary-data></draw:image></draw:frame> fin</text:p>
  <text:p>Ancrages<draw:frame draw:style-name="fr1" draw:name="img2" text:anchor-type="paragraph" svg:x="1cm" svg:y="0.5cm" svg:width="3cm" svg:height="3cm"><draw:image><office:binary-data>%2</office:binary-data></draw:image></draw:frame><draw:frame draw:style-name="fr2" draw:name="zone" text:anchor-type="paragraph" svg:x="6cm" svg:y="0.5cm" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p>Dans la zone</text:p></draw:text-box></draw:frame><draw:ellipse draw:style-name="gr1" text:anchor-type="paragraph" svg:x="2cm" svg:y="4cm" svg:width="4cm" svg:height="2cm"/></text:p>
  <text:p>Fin</text:p>
 </office:text></office:body>
</office:document>
)fodt")
                             .arg(b64a, b64b);
    ASSERT_TRUE(testsupport::writeFile(source, fodt.toUtf8()));
    // LibreOffice itself makes the docx, so the reader gets a file as that program writes it.
    const auto r = convertir(dir.path(), {source}, QStringLiteral("docx:MS Word 2007 XML"));
    const QString chemin = dir.filePath(QStringLiteral("libre.docx"));
    // The conversion is judged by the file it leaves behind; its output is shown if there is none.
    ASSERT_TRUE(QFile::exists(chemin)) << r.out.constData() << r.err.constData();

    const DocumentTexte lu = collecte::lireFichier(chemin);
    const QString texte = lu.corps.string();
    const int pepin = int(texte.indexOf(QStringLiteral("Pépin")));
    ASSERT_GE(pepin, 0) << texte.toStdString();
    // The inner level is a list of its own, with its own label, inside the outer one's.
    const int pomme = int(texte.indexOf(QStringLiteral("Pomme")));
    ASSERT_GE(pomme, 0);
    const auto listesPepin = lu.corps.attribute(Attr::ParagraphStyle, pepin).paragraphStyle().textLists;
    // Two lists, outer then inner. The next check compares the first with that of "Pomme" as a
    // pointer: both paragraphs must share the same outer list object, not just a similar one.
    ASSERT_EQ(listesPepin.size(), 2);
    EXPECT_EQ(listesPepin.constFirst(), lu.corps.attribute(Attr::ParagraphStyle, pomme).paragraphStyle().textLists.constFirst());
    EXPECT_TRUE(texte.contains(QStringLiteral("◦\tPépin"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("b)\tUn b"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("a)\tDeux a"))) << texte.toStdString(); // the sub-list starts again
    const int b3 = int(texte.indexOf(QStringLiteral("B3")));
    ASSERT_GE(b3, 0);
    EXPECT_TRUE(lu.corps.attribute(Attr::ParagraphStyle, b3).paragraphStyle().isInTable());
    // The inline picture and the anchored one.
    EXPECT_EQ(images(lu).size(), 2) << "pictures";
    // The objects are counted by kind, so the test does not depend on the order in which
    // LibreOffice wrote them. Each comparison adds 0 or 1.
    int zones = 0, formes = 0;
    for (const O &o : lu.objets) {
        zones += std::holds_alternative<O::ContenuTexte>(o.contenu);
        formes += std::holds_alternative<O::ContenuForme>(o.contenu);
    }
    EXPECT_EQ(zones, 1);
    EXPECT_EQ(formes, 1);

    const QByteArray ecrit = verifierAllerRetour(lu, "LibreOffice");

    // The rewritten file opens in LibreOffice with its text.
    const QString sortie = dir.filePath(QStringLiteral("libre-reecrit.docx"));
    ASSERT_TRUE(testsupport::writeFile(sortie, ecrit));
    // This gives the content as XML, which is why the words looked for below include element names
    // beside the text.
    const auto contenus = contenuSelonLibreOffice({sortie});
    ASSERT_TRUE(contenus.contains(QStringLiteral("libre-reecrit")));
    const QString c = contenus.value(QStringLiteral("libre-reecrit"));
    // (LibreOffice takes a text box in as a shape holding the text.)
    for (const char *mot : {"Pomme", "Pépin", "A1 fusionnée", "C3", "Dans la zone", "Fin", "<draw:custom-shape",
                            "<draw:image", "<table:table "})
        EXPECT_TRUE(c.contains(QString::fromUtf8(mot))) << mot;
    // The objects left as they were are written as they came: under their own names.
    const QString original = QString::fromUtf8(
        Zip::depuisOctets(testsupport::readFile(chemin)).lire(QStringLiteral("word/document.xml")).value_or(QByteArray()));
    // Takes the name from the first wp:docPr after each wp:anchor, so inline drawings are not
    // concerned. The lazy .*? stops at the nearest one; a greedy match would run on to the last
    // drawing and lose those between.
    const QRegularExpression nomDessin(QStringLiteral(R"re(<wp:anchor [^>]*>.*?<wp:docPr id="\d+" name="([^"]+)")re"));
    int noms = 0;
    // The names are read from the file LibreOffice made and not from the source above, where the
    // ellipse has no name.
    for (auto m = nomDessin.globalMatch(original); m.hasNext(); ++noms) {
        const QString nom = m.next().captured(1);
        EXPECT_TRUE(c.contains(QStringLiteral("draw:name=\"") + nom + QLatin1Char('"'))) << nom.toStdString();
    }
    // The picture, the text box and the ellipse. Without this count, a pattern that found nothing
    // would let the loop pass without having checked anything.
    EXPECT_EQ(noms, 3);
}

TEST(EcrivainAllerRetour, DocumentsEcritsOuvertsAilleurs)
{
    // The documents of this file, written, open in LibreOffice and in python-docx.
    const QString python = pythonAvecDocx();
    // One of the two programs is enough: the test is skipped when both are missing, and otherwise
    // each half runs if its program is there.
    const QString lo = soffice();
    if (python.isEmpty() && lo.isEmpty())
        GTEST_SKIP() << "neither LibreOffice nor python3 with the docx module is available";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The names serve as file names, and the results of both programs are looked up by them. They
    // must match the keys of attendus below.
    const std::vector<std::pair<QString, DocumentTexte>> documents{
        {QStringLiteral("listes"), documentListes()},
        {QStringLiteral("tableaux"), documentTableaux()},
        {QStringLiteral("objets"), documentObjets()},
        {QStringLiteral("divers"), documentDivers()}};
    QStringList fichiers;
    for (const auto &[nom, d] : documents) {
        const QString f = dir.filePath(nom + QStringLiteral(".docx"));
        // Goes through the file-writing helper, so what the programs open is a real file on disk.
        collecte::ecrireFichier(d, f);
        fichiers << f;
    }
    // For each document, words from the places that are easy to lose: list items, merged and
    // nested cells, the text after a picture, and a text with a damaged picture beside it.
    const std::map<QString, QStringList> attendus{
        {QStringLiteral("listes"), {QStringLiteral("Pain"), QStringLiteral("Préchauffer"), QStringLiteral("Four à 180")}},
        {QStringLiteral("tableaux"), {QStringLiteral("Titre fusionné"), QStringLiteral("Imbriqué 2"), QStringLiteral("Fin")}},
        {QStringLiteral("objets"), {QStringLiteral("Image en ligne"), QStringLiteral("Dernier")}},
        {QStringLiteral("divers"), {QStringLiteral("Profond"), QStringLiteral("Échappé"), QStringLiteral("Bleue large"),
                                    QStringLiteral("GIF abîmé")}}};
    if (!lo.isEmpty()) {
        // All the files are handed over in one call, and the texts come back by name.
        const auto textes = texteSelonLibreOffice(fichiers);
        for (const auto &[nom, mots] : attendus) {
            // Stops if a file gave no result at all, before its text is searched for words.
            ASSERT_TRUE(textes.contains(nom)) << nom.toStdString();
            for (const QString &m : mots)
                EXPECT_TRUE(textes.value(nom).contains(m)) << nom.toStdString() << ": " << m.toStdString();
        }
        // LibreOffice numbers the list paragraphs itself from numbering.xml.
        EXPECT_TRUE(textes.value(QStringLiteral("listes")).contains(QStringLiteral("1.\tPréchauffer"))
                    || textes.value(QStringLiteral("listes")).contains(QStringLiteral("1. Préchauffer")))
            << textes.value(QStringLiteral("listes")).toStdString();
    }
    if (!python.isEmpty()) {
        // The same words are looked for again, this time through python-docx, which reads the
        // package without laying out the text.
        const auto resume = resumeSelonPythonDocx(python, fichiers);
        for (const auto &[nom, mots] : attendus) {
            ASSERT_TRUE(resume.contains(nom)) << nom.toStdString();
            for (const QString &m : mots)
                EXPECT_TRUE(resume.value(nom).contains(m)) << nom.toStdString() << ": " << m.toStdString();
        }
        // The summary must begin with exactly these figures. The space at the end of the expected
        // text closes the last one, so that a 1 is not taken for the start of 12.
        EXPECT_TRUE(resume.value(QStringLiteral("tableaux")).startsWith(QStringLiteral("2 1 0 ")))
            << resume.value(QStringLiteral("tableaux")).toStdString();
        EXPECT_TRUE(resume.value(QStringLiteral("objets")).startsWith(QStringLiteral("3 0 1 ")))
            << resume.value(QStringLiteral("objets")).toStdString();
        EXPECT_TRUE(resume.value(QStringLiteral("divers")).startsWith(QStringLiteral("4 1 1 ")))
            << resume.value(QStringLiteral("divers")).toStdString();
    }
}
