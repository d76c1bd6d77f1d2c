// Entry of the .docx writer: the order of the steps, the package (parts,
// content types, relationships, section properties, media) and the properties.
#include "Word/ecrivain/EcrivainDocx.h"

#include "platform/file/AtomicFile.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/EspacesNomsDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/modele/FinSection.h"
#include "Word/lecteur/LecteurDocx.h"
#include "Word/zip/Zip.h"
#include "Word/zip/ZipEcriture.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace EcrivainDocx {

namespace {

// Partie::ajouter and Partie::relation put this prefix before a short type name, so "styles"
// becomes the full relationship type ending in "/styles". A type that starts with "http" passes
// through unchanged, which lets callers name types from other families.
const QLatin1String prefixeRelations("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QLatin1String typeCommentairesEtendus("http://schemas.microsoft.com/office/2011/relationships/commentsExtended");

// Page measures that are not finite numbers take those of the A4 page.
QString proprietesPage(const FormatPage &f)
{
    // Each measure goes to the conversion together with its A4 counterpart already in twips, so
    // one bad number is replaced alone and the other measures of the page are kept.
    const FormatPage &a4 = FormatPage::a4();
    const qint64 largeur = twips(f.taille.width(), twips(a4.taille.width()));
    const qint64 hauteur = twips(f.taille.height(), twips(a4.taille.height()));
    QString x = QLatin1String("<w:pgSz w:w=\"") + QString::number(largeur) + QLatin1String("\" w:h=\"")
        + QString::number(hauteur) + QLatin1Char('"');
    // Landscape is decided on the page's own measures, not on the rounded twips.
    if (fini(f.taille.height(), a4.taille.height()) < fini(f.taille.width(), a4.taille.width()))
        x += QLatin1String(" w:orient=\"landscape\"");
    x += QLatin1String("/>");
    // The size and the margins leave here as one string. sectionConservee counts on that: it calls
    // this method at the pgSz position and then skips pgMar.
    x += QLatin1String("<w:pgMar w:top=\"") + QString::number(twips(f.marges.top, twips(a4.marges.top)))
        + QLatin1String("\" w:right=\"") + QString::number(twips(f.marges.right, twips(a4.marges.right)))
        + QLatin1String("\" w:bottom=\"") + QString::number(twips(f.marges.bottom, twips(a4.marges.bottom)))
        + QLatin1String("\" w:left=\"") + QString::number(twips(f.marges.left, twips(a4.marges.left)))
        + QLatin1String("\" w:header=\"") + QString::number(twips(f.distanceEntete, twips(a4.distanceEntete)))
        + QLatin1String("\" w:footer=\"") + QString::number(twips(f.distancePied, twips(a4.distancePied)))
        + QLatin1String("\" w:gutter=\"0\"/>");
    return x;
}

// The column count is capped at 3 and written only from 2 upwards: 5 gives w:num="3", while 1 or
// less leaves the attribute out and the format's default of one column applies. The spacing is
// written in all cases, and a gap that is not finite becomes 720 twips, half an inch.
QString colonnesXML(int n, bool separateur, double ecart)
{
    QString x = QStringLiteral("<w:cols");
    if (n >= 2)
        x += QLatin1String(" w:num=\"") + QString::number(std::min(n, 3)) + QLatin1Char('"');
    if (separateur)
        x += QLatin1String(" w:sep=\"1\"");
    x += QLatin1String(" w:space=\"") + QString::number(twips(ecart, 720)) + QLatin1String("\"/>");
    return x;
}

// In WordprocessingML the type says how the section carrying it begins. Callers therefore pass the
// break before the section, not the break that closes it, and the first section has none to pass.
QString typeSection(const FinSection &fin)
{
    return fin.continu() ? QStringLiteral("<w:type w:val=\"continuous\"/>")
                         : QStringLiteral("<w:type w:val=\"nextPage\"/>");
}

// Builds [Content_Types].xml. Pictures are covered by a Default per file extension, while the
// parts under word/ and docProps/ get an Override per path. The media and part lists must be
// complete by now, since a late addition would be in the package without its type.
QString typesDeContenu(const std::vector<std::pair<QString, QByteArray>> &medias,
                       const std::vector<PartieEcrite> &parties,
                       const std::vector<std::pair<QString, QString>> &typesConserves, bool personnalisees)
{
    QString x = xmlEntete();
    x += QLatin1String("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    x += QLatin1String("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    // A set, because an extension may be declared once only: ten .png pictures give one Default.
    // Its sorted order also makes the output independent of the order in which pictures were met.
    std::set<QString> extensions;
    for (const auto &m : medias) {
        const qsizetype point = m.first.lastIndexOf(QLatin1Char('.'));
        if (point >= 0)
            extensions.insert(m.first.mid(point + 1));
    }
    for (const QString &e : extensions) {
        // The extension is not the registered image subtype for these five: "jpg" has to give
        // image/jpeg and "svg" image/svg+xml. Others, such as "png", serve as their own subtype.
        const QString sousType = e == QLatin1String("jpg")   ? QStringLiteral("jpeg")
                                 : e == QLatin1String("emf") ? QStringLiteral("x-emf")
                                 : e == QLatin1String("wmf") ? QStringLiteral("x-wmf")
                                 : e == QLatin1String("svg") ? QStringLiteral("svg+xml")
                                 : e == QLatin1String("tif") ? QStringLiteral("tiff")
                                                             : e;
        x += QLatin1String("<Default Extension=\"") + echapperXML(e, true) + QLatin1String("\" ContentType=\"image/")
            + echapperXML(sousType, true) + QLatin1String("\"/>");
    }
    x += QLatin1String("<Override PartName=\"/word/document.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>");
    for (const auto &p : parties) {
        // A part without a type of its own gets no Override and falls back on the Default of its
        // extension, as a .rels file does.
        if (p.typeContenu.isEmpty())
            continue;
        x += QLatin1String("<Override PartName=\"/") + p.chemin
            + QLatin1String("\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.")
            + p.typeContenu + QLatin1String("+xml\"/>");
    }
    for (const auto &[chemin, type] : typesConserves)
        x += QLatin1String("<Override PartName=\"/") + echapperXML(chemin, true) + QLatin1String("\" ContentType=\"")
            + echapperXML(type, true) + QLatin1String("\"/>");
    x += QLatin1String("<Override PartName=\"/docProps/core.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                       "<Override PartName=\"/docProps/app.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>");
    if (personnalisees)
        x += QLatin1String("<Override PartName=\"/docProps/custom.xml\" "
                           "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>");
    x += QLatin1String("</Types>");
    return x;
}

// Attribute values given as a length with its unit ("595.3pt", "2cm") in twips.
QString enTwips(QString xml)
{
    // The closing quote must follow the unit directly and the unit is required, so plain numbers
    // such as w="11906" do not match and stay as they are.
    static const QRegularExpression mesure(QStringLiteral("=\"(-?[0-9]+(?:\\.[0-9]+)?)(pt|in|cm|mm|pc|pi)\""));
    // Points per unit. The product is in points, which the conversion then turns into twentieths:
    // "1in" is 72 points and becomes "1440", and "595.3pt" becomes "11906".
    static const QHash<QString, double> points{{QStringLiteral("pt"), 1.0},         {QStringLiteral("in"), 72.0},
                                               {QStringLiteral("cm"), 72.0 / 2.54}, {QStringLiteral("mm"), 72.0 / 25.4},
                                               {QStringLiteral("pc"), 12.0},        {QStringLiteral("pi"), 12.0}};
    qsizetype depuis = 0;
    // The string changes length under the search, so each new match starts just after the value
    // put in. Offsets of the match in hand are still valid for the replacement because nothing
    // before it has moved since it was found.
    for (QRegularExpressionMatch m = mesure.match(xml); m.hasMatch(); m = mesure.match(xml, depuis)) {
        const QString valeur = QLatin1String("=\"")
            + QString::number(twips(m.captured(1).toDouble() * points.value(m.captured(2)), 0)) + QLatin1Char('"');
        xml.replace(m.capturedStart(), m.capturedLength(), valeur);
        depuis = m.capturedStart() + valeur.size();
    }
    return xml;
}

// The package's own relationships use a separate Partie, so their identifiers start again at rId1
// without touching those of the document part. The kept relationships come last, after the
// writer's own.
QString relationsPaquet(bool personnalisees, const std::vector<std::pair<QString, QString>> &gardees)
{
    Partie p;
    p.ajouter(QStringLiteral("officeDocument"), QStringLiteral("word/document.xml"));
    // The core properties type lies outside the officeDocument family, so it is given in full; as
    // a short name it would receive the wrong prefix.
    p.ajouter(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
              QStringLiteral("docProps/core.xml"));
    p.ajouter(QStringLiteral("extended-properties"), QStringLiteral("docProps/app.xml"));
    if (personnalisees)
        p.ajouter(QStringLiteral("custom-properties"), QStringLiteral("docProps/custom.xml"));
    for (const auto &[type, chemin] : gardees)
        p.ajouter(type, chemin);
    return p.xml();
}

// A part written from kept XML, whole: its root declares what the writer's own roots would.
QString partieAutonome(const XmlConserve &xml)
{
    QString x = xml.xmlBrut();
    QString declarations;
    // Declares a prefix when it appears at the start of a tag or after a space, as in an attribute
    // name. A match inside plain text merely adds a declaration nobody uses, whereas a prefix used
    // but not declared would make the part unreadable.
    for (const EspacesNomsDocx::Espace &e : EspacesNomsDocx::Ecrits) {
        const QString prefixe = QLatin1String(e.prefixe) + QLatin1Char(':');
        if (x.contains(QLatin1Char('<') + prefixe) || x.contains(QLatin1Char(' ') + prefixe))
            declarations += QLatin1String(" xmlns:") + QLatin1String(e.prefixe) + QLatin1String("=\"")
                + QLatin1String(e.uri) + QLatin1Char('"');
    }
    // Finds the end of the root's name, starting after its "<", and puts the declarations there,
    // ahead of any attributes. For "<Properties>" the scan stops at index 11, on the ">". Each
    // declaration brings its own leading space, so nothing else is needed between them.
    qsizetype fin = 1;
    while (fin < x.size() && x[fin] != QLatin1Char(' ') && x[fin] != QLatin1Char('>') && x[fin] != QLatin1Char('/'))
        ++fin;
    x.insert(fin, declarations);
    return xmlEntete() + x;
}

} // namespace

// ---- Partie ------------------------------------------------------------------

QString Partie::ajouter(const QString &type, const QString &cible, bool externe)
{
    Relation r;
    // The identifier comes from the number of relationships so far, which gives rId1, rId2 and so
    // on within this part. Uniqueness rests on the list never shrinking. Two calls with the same
    // arguments make two relationships; lien and relation are the methods that reuse one.
    r.id = QLatin1String("rId") + QString::number(m_relations.size() + 1);
    r.type = type.startsWith(QLatin1String("http")) ? type : prefixeRelations + type;
    r.cible = cible;
    r.externe = externe;
    m_relations.push_back(r);
    return r.id;
}

// External links are shared by address: a second link to the same target in this part gets the
// identifier of the first. The cache belongs to the part because relationship identifiers mean
// nothing outside it.
QString Partie::lien(const QString &cible)
{
    const auto connu = m_liens.constFind(cible);
    if (connu != m_liens.constEnd())
        return *connu;
    const QString id = ajouter(QStringLiteral("hyperlink"), cible, true);
    m_liens.insert(cible, id);
    return id;
}

QString Partie::relation(const QString &type, const QString &cible)
{
    // The key holds the full type, so a short name and its complete form find the same entry.
    // Relationships made directly through ajouter are not in this cache and are not reused.
    const QPair<QString, QString> cle(type.startsWith(QLatin1String("http")) ? type : prefixeRelations + type, cible);
    const auto connue = m_parCible.constFind(cle);
    if (connue != m_parCible.constEnd())
        return *connue;
    const QString id = ajouter(type, cible);
    m_parCible.insert(cle, id);
    return id;
}

// Gives the relationships in the order they were added. generer calls it twice, once to measure
// and once to store, so nothing may be added to the part between the two or the measured text
// would differ from the stored one.
QString Partie::xml() const
{
    QString x = xmlEntete();
    x += QLatin1String("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (const Relation &r : m_relations) {
        x += QLatin1String("<Relationship Id=\"") + r.id + QLatin1String("\" Type=\"") + echapperXML(r.type, true)
            + QLatin1String("\" Target=\"") + echapperXML(r.cible, true) + QLatin1Char('"');
        x += r.externe ? QLatin1String(" TargetMode=\"External\"/>") : QLatin1String("/>");
    }
    x += QLatin1String("</Relationships>");
    return x;
}

// ---- Redaction -----------------------------------------------------------------

QString Redaction::media(const QByteArray &octets, const QString &extension)
{
    // The hash narrows the search, and the bytes are then compared because different pictures can
    // share a hash. The extension has to agree too: the same bytes under another extension are
    // stored a second time, since the content type depends on it.
    const size_t h = qHash(octets);
    for (auto [it, fin] = mediasParHachage.equal_range(h); it != fin; ++it) {
        const auto &m = medias[it->second];
        if (m.second == octets && m.first.endsWith(QLatin1Char('.') + extension))
            return m.first;
    }
    // Names follow the position in medias: the first picture is image1, the second image2, each
    // with its extension. Entries must not be removed or reordered, or names would repeat and the
    // indexes kept by hash would point at other pictures.
    const QString nom = QLatin1String("image") + QString::number(medias.size() + 1) + QLatin1Char('.') + extension;
    // The index is recorded before the picture is appended, while the size is still the position
    // it is about to take.
    mediasParHachage.emplace(h, medias.size());
    medias.emplace_back(nom, octets);
    return nom;
}

// The target is relative to word/, where generer stores the pictures under word/media/. It
// therefore suits parts that lie directly in word/.
QString Redaction::relationMedia(const QByteArray &octets, const QString &extension, Partie &partie, const QString &type)
{
    return partie.relation(type, QLatin1String("media/") + media(octets, extension));
}

// Prepares the lookups that the writing methods use later: styles by identifier, kept styles,
// built-in styles replaced by the document's, the first revision number and the two comment
// tables. generer relies on them and does not rebuild them.
Redaction::Redaction(const DocumentTexte &document)
    : doc(document), styles(stylesParDefautParId())
{
    // A received document keeps its own defaults: its styles and runs are written as they
    // differ from them.
    if (doc.conserve && doc.conserve->defauts) {
        // Just five text properties are taken over from the document's defaults, and the others of
        // base keep their initial values. The paragraph properties are replaced as a whole.
        const Texte texte = proprietesTexte(doc.conserve->defauts->texte);
        base.texte.police = texte.police;
        base.texte.sz = texte.sz;
        base.texte.gras = texte.gras;
        base.texte.italique = texte.italique;
        base.texte.couleur = texte.couleur;
        base.para = proprietesPara(doc.conserve->defauts->paragraphe, 0);
    }
    for (const StyleDocument &s : doc.styles)
        stylesDocument.emplace(s.id, s); // the first of an identifier counts
    m_indexStyles = IndexStyles(doc.styles);
    if (doc.conserve)
        for (const StyleConserve &s : doc.conserve->styles)
            if (s.xml && !s.xml->aDesMarques() && !m_stylesGardes.contains(s.id))
                m_stylesGardes.insert(s.id, &s);
    // Written back as it came (see xmlStyleDocument), a received "Normal" says whether it is the
    // default paragraph style; a document whose styles flag none has its paragraphs name it.
    if (const auto normal = stylesDocument.find(QStringLiteral("Normal")); normal != stylesDocument.end())
        if (const StyleDocument::Origine *o = normal->second.origineIntacte(); o && o->xml && !o->xml->aDesMarques())
            m_nommerNormal = !o->parDefaut;
    // Style names are compared without case, as readers do: a second "footnote text" would
    // take the place of the document's "Footnote Text" in them. (The default style keeps its
    // identifier: paragraphs in it are written without one.)
    for (const DefStyle &integre : stylesParDefaut()) {
        // A built-in style whose identifier the document already uses needs no mapping, as the
        // document's style is found directly.
        if (stylesDocument.count(integre.id) || integre.id == u"Normal")
            continue;
        // Maps the built-in identifier to that of the document's style of the same name, so that
        // text meant for the built-in style can be sent to the document's. The first match ends
        // the search.
        for (const auto &[id, style] : stylesDocument) {
            if (style.nom.compare(integre.nom, Qt::CaseInsensitive) == 0) {
                m_integresDuDocument.insert(integre.id, id);
                break;
            }
        }
    }
    // Revision numbers start above the largest comment identifier, so the two do not collide: with
    // comments 2 and 7 the first is 8. The empty case is tested first because lastKey needs an
    // entry, and the sum is made in 64 bits so that the largest int does not overflow.
    idRevision = doc.commentaires.isEmpty() ? 1 : qint64(doc.commentaires.lastKey()) + 1;

    // Comments sharing another's passage: those with a parent and no passage of their own.
    // Comments on a point whose passage is still the one character they marked: at that point.
    QHash<int, int> marques; // id -> characters marked, or -1 when in several places
    doc.corps.enumerateAttribute(AttributsVL::commentaire(), doc.corps.fullRange(), 0,
                                 [&](const AttributeValue &v, Range r, bool &) {
                                     if (!v.isInt())
                                         return;
                                     const int id = int(v.toInt());
                                     // The first passage met stores its length and a second one
                                     // turns the entry into -1, where it stays. Since -1 is not 1,
                                     // a comment marked in several places is not treated as a
                                     // comment on a point below.
                                     marques.insert(id, marques.contains(id) ? -1 : r.length);
                                 });
    for (const Commentaire &c : doc.commentaires) {
        // A reply with no passage of its own is listed under its parent, to be opened and closed
        // with it. A comment naming itself as parent is left out, and a reply that has its own
        // marks is written there instead.
        if (c.parent && *c.parent != c.id && !marques.contains(c.id))
            commentairesPartages[*c.parent].push_back(c.id);
        // A comment without marks reads as 0 here, so it does not qualify. If its passage has
        // grown to two characters or more it is written as an ordinary range.
        if (c.point != Commentaire::Point::Aucun && marques.value(c.id) == 1)
            commentairesAuPoint.insert(c.id, c.point);
    }
}

// Returns the comment followed by the replies that share its passage, at whatever depth. With 2
// and 3 under 1, and 4 under 2, the result for 1 is 1, 2, 3, 4.
std::vector<int> Redaction::commentairesDuPassage(int id) const
{
    std::vector<int> r{id};
    QSet<int> vus{id};
    // The vector is both the result and the queue, so it grows during the loop; the index stays
    // valid where an iterator would not. The set of identifiers seen ends the walk when parents
    // form a circle, such as 3 under 4 and 4 under 3.
    for (size_t i = 0; i < r.size(); ++i) {
        for (int enfant : commentairesPartages.value(r[i])) {
            if (!vus.contains(enfant)) {
                vus.insert(enfant);
                r.push_back(enfant);
            }
        }
    }
    return r;
}

// Opens a passage for the comment and its sharers, and notes each in commentairesEcrits, from
// which generer decides whether the comment parts are needed. finCommentaires has to be called
// with the same identifier, or ranges would stay open.
QString Redaction::ouvrirCommentaire(int id)
{
    QString x;
    for (int d : commentairesDuPassage(id)) {
        // (A comment at the point before its character: its reference alone.)
        const Commentaire::Point point = commentairesAuPoint.value(d, Commentaire::Point::Aucun);
        // An ordinary comment starts a range and one placed before its character puts its
        // reference here. One placed after its character writes nothing yet; finCommentaires gives
        // its reference.
        if (point == Commentaire::Point::Aucun)
            x += QLatin1String("<w:commentRangeStart w:id=\"") + QString::number(d) + QLatin1String("\"/>");
        else if (point == Commentaire::Point::AvantSonCaractere)
            x += referenceCommentaire(d);
        // A comment met in several places is recorded once, at its first opening, so the order of
        // the list is that of first appearance.
        if (std::find(commentairesEcrits.begin(), commentairesEcrits.end(), d) == commentairesEcrits.end())
            commentairesEcrits.push_back(d);
    }
    commentaireOuvert = id;
    return x;
}

// Counterpart of ouvrirCommentaire over the same list of comments. It skips those placed before
// their character, whose reference is already out, and leaves commentaireOuvert unchanged for the
// caller to handle.
QString Redaction::finCommentaires(int id) const
{
    QString x;
    for (int c : commentairesDuPassage(id)) {
        // (A comment at the point after its character: its reference alone.)
        const Commentaire::Point point = commentairesAuPoint.value(c, Commentaire::Point::Aucun);
        if (point == Commentaire::Point::Aucun)
            x += finCommentaire(c);
        else if (point == Commentaire::Point::ApresSonCaractere)
            x += referenceCommentaire(c);
    }
    return x;
}

// Files each floating object under the start of the paragraph that will carry it. The first
// paragraph whose end reaches the anchor wins: with ends at 10 and 25, anchor 10 goes to the first
// and 11 to the second. An anchor past the end goes to the last paragraph.
void Redaction::repartirObjets(const std::vector<Paragraphe> &paragraphes)
{
    for (const ObjetFlottant &o : doc.objets) {
        // Key 0 is what remains when the text has no paragraphs; generer looks for that key to
        // write the objects in a paragraph of their own.
        int cle = 0;
        if (!paragraphes.empty()) {
            cle = paragraphes.back().debut;
            for (const Paragraphe &p : paragraphes) {
                if (p.fin() >= o.ancre) {
                    cle = p.debut;
                    break;
                }
            }
        }
        objetsParParagraphe[cle].push_back(o);
    }
}

// Runs the whole write, and the order matters: headers come before the sections that refer to
// them, and the body before the comment parts, whose list it fills. The document's relationships
// are read once every step has added its own. Parts and pictures pile up in the object, so each
// call needs a fresh Redaction, as the entry functions make.
QByteArray Redaction::generer(const QDateTime &maintenant, bool verifierSeulement)
{
    // Styles.
    releverStyles();
    definirStylesDocument();

    // The main part and the text width.
    Partie partieDocument;
    const FormatPage &f = doc.format;
    // The width left for text, in points, after both side margins. Each term falls back to its A4
    // value when not finite, as in proprietesPage, so this width agrees with the page written.
    const double largeur = fini(f.taille.width(), FormatPage::a4().taille.width())
        - fini(f.marges.left, FormatPage::a4().marges.left) - fini(f.marges.right, FormatPage::a4().marges.right);

    // Headers and footers.
    QString references;
    // Writing a header or footer yields two things: its reference in references, used by a section
    // built anew, and its identifier in margesEcrites, from which sectionConservee builds
    // references for a kept section.
    margesEcrites.entete = ecrireEnTeteOuPied(doc.entete, QStringLiteral("header"), QStringLiteral("default"), 1,
                                              largeur, references, partieDocument);
    if (doc.premierePageDifferente)
        margesEcrites.entetePremiere = ecrireEnTeteOuPied(doc.entetePremiere, QStringLiteral("header"),
                                                          QStringLiteral("first"), 2, largeur, references, partieDocument);
    margesEcrites.pied = ecrireEnTeteOuPied(doc.pied, QStringLiteral("footer"), QStringLiteral("default"), 1, largeur,
                                            references, partieDocument);
    if (doc.premierePageDifferente)
        margesEcrites.piedPremiere = ecrireEnTeteOuPied(doc.piedPremiere, QStringLiteral("footer"), QStringLiteral("first"),
                                                        2, largeur, references, partieDocument);

    // Page properties.
    const QString page = proprietesPage(f);
    // Without titlePg a reader ignores the first-page header and footer, even when the section
    // refers to them.
    const QString titre = doc.premierePageDifferente ? QStringLiteral("<w:titlePg/>") : QString();

    // Sections. One kept as a package gave it is written as it came, with what changed since;
    // the model's headers and footers go into the section that held them (the first one
    // when none of the sections left does).
    const std::vector<Paragraphe> paragraphes = decouperParagraphes(doc.corps);
    std::vector<std::pair<int, std::shared_ptr<const FinSection>>> fins; // paragraph start -> section end
    // A section break is a paragraph that starts with character 0x1D and carries a FinSection
    // there. The search begins at the second paragraph, so a break at the very start closes no
    // section.
    for (size_t i = 1; i < paragraphes.size(); ++i) {
        const Paragraphe &p = paragraphes[i];
        // The length is tested first so that an empty last paragraph does not read past the end of
        // the text.
        if (p.longueur == 0 || doc.corps.string().at(p.debut) != QChar(0x1D))
            continue;
        if (auto fin = doc.corps.attribute(AttributsVL::finSection(), p.debut).object<FinSection>())
            fins.emplace_back(p.debut, std::move(fin));
    }
    const SectionConservee *derniere = doc.conserve ? doc.conserve->sectionFinale.get() : nullptr;
    // Tells whether some remaining section already holds the model's headers and footers. If none
    // does, for instance because that section was deleted, the first section takes them.
    bool margesPlacees = derniere && derniere->porteMarges;
    for (const auto &[debut, fin] : fins)
        margesPlacees = margesPlacees || (fin->conservee() && fin->conservee()->porteMarges);
    std::shared_ptr<const FinSection> debutSection; // break that began the current section
    const auto section = [&](const SectionConservee *k, int colonnes, bool separateur, double ecart) {
        const bool premiere = !debutSection;
        if (k)
            return sectionConservee(*k, debutSection.get(), colonnes, separateur, ecart,
                                    k->porteMarges || (premiere && !margesPlacees), largeur, partieDocument);
        // A later section built anew writes no references, since in this format a section without
        // them takes over the headers and footers of the one before. The first has nothing to
        // inherit from and needs no type either.
        const bool marges = premiere && !margesPlacees;
        return QLatin1String("<w:sectPr>") + (premiere ? (marges ? references : QString()) : typeSection(*debutSection))
            + page + colonnesXML(colonnes, separateur, ecart) + (marges ? titre : QString()) + QLatin1String("</w:sectPr>");
    };
    for (const auto &[debut, fin] : fins) {
        // A break describes the columns of the section it closes, while its kind belongs to the
        // next one. With breaks A and B, the first section has A's columns and no type, the second
        // B's columns and A's type, and the final one the document's columns and B's type. Hence
        // debutSection moves on after the section is built, and sectionFinale is made after the
        // loop.
        sectionsAvant.insert(debut, section(fin->conservee().get(), fin->colonnes(), fin->separateur(), fin->ecart()));
        debutSection = fin;
    }
    const QString sectionFinale = section(derniere, doc.colonnes, doc.separateurColonnes, doc.ecartColonnes);

    // Paragraphs and floating objects.
    numeroterNotes();
    repartirObjets(paragraphes);
    dernierParagraphe = paragraphes.empty() ? -1 : paragraphes.back().debut;

    // Body.
    QString corps;
    if (!paragraphes.empty()) {
        Contexte contexte;
        contexte.styleParDefaut = QStringLiteral("Normal");
        contexte.largeur = largeur;
        contexte.corps = true;
        corps = ecrireBlocs(doc.corps, paragraphes, 0, int(paragraphes.size()), 0, partieDocument, contexte);
    } else if (objetsParParagraphe.contains(0)) {
        // With no text at all, the objects still need a paragraph to hang on, as a drawing cannot
        // stand directly in the body. Taking the entry out also marks these objects as dealt with.
        const std::vector<ObjetFlottant> objets = objetsParParagraphe.take(0);
        corps = QStringLiteral("<w:p>");
        for (const ObjetFlottant &o : objets) {
            if (auto r = ecrireObjet(o, partieDocument))
                corps += *r;
        }
        corps += QLatin1String("</w:p>");
    }

    // Comments.
    if (!commentairesEcrits.empty()) {
        // Both comment parts are added together with their relationships, so neither part is left
        // unreferenced and no relationship points at a missing one. This follows the body because
        // the list of comments is filled as passages open.
        parties.push_back({QStringLiteral("word/comments.xml"), commentairesXML(), QStringLiteral("comments")});
        parties.push_back({QStringLiteral("word/commentsExtended.xml"), commentairesEtendusXML(),
                           QStringLiteral("commentsExtended")});
        partieDocument.ajouter(QStringLiteral("comments"), QStringLiteral("comments.xml"));
        partieDocument.ajouter(typeCommentairesEtendus, QStringLiteral("commentsExtended.xml"));
    }

    // Footnotes, endnotes.
    if (!doc.notes.isEmpty())
        ecrireNotes(largeur, partieDocument);
    if (!notesFinAppelees.isEmpty())
        ecrireNotesFin(largeur, partieDocument);

    // Styles, settings, numbering.
    grouperStylesNumerotes();
    // The grouping steps come before the test on groupes below, which decides whether a numbering
    // part and its relationship exist.
    indexerGroupes();
    partieDocument.ajouter(QStringLiteral("styles"), QStringLiteral("styles.xml"));
    partieDocument.ajouter(QStringLiteral("settings"), QStringLiteral("settings.xml"));
    if (!groupes.empty()) {
        partieDocument.ajouter(QStringLiteral("numbering"), QStringLiteral("numbering.xml"));
        parties.push_back({QStringLiteral("word/numbering.xml"), numerotationXML(), QStringLiteral("numbering")});
    }
    parties.push_back({QStringLiteral("word/styles.xml"), stylesXML(), QStringLiteral("styles")});
    parties.push_back({QStringLiteral("word/settings.xml"), reglagesXML(), QStringLiteral("settings")});

    // The main part.
    QString document = xmlEntete();
    // The final section's properties must be the last child of w:body; those of earlier sections
    // are held in sectionsAvant under the paragraph that begins after them.
    document += QLatin1String("<w:document ") + espacesDeNoms() + QLatin1String("><w:body>") + corps + sectionFinale
        + QLatin1String("</w:body></w:document>");

    // The parts kept as they came, and the relationships that name them.
    std::vector<std::pair<QString, QString>> partiesPaquet;
    if (doc.conserve) {
        for (const PartieConservee::Relation &r : doc.conserve->relationsDocument)
            if (r.partie)
                partieDocument.ajouter(r.type, cheminRelatif(QStringLiteral("word/"), partieConservee(*r.partie)));
        for (const PartieConservee::Relation &r : doc.conserve->relationsPaquet)
            if (r.partie)
                partiesPaquet.emplace_back(r.type, partieConservee(*r.partie));
    }

    // The font table, as the document's came.
    if (QString table = tablePolicesXML(); !table.isEmpty()) {
        partieDocument.ajouter(QStringLiteral("fontTable"), QStringLiteral("fontTable.xml"));
        parties.push_back({QStringLiteral("word/fontTable.xml"), std::move(table), QStringLiteral("fontTable")});
    }

    // What the reader could not open again is not written: a part past its bounds (its bytes
    // or its tags) or a package past the archive's refuses the whole document, and the file
    // on disk stays as it was.
    {
        const auto refuser = [] {
            throw ErreurWord(CodeDocx::NonRelisible, texteWord("document trop volumineux pour être rouvert"));
        };
        qint64 total = 0;
        qint64 paragraphes = 0;  // in every part, as the reader counts them
        const auto verifier = [&total, &paragraphes, &refuser](const QString &xml) {
            qint64 octets = 0, balises = 0;
            const QChar *d = xml.constData();
            const qsizetype n = xml.size();
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t u = d[i].unicode();
                // Counts the UTF-8 size without encoding the text. A surrogate counts 2, so a pair
                // makes the 4 bytes of one character beyond the basic plane. "a" counts 1, "é" 2
                // and "€" 3.
                octets += u < 0x80 ? 1 : (u < 0x800 || QChar::isSurrogate(u)) ? 2 : 3;
                if (u == u'<') {
                    // Every "<" counts, closing tags included. The fifth character tells a
                    // paragraph from its relatives: "<w:pPr>" has a "P" there and is not counted
                    // as one.
                    ++balises;
                    // "<w:p>", "<w:p/>" or "<w:p " (the writer writes paragraphs so).
                    if (i + 4 < n && d[i + 1] == u'w' && d[i + 2] == u':' && d[i + 3] == u'p'
                        && (d[i + 4] == u'>' || d[i + 4] == u'/' || d[i + 4] == u' '))
                        ++paragraphes;
                }
            }
            total += octets;
            // Size and tags are limited part by part, while the total size and the number of
            // paragraphs are judged after all the parts and pictures have been added up.
            if (octets > LecteurDocx::TaillePartieMax || balises > LecteurDocx::BalisesPartieMax)
                refuser();
        };
        verifier(document);
        verifier(partieDocument.xml());
        for (const PartieEcrite &p : parties)
            verifier(p.xml);
        for (const auto &m : medias) {
            total += m.second.size();
            if (m.second.size() > Zip::TailleMaxEntree)
                refuser();
        }
        if (total > Zip::TailleMaxTotale || paragraphes > LecteurDocx::ParagraphesMax)
            refuser();
    }
    // A check stops here, after everything that can be refused for size and before the date is
    // used, which is why verifier can pass an empty QDateTime.
    if (verifierSeulement)
        return QByteArray();

    // The package.
    const ProprietesDocument *proprietes = doc.conserve ? &doc.conserve->proprietes : nullptr;
    // Null when the document has no custom properties. The pointer then serves as a yes or no for
    // the content type, the relationship and the part itself, so the three agree.
    const XmlConserve *personnalisees = proprietes ? proprietes->personnalisees.get() : nullptr;
    ZipEcriture zip(maintenant);
    zip.ajouterTexte(QStringLiteral("[Content_Types].xml"), typesDeContenu(medias, parties, typesConserves, personnalisees));
    zip.ajouterTexte(QStringLiteral("_rels/.rels"), relationsPaquet(personnalisees, partiesPaquet));
    zip.ajouterTexte(QStringLiteral("word/document.xml"), document);
    zip.ajouterTexte(QStringLiteral("word/_rels/document.xml.rels"), partieDocument.xml());
    for (const PartieEcrite &p : parties)
        zip.ajouterTexte(p.chemin, p.xml);
    for (const auto &m : medias)
        zip.ajouter(QLatin1String("word/media/") + m.first, m.second);
    for (const auto &[chemin, octets] : octetsConserves)
        zip.ajouter(chemin, octets);
    zip.ajouterTexte(QStringLiteral("docProps/core.xml"), proprietesPrincipales(maintenant, proprietes));
    zip.ajouterTexte(QStringLiteral("docProps/app.xml"), proprietesApplication(proprietes));
    if (personnalisees)
        zip.ajouterTexte(QStringLiteral("docProps/custom.xml"), partieAutonome(*personnalisees));
    return zip.terminer();
}

namespace {

// One font table entry as a w:font element, its children in the schema's order.
QString elementPolice(const Polices::DescriptionPolice &d)
{
    // Writes one child element with its value escaped. Callers test for an empty value first, so a
    // missing detail leaves out the element instead of writing it blank.
    const auto valeur = [](const char *element, const QString &v) {
        return QLatin1String("<w:") + QLatin1String(element) + QLatin1String(" w:val=\"") + echapperXML(v, true)
            + QLatin1String("\"/>");
    };
    QString x = QLatin1String("<w:font w:name=\"") + echapperXML(d.nom, true) + QLatin1String("\">");
    if (!d.nomAlternatif.isEmpty())
        x += valeur("altName", d.nomAlternatif);
    if (!d.panose.isEmpty())
        x += valeur("panose1", d.panose);
    if (!d.jeuDeCaracteres.isEmpty())
        x += valeur("charset", d.jeuDeCaracteres);
    if (!d.famille.isEmpty())
        x += valeur("family", d.famille);
    if (d.pasTrueType)
        x += QLatin1String("<w:notTrueType/>");
    if (!d.pas.isEmpty())
        x += valeur("pitch", d.pas);
    // The six masks go out together or not at all, and their position in signature decides the
    // attribute: index 0 is usb0 and index 5 is csb1.
    if (d.signature.size() == 6) {
        static const char *const noms[] = {"usb0", "usb1", "usb2", "usb3", "csb0", "csb1"};
        x += QLatin1String("<w:sig");
        for (int i = 0; i < 6; ++i)
            x += QLatin1String(" w:") + QLatin1String(noms[i]) + QLatin1String("=\"") + echapperXML(d.signature[i], true)
                + QLatin1Char('"');
        x += QLatin1String("/>");
    }
    return x + QLatin1String("</w:font>");
}

} // namespace

// An empty string means there is no font table; generer then adds neither the part nor its
// relationship.
QString Redaction::tablePolicesXML() const
{
    if (doc.polices.isEmpty())
        return QString();
    QString x = xmlEntete() + QLatin1String("<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">");
    for (const Polices::DescriptionPolice &d : doc.polices)
        x += elementPolice(d);
    return x + QLatin1String("</w:fonts>");
}

// Rebuilds a kept section in three stages: the references, the known properties in their fixed
// order, then the unknown ones and the tracked change. debut is null for the first section. marges
// says that this section carries the model's headers and footers, which also hands it the
// first-page setting.
QString Redaction::sectionConservee(const SectionConservee &k, const FinSection *debut, int colonnes, bool separateur,
                                   double ecart, bool marges, double largeur, Partie &partieDocument)
{
    // Headers and footers: the model's by their parts written above, the others' each written
    // once.
    QString refs;
    // One flag per model header or footer, indexed by the Modele value less one, since Aucun comes
    // before them. A new value in that enumeration calls for a larger array here.
    bool ecrits[4] = {false, false, false, false};
    const auto idModele = [&](SectionConservee::Modele m) -> QString {
        switch (m) {
        case SectionConservee::Modele::Entete: return margesEcrites.entete;
        case SectionConservee::Modele::Pied: return margesEcrites.pied;
        case SectionConservee::Modele::EntetePremiere: return margesEcrites.entetePremiere;
        case SectionConservee::Modele::PiedPremiere: return margesEcrites.piedPremiere;
        default: return QString();
        }
    };
    const auto reference = [&](bool entete, const QString &type, const QString &id) {
        refs += QLatin1String(entete ? "<w:headerReference w:type=\"" : "<w:footerReference w:type=\"")
            + echapperXML(type, true) + QLatin1String("\" r:id=\"") + id + QLatin1String("\"/>");
    };
    for (const SectionConservee::Reference &r : k.references) {
        QString id;
        if (r.modele != SectionConservee::Modele::Aucun) {
            // The reference follows the part written for the model now. If the model has dropped
            // that header or footer its identifier is empty, and the reference is left out below.
            id = idModele(r.modele);
            if (marges)
                ecrits[int(r.modele) - 1] = true;
        } else if (r.marge) {
            // A header shared by several sections is written for the first and referred to by the
            // rest. The "h:" or "f:" keeps a header and a footer apart in the same table.
            const QString cle = QLatin1String(r.entete ? "h:" : "f:") + r.marge->chemin;
            id = margesEcrites.conservees.value(cle);
            if (id.isEmpty()) {
                id = ecrireMarge(r.marge->texte, r.entete, margesEcrites.suivante[r.entete ? 0 : 1]++, largeur,
                                 partieDocument);
                margesEcrites.conservees.insert(cle, id);
            }
        }
        if (!id.isEmpty())
            reference(r.entete, r.type, id);
    }
    if (marges) {
        // Those the model has now and the section did not refer to.
        const struct {
            SectionConservee::Modele m;
            bool entete;
            const char *type;
        } modeles[] = {{SectionConservee::Modele::Entete, true, "default"},
                       {SectionConservee::Modele::EntetePremiere, true, "first"},
                       {SectionConservee::Modele::Pied, false, "default"},
                       {SectionConservee::Modele::PiedPremiere, false, "first"}};
        for (const auto &m : modeles) {
            const QString id = idModele(m.m);
            // Adds what the model has gained since: if the section came with a footer alone and a
            // header now exists, the header's reference is appended. The flags prevent a second
            // reference of the same kind.
            if (!ecrits[int(m.m) - 1] && !id.isEmpty())
                reference(m.entete, QString::fromLatin1(m.type), id);
        }
    }

    // The other properties in the order of the format, each as it came unless what it says
    // changed since.
    const auto brut = [&](const char *nom) -> QString {
        // A property the section did not have gives an empty string, so the loop below adds
        // nothing for it.
        const SectionConservee::Enfant *e = k.enfant(QString::fromLatin1(nom));
        if (!e)
            return QString();
        // The page's measures in twips, as every reader takes them (the strict format gives
        // them with their unit).
        if (qstrcmp(nom, "pgSz") == 0 || qstrcmp(nom, "pgMar") == 0)
            return enTwips(e->xml->xmlBrut());
        return e->xml->xmlBrut();
    };
    const bool memePage = doc.format == k.formatDocument;
    // The count is brought within 1 to 3 before the comparison, the ceiling colonnesXML applies.
    // When nothing differs, the original w:cols comes back with details the model does not hold,
    // such as unequal widths.
    const bool memesColonnes = SectionConservee::Colonnes{std::clamp(colonnes, 1, 3), ecart, separateur} == k.colonnesLues;
    static const char *const ordre[] = {"footnotePr", "endnotePr", "type", "pgSz", "pgMar", "paperSrc", "pgBorders",
                                        "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote", "titlePg",
                                        "textDirection", "bidi", "rtlGutter", "docGrid", "printerSettings"};
    QString x = QLatin1String("<w:sectPr>") + refs;
    for (const char *nom : ordre) {
        const QLatin1String n(nom);
        // The type is rewritten just when the break changed between continuous and not. A kind the
        // model does not tell apart, such as a break to an odd page, thus survives as long as the
        // break is still not continuous.
        if (n == QLatin1String("type") && debut && k.continueLu != debut->continu()) {
            x += typeSection(*debut);
        } else if (n == QLatin1String("pgSz") && !memePage) {
            x += proprietesPage(doc.format); // both pgSz and pgMar
        } else if (n == QLatin1String("pgMar") && !memePage) {
            // The new margins were written at the pgSz step, and a second w:pgMar would break the
            // format.
            continue;
        } else if (n == QLatin1String("cols") && !memesColonnes) {
            x += colonnesXML(colonnes, separateur, ecart);
        } else if (n == QLatin1String("titlePg") && marges) {
            // In the section holding the model's margins the current setting decides, so a kept
            // w:titlePg disappears once the first page is no longer different. Other sections keep
            // theirs through the last branch.
            if (doc.premierePageDifferente)
                x += QLatin1String("<w:titlePg/>");
        } else {
            x += brut(nom);
        }
    }
    // Properties of later versions of the format, then the tracked change of the section.
    for (const SectionConservee::Enfant &e : k.enfants) {
        // The tracked change counts as known from the start, which keeps it out of this loop; it
        // is written once, at the very end.
        bool connu = e.nom == u"sectPrChange";
        for (const char *nom : ordre)
            connu = connu || e.nom == QLatin1String(nom);
        if (!connu)
            x += e.xml->xmlBrut();
    }
    x += brut("sectPrChange");
    return x + QLatin1String("</w:sectPr>");
}

// ---- Entries --------------------------------------------------------------------

QByteArray ecrire(const DocumentTexte &document, const QDateTime &maintenant)
{
    Redaction r(document);
    return r.generer(maintenant);
}

// Same write, with the counters handed back through statistiques.
QByteArray ecrire(const DocumentTexte &document, const QDateTime &maintenant, Statistiques &statistiques)
{
    Redaction r(document);
    // Filled in also when the write throws.
    struct Releve {
        const Redaction &r;
        Statistiques &s;
        // Runs on return and on an exception alike. releve is declared after r, so it is destroyed
        // first and r can still be read.
        ~Releve() { s = r.statistiques(); }
    } releve{r, statistiques};
    return r.generer(maintenant);
}

Statistiques Redaction::statistiques() const
{
    Statistiques s;
    s.stylesParcourus = m_indexStyles.pas();
    return s;
}

// Goes through the whole composition without packing anything, and throws the same ErreurWord as a
// real write when the result would be too large to open again.
void verifier(const DocumentTexte &document)
{
    Redaction r(document);
    r.generer(QDateTime(), true);
}

QByteArray ecrire(const DocumentTexte &document)
{
    return ecrire(document, QDateTime::currentDateTime());
}

void ecrireFichier(const DocumentTexte &document, const QString &chemin)
{
    // The package is complete in memory before the disk is touched, so an exception during
    // composition leaves an existing file as it was.
    const QByteArray octets = ecrire(document);
    const AtomicFile::Result r = AtomicFile::write(chemin, octets);
    if (!r)
        throw ErreurWord(r.error, texteWord("le fichier n’a pas pu être écrit"));
}

void ecrireFichier(const DocumentTexte &document, const QUrl &url)
{
    // An address that is not a local file is refused before any work is done, with the same
    // message as a failed write.
    if (!url.isLocalFile())
        throw ErreurWord(QFileDevice::OpenError, texteWord("le fichier n’a pas pu être écrit"));
    ecrireFichier(document, url.toLocalFile());
}

} // namespace EcrivainDocx
