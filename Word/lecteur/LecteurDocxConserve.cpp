// XML the model does not hold, kept as it came to be written back: an element written out again
// with its namespaces made to stand on their own (those the writer declares on its roots under
// the same prefixes are left to them), and what it refers to through relationships (pictures,
// external targets) kept beside it.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/EspacesNomsDocx.h"

#include <algorithm>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

// Extensions of the pictures kept XML may refer to (the writer gives each its content type).
bool extensionImage(const QString &e)
{
    static const QStringList connues{QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                     QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("tif"),
                                     QStringLiteral("tiff"), QStringLiteral("emf"), QStringLiteral("wmf"),
                                     QStringLiteral("svg")};
    return connues.contains(e);
}

// Text of XML content or of an attribute value: & < > always, the double quote in a value;
// characters XML cannot hold (and U+FFFF, which marks the places of relationship ids) dropped.
void echapper(QString &sortie, const char *utf8, bool attribut)
{
    const QString texte = QString::fromUtf8(utf8);
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        const char16_t u = c.unicode();
        if (u == u'&')
            sortie += QLatin1String("&amp;");
        else if (u == u'<')
            sortie += QLatin1String("&lt;");
        else if (u == u'>')
            sortie += QLatin1String("&gt;");
        else if (u == u'"' && attribut)
            sortie += QLatin1String("&quot;");
        else if (attribut && (u == u'\n' || u == u'\r' || u == u'\t'))
            sortie += QLatin1String("&#") + QString::number(int(u)) + QLatin1Char(';');
        else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        else if (c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            sortie += c;
            sortie += texte[++i];
        } else if (c.isSurrogate())
            continue;
        else
            sortie += c;
    }
}

// Whether a part named through a relationship of that type may be kept as it came: not the
// parts the writer makes itself, nor the document's own (a piece naming those cannot be kept).
bool typeGardable(const QString &type)
{
    if (type.isEmpty())
        return false;
    const QString dernier = type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
    static const QStringList propres{
        QStringLiteral("officeDocument"), QStringLiteral("styles"), QStringLiteral("stylesWithEffects"),
        QStringLiteral("numbering"), QStringLiteral("settings"), QStringLiteral("webSettings"),
        QStringLiteral("fontTable"), QStringLiteral("theme"), QStringLiteral("header"), QStringLiteral("footer"),
        QStringLiteral("footnotes"), QStringLiteral("endnotes"), QStringLiteral("comments"),
        QStringLiteral("commentsExtended"), QStringLiteral("commentsIds"), QStringLiteral("commentsExtensible"),
        QStringLiteral("people"), QStringLiteral("glossaryDocument"), QStringLiteral("customXml"),
        QStringLiteral("customXmlProps"), QStringLiteral("core-properties"), QStringLiteral("extended-properties"),
        QStringLiteral("custom-properties"), QStringLiteral("hyperlink")};
    return !propres.contains(dernier);
}

struct Nom {
    QString prefixe;
    QString local;
};

Nom decouper(const char *nom)
{
    const QString n = QString::fromUtf8(nom);
    const qsizetype deux = n.indexOf(QLatin1Char(':'));
    if (deux < 0)
        return Nom{QString(), n};
    return Nom{n.left(deux), n.mid(deux + 1)};
}

class Serialiseur {
public:
    Serialiseur(Lecture &l) : lecture(l) {}

    Lecture &lecture;
    bool echec = false;
    // The root's w:id is a tracked change's, left to the writer.
    bool identifiantRevision = false;
    // The content of text boxes is the model's.
    bool sansTextes = false;
    QString sortie;
    std::vector<XmlConserve::Ressource> ressources;
    QHash<QString, int> indexRessources;
    // Namespaces to declare on the piece's root (prefix, empty for the default one -> URI).
    QMap<QString, QString> aDeclarer;
    QSet<QString> ignorables; // prefixes the package lets a reader ignore

    // Prefix -> URI in scope at the element being written.
    using Portee = QHash<QString, QString>;

    static Portee porteeDe(Element e, QSet<QString> &ignorables)
    {
        std::vector<Element> chaine;
        for (Element a = e; a && a.type() == pugi::node_element; a = a.parent())
            chaine.push_back(a);
        Portee p;
        for (auto it = chaine.rbegin(); it != chaine.rend(); ++it)
            declarer(*it, p, &ignorables);
        return p;
    }

    static bool declarer(Element e, Portee &p, QSet<QString> *ignorables = nullptr)
    {
        bool change = false;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char *n = a.name();
            if (std::strcmp(n, "xmlns") == 0) {
                p.insert(QString(), QString::fromUtf8(a.value()));
                change = true;
            } else if (std::strncmp(n, "xmlns:", 6) == 0) {
                p.insert(QString::fromUtf8(n + 6), QString::fromUtf8(a.value()));
                change = true;
            } else if (ignorables && memeNom(n, "Ignorable")) {
                for (const QString &x : QString::fromUtf8(a.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    ignorables->insert(x);
            }
        }
        return change;
    }

    // The name as written here: under the writer's prefix for its namespace when it declares
    // it, else under its own prefix, declared on the piece's root.
    QString nomEcrit(const char *brut, const Portee &portee, bool element)
    {
        const Nom n = decouper(brut);
        if (n.prefixe == u"xml")
            return QString::fromUtf8(brut);
        if (n.prefixe.isEmpty() && !element)
            return n.local; // an attribute without prefix is in no namespace
        const auto uri = portee.constFind(n.prefixe);
        if (uri == portee.constEnd() || uri->isEmpty()) {
            if (n.prefixe.isEmpty())
                return n.local; // an element in no namespace
            echec = true; // a prefix declared nowhere
            return n.local;
        }
        if (const char *ecrit = EspacesNomsDocx::prefixeEcrit(*uri))
            return QLatin1String(ecrit) + QLatin1Char(':') + n.local;
        if (!n.prefixe.isEmpty() && EspacesNomsDocx::uriEcrit(n.prefixe)) {
            echec = true; // one of the writer's prefixes for another namespace
            return n.local;
        }
        exiger(n.prefixe, *uri);
        return n.prefixe.isEmpty() ? n.local : n.prefixe + QLatin1Char(':') + n.local;
    }

    void exiger(const QString &prefixe, const QString &uri)
    {
        const auto deja = aDeclarer.constFind(prefixe);
        if (deja != aDeclarer.constEnd() && *deja != uri)
            echec = true;
        else
            aDeclarer.insert(prefixe, uri);
    }

    // A relationship id of the part being read: its place in the resources, none when it
    // names nothing that can be kept.
    std::optional<int> ressource(const QString &id)
    {
        if (const auto connu = indexRessources.constFind(id); connu != indexRessources.constEnd())
            return *connu;
        XmlConserve::Ressource r;
        if (const auto externe = lecture.liensExternes.constFind(id); externe != lecture.liensExternes.constEnd()) {
            r.externe = true;
            r.cible = *externe;
            r.type = lecture.typesExternes.value(*externe);
            if (r.type.isEmpty())
                return std::nullopt;
        } else if (const auto chemin = lecture.liens.constFind(id); chemin != lecture.liens.constEnd()) {
            r.type = lecture.typesCibles.value(*chemin);
            const qsizetype point = chemin->lastIndexOf(QLatin1Char('.'));
            r.extension = point < 0 ? QString() : chemin->mid(point + 1).toLower();
            if (r.extension == u"jpg")
                r.extension = QStringLiteral("jpeg");
            if (r.extension == u"tif")
                r.extension = QStringLiteral("tiff");
            if (r.type.endsWith(QLatin1String("/relationships/image")) && extensionImage(r.extension)) {
                // Read once however many pieces show it (the bytes are then shared).
                const auto &octets = lecture.imageLue(*chemin).octets;
                if (!octets || octets->isEmpty())
                    return std::nullopt;
                r.octets = *octets;
            } else {
                // Any other part (a chart, an embedded object…), with what it refers to.
                r.extension.clear();
                if (!typeGardable(r.type))
                    return std::nullopt;
                r.partie = lecture.partieConservee(*chemin);
                if (!r.partie)
                    return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        const int n = int(ressources.size());
        ressources.push_back(std::move(r));
        indexRessources.insert(id, n);
        return n;
    }

    void element(Element e, const Portee &exterieure, int profondeur,
                 const std::function<bool(Element)> *garder)
    {
        if (echec)
            return;
        if (profondeur >= ProfondeurMax) {
            echec = true;
            return;
        }
        Portee interieure;
        const Portee *portee = &exterieure;
        if (profondeur > 0) {
            interieure = exterieure;
            if (declarer(e, interieure))
                portee = &interieure;
        }
        const QString nom = nomEcrit(e.name(), *portee, true);
        const bool docPr = nom == u"wp:docPr";
        sortie += QLatin1Char('<') + nom;
        for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            const char *n = a.name();
            if (std::strcmp(n, "xmlns") == 0 || std::strncmp(n, "xmlns:", 6) == 0)
                continue; // declared again as needed
            const Nom d = decouper(n);
            const QString uri = d.prefixe.isEmpty() ? QString() : portee->value(d.prefixe);
            if (uri == QLatin1String(EspacesNomsDocx::Ecrits[5].uri) && d.local == u"Ignorable")
                continue; // given again on the root for what the piece uses
            QString valeur;
            const bool relation = (uri == QLatin1String(EspacesNomsDocx::Relations)
                                   || (uri == QLatin1String(EspacesNomsDocx::Office) && d.local == u"relid"))
                && *a.value();
            if (relation) {
                const auto index = ressource(QString::fromUtf8(a.value()));
                if (!index) {
                    echec = true;
                    return;
                }
                valeur = QChar(XmlConserve::Marque) + QString::number(*index) + QChar(XmlConserve::Marque);
            } else if ((docPr && d.prefixe.isEmpty() && d.local == u"id")
                       || (identifiantRevision && profondeur == 0 && d.local == u"id")) {
                valeur = QChar(XmlConserve::Marque) + QLatin1Char('#') + QChar(XmlConserve::Marque);
            } else {
                echapper(valeur, a.value(), true);
                if (d.local == u"Requires" && (d.prefixe.isEmpty() || uri == QLatin1String(EspacesNomsDocx::Ecrits[5].uri))) {
                    // Prefixes named in a markup-compatibility choice must be declared.
                    for (const QString &p : QString::fromUtf8(a.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                        const QString u = portee->value(p);
                        if (u.isEmpty() || EspacesNomsDocx::prefixeEcrit(u))
                            continue;
                        exiger(p, u);
                    }
                }
            }
            sortie += QLatin1Char(' ') + nomEcrit(n, *portee, false) + QLatin1String("=\"") + valeur + QLatin1Char('"');
        }
        if (sansTextes && nom == u"w:txbxContent") {
            sortie += QLatin1Char('>') + QChar(XmlConserve::Marque) + QLatin1Char('*') + QChar(XmlConserve::Marque)
                + QLatin1String("</") + nom + QLatin1Char('>');
            return;
        }
        bool contenu = false;
        for (Element c = e.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element) {
                if (garder && profondeur == 0 && !(*garder)(c))
                    continue;
                if (!contenu)
                    sortie += QLatin1Char('>');
                contenu = true;
                element(c, *portee, profondeur + 1, nullptr);
                if (echec)
                    return;
            } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!contenu)
                    sortie += QLatin1Char('>');
                contenu = true;
                echapper(sortie, c.value(), false);
            }
        }
        if (contenu)
            sortie += QLatin1String("</") + nom + QLatin1Char('>');
        else
            sortie += QLatin1String("/>");
    }
};

} // namespace

XmlConservePtr Lecture::conserver(Element e, const std::function<bool(Element)> &garder, bool identifiantRevision,
                                  bool sansTextes)
{
    if (!e || e.type() != pugi::node_element)
        return nullptr;
    Serialiseur s(*this);
    s.identifiantRevision = identifiantRevision;
    s.sansTextes = sansTextes;
    const Serialiseur::Portee portee = Serialiseur::porteeDe(e, s.ignorables);
    s.element(e, portee, 0, garder ? &garder : nullptr);
    if (s.echec)
        return nullptr;

    // The namespaces it uses that the writer's roots do not declare, on its own root.
    QString declarations;
    QStringList ignores;
    for (auto it = s.aDeclarer.cbegin(); it != s.aDeclarer.cend(); ++it) {
        QString uri;
        echapper(uri, it.value().toUtf8().constData(), true);
        declarations += it.key().isEmpty() ? QLatin1String(" xmlns=\"") + uri + QLatin1Char('"')
                                           : QLatin1String(" xmlns:") + it.key() + QLatin1String("=\"") + uri + QLatin1Char('"');
        if (!it.key().isEmpty() && s.ignorables.contains(it.key()))
            ignores << it.key();
    }
    if (!ignores.isEmpty())
        declarations += QLatin1String(" mc:Ignorable=\"") + ignores.join(QLatin1Char(' ')) + QLatin1Char('"');
    QString xml = std::move(s.sortie);
    if (!declarations.isEmpty()) {
        // After the root's name.
        qsizetype fin = 1;
        while (fin < xml.size() && xml[fin] != QLatin1Char(' ') && xml[fin] != QLatin1Char('>')
               && xml[fin] != QLatin1Char('/'))
            ++fin;
        xml.insert(fin, declarations);
    }
    return XmlConserve::creer(std::move(xml), std::move(s.ressources));
}

QString Lecture::typeContenu(const QString &chemin)
{
    if (!typesContenuLus) {
        typesContenuLus = true;
        const Element racine = partie(QStringLiteral("[Content_Types].xml"));
        for (Element e : enfants(racine)) {
            if (memeNom(e.name(), "Override")) {
                const auto nom = attribut("PartName", e);
                const auto type = attribut("ContentType", e);
                if (nom && type) {
                    const QString n = nom->startsWith(QLatin1Char('/')) ? nom->mid(1) : *nom;
                    typesParPartie.insert(n.toLower(), *type);
                }
            } else if (memeNom(e.name(), "Default")) {
                const auto extension = attribut("Extension", e);
                const auto type = attribut("ContentType", e);
                if (extension && type)
                    typesParExtension.insert(extension->toLower(), *type);
            }
        }
    }
    if (const auto t = typesParPartie.constFind(chemin.toLower()); t != typesParPartie.constEnd())
        return *t;
    const qsizetype point = chemin.lastIndexOf(QLatin1Char('.'));
    if (point < 0 || chemin.indexOf(QLatin1Char('/'), point) >= 0)
        return QString();
    return typesParExtension.value(chemin.mid(point + 1).toLower());
}

PartieConserveePtr Lecture::partieConservee(const QString &chemin)
{
    QSet<QString> enCours;
    return partieConservee(chemin, 0, enCours);
}

PartieConserveePtr Lecture::partieConservee(const QString &chemin, int profondeur, QSet<QString> &enCours)
{
    if (const auto connue = partiesConservees.constFind(chemin); connue != partiesConservees.constEnd())
        return *connue;
    // A part that names itself, directly or not, or parts nested past any document's depth.
    if (enCours.contains(chemin) || profondeur > ProfondeurPartiesMax || partiesConservees.size() >= PartiesConserveesMax)
        return nullptr;
    const auto refuser = [&] {
        partiesConservees.insert(chemin, nullptr);
        return nullptr;
    };
    auto p = std::make_shared<PartieConservee>();
    p->chemin = chemin;
    p->typeContenu = typeContenu(chemin);
    if (p->typeContenu.isEmpty())
        return refuser();
    auto octets = zip.lire(chemin);
    if (!octets)
        return refuser();
    p->octets = std::move(*octets);

    // Its relationships: those of its own .rels part, beside it.
    const qsizetype barre = chemin.lastIndexOf(QLatin1Char('/'));
    const QString dossier = chemin.left(barre + 1);
    const QString rels = dossier + QLatin1String("_rels/") + chemin.mid(barre + 1) + QLatin1String(".rels");
    enCours.insert(chemin);
    if (zip.contient(rels)) {
        const Element racine = partie(rels);
        if (!racine) {
            enCours.remove(chemin);
            return refuser();
        }
        for (Element r : enfantsNommes("Relationship", racine)) {
            PartieConservee::Relation rel;
            const auto id = attribut("Id", r);
            const auto cible = attribut("Target", r);
            if (!id || !cible)
                continue;
            rel.id = *id;
            rel.type = attribut("Type", r).value_or(QString());
            const auto mode = attribut("TargetMode", r);
            if (mode && *mode == u"External") {
                rel.externe = true;
                rel.cible = *cible;
            } else {
                const auto cheminCible = LecteurDocx::cheminCible(dossier, *cible);
                // (A custom XML data part names its properties part.)
                if (cheminCible && (typeGardable(rel.type) || rel.type.endsWith(u"/customXmlProps")))
                    rel.partie = partieConservee(*cheminCible, profondeur + 1, enCours);
                if (!rel.partie) {
                    enCours.remove(chemin);
                    return refuser();
                }
            }
            p->relations.push_back(std::move(rel));
        }
    }
    enCours.remove(chemin);
    partiesConservees.insert(chemin, p);
    return p;
}

ProprietesGardeesPtr Lecture::proprietesGardees(Element proprietes, const std::vector<const char *> &noms,
                                                const std::vector<const char *> &revisions)
{
    QMap<QString, QString> elements;
    for (Element c = proprietes.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *n = nomLocal(c.name());
        const auto parmi = [n](const std::vector<const char *> &liste) {
            return std::any_of(liste.begin(), liste.end(), [n](const char *m) { return estNom(n, m); });
        };
        const QString nom = QString::fromUtf8(n);
        if (!parmi(noms) || elements.contains(nom))
            continue;
        // (Such properties refer to no other part: one that would is left out.)
        const XmlConservePtr x = conserver(c, {}, parmi(revisions));
        if (x && x->ressources().empty())
            elements.insert(nom, x->xmlBrut());
    }
    if (elements.isEmpty())
        return nullptr;
    return std::make_shared<const ProprietesGardees>(std::move(elements));
}
