/*
 * Splits text into words, looks them up in a Hunspell dictionary and returns the ranges of those
 * it rejects. A text goes through mots, which cuts it and filters it with aVerifier, then
 * estCorrect, which consults the ignored and added words before the dictionary. Words cross to
 * Hunspell through encoder, and suggestions come back through decoder, both using the encoding the
 * constructor settled. When m_hunspell is null, checking and suggestions are off, but the personal
 * list is still read and extended.
 */
#include "app/layout/Orthographe.h"

#include "platform/file/AtomicFile.h"

#include <hunspell.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtDebug>

namespace {

constexpr char16_t ApostropheTypo = u'\u2019';

bool estApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(ApostropheTypo);
}

// Letters, digits and combining marks make words; an apostrophe or a hyphen joins two of them.
bool lettre(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// A chunk between spaces that is a web or mail address: none of its words is checked.
bool estAdresse(QStringView morceau)
{
    if (morceau.contains(u"://") || morceau.startsWith(u"www.", Qt::CaseInsensitive)
        || morceau.startsWith(u"mailto:", Qt::CaseInsensitive))
        return true;
    const qsizetype arobase = morceau.indexOf(u'@');
    return arobase > 0 && arobase + 1 < morceau.size() && lettre(morceau.at(arobase - 1))
           && lettre(morceau.at(arobase + 1));
}

}  // namespace

Orthographe::Orthographe(const QString &fichierAff, const QString &fichierDic, const QString &listePersonnelle)
    : m_listePersonnelle(listePersonnelle)
{
    if (!fichierAff.isEmpty() && !fichierDic.isEmpty() && QFileInfo(fichierAff).isReadable()
        && QFileInfo(fichierDic).isReadable()) {
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(fichierAff).constData(),
                                                QFile::encodeName(fichierDic).constData());
        const QByteArray nom = QByteArray::fromStdString(m_hunspell->get_dict_encoding()).trimmed();
        const auto enc = QStringConverter::encodingForName(nom.constData());
        if (enc && *enc == QStringConverter::Utf8) {
            // Both directions must work: words are encoded for the lookup and suggestions decoded
            // on the way back.
            m_utf8 = true;
        } else if (QStringEncoder(nom.constData()).isValid() && QStringDecoder(nom.constData()).isValid()) {
            m_utf8 = false;
            m_encodage = nom;
        } else {
            qWarning("Orthographe : encodage du dictionnaire non pris en charge (%s), vérification désactivée",
                     nom.constData());
            m_hunspell.reset();
        }
    }
    // The list is loaded even without a dictionary, because ajouterAuDictionnaire rewrites the
    // file from m_ajoutes and would otherwise drop the words already there.
    if (m_listePersonnelle.isEmpty())
        return;
    QFile f(m_listePersonnelle);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &ligne : lignes) {
        const QString mot = ligne.trimmed();
        if (mot.isEmpty() || mot.size() > LongueurMotMax || m_ajoutes.contains(mot))
            continue;
        m_ajoutes.append(mot);
        bool ok = false;
        // A word the dictionary's encoding cannot hold stays in m_ajoutes, where estCorrect finds
        // it without Hunspell.
        const std::string octets = encoder(mot, &ok);
        if (m_hunspell && ok)
            m_hunspell->add(octets);
    }
}

Orthographe::~Orthographe() = default;

QString Orthographe::dictionnaireSysteme()
{
    const QStringList dossiers{QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
                               QStringLiteral("/usr/share/myspell/dicts")};
    // The name is the outer loop, so fr_FR in the last folder still wins over fr in the first.
    for (const QString &nom : {QStringLiteral("fr_FR"), QStringLiteral("fr")})
        for (const QString &d : dossiers) {
            const QString base = d + QLatin1Char('/') + nom;
            if (QFileInfo(base + QStringLiteral(".aff")).isReadable() && QFileInfo(base + QStringLiteral(".dic")).isReadable())
                return base;
        }
    return QString();
}

Orthographe &Orthographe::partagee()
{
    // Built once by the static initialisation and never deleted, so references to it stay valid
    // until the process ends.
    static Orthographe *service = [] {
        const QString base = dictionnaireSysteme();
        const QString dossier = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString liste = dossier.isEmpty() ? QString() : dossier + QStringLiteral("/dictionnaire-personnel.txt");
        if (base.isEmpty())
            return new Orthographe(QString(), QString(), liste);
        return new Orthographe(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"), liste);
    }();
    return *service;
}

std::string Orthographe::encoder(const QString &mot, bool *ok) const
{
    QString m = mot;
    // The dictionary is asked with the straight apostrophe, so "l’ami" and "l'ami" are looked up
    // alike; suggestions puts the curly one back.
    m.replace(QChar(ApostropheTypo), QLatin1Char('\''));
    *ok = true;
    if (m_utf8)
        return m.toUtf8().toStdString();
    // A fresh encoder per call keeps an error on one word from showing in the next one's hasError.
    QStringEncoder e(m_encodage.constData());
    const QByteArray octets = e.encode(m);
    *ok = !e.hasError();
    return octets.toStdString();
}

QString Orthographe::decoder(const std::string &octets) const
{
    if (m_utf8)
        return QString::fromUtf8(octets.data(), qsizetype(octets.size()));
    QStringDecoder d(m_encodage.constData());
    return d.decode(QByteArray::fromStdString(octets));
}

bool Orthographe::aVerifier(const QString &mot)
{
    if (mot.isEmpty() || mot.size() > LongueurMotMax)
        return false;
    bool uneLettre = false, uneMinuscule = false;
    // After an elision ("l'ONU") the word itself decides.
    qsizetype debut = 0;
    // debut ends just after the last apostrophe: for "l'ONU" it is 2, and "ONU", three capitals,
    // is skipped; "l'A" leaves one capital and is checked. The digit test too sees only this tail.
    for (qsizetype i = 0; i < mot.size(); ++i)
        if (estApostrophe(mot.at(i)))
            debut = i + 1;
    for (QChar c : QStringView(mot).mid(debut)) {
        if (c.isDigit())
            return false;
        if (c.isLetter()) {
            uneLettre = true;
            if (c.isLower())
                uneMinuscule = true;
        }
    }
    // All capitals (acronyms, titles set in capitals); a single capital letter is a word.
    if (uneLettre && !uneMinuscule && mot.size() - debut > 1)
        return false;
    return uneLettre;
}

QList<Range> Orthographe::mots(const QString &texte)
{
    QList<Range> r;
    const int n = int(texte.size());
    int i = 0;
    while (i < n) {
        while (i < n && texte.at(i).isSpace())
            ++i;
        int fin = i;
        while (fin < n && !texte.at(fin).isSpace())
            ++fin;
        if (fin > i && !estAdresse(QStringView(texte).mid(i, fin - i))) {
            int j = i;
            while (j < fin) {
                while (j < fin && !lettre(texte.at(j)))
                    ++j;
                const int debut = j;
                while (j < fin) {
                    if (lettre(texte.at(j))) {
                        ++j;
                    } else if ((estApostrophe(texte.at(j)) || texte.at(j) == QLatin1Char('-')) && j + 1 < fin
                               && lettre(texte.at(j + 1))) {
                        // Steps over the joiner and the letter just tested after it, so a trailing
                        // apostrophe or hyphen never enters a word: "l'ami, vient" gives (0, 5)
                        // and (7, 5).
                        j += 2;
                    } else {
                        break;
                    }
                }
                if (j > debut && aVerifier(texte.mid(debut, j - debut)))
                    r.append(Range(debut, j - debut));
            }
        }
        i = fin;
    }
    return r;
}

bool Orthographe::estCorrect(const QString &mot)
{
    // Both lists are compared with the word exactly as written, case and apostrophe included.
    if (!m_hunspell || !aVerifier(mot) || m_ignores.contains(mot) || m_ajoutes.contains(mot))
        return true;
    bool ok = false;
    const std::string octets = encoder(mot, &ok);
    // A word that cannot be encoded cannot be looked up, so it is accepted rather than flagged.
    if (!ok)
        return true;
    ++m_motsVerifies;
    return m_hunspell->spell(octets);
}

QList<Range> Orthographe::fautes(const QString &texte)
{
    QList<Range> r;
    if (!m_hunspell)
        return r;
    for (const Range &m : mots(texte))
        if (!estCorrect(texte.mid(m.location, m.length)))
            r.append(m);
    return r;
}

QStringList Orthographe::suggestions(const QString &mot, int max)
{
    QStringList r;
    if (!m_hunspell || mot.isEmpty() || mot.size() > LongueurMotMax)
        return r;
    bool ok = false;
    const std::string octets = encoder(mot, &ok);
    if (!ok)
        return r;
    // Suggestions follow the apostrophe of the word given, so accepting one does not change the
    // text's typography.
    const bool typo = mot.contains(QChar(ApostropheTypo));
    for (const std::string &s : m_hunspell->suggest(octets)) {
        QString q = decoder(s);
        if (typo)
            q.replace(QLatin1Char('\''), QChar(ApostropheTypo));
        // Two answers can become equal once their apostrophes are unified; the first, better
        // ranked, is kept.
        if (!q.isEmpty() && !r.contains(q))
            r.append(q);
        if (r.size() >= max)
            break;
    }
    return r;
}

void Orthographe::ignorer(const QString &mot)
{
    if (!mot.isEmpty())
        m_ignores.insert(mot);
}

bool Orthographe::ajouterAuDictionnaire(const QString &mot)
{
    const QString m = mot.trimmed();
    // The file holds one word a line, so a line feed inside a word would come back as two words.
    if (m.isEmpty() || m.size() > LongueurMotMax || m.contains(QLatin1Char('\n')))
        return false;
    if (!m_ajoutes.contains(m)) {
        m_ajoutes.append(m);
        bool ok = false;
        const std::string octets = encoder(m, &ok);
        if (m_hunspell && ok)
            m_hunspell->add(octets);
    }
    if (m_listePersonnelle.isEmpty())
        return false;
    // Also reached for a word already in the list, so adding it again retries a write that failed.
    QDir().mkpath(QFileInfo(m_listePersonnelle).absolutePath());
    return bool(AtomicFile::write(m_listePersonnelle, m_ajoutes.join(QLatin1Char('\n')).toUtf8() + '\n'));
}
