#pragma once
// Helpers of the writer's tests: write a document, open the package, parse its
// parts with pugixml and look elements up by their prefixed names ("w:p").
#include "CollecteDocx.h"
#include "Word/ecrivain/EcrivainDocx.h"
#include "Word/modele/ErreurWord.h"
#include "Word/zip/Zip.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ecrivaintest {

inline QDateTime momentFixe()
{
    return QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), QTimeZone::utc());
}

inline QString s(const char *t) { return QString::fromUtf8(t); }
inline QString q(const char16_t *t) { return QString::fromUtf16(t); }

// A written package, opened.
class Paquet {
public:
    explicit Paquet(const DocumentTexte &d) : octets(collecte::ecrire(d, momentFixe())), zip(Zip::depuisOctets(octets)) {}

    QByteArray octets;
    Zip zip;

    bool contient(const QString &nom) const { return zip.contient(nom); }
    QByteArray brut(const QString &nom) const { return zip.lire(nom).value_or(QByteArray()); }
    QString texte(const QString &nom) const { return QString::fromUtf8(brut(nom)); }

    // The part parsed (kept alive by the Paquet); fails the test when it does not parse.
    const pugi::xml_document &xml(const QString &nom)
    {
        auto &d = m_docs[nom.toStdString()];
        if (!d) {
            d = std::make_unique<pugi::xml_document>();
            const QByteArray b = brut(nom);
            const auto r = d->load_buffer(b.constData(), size_t(b.size()), pugi::parse_default | pugi::parse_ws_pcdata);
            EXPECT_TRUE(r) << nom.toStdString() << ": " << r.description();
        }
        return *d;
    }

    // Names of the entries in archive order (walking the local headers).
    QStringList ordre() const
    {
        QStringList noms;
        qsizetype p = 0;
        auto u16 = [&](qsizetype o) { return quint16(uchar(octets[o]) | (uchar(octets[o + 1]) << 8)); };
        auto u32 = [&](qsizetype o) { return quint32(u16(o)) | (quint32(u16(o + 2)) << 16); };
        while (p + 30 <= octets.size() && u32(p) == 0x04034B50) {
            const quint32 taille = u32(p + 18);
            const quint16 n = u16(p + 26), e = u16(p + 28);
            noms << QString::fromUtf8(octets.mid(p + 30, n));
            p += 30 + n + e + taille;
        }
        return noms;
    }

private:
    std::map<std::string, std::unique_ptr<pugi::xml_document>> m_docs;
};

inline std::vector<pugi::xml_node> tous(const pugi::xml_node &racine, const char *xpath)
{
    std::vector<pugi::xml_node> r;
    for (const auto &n : racine.select_nodes(xpath))
        r.push_back(n.node());
    return r;
}

inline pugi::xml_node un(const pugi::xml_node &racine, const char *xpath)
{
    return racine.select_node(xpath).node();
}

inline std::string attr(const pugi::xml_node &n, const char *nom)
{
    return n.attribute(nom).value();
}

// The XML text of a node (children included), without formatting.
inline std::string xmlDe(const pugi::xml_node &n)
{
    std::ostringstream o;
    n.print(o, "", pugi::format_raw);
    return o.str();
}

// Entries and contents of a package, docProps/core.xml aside (what two saves of one document
// share).
inline QMap<QString, QByteArray> entreesSansProprietes(const QByteArray &octets)
{
    const Zip z = Zip::depuisOctets(octets);
    QMap<QString, QByteArray> r;
    for (const QString &n : z.noms())
        if (n != u"docProps/core.xml")
            r.insert(n, z.lire(n).value_or(QByteArray()));
    return r;
}

// Written, read back and written again: the two packages are the same (core properties
// aside) and the text read back is the text written. Returns what was read back.
inline DocumentTexte ecrireLireEcrire(const DocumentTexte &d)
{
    const QByteArray premier = EcrivainDocx::ecrire(d, momentFixe());
    collecte::garder(premier);
    const DocumentTexte relu = LecteurDocx::lireOctets(premier);
    EXPECT_EQ(relu.corps.string().toStdString(), d.corps.string().toStdString());
    const QByteArray second = EcrivainDocx::ecrire(relu, momentFixe().addDays(1));
    const auto b = entreesSansProprietes(premier), c = entreesSansProprietes(second);
    EXPECT_EQ(b.keys(), c.keys());
    for (auto it = b.begin(); it != b.end(); ++it)
        EXPECT_EQ(it.value().toStdString(), c.value(it.key()).toStdString()) << it.key().toStdString();
    return relu;
}

// A body made of paragraphs.
inline DocumentTexte documentAvec(const AttributedString &corps)
{
    DocumentTexte d;
    d.corps = corps;
    return d;
}

} // namespace ecrivaintest
