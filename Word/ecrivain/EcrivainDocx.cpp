// Entry of the .docx writer: the order of the steps, the package (parts,
// content types, relationships, section properties, media) and the properties.
#include "Word/ecrivain/EcrivainDocx.h"

#include "platform/file/AtomicFile.h"

#include "Word/modele/AttributsVL.h"
#include "Word/modele/ErreurWord.h"
#include "Word/modele/FinSection.h"
#include "Word/zip/ZipEcriture.h"

#include <algorithm>
#include <set>

namespace EcrivainDocx {

namespace {

const QLatin1String prefixeRelations("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QLatin1String typeCommentairesEtendus("http://schemas.microsoft.com/office/2011/relationships/commentsExtended");

// Page measures that are not finite numbers take those of the A4 page.
QString proprietesPage(const FormatPage &f)
{
    const FormatPage &a4 = FormatPage::a4();
    const qint64 largeur = twips(f.taille.width(), twips(a4.taille.width()));
    const qint64 hauteur = twips(f.taille.height(), twips(a4.taille.height()));
    QString x = QLatin1String("<w:pgSz w:w=\"") + QString::number(largeur) + QLatin1String("\" w:h=\"")
        + QString::number(hauteur) + QLatin1Char('"');
    // Landscape is decided on the page's own measures, not on the rounded twips.
    if (fini(f.taille.height(), a4.taille.height()) < fini(f.taille.width(), a4.taille.width()))
        x += QLatin1String(" w:orient=\"landscape\"");
    x += QLatin1String("/>");
    x += QLatin1String("<w:pgMar w:top=\"") + QString::number(twips(f.marges.top, twips(a4.marges.top)))
        + QLatin1String("\" w:right=\"") + QString::number(twips(f.marges.right, twips(a4.marges.right)))
        + QLatin1String("\" w:bottom=\"") + QString::number(twips(f.marges.bottom, twips(a4.marges.bottom)))
        + QLatin1String("\" w:left=\"") + QString::number(twips(f.marges.left, twips(a4.marges.left)))
        + QLatin1String("\" w:header=\"") + QString::number(twips(f.distanceEntete, twips(a4.distanceEntete)))
        + QLatin1String("\" w:footer=\"") + QString::number(twips(f.distancePied, twips(a4.distancePied)))
        + QLatin1String("\" w:gutter=\"0\"/>");
    return x;
}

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

QString typeSection(const FinSection &fin)
{
    return fin.continu() ? QStringLiteral("<w:type w:val=\"continuous\"/>")
                         : QStringLiteral("<w:type w:val=\"nextPage\"/>");
}

QString typesDeContenu(const std::vector<std::pair<QString, QByteArray>> &medias,
                       const std::vector<PartieEcrite> &parties)
{
    QString x = xmlEntete();
    x += QLatin1String("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    x += QLatin1String("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    std::set<QString> extensions;
    for (const auto &m : medias) {
        const qsizetype point = m.first.lastIndexOf(QLatin1Char('.'));
        if (point >= 0)
            extensions.insert(m.first.mid(point + 1));
    }
    for (const QString &e : extensions) {
        const QString sousType = e == QLatin1String("jpg") ? QStringLiteral("jpeg") : e;
        x += QLatin1String("<Default Extension=\"") + echapperXML(e, true) + QLatin1String("\" ContentType=\"image/")
            + echapperXML(sousType, true) + QLatin1String("\"/>");
    }
    x += QLatin1String("<Override PartName=\"/word/document.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>");
    for (const auto &p : parties) {
        if (p.typeContenu.isEmpty())
            continue;
        x += QLatin1String("<Override PartName=\"/") + p.chemin
            + QLatin1String("\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.")
            + p.typeContenu + QLatin1String("+xml\"/>");
    }
    x += QLatin1String("<Override PartName=\"/docProps/core.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                       "<Override PartName=\"/docProps/app.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>");
    x += QLatin1String("</Types>");
    return x;
}

QString relationsPaquet()
{
    Partie p;
    p.ajouter(QStringLiteral("officeDocument"), QStringLiteral("word/document.xml"));
    p.ajouter(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
              QStringLiteral("docProps/core.xml"));
    p.ajouter(QStringLiteral("extended-properties"), QStringLiteral("docProps/app.xml"));
    return p.xml();
}

QString proprietesApplication()
{
    return xmlEntete()
        + QLatin1String("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                        "<Application>Velmora</Application></Properties>");
}

} // namespace

// ---- Partie ------------------------------------------------------------------

QString Partie::ajouter(const QString &type, const QString &cible, bool externe)
{
    Relation r;
    r.id = QLatin1String("rId") + QString::number(m_relations.size() + 1);
    r.type = type.startsWith(QLatin1String("http")) ? type : prefixeRelations + type;
    r.cible = cible;
    r.externe = externe;
    m_relations.push_back(r);
    return r.id;
}

QString Partie::lien(const QString &cible)
{
    const auto connu = m_liens.constFind(cible);
    if (connu != m_liens.constEnd())
        return *connu;
    const QString id = ajouter(QStringLiteral("hyperlink"), cible, true);
    m_liens.insert(cible, id);
    return id;
}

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

Redaction::Redaction(const DocumentTexte &document)
    : doc(document), styles(stylesParDefautParId())
{
    for (const StyleDocument &s : doc.styles)
        stylesDocument.emplace(s.id, s); // the first of an identifier counts
    idRevision = doc.commentaires.isEmpty() ? 1 : qint64(doc.commentaires.lastKey()) + 1;
}

void Redaction::repartirObjets(const std::vector<Paragraphe> &paragraphes)
{
    for (const ObjetFlottant &o : doc.objets) {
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

QByteArray Redaction::generer(const QDateTime &maintenant)
{
    // Styles.
    releverStyles();
    definirStylesDocument();

    // The main part and the text width.
    Partie partieDocument;
    const FormatPage &f = doc.format;
    const double largeur = fini(f.taille.width(), FormatPage::a4().taille.width())
        - fini(f.marges.left, FormatPage::a4().marges.left) - fini(f.marges.right, FormatPage::a4().marges.right);

    // Headers and footers.
    QString references;
    ecrireEnTeteOuPied(doc.entete, QStringLiteral("header"), QStringLiteral("default"), 1, largeur, references,
                       partieDocument);
    if (doc.premierePageDifferente)
        ecrireEnTeteOuPied(doc.entetePremiere, QStringLiteral("header"), QStringLiteral("first"), 2, largeur,
                           references, partieDocument);
    ecrireEnTeteOuPied(doc.pied, QStringLiteral("footer"), QStringLiteral("default"), 1, largeur, references,
                       partieDocument);
    if (doc.premierePageDifferente)
        ecrireEnTeteOuPied(doc.piedPremiere, QStringLiteral("footer"), QStringLiteral("first"), 2, largeur,
                           references, partieDocument);

    // Page properties.
    const QString page = proprietesPage(f);
    const QString titre = doc.premierePageDifferente ? QStringLiteral("<w:titlePg/>") : QString();

    // Sections.
    const std::vector<Paragraphe> paragraphes = decouperParagraphes(doc.corps);
    std::shared_ptr<const FinSection> debutSection; // break that began the current section
    for (size_t i = 1; i < paragraphes.size(); ++i) {
        const Paragraphe &p = paragraphes[i];
        if (p.longueur == 0 || doc.corps.string().at(p.debut) != QChar(0x1D))
            continue;
        auto fin = doc.corps.attribute(AttributsVL::finSection(), p.debut).object<FinSection>();
        if (!fin)
            continue;
        const QString tete = debutSection ? typeSection(*debutSection) : references;
        sectionsAvant.insert(p.debut, QLatin1String("<w:sectPr>") + tete + page
                                          + colonnesXML(fin->colonnes(), fin->separateur(), fin->ecart())
                                          + (debutSection ? QString() : titre) + QLatin1String("</w:sectPr>"));
        debutSection = fin;
    }
    const QString sectionFinale = QLatin1String("<w:sectPr>") + (debutSection ? typeSection(*debutSection) : references)
        + page + colonnesXML(doc.colonnes, doc.separateurColonnes, doc.ecartColonnes)
        + (debutSection ? QString() : titre) + QLatin1String("</w:sectPr>");

    // Paragraphs and floating objects.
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
        parties.push_back({QStringLiteral("word/comments.xml"), commentairesXML(), QStringLiteral("comments")});
        parties.push_back({QStringLiteral("word/commentsExtended.xml"), commentairesEtendusXML(),
                           QStringLiteral("commentsExtended")});
        partieDocument.ajouter(QStringLiteral("comments"), QStringLiteral("comments.xml"));
        partieDocument.ajouter(typeCommentairesEtendus, QStringLiteral("commentsExtended.xml"));
    }

    // Footnotes.
    if (!doc.notes.isEmpty())
        ecrireNotes(largeur, partieDocument);

    // Styles, settings, numbering.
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
    document += QLatin1String("<w:document ") + espacesDeNoms() + QLatin1String("><w:body>") + corps + sectionFinale
        + QLatin1String("</w:body></w:document>");

    // The package.
    ZipEcriture zip(maintenant);
    zip.ajouterTexte(QStringLiteral("[Content_Types].xml"), typesDeContenu(medias, parties));
    zip.ajouterTexte(QStringLiteral("_rels/.rels"), relationsPaquet());
    zip.ajouterTexte(QStringLiteral("word/document.xml"), document);
    zip.ajouterTexte(QStringLiteral("word/_rels/document.xml.rels"), partieDocument.xml());
    for (const PartieEcrite &p : parties)
        zip.ajouterTexte(p.chemin, p.xml);
    for (const auto &m : medias)
        zip.ajouter(QLatin1String("word/media/") + m.first, m.second);
    zip.ajouterTexte(QStringLiteral("docProps/core.xml"), proprietesPrincipales(maintenant));
    zip.ajouterTexte(QStringLiteral("docProps/app.xml"), proprietesApplication());
    return zip.terminer();
}

// ---- Entries --------------------------------------------------------------------

QByteArray ecrire(const DocumentTexte &document, const QDateTime &maintenant)
{
    Redaction r(document);
    return r.generer(maintenant);
}

QByteArray ecrire(const DocumentTexte &document)
{
    return ecrire(document, QDateTime::currentDateTime());
}

void ecrireFichier(const DocumentTexte &document, const QString &chemin)
{
    const QByteArray octets = ecrire(document);
    const AtomicFile::Result r = AtomicFile::write(chemin, octets);
    if (!r)
        throw ErreurWord(r.error, texteWord("le fichier n’a pas pu être écrit"));
}

void ecrireFichier(const DocumentTexte &document, const QUrl &url)
{
    if (!url.isLocalFile())
        throw ErreurWord(QFileDevice::OpenError, texteWord("le fichier n’a pas pu être écrit"));
    ecrireFichier(document, url.toLocalFile());
}

} // namespace EcrivainDocx
