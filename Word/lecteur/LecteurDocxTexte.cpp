// Run attributes, text in symbol fonts, playing-card suits and w:sym characters.
#include "Word/lecteur/LecteurDocxLecture.h"
#include "Word/modele/UnitesDocx.h"

#include "Word/polices/Polices.h"
#include "Word/polices/Symboles.h"

#include <cstring>

using namespace docx;
using Lecture = LecteurDocx::Lecture;

namespace {

bool estPoliceSymbole(const std::optional<QString> &famille)
{
    return famille && Symboles::table(*famille) != nullptr;
}

// Replacement family for text written in a symbol font: the paragraph's family,
// none when that is a symbol font too.
std::optional<QString> familleDeRemplacement(const PropsTexte &base)
{
    if (estPoliceSymbole(base.police))
        return std::nullopt;
    return base.police;
}

void remplacerPolice(Attributes &attributs, const PropsTexte &props)
{
    const Attributes a = Lecture::attributsTexte(props);
    if (a.contains(Attr::Font))
        attributs.insert(Attr::Font, a.value(Attr::Font));
    else
        attributs.remove(Attr::Font);
}

// Hexadecimal number with an optional sign that fits in 32 bits (a negative one
// only as zero).
std::optional<quint32> hexa32(const QString &texte)
{
    qsizetype i = 0;
    bool negatif = false;
    if (texte.startsWith(QLatin1Char('+')) || texte.startsWith(QLatin1Char('-'))) {
        negatif = texte.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i >= texte.size())
        return std::nullopt;
    quint64 v = 0;
    for (; i < texte.size(); ++i) {
        const char16_t u = texte.at(i).unicode();
        int chiffre;
        if (u >= '0' && u <= '9')
            chiffre = u - '0';
        else if (u >= 'a' && u <= 'f')
            chiffre = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            chiffre = u - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + quint64(chiffre);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (negatif && v != 0)
        return std::nullopt;
    return quint32(v);
}

bool estCarte(char32_t c)
{
    return c >= 0x2660 && c <= 0x2667;
}

// Whether the text holds a card suit, four units at a time (a lane whose unit is in
// U+2660…U+2667 becomes zero, and the usual zero-lane test finds it).
bool contientCarte(const QString &texte)
{
    const auto *u = reinterpret_cast<const char16_t *>(texte.constData());
    const qsizetype n = texte.size();
    constexpr quint64 Masque = 0xFFF8FFF8FFF8FFF8ull;
    constexpr quint64 Cartes = 0x2660266026602660ull;
    constexpr quint64 Uns = 0x0001000100010001ull;
    constexpr quint64 Hauts = 0x8000800080008000ull;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        std::memcpy(&x, u + i, 8);
        x = (x & Masque) ^ Cartes;
        if ((x - Uns) & ~x & Hauts)
            return true;
    }
    for (; i < n; ++i)
        if (estCarte(u[i]))
            return true;
    return false;
}

// Whether UTF-8 text holds no C0 control character but TAB and no card suit (E2 99 A0…A7):
// such text reaches the document as it is. Eight bytes at a time; a block that holds a byte
// below 0x20 or a 0xE2 (which also begins common punctuation such as U+2019) is looked at
// byte by byte.
bool texteOrdinaire(QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype n = utf8.size();
    const auto ordinaire = [p, n](qsizetype i) {
        const uchar c = p[i];
        if (c < 0x20)
            return c == 0x09;
        return !(c == 0xE2 && i + 2 < n && p[i + 1] == 0x99 && p[i + 2] >= 0xA0 && p[i + 2] <= 0xA7);
    };
    constexpr quint64 Uns = 0x0101010101010101ull;
    constexpr quint64 Hauts = 0x8080808080808080ull;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x;
        std::memcpy(&x, p + i, 8);
        const quint64 e2 = x ^ (Uns * 0xE2);
        if (!((((x - Uns * 0x20) & ~x) | ((e2 - Uns) & ~e2)) & Hauts))
            continue;
        for (qsizetype k = i; k < i + 8; ++k)
            if (!ordinaire(k))
                return false;
    }
    for (; i < n; ++i)
        if (!ordinaire(i))
            return false;
    return true;
}

} // namespace

void Lecture::ajouterTexteDe(MutableAttributedString &cible, Element t, const PropsTexte &props,
                                 const PropsTexte &base, const Attributes &attributs)
{
    // Most runs: one text node of ordinary characters in an ordinary family, which goes in
    // as it is, read once.
    if (const char *seul = texteSeul(t)) {
        const QByteArrayView octets(seul);
        if (octets.isEmpty())
            return;
        if (texteOrdinaire(octets) && !estPoliceSymbole(props.police)) {
            ajouterUtf8(cible, octets, attributs);
            return;
        }
    }
    const QString brut = texteDe(t);
    // A line feed or carriage return in the text (kept by xml:space): shown as a space, as
    // other programs show it, and written back as it came.
    qsizetype debut = 0;
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const QChar c = brut.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        if (const QString texte = sansControles(brut.mid(debut, i - debut)); !texte.isEmpty())
            ajouterTexte(cible, texte, props, base, attributs);
        ajouterTexte(cible, QStringLiteral(" "), props, base, attributs.with(AttributsVL::finDeLigneGardee(), QString(c)));
        debut = i + 1;
    }
    if (const QString texte = sansControles(debut == 0 ? brut : brut.mid(debut)); !texte.isEmpty())
        ajouterTexte(cible, texte, props, base, attributs);
}

Attributes Lecture::attributsTexte(const PropsTexte &props)
{
    // Consecutive runs mostly repeat a few property records (a word processor cuts one
    // stretch of formatting into many runs): the last few results are kept at hand.
    struct Connu {
        PropsTexte props;
        Attributes attributs;
    };
    constexpr size_t Memoire = 8;
    thread_local std::vector<Connu> connus;
    thread_local size_t prochain = 0;
    for (const Connu &c : connus)
        if (c.props == props)
            return c.attributs;

    // Built whole, then made a dictionary once (each change of a dictionary makes a new one).
    std::vector<Attributes::Entry> a;
    a.reserve(6);
    double taille = props.taille.value_or(UnitesDocx::TaillePoliceFormat);
    double decalage = 0;
    if (props.position && *props.position != 0) {
        decalage = *props.position > 0 ? taille * 0.33 : taille * -0.12;
        taille = taille * 0.65;
    }
    // Text raised or lowered by a set distance keeps its size; the distance is marked as
    // such, so that it is not taken for a superscript or subscript.
    if (props.decalage && *props.decalage != 0) {
        decalage += *props.decalage;
        a.push_back({AttributsVL::decalage(), *props.decalage});
    }
    if (decalage != 0)
        a.push_back({Attr::BaselineOffset, decalage});
    a.push_back({Attr::Font, Polices::police(props.police, taille, props.gras.value_or(false),
                                             props.italique.value_or(false))});
    a.push_back({Attr::ForegroundColor, props.couleur.value_or(QColor(Qt::black))});
    if (props.souligne.value_or(false)) {
        a.push_back({Attr::UnderlineStyle, props.soulignement.value_or(Underline::Single)});
        if (props.couleurSoulignement)
            a.push_back({Attr::UnderlineColor, *props.couleurSoulignement});
    }
    if (props.barreDouble.value_or(false))
        a.push_back({Attr::StrikethroughStyle, Underline::Double});
    else if (props.barre.value_or(false))
        a.push_back({Attr::StrikethroughStyle, Underline::Single});
    if (props.fond)
        a.push_back({Attr::BackgroundColor, *props.fond});
    if (props.majuscules.value_or(false))
        a.push_back({Attr::AllCaps, true});
    if (props.petitesCapitales.value_or(false))
        a.push_back({Attr::SmallCaps, true});
    if (props.espacement && *props.espacement != 0)
        a.push_back({Attr::Kern, *props.espacement});
    if (props.masque.value_or(false))
        a.push_back({Attr::Hidden, true});
    QString effets;
    for (const QString &e : props.effets)
        effets += e;
    if (!effets.isEmpty())
        a.push_back({AttributsVL::effetsGardes(), effets});
    const Attributes r(std::move(a));
    if (connus.size() < Memoire) {
        connus.push_back({props, r});
    } else {
        connus[prochain] = {props, r};
        prochain = (prochain + 1) % Memoire;
    }
    return r;
}

AttributedString Lecture::texteAttribue(const QString &texteOrigine, const PropsTexte &propsOrigine,
                                            const PropsTexte &base, const Attributes &attributsOrigine,
                                            bool deSymbole)
{
    QString texte = texteOrigine;
    PropsTexte props = propsOrigine;
    Attributes attributs = attributsOrigine;

    if (estPoliceSymbole(props.police)) {
        deSymbole = true;
        texte = Symboles::convertir(texte, props.police);
        props.police = familleDeRemplacement(base);
        remplacerPolice(attributs, props);
    }

    if (!contientCarte(texte))
        return AttributedString(texte, attributs);

    // Suit characters are drawn with the run's family, or the paragraph's when the
    // run's is an emoji font, with the symbol-drawing attributes of that font.
    std::optional<QString> famille = props.police;
    const auto emoji = [](const std::optional<QString> &f) {
        return f && f->contains(QLatin1String("emoji"), Qt::CaseInsensitive);
    };
    if (emoji(famille))
        famille = emoji(base.police) ? std::nullopt : base.police;
    PropsTexte propsCarte = props;
    propsCarte.police = famille;
    const Attributes aCarte = attributsTexte(propsCarte);
    const FontDescriptor policeCarte = aCarte.contains(Attr::Font)
                                           ? aCarte.value(Attr::Font).font()
                                           : FontDescriptor(QString(), props.taille.value_or(UnitesDocx::TaillePoliceFormat));

    MutableAttributedString r;
    bool apresCarte = false;
    const QList<uint> scalaires = texte.toUcs4();
    for (uint s : scalaires) {
        const QString morceau = QString::fromUcs4(reinterpret_cast<const char32_t *>(&s), 1);
        if (estCarte(s)) {
            const Attributes dessin =
                deSymbole ? Symboles::attributsDeSecours(policeCarte) : Symboles::attributs(morceau, policeCarte);
            r.append(AttributedString(morceau, attributs.mergedWith(dessin)));
            apresCarte = true;
        } else if (s == 0xFE0F && apresCarte) {
            // a variation selector after a suit is dropped
        } else {
            r.append(AttributedString(morceau, attributs));
            apresCarte = false;
        }
    }
    return r.copy();
}

void Lecture::ajouterTexte(MutableAttributedString &cible, const QString &texte, const PropsTexte &props,
                               const PropsTexte &base, const Attributes &attributs, bool deSymbole)
{
    // Most text is in no symbol font and holds no card suit: it goes in as it is.
    if (!deSymbole && !estPoliceSymbole(props.police) && !contientCarte(texte))
        ajouter(cible, texte, attributs);
    else
        ajouter(cible, texteAttribue(texte, props, base, attributs, deSymbole));
}

void Lecture::symbole(Element sym, const PropsTexte &props, const PropsTexte &base,
                          const EtatChamp &etat, const Attributes &attributs,
                          MutableAttributedString &cible)
{
    const std::optional<QString> famille = attribut("font", sym) ? attribut("font", sym) : props.police;

    const auto texteCode = attribut("char", sym);
    if (!texteCode || texteCode->isEmpty())
        return;
    const auto code32 = hexa32(*texteCode);
    if (!code32)
        return;
    const quint32 code = *code32;

    PropsTexte copie = props;
    if (estPoliceSymbole(props.police))
        copie.police = familleDeRemplacement(base);

    QString caractere;
    if (const auto c = Symboles::caractere(char32_t(code), famille)) {
        caractere = *c;
    } else if ((code >= 0xF000 && code <= 0xF0FF) || code > 0x10FFFF
               || (code >= 0xD800 && code <= 0xDFFF)) {
        caractere = QString(QChar(0x2022));
    } else {
        const char32_t c32 = char32_t(code);
        caractere = QString::fromUcs4(&c32, 1);
    }
    // A control character never reaches the text (it would forge a break).
    caractere = sansControles(caractere);
    if (caractere.isEmpty())
        return;

    if (etat.dansInstruction())
        return;

    Attributes a = attributs;
    remplacerPolice(a, copie);
    ajouterTexte(cible, caractere, copie, base, a, Symboles::table(famille) != nullptr);
}
