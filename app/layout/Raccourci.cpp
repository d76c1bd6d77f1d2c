/*
 * Finds the shortcut that fires on typed text, reads its colour, and converts lists of shortcuts
 * to and from JSON. The colour stays plain text in storage and is parsed only when couleurNS() is
 * called, so a list with an unreadable colour still loads. Writing and reading share the same keys
 * and the same id form, and must change together. The ready-made sets are built on demand from
 * their enum value, whose raw text is looked up by trying each set in turn.
 */
#include "app/layout/Raccourci.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

int chiffreHexa(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The bits of a signed 64-bit hexadecimal integer (two's complement when negative); none when
// the text is not one or does not fit.
std::optional<quint64> entierHexa(const QString &t)
{
    qsizetype i = 0;
    bool negatif = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negatif = t[i] == u'-';
        ++i;
    }
    // Refuses an empty text as well as a sign standing alone.
    if (i == t.size())
        return std::nullopt;
    // Largest magnitude: 2^63 - 1, or 2^63 for a negative number.
    const quint64 limite = negatif ? (quint64(1) << 63) : (quint64(1) << 63) - 1;
    quint64 valeur = 0;
    for (; i < t.size(); ++i) {
        const int d = chiffreHexa(t[i]);
        if (d < 0)
            return std::nullopt;
        // Tested before multiplying, so the value never wraps. After the 15 digits 800000000000000
        // the value is 2^59; a further 0 is refused without a minus sign, where the bound is 2^59
        // - 1, and accepted with one, where it is 2^59.
        if (valeur > (limite - quint64(d)) / 16)
            return std::nullopt;
        valeur = valeur * 16 + quint64(d);
    }
    // Negating in unsigned arithmetic stays defined even for a magnitude of 2^63. "-1" gives all
    // bits set, which couleurNS() reads as white.
    return negatif ? ~valeur + 1 : valeur;
}

} // namespace

std::optional<QColor> Raccourci::couleurNS() const
{
    if (!couleur)
        return std::nullopt;
    const auto v = entierHexa(*couleur);
    if (!v)
        return std::nullopt;
    // Only the low 24 bits count: "D62828" gives 214, 40, 40, and "FFD62828" gives the same
    // colour. A short text fills from the right, so "FF" is pure blue.
    QColor c = QColor::fromRgbF(float((*v >> 16) & 0xFF) / 255.0f, float((*v >> 8) & 0xFF) / 255.0f,
                                float(*v & 0xFF) / 255.0f, 1.0f);
    return c;
}

// List order decides between overlapping triggers: if "p" stands before "!p", text ending in "!p"
// fires "p". The comparison is case-sensitive. The result points into `liste`, so it must not be
// used once that list is changed or destroyed.
const Raccourci *Raccourci::applicable(const QList<Raccourci> &liste, QStringView texteAvant)
{
    for (const Raccourci &r : liste) {
        if (!r.declencheur.isEmpty() && texteAvant.endsWith(r.declencheur))
            return &r;
    }
    return nullptr;
}

QByteArray Raccourci::versJson(const QList<Raccourci> &liste)
{
    QJsonArray a;
    for (const Raccourci &r : liste) {
        QJsonObject o;
        // Without braces the id has the 36 characters that depuisJson() insists on.
        o.insert(QStringLiteral("id"), r.id.toString(QUuid::WithoutBraces).toUpper());
        o.insert(QStringLiteral("declencheur"), r.declencheur);
        o.insert(QStringLiteral("remplacement"), r.remplacement);
        if (r.couleur)
            o.insert(QStringLiteral("couleur"), *r.couleur);
        o.insert(QStringLiteral("gras"), r.gras);
        a.append(o);
    }
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// One bad entry rejects the whole list, so a caller never gets a partial one. An empty array is
// valid and gives an empty list, distinct from no list.
std::optional<QList<Raccourci>> Raccourci::depuisJson(const QByteArray &json)
{
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &erreur);
    if (erreur.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<Raccourci> liste;
    const QJsonArray a = doc.array();
    liste.reserve(a.size());
    for (const QJsonValue &e : a) {
        if (!e.isObject())
            return std::nullopt;
        const QJsonObject o = e.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue declencheur = o.value(QStringLiteral("declencheur"));
        const QJsonValue remplacement = o.value(QStringLiteral("remplacement"));
        const QJsonValue couleur = o.value(QStringLiteral("couleur"));
        const QJsonValue gras = o.value(QStringLiteral("gras"));
        if (!id.isString() || !declencheur.isString() || !remplacement.isString() || !gras.isBool())
            return std::nullopt;
        // A standard UUID text: 36 characters, no braces.
        const QString idTexte = id.toString();
        const QUuid uuid = QUuid::fromString(idTexte);
        // The length check is needed because QUuid also parses the form in braces, which has 38
        // characters. Text that cannot be parsed comes back as the null id, so an id of all zeros
        // is refused too.
        if (idTexte.size() != 36 || uuid.isNull())
            return std::nullopt;
        // A null colour is taken as absent, like a missing key. Whether the text is hexadecimal is
        // not checked here.
        if (!couleur.isUndefined() && !couleur.isNull() && !couleur.isString())
            return std::nullopt;
        Raccourci r;
        // Replaces the random id made by the default constructor, so identity survives a save and
        // a reload.
        r.id = uuid;
        r.declencheur = declencheur.toString();
        r.remplacement = remplacement.toString();
        if (couleur.isString())
            r.couleur = couleur.toString();
        r.gras = gras.toBool();
        liste.append(std::move(r));
    }
    return liste;
}

// Must not take in anything that operator== ignores, or equal shortcuts could hash differently.
size_t qHash(const Raccourci &r, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, r.id);
    seed = combine(seed, r.declencheur);
    seed = combine(seed, r.remplacement);
    seed = combine(seed, r.couleur.has_value());
    if (r.couleur)
        seed = combine(seed, *r.couleur);
    seed = combine(seed, r.gras);
    return seed;
}

namespace LotsRaccourcis {

QList<LotRaccourcis> tous()
{
    return {LotRaccourcis::cartes, LotRaccourcis::fleches, LotRaccourcis::maths};
}

QString valeurBrute(LotRaccourcis lot)
{
    switch (lot) {
    case LotRaccourcis::cartes: return QStringLiteral("cartes");
    case LotRaccourcis::fleches: return QStringLiteral("fleches");
    case LotRaccourcis::maths: return QStringLiteral("maths");
    }
    return {};
}

std::optional<LotRaccourcis> depuisValeurBrute(const QString &valeur)
{
    for (LotRaccourcis lot : tous()) {
        if (valeurBrute(lot) == valeur)
            return lot;
    }
    return std::nullopt;
}

QString titre(LotRaccourcis lot)
{
    switch (lot) {
    case LotRaccourcis::cartes:
        return QCoreApplication::translate("Localizable", "Couleurs des cartes (♠ ♥ ♦ ♣)");
    case LotRaccourcis::fleches:
        return QCoreApplication::translate("Localizable", "Flèches (→ ← ⇒)");
    case LotRaccourcis::maths:
        return QCoreApplication::translate("Localizable", "Symboles (≤ ≥ ≠ ± °)");
    }
    return {};
}

// Two calls for the same set give lists that compare unequal, because the fresh ids take part in
// operator==. Within a set no trigger ends with another, so its order does not affect which one
// fires.
QList<Raccourci> raccourcis(LotRaccourcis lot)
{
    const QString noir = QStringLiteral("1C1C1C");
    const QString rouge = QStringLiteral("D62828");
    switch (lot) {
    case LotRaccourcis::cartes:
        return {Raccourci(QStringLiteral("!p"), QStringLiteral("\u2660"), noir),
                Raccourci(QStringLiteral("!c"), QStringLiteral("\u2665"), rouge),
                Raccourci(QStringLiteral("!k"), QStringLiteral("\u2666"), rouge),
                Raccourci(QStringLiteral("!t"), QStringLiteral("\u2663"), noir)};
    case LotRaccourcis::fleches:
        return {Raccourci(QStringLiteral("->"), QStringLiteral("\u2192")),
                Raccourci(QStringLiteral("<-"), QStringLiteral("\u2190")),
                Raccourci(QStringLiteral("=>"), QStringLiteral("\u21D2"))};
    case LotRaccourcis::maths:
        return {Raccourci(QStringLiteral("<="), QStringLiteral("\u2264")),
                Raccourci(QStringLiteral(">="), QStringLiteral("\u2265")),
                Raccourci(QStringLiteral("!="), QStringLiteral("\u2260")),
                Raccourci(QStringLiteral("+-"), QStringLiteral("\u00B1")),
                Raccourci(QStringLiteral("!deg"), QStringLiteral("\u00B0"))};
    }
    return {};
}

} // namespace LotsRaccourcis
